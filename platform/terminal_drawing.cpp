// The display and keyboard on a real terminal, through ncursesw. Video memory
// is shown cell by cell: the CP437 character as its Unicode equivalent, the
// attribute as colours (or as bold, reverse and underline on a terminal without
// colours). Only cells that changed since the last showing are handed to
// curses, which in turn sends only what differs on the terminal.
#include "backend.h"
#include "cp437.h"
#include "key_decode.h"
#include "keys.h"
#include "picture_cache.h"
#include "picture_module.h"
#include "terminal_colours.h"
#include "platform.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <cerrno>
#include <csignal>
#include <clocale>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <langinfo.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <type_traits>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

SCREEN *screen = nullptr;
bool too_small = false;
unsigned char shown[TEXT_PAGE_BYTES];
bool shown_valid = false;
int shown_mode = -1;

// Mode 4: how pictures are shown here, and what the terminal shows of one.
picture_presentation pictures = picture_presentation::symbols;
unsigned char picture_cga[CGA_BYTES];  // the picture last drawn
unsigned char picture_grid[PICTURE_GRID_ROWS * PICTURE_GRID_COLS];
unsigned char picture_starts[PICTURE_GRID_ROWS * PICTURE_GRID_COLS];
bool picture_drawn = false;
bool picture_image_shown = false;  // a sixel or kitty image is on the screen

struct termios saved_termios;
bool have_termios = false;
// What gives the terminal back everything start changed: the modes first,
// then (from alternate_from) the string that leaves the alternate screen.
// Written as it stands from a crash handler too, so there are two copies, the
// one in use never written: the string can be made again (a kitty image to
// take off once pictures are shown) while a signal may read it.
struct restore_bytes {
    char bytes[256];
    size_t length, alternate_from;
};
restore_bytes restores[2];
volatile sig_atomic_t restore_in_use = 0;
const restore_bytes &restore() { return restores[restore_in_use ? 1 : 0]; }

// Keys: the bytes read from the terminal and not yet decoded, and the table
// of sequences they are decoded by. The keypad's modes are ours to set: curses
// reads no keys here.
std::vector<key_sequence> key_table;
unsigned char input[256];
size_t input_length = 0;
bool input_gone = false;   // the terminal hung up: nothing will ever be typed again
bool first_screen_shown = false;
constexpr int ESC_DELAY_MS = 25;  // how long the rest of an escape sequence may take

// A change of the terminal's size, from the SIGWINCH handler.
int resize_pipe[2] = {-1, -1};

// A capability as the terminal is to get it: without the $<n> padding marks
// of terminfo, which only tputs understands. Empty for one the terminal lacks.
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

void append_cap(restore_bytes &r, const std::string &cap)
{
    if (r.length + cap.size() < sizeof r.bytes) {
        memcpy(r.bytes + r.length, cap.data(), cap.size());
        r.length += cap.size();
    }
}

// The terminal's modes back, the kitty image taken off, then the alternate
// screen left (only by the program the user started).
void make_restore_string()
{
    int next = restore_in_use ? 0 : 1;
    restore_bytes &r = restores[next];
    r.length = 0;
    append_cap(r, cap_bytes(exit_attribute_mode));
    append_cap(r, cap_bytes(orig_pair));
    append_cap(r, cap_bytes(cursor_normal));
    append_cap(r, cap_bytes(keypad_local));
    if (pictures == picture_presentation::kitty) append_cap(r, kitty_delete(PICTURE_KITTY_ID));
    r.alternate_from = r.length;
    append_cap(r, cap_bytes(exit_ca_mode));
    restore_in_use = next;
}

// Keys typed ahead of what is on the screen go: those in the terminal's
// input queue and those read and not yet decoded.
void discard_typed_keys()
{
    tcflush(STDIN_FILENO, TCIFLUSH);
    input_length = 0;
}

void show_notice()
{
    erase();
    mvaddstr(0, 0, "Please enlarge the terminal to 80 x 25.");
    refresh();
}

