// The passage of the question screen: a six-line strip (window 7) scrolled a
// line at a time, and the full-screen pager (window 4) 19 lines a page.
#pragma once

#include "data/content.h"

extern int passage_line_count;  // N: the passage has lines 1 to N + 1
extern int strip_first, strip_last, strip_initial_last;
extern int passage_table_lines;  // size of the table the passage was loaded into

// After a passage has been loaded into a table of table_lines lines: the strip
// shows lines 2 to 7.
void show_passage_start(char passage_lines[][PASSAGE_LINE_BYTES], int table_lines = TEST_PASSAGE_LINES);
void scroll_passage_forward(char passage_lines[][PASSAGE_LINE_BYTES]);  // Up arrow
void scroll_passage_back(char passage_lines[][PASSAGE_LINE_BYTES]);     // Down arrow
// The pager, opened with Home; returns when End is pressed.
void page_passage(char passage_lines[][PASSAGE_LINE_BYTES]);
// "PASSAGE| Line <up> <down>, Full <Home>" after prefix, straight into the screen.
void show_passage_hint(int row, int col, const char *prefix);
