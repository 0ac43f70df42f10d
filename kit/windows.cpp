// Overlapping text windows drawn straight into video memory. Each window saves
// the cells it covers when it is shown and puts them back when it is removed.
#include "kit.h"
#include "platform/keys.h"
#include "platform/platform.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

window_slot window_table[WINDOW_SLOTS];
// Shared by every window: 1 draws in attribute 112, 2 in 14, 0 in the caller's own. It outlives
// the string that set it, until a '}' or another mark comes.
int highlight_mode = 0;
int degree_pending = 0;
window_style kit_style = PLAIN_WINDOW_STYLE;

namespace {

unsigned char *cell(int row, int col) { return screen_base + cell_offset(row, col); }

// Does no range check, so row and col must lie on the screen. The character byte comes first, the
// attribute after it.
void put_cell(int row, int col, int ch, int attribute)
{
    unsigned char *c = cell(row, col);
    c[0] = static_cast<unsigned char>(ch);
    c[1] = static_cast<unsigned char>(attribute);
}

struct border_style {
    unsigned char vertical, horizontal, top_left, top_right, bottom_left, bottom_right;
    int attribute;
};

const border_style border_styles[] = {
    {179, 196, 218, 191, 192, 217, 7},    // 1 single
    {186, 205, 201, 187, 200, 188, 7},    // 2 double
    {179, 196, 218, 191, 192, 217, 112},  // 3 single, reverse
    {186, 196, 214, 183, 211, 189, 7},    // 4 double sides, single top and bottom
};

// Copies two bytes per cell, row by row, an order restore_window_area must follow. Only the
// character is blanked, so the interior keeps the colours of what lay beneath until text is
// written.
void save_window_area(window_slot &w)
{
    unsigned char *save = w.save_buffer;
    for (int row = w.top; row <= w.bottom; row++)
        for (int col = w.left; col <= w.right; col++) {
            unsigned char *c = cell(row, col);
            *save++ = c[0];
            *save++ = c[1];
            c[0] = ' ';
        }
}

void restore_window_area(window_slot &w)
{
    const unsigned char *save = w.save_buffer;
    for (int row = w.top; row <= w.bottom; row++)
        for (int col = w.left; col <= w.right; col++) {
            unsigned char *c = cell(row, col);
            c[0] = *save++;
            c[1] = *save++;
        }
}

void draw_border(const window_slot &w, int style)
{
    // Styles count from 1 and the table from 0; a number outside 1 to 4 falls back to the single
    // line.
    const border_style &b = border_styles[style >= 1 && style <= 4 ? style - 1 : 0];
    for (int row = w.top + 1; row <= w.bottom - 1; row++) {
        put_cell(row, w.left, b.vertical, b.attribute);
        put_cell(row, w.right, b.vertical, b.attribute);
    }
    for (int col = w.left + 1; col <= w.right - 1; col++) {
        put_cell(w.top, col, b.horizontal, b.attribute);
        put_cell(w.bottom, col, b.horizontal, b.attribute);
    }
    put_cell(w.top, w.left, b.top_left, b.attribute);
    put_cell(w.top, w.right, b.top_right, b.attribute);
    put_cell(w.bottom, w.left, b.bottom_left, b.attribute);
    put_cell(w.bottom, w.right, b.bottom_right, b.attribute);
}

void draw_title(const window_slot &w)
{
    int length = static_cast<int>(strlen(w.title));
    // With edges 0 and 78, a title of 28 starts at (78 - 28) / 2 = 25. Division rounds toward
    // zero, so a title of 79 gives -1 / 2 = 0 and fits exactly, while 80 gives -1 and is left out.
    int offset = (w.right - w.left - length) / 2;
    if (offset >= 0 && length <= w.right - w.left + 1) screen_puts(w.top, w.left + offset, w.title, ATTR_NORMAL);
}

void show(int slot, int style)
{
    window_slot &w = window_table[slot];
    // Saving a second time would store the window's own contents over what it covers, and removal
    // could no longer bring that back.
    if (!w.active) {
        save_window_area(w);
        w.active = 1;
    }
    if (w.border) draw_border(w, style);
    draw_title(w);
    // Set directly and not through window_xy, which would end the program for a window without an
    // interior.
    set_cursor(w.top + w.cur_row + 1, w.left + w.cur_col + 1);
}

// What both key readers do around the key itself: the cursor put at the
// window's cursor, the key read, and the cursor kept inside the window.
uint16_t read_key(window_slot &w, int slot, bool echo)
{
    window_xy(slot, w.cur_row, w.cur_col);
    platform_cursor_in_field(echo);
    uint16_t key = get_key();
    platform_cursor_in_field(false);
    int ch = key & 0xFF;
    // A zero low byte marks an extended key such as an arrow; it goes back to the caller without
    // echo or cursor change.
    if (ch == 0) return key;
    if (echo) {
        if (ch == 8) {
            window_step_back(slot);
        } else if (ch != 13) {
            // The last interior column is right - 1. With left 10 and right 14, column 2 lands on
            // 13 and is drawn; column 3 would hit 14, so the key is returned but not echoed.
            if (w.left + w.cur_col + 1 < w.right) {
                put_cell(w.top + w.cur_row + 1, w.left + w.cur_col + 1, ch, 7);
                w.cur_col++;
            }
        }
    }
    if (w.cur_row < 0) w.cur_row = 0;
    // Brings a cursor just below the interior back up: with top 0 and bottom 3, row 2 becomes row
    // 1, the last interior row.
    if (w.top + w.cur_row > w.bottom - 2) w.cur_row--;
    window_xy(slot, w.cur_row, w.cur_col);
    return key;
}

}  // namespace

