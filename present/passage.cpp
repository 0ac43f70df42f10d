#include "passage.h"
#include "kit/kit.h"
#include "present/screen.h"
#include "platform/keys.h"

#include <cstdio>

int passage_line_count = 0;
int strip_first = 2, strip_last = 7, strip_initial_last = 7;
int passage_table_lines = TEST_PASSAGE_LINES;

namespace {
constexpr int PAGE_LINES = 19;

// N from line 1, kept to what the table can hold: a damaged count never leads
// the strip or the pager outside it.
int line_count(char passage_lines[][PASSAGE_LINE_BYTES])
{
    int n = field_number(passage_lines[1]);
    return n < passage_table_lines - 2 ? n : passage_table_lines - 2;
}
}  // namespace

void show_passage_start(char passage_lines[][PASSAGE_LINE_BYTES], int table_lines)
{
    passage_table_lines = table_lines;
    passage_line_count = line_count(passage_lines);
    strip_initial_last = passage_line_count < 7 ? passage_line_count : 7;
    strip_first = 2;
    strip_last = 7;
    clear_window(STRIP_WINDOW);
    window_xy(STRIP_WINDOW, 0, 0);
    for (int line = 2; line <= strip_initial_last; line++)
        window_puts(STRIP_WINDOW, passage_lines[line], ATTR_CYAN);
}

void scroll_passage_forward(char passage_lines[][PASSAGE_LINE_BYTES])
{
    // The strip may end on line N + 1, so with N = 30 the last step goes from 30 to 31.
    if (strip_last > passage_line_count) return;
    // Moves the text up first, which frees the bottom row, window row 5, for the new line.
    scroll_region(6);
    strip_first++;
    strip_last++;
    window_xy(STRIP_WINDOW, 5, 0);
    window_puts(STRIP_WINDOW, passage_lines[strip_last], ATTR_CYAN);
}

void scroll_passage_back(char passage_lines[][PASSAGE_LINE_BYTES])
{
    if (strip_first <= 1) return;
    scroll_region(7);
    strip_first--;
    strip_last--;
    window_xy(STRIP_WINDOW, 0, 0);
    window_puts(STRIP_WINDOW, passage_lines[strip_first], ATTR_CYAN);
}

void page_passage(char passage_lines[][PASSAGE_LINE_BYTES])
{
    int last_line = line_count(passage_lines) + 1;
    bool at_end = false;
    bool single_page = last_line <= PAGE_LINES;
    int page_first = 1, page_last = last_line < PAGE_LINES ? last_line : PAGE_LINES;
    int saved_last = page_last;
    show_window(PAGER_WINDOW, 1);
    for (;;) {
        clear_window(PAGER_WINDOW);
        window_xy(PAGER_WINDOW, 0, 0);
        for (int line = page_first; line <= page_last; line++)
            window_puts(PAGER_WINDOW, passage_lines[line], ATTR_CYAN);
        window_xy(PAGER_WINDOW, 19, 0);
        window_puts(PAGER_WINDOW, " <Pg Up> :  <Pg Dn> :  <End> ", ATTR_NORMAL);
        // Waits here until a paging key asks for a redraw or End leaves; other keys leave the page
        // as it is.
        for (bool redraw = false; !redraw;) {
            int scan = window_getche(0) >> 8;
            if (scan == SCAN_PGUP) {
                redraw = true;
                if (single_page || at_end) continue;
                page_first += PAGE_LINES;
                page_last += PAGE_LINES;
                if (page_last >= last_line) {
                    // Keeps the uncut end so that paging back stays in step. With 41 lines the
                    // third page would be 39 to 57: 57 is saved, 41 is shown, and going back gives
                    // 57 - 19 = 38.
                    saved_last = page_last;
                    page_last = last_line;
                    at_end = true;
                }
            } else if (scan == SCAN_PGDN) {
                redraw = true;
                if (single_page) continue;
                page_first -= PAGE_LINES;
                if (at_end) {
                    page_last = saved_last - PAGE_LINES;
                    at_end = false;
                } else {
                    page_last -= PAGE_LINES;
                    // Going back from the first page would give -18 to 0, so it is set to 1 to 19
                    // again.
                    if (page_first < 1) {
                        page_first = 1;
                        page_last = PAGE_LINES;
                    }
                }
            } else if (scan == SCAN_END) {
                remove_window(PAGER_WINDOW, 0);
                return;
            }
        }
    }
}

void show_passage_hint(int row, int col, const char *prefix)
{
    char hint[80];
    // Codes 24 and 25 are the up and down arrows of the PC character set.
    snprintf(hint, sizeof hint, "%s %c%c%c %c%c%c%s", prefix, '<', 24, '>', '<', 25, '>', ", Full <Home>");
    screen_puts(row, col, hint, ATTR_NORMAL);
}
