// The shipped pictures as the benchmarks of the picture presentation take them:
// the eight figures, each with the labels the programs write over it, and the
// logo; and the three terminal sizes they are looked at in.
#pragma once

#include "platform/picture_terminal.h"
#include "present/graph_labels.h"

namespace shipped {

struct figure {
    const char *file;
    bool skill;  // the skill builder's label sets, else the test's
    int labels;  // 0: none (the logo)
    const char *title;
};

inline const figure figures[] = {
    {"vors01.g2", false, 1, "QUESTION #4"},  {"vors02.g2", false, 2, "QUESTION #7"},
    {"vors03.g2", false, 3, "QUESTION #22"}, {"vorss01.g1", true, 1, "QUESTION #4"},
    {"vorss02.g1", true, 2, "QUESTION #4"},  {"vorss03.g1", true, 3, "QUESTION #4"},
    {"vorss04.g1", true, 4, "QUESTION #4"},  {"vorss05.g1", true, 5, "QUESTION #4"},
    {"vorlogo.pic", false, 0, nullptr},
};

struct terminal_size {
    int rows, cols;
};
inline const terminal_size sizes[] = {{25, 80}, {40, 120}, {60, 200}};

// The text grid of mode 4 as the graph display writes it: the title, the label
// set and the prompt, each piece's first cell marked in starts.
struct grid_text {
    unsigned char grid[PICTURE_GRID_ROWS * PICTURE_GRID_COLS] = {}, starts[PICTURE_GRID_ROWS * PICTURE_GRID_COLS] = {};
    void write(int row, int col, const char *s)
    {
        if (!s) return;
        starts[row * PICTURE_GRID_COLS + col] = 1;
        for (; *s && col < PICTURE_GRID_COLS; s++) grid[row * PICTURE_GRID_COLS + col++] = static_cast<unsigned char>(*s);
    }
};

inline grid_text labels_of(const figure &f)
{
    grid_text t;
    if (!f.labels) return t;
    graph_label_set set = f.skill ? skill_graph_labels(f.labels) : test_graph_labels(f.labels);
    t.write(GRAPH_TITLE_ROW, GRAPH_TITLE_COLUMN, f.title);
    for (int i = 0; i < set.count; i++) t.write(set.labels[i].row, set.labels[i].column, set.labels[i].text);
    t.write(23, 0, "          <SPACE BAR> CONTINUE");
    return t;
}

}  // namespace shipped
