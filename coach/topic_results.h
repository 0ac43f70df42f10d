// The SESSION STATUS table of Tutorial Mode and the Skill Builder: for each
// passage kind shown, the questions shown in this run and the best answers found
// on try 1 and on try 2, with a closing message.
#pragma once

#include "kit/kit.h"

// How a program lays out its table in window 6 (made by the program, shown in
// style 2): two heading rows, then one row from row 3 for each topic shown.
struct topic_results_layout {
    const char *correct_heading;  // row 0
    const char *columns_heading;  // row 1
    const char *row_format;       // a topic's row: its name, then questions, try 1, try 2 (printf)
    const char *const *topic_names;
    int message_row;              // results_messages[message] at column 17; the key line under it
    int continue_col;             // where "<SPACE BAR> CONTINUE" starts
    bool last_question_exits;     // after the last question "<ESC> EXIT", and Esc alone closes it
};

// Shows the table of topics first_topic to last_topic with results_messages[message];
// it waits for the Space bar alone (Esc alone for the last question where the
// layout says so), then removes the window and the screen is as it was.
void show_topic_results(const topic_results_layout &layout, int first_topic, int last_topic, int message);

// Tutorial Mode's table: the three passage kinds, by topic_number, under
// their 23-character names. help_lines is not used.
extern const topic_results_layout TUTORIAL_RESULTS;
void show_tutorial_results(int message, char help_lines[][HELP_LINE_BYTES]);
