// The question screen's vocabulary: which slot of the window table holds
// which window, and the rows and columns its parts stand at. The question
// programs draw with these names and vorcheck measures the content against
// them.
#pragma once

// Slots of the window table.
constexpr int FRAME_WINDOW = 0;        // the whole screen: title, name, number, letters, selector
constexpr int QUESTION_WINDOW = 1;     // the question text
constexpr int EXPLANATION_WINDOW = 2;  // an explanation, grown upward from its bottom row
constexpr int HINT_WINDOW = 3;         // Tutorial Mode's and the Skill Builder's hint
constexpr int PAGER_WINDOW = 4;        // help pages and the full-passage pager
constexpr int CHOICES_WINDOW = 5;      // Explanation Mode's MY CHOICE | BEST ANSWER
constexpr int STATUS_WINDOW = 6;       // SESSION STATUS
constexpr int STRIP_WINDOW = 7;        // the six-line passage strip
constexpr int GRAPH_SAVE_WINDOW = 8;   // keeps the text screen while a graph is shown
constexpr int OVERLAY_WINDOW = 9;      // Explanation Mode's search overlay; keeps the screen under a graph

// The frame's rows (window 0) and the screen's key line.
constexpr int NAME_ROW = 0;       // "STUDENT: " and the name, "TOPIC: ", the clock
constexpr int NUMBER_ROW = 9;     // "QUESTION: " and the number, the graph hint
constexpr int LETTER_ROW = 21;    // the letters of the choices
constexpr int SELECTOR_ROW = 22;  // the boxes of the choices, and the key line of a wait
constexpr int KEY_LINE_ROW = 24;  // the screen's bottom row

// The question window's edges on the screen: its interior is rows 11 to 21
// and columns 3 to 75.
constexpr int QUESTION_TOP = 10, QUESTION_LEFT = 2, QUESTION_BOTTOM = 22, QUESTION_RIGHT = 76;
constexpr int QUESTION_WINDOW_ROWS = QUESTION_BOTTOM - QUESTION_TOP - 1;
// The passage strip's edges: six rows inside a frame.
constexpr int STRIP_TOP = 2, STRIP_LEFT = 3, STRIP_BOTTOM = 9, STRIP_RIGHT = 75;
// The pager's edges.
constexpr int PAGER_TOP = 3, PAGER_LEFT = 4, PAGER_BOTTOM = 24, PAGER_RIGHT = 77;
// The SESSION STATUS window's columns; its top row is the program's.
constexpr int STATUS_LEFT = 10, STATUS_RIGHT = 62;
// An explanation window spans these columns and grows upward from its
// bottom row: row 21 in Tutorial Mode and the Skill Builder, row 19 in
// Explanation Mode (above the choices window).
constexpr int EXPLANATION_LEFT = 3, EXPLANATION_RIGHT = 77;
constexpr int HINT_RIGHT = 75;  // the hint window's left column is the program's
constexpr int TWO_TRY_EXPLANATION_BOTTOM = 21;
constexpr int REVIEW_EXPLANATION_BOTTOM = 19;