// One cell to the terminal; the terminal's last cell needs insert, not add,
// since adding there would scroll.
void put_cell(int row, int col, const cchar_t *cc)
{
    if (row == LINES - 1 && col == COLS - 1)
        mvins_wch(row, col, cc);
    else
        mvadd_wch(row, col, cc);
}

// Where the text screen stands: centred in the window. A move paints it
// afresh and clears what it leaves behind.
screen_area text_area = {0, 0, SCREEN_ROWS, SCREEN_COLS};
void place_text_screen()
{
    screen_area a = text_screen_area(LINES, COLS);
    if (a.row == text_area.row && a.col == text_area.col) return;
    text_area = a;
    erase();
    shown_valid = false;
}

void show_text_page()
{
    place_text_screen();
    const unsigned char *page = current_text_page();
    for (int row = 0; row < SCREEN_ROWS; row++) {
        for (int col = 0; col < SCREEN_COLS; col++) {
            int i = cell_offset(row, col);
            if (shown_valid && shown[i] == page[i] && shown[i + 1] == page[i + 1]) continue;
            shown[i] = page[i];
            shown[i + 1] = page[i + 1];
            attr_t attrs;
            short pair;
            bool invisible;
            cell_style(page[i + 1], &attrs, &pair, &invisible);
            wchar_t wc[2] = {static_cast<wchar_t>(invisible ? U' ' : cp437_to_unicode[page[i]]), 0};
            cchar_t cc;
            setcchar(&cc, wc, attrs, pair, nullptr);
            put_cell(text_area.row + row, text_area.col + col, &cc);
        }
    }
    shown_valid = true;
}

// Has mode 4 memory changed since the picture was last drawn? Remembers it.
bool picture_changed()
{
    const unsigned char *cga = video_segment(SEGMENT_COLOUR), *grid = graphics_text_grid(), *starts = graphics_text_starts();
    if (picture_drawn && memcmp(picture_cga, cga, CGA_BYTES) == 0 && memcmp(picture_grid, grid, sizeof picture_grid) == 0 &&
        memcmp(picture_starts, starts, sizeof picture_starts) == 0)
        return false;
    memcpy(picture_cga, cga, CGA_BYTES);
    memcpy(picture_grid, grid, sizeof picture_grid);
    memcpy(picture_starts, starts, sizeof picture_starts);
    picture_drawn = true;
    return true;
}

// The picture's place in the window, from the terminal's cell size.
screen_area current_picture_area()
{
    int cell_width, cell_height;
    picture_cell_pixels(STDOUT_FILENO, &cell_width, &cell_height);
    return picture_area(LINES, COLS, cell_width, cell_height);
}

bool same_area(const screen_area &a, const screen_area &b)
{
    return a.row == b.row && a.col == b.col && a.rows == b.rows && a.cols == b.cols;
}

// The picture as drawn for this terminal at width x height, drawn only the
// first time it is shown at that size.
// The kind is the presentation, and for symbols the set of them as well.
const std::string &drawn_picture(int kind, int width, int height, const uint32_t *palette,
                                 const std::function<std::string()> &draw)
{
    return cached_picture(picture_cache_key(picture_cga, picture_grid, kind, width, height, palette), draw);
}

static_assert(std::is_trivially_copyable<symbol_cell>::value, "symbol cells are kept as bytes");

