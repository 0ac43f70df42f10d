// What goes to the terminal. An update is gathered in one buffer and sent in
// one write; the cursor's place, the attributes in force and the cursor's
// visibility are kept track of, so that each change costs only the bytes it
// needs. The terminal's own strings come from its terminfo description.
#include "terminal.h"
#include "terminal_colours.h"
#include "platform.h"

#include <ncursesw/term.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace terminal {

int window_rows = 0, window_cols = 0;

std::string cap_bytes(const char *cap)
{
    std::string out;
    if (!cap || cap == reinterpret_cast<const char *>(-1)) return out;
    for (const char *p = cap; *p; p++) {
        const char *close = p[0] == '$' && p[1] == '<' ? strchr(p, '>') : nullptr;
        if (close) {
            p = close;
            continue;
        }
        out += *p;
    }
    return out;
}

namespace {

std::string pending;           // the update being gathered
int at_row = -1, at_col = -1;  // where the terminal's cursor stands; -1: not known
int look_now = -1;             // the look in force; -1: not known
int cursor_state = -1;       // 1 shown, 0 hidden, -1 not known

// How the terminal's cursor is moved: the ANSI form written here directly
// (it is nearly every terminal's), any other through its description.
std::string cup_cap;
bool ansi_cup = false;
// Writing the bottom-right cell would scroll a terminal that wraps at once.
// Such a terminal's margin is turned off around that cell where it can be;
// elsewhere the cell's character goes in the cell before it and is pushed
// into place by inserting that cell's own (what the bottom row shows is kept
// for it).
bool last_cell_scrolls = false;
std::string margins_off, margins_on, insert_on, insert_off, insert_one;
struct shown_cell {
    char32_t ch;
    int look;
};
std::vector<shown_cell> bottom_row;
std::string clear_bytes;

// A run of blanks in one look is held back while it grows: where the terminal
// erases in the colours in force, a long run goes as one erase of that many
// cells, which leaves the cursor where it is.
std::string erase_cells;  // the description's ech, on a terminal that erases in its colours (bce)
int run_row = -1, run_col = 0, run_length = 0, run_look = 0;
constexpr int ERASE_FROM = 12;  // shorter runs cost fewer bytes as blanks

void append_number(int n)
{
    char digits[12];
    int i = 0;
    do {
        digits[i++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n);
    while (i) pending += digits[--i];
}

void append_utf8(char32_t c)
{
    if (c < 0x80) {
        pending += static_cast<char>(c);
    } else if (c < 0x800) {
        pending += static_cast<char>(0xC0 | c >> 6);
        pending += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        pending += static_cast<char>(0xE0 | c >> 12);
        pending += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        pending += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        pending += static_cast<char>(0xF0 | c >> 18);
        pending += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        pending += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        pending += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void set_look(int look)
{
    if (look == look_now) return;
    pending += look_change(look_now, look);
    look_now = look;
}

void move_to(int row, int col)
{
    if (row == at_row && col == at_col) return;
    if (ansi_cup) {
        pending += "\033[";
        append_number(row + 1);
        pending += ';';
        append_number(col + 1);
        pending += 'H';
    } else {
        pending += cap_bytes(tiparm(cup_cap.c_str(), row, col));
    }
    at_row = row;
    at_col = col;
}

// The bottom-right cell of a terminal that would scroll there.
void put_last_cell(int row, int col, char32_t ch, int look)
{
    if (!margins_off.empty() && !margins_on.empty()) {
        move_to(row, col);
        set_look(look);
        pending += margins_off;
        append_utf8(ch);
        pending += margins_on;
    } else if ((!insert_on.empty() && !insert_off.empty()) || !insert_one.empty()) {
        shown_cell before = {U' ', LOOK_NORMAL};
        if (col >= 1 && static_cast<size_t>(col) <= bottom_row.size()) before = bottom_row[static_cast<size_t>(col - 1)];
        move_to(row, col - 1);
        set_look(look);
        append_utf8(ch);
        at_col = -1;
        move_to(row, col - 1);
        set_look(before.look);
        pending += insert_on.empty() || insert_off.empty() ? insert_one : insert_on;
        append_utf8(before.ch);
        if (!insert_on.empty() && !insert_off.empty()) pending += insert_off;
    }
    // else the cell stays as it is: such a terminal cannot show it
    at_row = at_col = -1;
}

void put_cell(int row, int col, char32_t ch, int look)
{
    if (row == window_rows - 1 && col >= 0 && static_cast<size_t>(col) < bottom_row.size())
        bottom_row[static_cast<size_t>(col)] = {ch, look};
    if (row == window_rows - 1 && col == window_cols - 1 && last_cell_scrolls) {
        put_last_cell(row, col, ch, look);
        return;
    }
    move_to(row, col);
    set_look(look);
    append_utf8(ch);
    // at the last column the cursor waits to wrap: where it is, is the
    // terminal's to say
    if (col + 1 < window_cols)
        at_col = col + 1;
    else
        at_row = at_col = -1;
}

// The run of blanks held back goes out.
void settle_run()
{
    if (!run_length) return;
    int length = run_length;
    run_length = 0;
    if (length < ERASE_FROM) {
        for (int i = 0; i < length; i++) put_cell(run_row, run_col + i, U' ', run_look);
        return;
    }
    move_to(run_row, run_col);
    set_look(run_look);
    pending += cap_bytes(tiparm(erase_cells.c_str(), length));
    if (run_row == window_rows - 1)
        for (int i = 0; i < length && static_cast<size_t>(run_col + i) < bottom_row.size(); i++)
            bottom_row[static_cast<size_t>(run_col + i)] = {U' ', run_look};
}

}  // namespace

void output_begin()
{
    pending.clear();
    run_length = 0;
    output_forget();
    cup_cap = cap_bytes(cursor_address);
    ansi_cup = cup_cap == "\033[%i%p1%d;%p2%dH";
    last_cell_scrolls = auto_right_margin && !eat_newline_glitch;
    margins_off = cap_bytes(exit_am_mode);
    margins_on = cap_bytes(enter_am_mode);
    insert_on = cap_bytes(enter_insert_mode);
    insert_off = cap_bytes(exit_insert_mode);
    insert_one = cap_bytes(insert_character);
    if (insert_one.empty() && parm_ich) insert_one = cap_bytes(tiparm(parm_ich, 1));
    erase_cells = back_color_erase ? cap_bytes(erase_chars) : std::string();
    clear_bytes = cap_bytes(clear_screen);
    if (clear_bytes.empty()) {
        std::string home = cap_bytes(cursor_home), to_end = cap_bytes(clr_eos);
        if (!to_end.empty()) clear_bytes = (home.empty() ? cap_bytes(tiparm(cursor_address, 0, 0)) : home) + to_end;
    }
}

void output_forget()
{
    at_row = at_col = -1;
    look_now = -1;
    cursor_state = -1;
}

void output_cap(const char *cap)
{
    settle_run();
    pending += cap_bytes(cap);
}

void output_bytes(const std::string &bytes)
{
    settle_run();
    pending += bytes;
    at_row = at_col = -1;  // what the bytes did to the cursor is theirs to know
}

void output_look(int look)
{
    settle_run();
    set_look(look);
}

void output_move(int row, int col)
{
    settle_run();
    move_to(row, col);
}

void output_cell(int row, int col, char32_t ch, int look)
{
    if (ch == U' ' && !erase_cells.empty() && erases_alike(look)) {
        if (run_length && row == run_row && col == run_col + run_length && look == run_look) {
            run_length++;
            return;
        }
        settle_run();
        run_row = row;
        run_col = col;
        run_length = 1;
        run_look = look;
        return;
    }
    settle_run();
    put_cell(row, col, ch, look);
}

void output_text(int row, int col, const char *text)
{
    for (const char *p = text; *p && col < window_cols; p++, col++)
        output_cell(row, col, static_cast<unsigned char>(*p), LOOK_NORMAL);
}

void output_clear()
{
    run_length = 0;         // blanks the clear makes anyway
    set_look(LOOK_NORMAL);  // the cleared cells take the colours in force
    bottom_row.assign(static_cast<size_t>(window_cols), {U' ', LOOK_NORMAL});
    if (clear_bytes.empty()) {  // a terminal that cannot clear: blanks
        for (int row = 0; row < window_rows; row++)
            for (int col = 0; col < window_cols; col++) put_cell(row, col, U' ', LOOK_NORMAL);
        return;
    }
    pending += clear_bytes;
    at_row = at_col = 0;
}

void output_cursor(bool visible)
{
    settle_run();
    if (cursor_state == (visible ? 1 : 0)) return;
    const char *cap = visible ? cursor_normal : cursor_invisible;
    pending += cap_bytes(cap);
    cursor_state = visible ? 1 : 0;
}

void output_flush()
{
    settle_run();
    if (pending.empty()) return;
    write_whole(STDOUT_FILENO, pending.data(), pending.size());
    pending.clear();
}

}  // namespace terminal