void make_window(int slot, const char *title, int top, int left, int bottom, int right, int border)
{
    if (slot > 10) fatal_error(MSG_TOO_MANY_WINDOWS, "MAKE_WINDOW");
    if (top > 24 || top < 0 || left > 78 || left < 0) fatal_error(MSG_RANGE_ERROR, "MAKE_WINDOW");
    if (bottom > 24 || right > 79) fatal_error(MSG_WONT_FIT, "MAKE_WINDOW");
    window_slot &w = window_table[slot];
    // A slot made again gives up the buffer it held.
    free(w.save_buffer);
    w.save_buffer = nullptr;
    // Both edges count, so the whole screen is 25 * 80 = 2000 cells and 4000 bytes. A count of
    // zero or less leaves the buffer null and ends like a failed malloc.
    long cells = static_cast<long>(bottom - top + 1) * (right - left + 1);
    w.save_buffer = cells > 0 ? static_cast<unsigned char *>(malloc(cells * 2)) : nullptr;
    if (!w.save_buffer) fatal_error(MSG_NO_MEMORY, "MAKE_WINDOW");
    w.top = top;
    w.left = left;
    w.bottom = bottom;
    w.right = right;
    // Only the pointer is kept, so the caller's text must live as long as the window may still be
    // shown.
    w.title = title;
    w.border = border;
    w.active = 0;
    w.cur_row = w.cur_col = 0;
}

void show_window(int slot, int style) { show(slot, kit_style.border_styles ? style : 1); }

// Overlapping windows must be removed in the reverse order of showing, since each puts back the
// screen as it found it. With release other than 1 the buffer stays and the window can be shown
// again without make_window.
void remove_window(int slot, int release)
{
    window_slot &w = window_table[slot];
    w.cur_row = w.cur_col = 0;
    if (w.active) {
        restore_window_area(w);
        w.active = 0;
    }
    if (release == 1) {
        free(w.save_buffer);
        w.save_buffer = nullptr;
    }
}

// Writes only inside the frame. The stored cursor goes home, but the screen cursor moves only at
// the next window_xy.
void clear_window(int slot)
{
    window_slot &w = window_table[slot];
    for (int row = w.top + 1; row <= w.bottom - 1; row++)
        for (int col = w.left + 1; col <= w.right - 1; col++) put_cell(row, col, ' ', 7);
    w.cur_row = w.cur_col = 0;
}

int window_xy(int slot, int row, int col)
{
    window_slot &w = window_table[slot];
    // Checks that an interior exists and that the position is not negative. A position past the
    // right or bottom edge is accepted on purpose: window_putchar stands there after filling the
    // last column.
    if (row < 0 || w.top >= w.bottom - 1) fatal_error(MSG_RANGE_ERROR, "WINDOW_XY");
    if (col < 0 || w.left >= w.right - 1) fatal_error(MSG_RANGE_ERROR, "WINDOW_XY");
    w.cur_row = row;
    w.cur_col = col;
    set_cursor(w.top + row + 1, w.left + col + 1);
    return 1;
}