// Mode 4 as Unicode symbols in ordinary cells, through curses like the text page.
void show_picture_symbols(bool changed)
{
    static std::vector<symbol_cell> cells;
    static screen_area drawn = {0, 0, 0, 0};
    static symbol_set set = symbols_from_environment(environ);
    screen_area area = current_picture_area();
    if (!same_area(area, drawn)) {
        erase();
        changed = true;
    }
    if (changed) {
        size_t count = static_cast<size_t>(area.rows) * static_cast<size_t>(area.cols);
        int kind = static_cast<int>(picture_presentation::iterm) + 1 + static_cast<int>(set);
        const std::string &bytes = drawn_picture(kind, area.cols, area.rows, cga_palette, [&] {
            std::string out(count * sizeof(symbol_cell), '\0');
            picture_symbols(picture_cga, picture_grid, picture_starts, set, area.rows, area.cols,
                            reinterpret_cast<symbol_cell *>(out.data()));
            return out;
        });
        cells.resize(count);
        memcpy(cells.data(), bytes.data(), count * sizeof(symbol_cell));
        drawn = area;
    }
    for (int row = 0; row < area.rows; row++)
        for (int col = 0; col < area.cols; col++) {
            const symbol_cell &c = cells[static_cast<size_t>(row * area.cols + col)];
            attr_t attrs;
            short pair;
            bool invisible;
            cell_style(static_cast<unsigned char>(c.bg << 4 | c.fg), &attrs, &pair, &invisible);
            if (c.reverse) attrs |= A_REVERSE;
            wchar_t wc[2] = {static_cast<wchar_t>(invisible ? U' ' : c.ch), 0};
            cchar_t cc;
            setcchar(&cc, wc, attrs, pair, nullptr);
            put_cell(area.row + row, area.col + col, &cc);
        }
}

std::string cursor_to(int row, int col)
{
    const char *s = cursor_address ? tiparm(cursor_address, row, col) : nullptr;
    if (s) return s;
    char csi[32];
    snprintf(csi, sizeof csi, "\033[%d;%dH", row + 1, col + 1);
    return csi;
}

// Mode 4 as one image: curses clears the cells (the whole screen when it was
// told to), then the image goes straight to the terminal at its place and the
// cursor back to where curses believes it is.
void show_picture_image(bool changed)
{
    static screen_area drawn = {0, 0, 0, 0};
    screen_area area = current_picture_area();
    if (!changed && picture_image_shown && !is_cleared(curscr) && same_area(area, drawn)) return;
    drawn = area;
    erase();
    refresh();
    int cell_width, cell_height;
    picture_cell_pixels(STDOUT_FILENO, &cell_width, &cell_height);
    int width = area.cols * cell_width, height = area.rows * cell_height;
    const uint32_t *palette = colours_shown ? cga_palette : cga_grey_palette;
    // the place is in the key too: a sixel image carries its margins
    const std::string &image = drawn_picture(static_cast<int>(pictures), width + area.col * cell_width,
                                             height + area.row * cell_height, palette, [&] {
        switch (pictures) {
        case picture_presentation::sixel:
            // always at the top left of the screen: black margins move it to its place
            return cursor_to(0, 0) + sixel_picture(picture_cga, picture_grid, width, height, palette,
                                                   area.col * cell_width, area.row * cell_height);
        case picture_presentation::iterm:
            return cursor_to(area.row, area.col) +
                   iterm_picture(picture_cga, picture_grid, width, height, palette, area.rows, area.cols);
        default:
            return cursor_to(area.row, area.col) + kitty_picture(picture_cga, picture_grid, width, height, palette,
                                                                 PICTURE_KITTY_ID, area.rows, area.cols);
        }
    });
    int row, col;
    getyx(curscr, row, col);
    fflush(stdout);
    picture_write(STDOUT_FILENO, image + cursor_to(row, col));
    picture_image_shown = true;
}

void show_picture()
{
    bool changed = picture_changed() || shown_mode != 4;
    if (pictures == picture_presentation::symbols)
        show_picture_symbols(changed);
    else
        show_picture_image(changed);
    shown_valid = false;
}

// Takes an image off the screen; curses paints every cell again at the next
// refresh.
void hide_picture()
{
    if (picture_image_shown && pictures == picture_presentation::kitty) {
        fflush(stdout);
        picture_write(STDOUT_FILENO, kitty_delete(PICTURE_KITTY_ID));
    }
    picture_image_shown = false;
    clearok(curscr, TRUE);
}

// Back to a text mode: the whole text page is painted afresh.
void leave_picture()
{
    hide_picture();
    erase();
    shown_valid = false;
    picture_drawn = false;
}

