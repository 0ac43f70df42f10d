// The graph display (F9 on a question): the text screen is kept in a window's
// save buffer, the picture shown in the four-colour mode with its labels, and
// after the Space bar the text screen comes back exactly as it was.
#pragma once

#include "present/graph_labels.h"

// The title (title_prefix and the question number) and the labels of a set,
// written over the picture through the character output at the cursor.
void show_graph_labels(graph_label_set labels, const char *title_prefix, int question);

// save_window is 8 (9 in Explanation Mode): a borderless window over the whole
// screen that holds the text screen meanwhile. prompt is written at row 23.
void show_graph(const char *file_name, graph_label_set labels, const char *title_prefix, int question,
                const char *prompt, int save_window);
