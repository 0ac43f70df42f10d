/*
 * Shows a graph over the text screen and brings the text back after a key. The save window must be
 * opened before the picture loads, because entering mode 4 clears the colour memory that holds the
 * text page. Labels go on after the picture, since the mode change also empties the text grid.
 */
#include "graph.h"
#include "present/picture.h"
#include "kit/kit.h"
#include "platform/platform.h"

void show_graph_labels(graph_label_set labels, const char *title_prefix, int question)
{
    // Cuts the title to 39 characters, so from column 0 it cannot wrap out of its row in the
    // 40-column grid.
    char title[40];
    format_graph_title(title, sizeof title, title_prefix, question);
    set_cursor(GRAPH_TITLE_ROW, GRAPH_TITLE_COLUMN);
    bios_write_string(title);
    for (int i = 0; i < labels.count; i++) {
        set_cursor(labels.labels[i].row, labels.labels[i].column);
        bios_write_string(labels.labels[i].text);
    }
}

void show_graph(const char *file_name, graph_label_set labels, const char *title_prefix, int question,
                const char *prompt, int save_window)
{
    show_window(save_window, 1);
    load_graph_picture(file_name);
    show_graph_labels(labels, title_prefix, question);
    set_cursor(23, 0);
    bios_write_string(prompt);
    wait_for_character(0, ' ');
    // Comes before the window is removed, because setting a text mode blanks the page and would
    // wipe restored text.
    set_video_mode(3);
    clear_window(save_window);
    remove_window(save_window, 0);
}