void present()
{
    if (!screen) return;
    int rows, cols;
    getmaxyx(stdscr, rows, cols);
    if (rows < SCREEN_ROWS || cols < SCREEN_COLS) {
        if (!too_small && picture_image_shown) hide_picture();
        if (!too_small) show_notice();
        too_small = true;
        shown_valid = false;
        return;
    }
    if (too_small) {
        too_small = false;
        clearok(curscr, TRUE);
        discard_typed_keys();  // typed at the notice, not at the screen coming back
    }
    if (pc.mode == 4) {
        curs_set(0);
        show_picture();
    } else {
        if (shown_mode == 4) leave_picture();
        show_text_page();
        bool on_screen = pc.cursor_row >= 0 && pc.cursor_row < SCREEN_ROWS && pc.cursor_col >= 0 && pc.cursor_col < SCREEN_COLS;
        curs_set(pc.cursor_shown && pc.cursor_in_field && on_screen ? 1 : 0);
        // Hidden or not, the terminal's cursor goes where the PC's is: the next
        // change is usually beside it, and a short move gets there.
        if (on_screen) move(text_area.row + pc.cursor_row, text_area.col + pc.cursor_col);
    }
    shown_mode = pc.mode;
    if (!first_screen_shown) {
        first_screen_shown = true;
        discard_typed_keys();  // typed before there was anything to answer
    }
    refresh();
}

// The sequences the terminal's description names for the keys the programs use.
std::vector<key_sequence> described_keys()
{
    struct cap_key {
        const char *cap;
        int scan;
    };
    static const cap_key caps[] = {
        {"kf1", SCAN_F1},      {"kf2", SCAN_F2},    {"kf3", SCAN_F3},     {"kf4", SCAN_F4},     {"kf5", SCAN_F5},
        {"kf6", SCAN_F6},      {"kf7", SCAN_F7},    {"kf8", SCAN_F8},     {"kf9", SCAN_F9},     {"kf10", SCAN_F10},
        {"kf11", SCAN_F11},    {"kf12", SCAN_F12},  {"kcuu1", SCAN_UP},   {"kcud1", SCAN_DOWN}, {"kcub1", SCAN_LEFT},
        {"kcuf1", SCAN_RIGHT}, {"khome", SCAN_HOME}, {"kend", SCAN_END},  {"kpp", SCAN_PGUP},   {"knp", SCAN_PGDN},
        {"kich1", SCAN_INSERT}, {"kdch1", SCAN_DELETE}, {"ka1", SCAN_HOME}, {"ka3", SCAN_PGUP}, {"kb2", SCAN_CENTRE},
        {"kc1", SCAN_END},     {"kc3", SCAN_PGDN},  {"kfnd", SCAN_HOME},  {"kslt", SCAN_END},
    };
    std::vector<key_sequence> keys;
    for (const cap_key &c : caps) {
        const char *s = tigetstr(c.cap);
        if (s && s != reinterpret_cast<const char *>(-1)) keys.push_back({s, static_cast<uint16_t>(c.scan << 8)});
    }
    const char *enter = tigetstr("kent");
    if (enter && enter != reinterpret_cast<const char *>(-1)) keys.push_back({enter, key_code_for_character(13)});
    return keys;
}

void on_resize(int)
{
    int saved = errno;
    char c = 1;
    ssize_t ignored = write(resize_pipe[1], &c, 1);
    (void)ignored;
    errno = saved;
}

void take_new_size()
{
    char drain[16];
    while (read(resize_pipe[0], drain, sizeof drain) > 0) {
    }
    struct winsize ws;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) resize_term(ws.ws_row, ws.ws_col);
    shown_valid = false;
    clearok(curscr, TRUE);
    present();
}