int window_putchar(int slot, int ch, int attribute)
{
    window_slot &w = window_table[slot];
    if (!w.active) fatal_error(MSG_NOT_ACTIVE, "WINDOW_PUTCHAR");
    ch &= 0xFF;
    // Markup characters change the shared state and take up no cell. Without degree_markup the '~'
    // leaves the switch and is drawn like other text.
    switch (ch) {
    case '{': highlight_mode = 1; return 1;
    case '}': highlight_mode = 0; return 1;
    case '@': highlight_mode = 2; return 1;
    case '~':
        if (!kit_style.degree_markup) break;
        degree_pending = 1;
        return 1;
    }
    // The pending mark waits through other characters for the next '1': "25~1C" puts 2, 5, code
    // 248 and C on the screen.
    if (degree_pending && ch == '1') {
        ch = 248;
        degree_pending = 0;
    }
    if (highlight_mode == 1)
        attribute = 112;
    else if (highlight_mode == 2)
        attribute = 14;
    int row = w.top + w.cur_row + 1, col = w.left + w.cur_col + 1;
    // Tested before the newline, so a newline after a full line is dropped too. With left 0 and
    // right 6, five characters bring col to 0 + 5 + 1 = 6, and everything is ignored until
    // window_xy moves the cursor.
    if (col >= w.right || row >= w.bottom) return 1;
    if (ch == '\n') {
        w.cur_row++;
        w.cur_col = 0;
    } else {
        put_cell(row, col, ch, attribute);
        w.cur_col++;
    }
    window_xy(slot, w.cur_row, w.cur_col);
    return 1;
}

int window_row(int slot) { return window_table[slot].cur_row; }
int window_column(int slot) { return window_table[slot].cur_col; }

// At column 0 the cursor stays and the first cell is blanked, so the frame to its left is not
// touched.
void window_step_back(int slot)
{
    window_slot &w = window_table[slot];
    if (w.cur_col > 0) w.cur_col--;
    window_xy(slot, w.cur_row, w.cur_col);
    put_cell(w.top + w.cur_row + 1, w.left + w.cur_col + 1, ' ', 7);
}

void window_puts(int slot, const char *s, int attribute)
{
    // Checked here as well as in window_putchar, so the error names this function and an empty
    // string is checked too.
    if (!window_table[slot].active) fatal_error(MSG_NOT_ACTIVE, "WINDOW_PUTS");
    for (; *s; s++) window_putchar(slot, static_cast<unsigned char>(*s), attribute);
}

uint16_t window_getchx(int slot)
{
    window_slot &w = window_table[slot];
    if (!w.active) fatal_error(MSG_NOT_ACTIVE, "WINDOW_GETCHX");
    return read_key(w, slot, true);
}

uint16_t window_getche(int slot)
{
    window_slot &w = window_table[slot];
    if (!w.active) fatal_error(MSG_NOT_ACTIVE, "WINDOW_GETCHE");
    return read_key(w, slot, false);
}

void wait_for_character(int slot, int ch)
{
    // Other keys are read and dropped. Extended keys have a low byte of 0 and so do not match a
    // printable ch.
    while ((window_getche(slot) & 0xFF) != ch) {
    }
}

// Goes past the window markup and does not clip, so a '{' is drawn as it stands and the caller
// must see that the text fits.
void screen_puts(int row, int col, const char *s, int attribute)
{
    for (; *s; s++, col++) put_cell(row, col, static_cast<unsigned char>(*s), attribute);
}

void screen_putc(int row, int col, int ch, int attribute) { put_cell(row, col, ch, attribute); }

namespace {
void mark_choice(const selector &s, int choice, const char *mark, int attribute)
{
    if (choice == s.held) return;
    window_xy(0, s.rows[choice], s.columns[choice]);
    window_puts(0, mark, attribute);
    // the hidden cursor stays on the choice: screen magnifiers and readers follow it
    window_xy(0, s.rows[choice], s.columns[choice]);
}
}  // namespace

// Works in window 0, which must be active. Each pass marks the current choice, reads a key and
// blanks the mark before acting, so a move has nothing to erase.
int select_choice(const selector &s, int start)
{
    int n = start;
    for (;;) {
        mark_choice(s, n, "X", ATTR_CYAN);
        if (s.key_ready && !s.key_ready()) return s.escape;
        uint16_t key = window_getche(0);
        mark_choice(s, n, " ", ATTR_NORMAL);
        int ch = key & 0xFF;
        int scan = key >> 8;
        if (ch) {
            // char_position counts from 1, with 0 for not found. The key is lowered first, so
            // letters must be lower case, each at its option's index: 'e' in "acef" is found at 3
            // and returns 2. Letters are tried before Enter, Esc and Space.
            int found = char_position(s.letters, tolower(ch));
            if (found) return found - 1;
            if (ch == 13) return n;
            if (ch == 27) {
                if (s.escape != SELECT_STAY) return s.escape;
            } else if (ch == ' ') {
                n++;
            }
        } else if (scan == s.forward_scan) {
            n++;
        } else if (scan == s.back_scan) {
            n--;
        } else if (s.other_key) {
            int r = s.other_key(key);
            if (r != SELECT_STAY) return r;
        }
        // Wraps at both ends: with four options, forward from 3 gives 4 and then 0, back from 0
        // gives -1 and then 3.
        if (n >= s.count) n = 0;
        if (n < 0) n = s.count - 1;
    }
}
