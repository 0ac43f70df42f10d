// The parts of the question screen that the question programs share: a
// question block opened (its header read and checked against the program's
// tables, its passage loaded when it changes), the frame's question number,
// graph hint, student name and topic, the question text, and the keys every
// question screen answers the same way (help, graph, passage).
#pragma once

#include "data/content.h"
#include "present/graph_labels.h"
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

// passage_number of the passage in the program's passage table, 0 for none.
extern int loaded_passage;

// The tables a question program reads a question block against.
struct question_tables {
    int question_table_lines;                 // size of the question table
    int passages, graphs, questions;          // the highest passage, graph and question numbers
    const char *const *passage_file_names;    // 1 to passages
    char (*passage_lines)[PASSAGE_LINE_BYTES];
    int passage_table_lines;                  // size of the passage table
    // The program's own checks of the header, made after the common ones and
    // before the passage is loaded; nullptr for none.
    void (*check)(const question_header &h, int header_line);
};
// The header of line header_line of question_lines, checked against the
// tables: one that would lead outside them is a damaged file, fatal
// MSG_IO_ERROR with READ_FILE.
question_header checked_question_header(char question_lines[][QUESTION_LINE_BYTES], int header_line,
                                        const question_tables &tables);
// The checked header into h; when its passage_number is not 0 and not
// loaded_passage, that passage is loaded and the strip shows its start. True
// when a passage was loaded.
bool open_question(char question_lines[][QUESTION_LINE_BYTES], int header_line, const question_tables &tables,
                   question_header &h);

// What the frame of a question shows besides its graph hint.
struct question_frame_texts {
    const char *number_format;  // the question number after "QUESTION: ", as printf formats it
    const char *student_name;   // after "STUDENT: " on row 0, or nullptr for none
    int topic_column;           // "TOPIC: " stands at this column of row 0, the name 6 further
    const char *topic_name;     // or nullptr for no topic
    const char *letters;        // the letter row of the choices, or nullptr to leave it
};
// The frame of the question opened with header h, then its text in window 1,
// then the letter row.
void show_question(char question_lines[][QUESTION_LINE_BYTES], int header_line, const question_header &h,
                   const question_frame_texts &frame);

// The graph display of a program's question screen on F9.
struct question_graph_display {
    const char *const *graph_file_names;  // 1 to the highest graph number
    graph_label_set (*graph_labels)(int label_set);
    const char *title;   // prefix of the question number over the graph
    const char *prompt;  // written at row 23 under the graph
    int save_window;     // the window that keeps the text screen meanwhile
};
// F1 (the help pages), F9 (the graph of graph_number, when there is one and
// pictures can be shown), Home (the passage pager), Up and Down (the strip)
// on the question question_number. False for any other scan code, which is
// left to the program.
bool question_common_key(int scan, char help_lines[][HELP_LINE_BYTES], char passage_lines[][PASSAGE_LINE_BYTES],
                         int graph_number, int question_number, const question_graph_display &graph);