// Reads what the terminal has sent; a read of nothing or an error is the
// terminal gone (the window closed, the connection dropped).
void read_input()
{
    if (input_length == sizeof input) return;
    ssize_t n = read(STDIN_FILENO, input + input_length, sizeof input - input_length);
    if (n > 0)
        input_length += static_cast<size_t>(n);
    else if (n == 0 || (errno != EINTR && errno != EAGAIN))
        input_gone = true;
}

// Waits up to timeout_ms (-1: for ever) for the terminal to send more, the
// wake descriptor or a change of size. True when the wake descriptor woke it.
bool wait_for_input(int timeout_ms, int wake_fd)
{
    struct pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {resize_pipe[0], POLLIN, 0}, {wake_fd, POLLIN, 0}};
    int n = poll(fds, wake_fd >= 0 ? 3 : 2, timeout_ms);
    if (n <= 0) return false;
    if (fds[1].revents & POLLIN) take_new_size();
    if (fds[0].revents) read_input();
    if (wake_fd >= 0 && (fds[2].revents & POLLIN)) {
        char drain[16];
        while (read(wake_fd, drain, sizeof drain) > 0) {
        }
        return true;
    }
    return false;
}

bool next_key(int timeout_ms, int wake_fd, uint16_t *key)
{
    long long deadline = timeout_ms < 0 ? -1 : clock_monotonic_ms() + timeout_ms;
    bool settled = false;  // the Esc delay has passed since the last byte
    for (;;) {
        if (input_length) {
            decoded_key d = decode_key(key_table, input, input_length, settled);
            if (d.what == decoded_as::incomplete) {
                // the rest of a sequence comes at once or not at all
                size_t before = input_length;
                if (wait_for_input(ESC_DELAY_MS, wake_fd)) return false;
                settled = input_length == before;
                continue;
            }
            memmove(input, input + d.length, input_length - d.length);
            input_length -= d.length;
            settled = false;
            // a key pressed while the notice asks for a larger terminal is not
            // for the screen under it
            if (d.what == decoded_as::key && !too_small) {
                *key = d.key;
                return true;
            }
            continue;
        }
        if (input_gone) {
            raise(SIGHUP);  // ends the program as a hang-up does
            return false;
        }
        int wait = -1;
        if (deadline >= 0) {
            long long left = deadline - clock_monotonic_ms();
            if (left <= 0) return false;
            wait = static_cast<int>(left);
        }
        if (wait_for_input(wait, wake_fd)) return false;
    }
}

// A capability that curses keeps no account of, straight to the terminal
// (curses' own output is flushed at every refresh, so nothing overtakes it).
void write_cap(const char *cap)
{
    std::string bytes = cap_bytes(cap);
    ssize_t ignored = write(STDOUT_FILENO, bytes.data(), bytes.size());
    (void)ignored;
}

// Steps out of curses with the screen left to the suite: endwin would always
// send the string that leaves the alternate screen, so the terminal is given
// its modes back by hand and the alternate screen stays.
void give_back_modes()
{
    curs_set(1);  // through curses, which keeps track of it
    fflush(stdout);
    ssize_t ignored = write(STDOUT_FILENO, restore().bytes, restore().alternate_from);
    (void)ignored;
}

void step_out()
{
    give_back_modes();
    reset_shell_mode();
}

void suspend()
{
    if (!screen) return;
    present();
    step_out();
}

void resume()
{
    if (!screen) return;
    reset_prog_mode();
    write_cap(keypad_xmit);
    discard_typed_keys();  // typed at the program that has ended
    clearok(curscr, TRUE);
    shown_valid = false;
    present();
}

void end(bool leave_alternate)
{
    if (!screen) return;
    if (picture_image_shown && pictures == picture_presentation::kitty) {
        fflush(stdout);
        picture_write(STDOUT_FILENO, kitty_delete(PICTURE_KITTY_ID));
    }
    if (!leave_alternate) {
        step_out();  // a program started by another: its parent repaints
        screen = nullptr;
        return;
    }
    give_back_modes();
    endwin();
    fflush(stdout);
    delscreen(screen);
    screen = nullptr;
}

