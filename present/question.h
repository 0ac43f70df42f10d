// The parts of the question screen that the question programs share: the
// frame's question number, graph hint and student name, the question text, and
// the check that a question block's header stays inside the program's tables.
#pragma once

#include "data/content.h"
#include "present/screen.h"

// The letter of choice c (1-4) as the question programs mark it in the
// question text: letter_marks[c + 4 * choice_set].
extern const char *const letter_marks[9];
// The passage kinds of the test by topic_number, 23 characters each.
extern const char *const test_topic_names[4];

// The start of a question program: the start-up checks with its work buffers
// (buffers: the question lines, the help lines, the passage lines, in that
// order), its three tables pointed at them, and the passage strip made the
// scroll region.
void start_question_program(suite_program program, const work_buffer_sizes &buffers,
                            char (*&question_lines)[QUESTION_LINE_BYTES], char (*&help_lines)[HELP_LINE_BYTES],
                            char (*&passage_lines)[PASSAGE_LINE_BYTES]);
// The screen cleared and the windows of the question screen made: 0 the frame
// with the program's title, 1 the question text, 7 the passage strip, 4 help
// and pager, 6 the SESSION STATUS window with its top row at status_top, 8
// the keeper of the text screen while a graph is shown; 0 and 1 shown.
void make_question_windows(const char *title, int status_top);
// Window 0, row 9: "QUESTION: " and number_text (yellow), then the F9 hint in
// light magenta when the question has a graph, else blanks; row 0: "STUDENT: "
// and the name (cyan) when name is not null.
void show_question_frame(const char *number_text, int graph_number, const char *name);
// Window 1 cleared and the question's text lines written, each with its line end.
void show_question_text(char question_lines[][QUESTION_LINE_BYTES], int header_line, int text_lines);
// A header whose fields would make the program read outside a table is a
// damaged file: fatal MSG_IO_ERROR with READ_FILE. passages and graphs are the highest
// numbers of the program's file-name tables; table_lines its question table.
void check_question_header(const question_header &h, int header_line, int table_lines, int passages, int graphs,
                           int questions);
