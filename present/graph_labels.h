// The text labels written over the graph pictures. A label set is a fixed list
// of (row, column, text) in the 40x25 grid of 8x8 text cells of the graphics
// mode, row 0 at the top, written in the order listed. Every set is preceded by
// the title at row 0, column 0: a prefix followed directly by the number of the
// question on screen in decimal ("%s%d").
#pragma once

struct graph_label {
    int row;
    int column;
    const char *text;
};

struct graph_label_set {
    const graph_label *labels;
    int count;
};

constexpr int GRAPH_TITLE_ROW = 0;
constexpr int GRAPH_TITLE_COLUMN = 0;
constexpr const char *GRAPH_TITLE = "QUESTION #";           // vortest and vorskill
constexpr const char *GRAPH_TITLE_INDENTED = " QUESTION #";  // vortutor and vorexpl

constexpr int TEST_GRAPH_LABEL_SETS = 3;   // drug levels, spectrum, four diagrams
constexpr int SKILL_GRAPH_LABEL_SETS = 5;  // the skill builder's five figures

// The labels of the test's figures (sets 1-3) and of the skill builder's
// (sets 1-5). Any other set number, 0 included, gives an empty set: only the
// title is written.
graph_label_set test_graph_labels(int label_set);
graph_label_set skill_graph_labels(int label_set);

// The title for question number question: prefix and number, "%s%d", cut to fit
// size bytes with its terminating zero.
void format_graph_title(char *out, int size, const char *prefix, int question);
