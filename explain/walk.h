// The explanation session: the window layout, the two option lists, the
// question files, and the walk from question to question with its messages at
// the first and the last question of the test.
#pragma once

#include "data/content.h"
#include "kit/kit.h"

constexpr int OPTIONS_WINDOW = 8;
constexpr int MESSAGE_WINDOW = 3;
constexpr int END_FIRST_QUESTION = 2;  // show_end_message: "-FIRST QUESTION-"
constexpr int END_LAST_QUESTION = 3;   // "-LAST QUESTION-"
constexpr int QUESTION_FILES = 4;
constexpr int LAST_BLOCK = QUESTION_BLOCKS - 1;

// The work buffers.
extern char (*question_lines)[QUESTION_LINE_BYTES];
extern char (*help_lines)[HELP_LINE_BYTES];
extern char (*passage_lines)[PASSAGE_LINE_BYTES];

// Where the walk stands: question file 1 to 4, block 0 to 9 in it, and the
// header line of the question to examine next.
extern int current_file, current_index, current_line;
extern int passes_begun;  // the first help page comes with the first pass only

// Windows 0, 1, 7, 5, 4, 3, 8 and 9, made once at start.
void make_explain_windows();
// Loads question file 1 to 4 and puts "skipped" in its line 2, the
// explanation shown for a skipped or unseen answer.
void load_explain_file(int file);
// The first option list: sets filter (and reports a search that found
// nothing). The second: sets current_file. Esc in either ends the program.
void choose_filter();
void choose_start();
// END_FIRST_QUESTION or END_LAST_QUESTION in the status window until Space
// or Esc; returns 32 or 27.
int show_end_message(int which);
// One step of the walk; false when the student leaves the walk with Esc at a
// first or last question message.
bool step_forward();
bool step_back();
// One pass: the frame, the option lists and the walk until the student goes
// back to the lists or a search finds nothing.
void explanation_pass();