void emergency_restore(bool leave_alternate)
{
    if (!have_termios) return;
    // Output held up goes on: the terminal is given back whole, and the
    // restore below cannot wait behind it for ever. Output stopped by Ctrl-S
    // starts again when the terminal stops taking Ctrl-S (the kernel starts
    // it then); the saved modes below bring Ctrl-S back.
    struct termios now;
    if (tcgetattr(STDIN_FILENO, &now) == 0 && (now.c_iflag & IXON)) {
        now.c_iflag &= ~IXON;
        tcsetattr(STDIN_FILENO, TCSANOW, &now);
    }
    tcflow(STDOUT_FILENO, TCOON);
    const restore_bytes &r = restore();
    size_t n = leave_alternate ? r.length : r.alternate_from;
    ssize_t ignored = write(STDOUT_FILENO, r.bytes, n);
    (void)ignored;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
}

void use_utf8_locale()
{
    // Only the character set matters to the screen: the other categories are
    // not loaded (a dozen files at every start).
    setlocale(LC_CTYPE, "");
    const char *codeset = nl_langinfo(CODESET);
    if (!codeset || strcmp(codeset, "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
}

SCREEN *open_terminal()
{
    const char *term = getenv("TERM");
    const char *tries[] = {term, "xterm-256color", "xterm", "vt100"};
    for (const char *t : tries) {
        if (!t || !*t) continue;
        SCREEN *s = newterm(t, stdout, stdin);
        if (s) return s;
    }
    return nullptr;
}

int start()
{
    struct winsize ws;
    if (!isatty(STDOUT_FILENO) || !isatty(STDIN_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 ||
        ws.ws_col < SCREEN_COLS || ws.ws_row < SCREEN_ROWS)
        return 1;  // no 80-column text display here
    use_utf8_locale();
    have_termios = tcgetattr(STDIN_FILENO, &saved_termios) == 0;
    // A change of size wakes the key wait; curses, finding the signal taken,
    // leaves it to us.
    if (resize_pipe[0] < 0 && pipe(resize_pipe) == 0) {
        for (int fd : resize_pipe) {
            fcntl(fd, F_SETFD, FD_CLOEXEC);
            fcntl(fd, F_SETFL, O_NONBLOCK);
        }
    }
    struct sigaction sa = {};
    sa.sa_handler = on_resize;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, nullptr);
    screen = open_terminal();
    if (!screen) return 1;
    set_term(screen);
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    typeahead(-1);  // curses reads no keys: it must not hold back output for them either
    // Keys are read as bytes and decoded here; the keypad is put in the
    // application mode the description's key sequences are written for.
    key_table = merge_key_sequences(described_keys());
    write_cap(keypad_xmit);
    set_up_colours();
    make_restore_string();
    shown_valid = false;
    erase();
    if (!has_colors()) {
        mono_adapter = true;
        return 7;
    }
    return colours_shown ? 3 : 2;
}

// The first picture: the picture presentation is loaded and how the terminal
// shows pictures is settled (from what a program before this one learnt, the
// environment, or the terminal's answer), only now, so that a program that
// shows no picture neither loads the libraries nor asks the terminal.
bool prepare_pictures()
{
    static int ready = -1;
    if (ready >= 0) return ready;
    ready = picture_module_load();
    if (!ready) return false;
    fflush(stdout);  // what curses has sent goes before the query
    pictures = detect_pictures(STDIN_FILENO, STDOUT_FILENO, environ);
    // keys typed while the terminal was asked are read as they came: after
    // those read before the question went out
    std::string keys = picture_typed_keys();
    size_t n = keys.size() < sizeof input - input_length ? keys.size() : sizeof input - input_length;
    memcpy(input + input_length, keys.data(), n);
    input_length += n;
    make_restore_string();
    return true;
}

}  // namespace

const display_backend terminal_backend = {start, present, next_key, suspend, resume, end, emergency_restore, true,
                                          prepare_pictures, nullptr, nullptr};
