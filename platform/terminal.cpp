// The display and keyboard on a real terminal, through ncursesw. Video memory
// is shown cell by cell: the CP437 character as its Unicode equivalent, the
// attribute as colours (or as bold, reverse and underline on a terminal without
// colours). Only cells that changed since the last showing are handed to
// curses, which in turn sends only what differs on the terminal.
#include "backend.h"
#include "cp437.h"
#include "keys.h"
#include "picture_cache.h"
#include "picture_module.h"
#include "platform.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <cerrno>
#include <csignal>
#include <clocale>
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

extern char **environ;

namespace {

SCREEN *screen = nullptr;
bool colour = false;      // colours are shown
bool bright_pairs = false;  // 16 foreground colours; else bright through bold
bool mono_adapter = false;  // mode 7 attribute meanings
bool too_small = false;
unsigned char shown[TEXT_PAGE_BYTES];
bool shown_valid = false;
int shown_mode = -1;

// Mode 4: how pictures are shown here, and what the terminal shows of one.
picture_presentation pictures = picture_presentation::symbols;
unsigned char picture_cga[CGA_BYTES];  // the picture last drawn
unsigned char picture_grid[PICTURE_GRID_ROWS * PICTURE_GRID_COLS];
bool picture_drawn = false;
bool picture_image_shown = false;  // a sixel or kitty image is on the screen

struct termios saved_termios;
bool have_termios = false;
// What gives the terminal back from a crash handler: two copies, the one in
// use never written, so that the string can be made again (a kitty image to
// take off) while a signal may read it.
struct restore_bytes {
    char bytes[256];
    size_t length, alternate_from;
};
restore_bytes restores[2];
volatile sig_atomic_t restore_in_use = 0;

// CGA colour number -> curses colour number
const short curses_colour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void append_cap(restore_bytes &r, const char *cap)
{
    if (!cap || cap == reinterpret_cast<const char *>(-1)) return;
    size_t n = strlen(cap);
    if (r.length + n < sizeof r.bytes) {
        memcpy(r.bytes + r.length, cap, n);
        r.length += n;
    }
}

// The terminal's modes back, the kitty image taken off, then the alternate
// screen left (only by the program the user started).
void make_restore_string()
{
    int next = restore_in_use ? 0 : 1;
    restore_bytes &r = restores[next];
    r.length = 0;
    append_cap(r, exit_attribute_mode);
    append_cap(r, cursor_normal);
    append_cap(r, keypad_local);
    if (pictures == picture_presentation::kitty) append_cap(r, kitty_delete(PICTURE_KITTY_ID).c_str());
    r.alternate_from = r.length;
    append_cap(r, exit_ca_mode);
    restore_in_use = next;
}

void set_up_colours()
{
    colour = false;
    if (!has_colors()) return;
    start_color();
    // Every cell of the PC's screen has a colour pair of its own, so curses'
    // pair 0 is left as the terminal's default colours: curses then ends each
    // update going back to the default colours and attributes, not to the
    // colours of a white-on-black pair 0. With colours on, pair 0 is drawn
    // only without attributes, where curses always sends the attribute reset
    // (SGR 0), which resets the colours as well; the colour reset it sends
    // just before (SGR 39;49) is then left out of the terminal's description.
    use_default_colors();
    char *colour_reset = tigetstr("op");
    const char *attribute_reset = exit_attribute_mode;
    if (colour_reset && colour_reset != reinterpret_cast<char *>(-1) && strcmp(colour_reset, "\033[39;49m") == 0 &&
        attribute_reset && attribute_reset != reinterpret_cast<const char *>(-1) &&
        (strstr(attribute_reset, "\033[m") || strstr(attribute_reset, "\033[0m")))
        *colour_reset = 0;
    if (getenv("NO_COLOR") && *getenv("NO_COLOR")) return;
    bright_pairs = COLORS >= 16 && COLOR_PAIRS > 128;
    int fgs = bright_pairs ? 16 : 8;
    for (int bg = 0; bg < 8; bg++)
        for (int fg = 0; fg < fgs; fg++) {
            short f = static_cast<short>(curses_colour[fg & 7] + (fg & 8 ? 8 : 0));
            init_pair(static_cast<short>(1 + bg * fgs + fg), f, curses_colour[bg]);
        }
    colour = true;
}

void cell_style(unsigned char attribute, attr_t *attrs, short *pair, bool *invisible)
{
    int fg = attribute & 15, bg = (attribute >> 4) & 7;
    *attrs = attribute & 0x80 ? A_BLINK : A_NORMAL;
    *invisible = false;
    if (colour && !mono_adapter) {
        if (bright_pairs) {
            *pair = static_cast<short>(1 + bg * 16 + fg);
        } else {
            *pair = static_cast<short>(1 + bg * 8 + (fg & 7));
            if (fg & 8) *attrs |= A_BOLD;
        }
        return;
    }
    // Shades of grey: light background is reverse video, bright foreground bold.
    *pair = 0;
    if (bg != 0 && (fg & 7) == 0) {
        *attrs |= A_REVERSE;
    } else if (fg == 0 && bg == 0) {
        *invisible = true;
    } else {
        if (bg != 0) *attrs |= A_REVERSE;
        if (fg & 8) *attrs |= A_BOLD;
        if (mono_adapter && (fg & 7) == 1 && bg == 0) *attrs |= A_UNDERLINE;
    }
}

void show_notice()
{
    erase();
    mvaddstr(0, 0, "Please enlarge the terminal to 80 x 25.");
    refresh();
}

void show_text_page()
{
    const unsigned char *page = current_text_page();
    for (int row = 0; row < SCREEN_ROWS; row++) {
        for (int col = 0; col < SCREEN_COLS; col++) {
            int i = row * 160 + col * 2;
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
            if (row == SCREEN_ROWS - 1 && col == SCREEN_COLS - 1)
                mvins_wch(row, col, &cc);  // the last cell: adding there would scroll
            else
                mvadd_wch(row, col, &cc);
        }
    }
    shown_valid = true;
}

// Has mode 4 memory changed since the picture was last drawn? Remembers it.
bool picture_changed()
{
    const unsigned char *cga = video_segment(SEGMENT_COLOUR), *grid = graphics_text_grid();
    if (picture_drawn && memcmp(picture_cga, cga, CGA_BYTES) == 0 && memcmp(picture_grid, grid, sizeof picture_grid) == 0)
        return false;
    memcpy(picture_cga, cga, CGA_BYTES);
    memcpy(picture_grid, grid, sizeof picture_grid);
    picture_drawn = true;
    return true;
}

// The picture as drawn for this terminal at width x height, drawn only the
// first time it is shown at that size.
const std::string &drawn_picture(int width, int height, const uint32_t *palette, const std::function<std::string()> &draw)
{
    return cached_picture(picture_cache_key(picture_cga, picture_grid, static_cast<int>(pictures), width, height, palette),
                          draw);
}

static_assert(std::is_trivially_copyable<symbol_cell>::value, "symbol cells are kept as bytes");

// Mode 4 as Unicode symbols in ordinary cells, through curses like the text page.
void show_picture_symbols(bool changed)
{
    static symbol_cell cells[SCREEN_ROWS * SCREEN_COLS];
    if (changed) {
        const std::string &drawn = drawn_picture(COLS, LINES, cga_palette, [] {
            std::string bytes(sizeof cells, '\0');
            picture_symbols(picture_cga, picture_grid, reinterpret_cast<symbol_cell *>(bytes.data()));
            return bytes;
        });
        memcpy(cells, drawn.data(), sizeof cells);
    }
    for (int row = 0; row < SCREEN_ROWS; row++)
        for (int col = 0; col < SCREEN_COLS; col++) {
            const symbol_cell &c = cells[row * SCREEN_COLS + col];
            attr_t attrs;
            short pair;
            bool invisible;
            cell_style(static_cast<unsigned char>(c.bg << 4 | c.fg), &attrs, &pair, &invisible);
            if (c.reverse) attrs |= A_REVERSE;
            wchar_t wc[2] = {static_cast<wchar_t>(invisible ? U' ' : c.ch), 0};
            cchar_t cc;
            setcchar(&cc, wc, attrs, pair, nullptr);
            if (row == SCREEN_ROWS - 1 && col == SCREEN_COLS - 1)
                mvins_wch(row, col, &cc);
            else
                mvadd_wch(row, col, &cc);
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
// told to), then the image goes straight to the terminal at the home position
// and the cursor back to where curses believes it is.
void show_picture_image(bool changed)
{
    if (!changed && picture_image_shown && !is_cleared(curscr)) return;
    erase();
    refresh();
    int cell_width, cell_height;
    picture_cell_pixels(STDOUT_FILENO, &cell_width, &cell_height);
    int width = SCREEN_COLS * cell_width, height = SCREEN_ROWS * cell_height;
    const uint32_t *palette = colour ? cga_palette : cga_grey_palette;
    const std::string &image = drawn_picture(width, height, palette, [&] {
        return pictures == picture_presentation::sixel
                   ? sixel_picture(picture_cga, picture_grid, width, height, palette)
                   : kitty_picture(picture_cga, picture_grid, width, height, palette, PICTURE_KITTY_ID);
    });
    int row, col;
    getyx(curscr, row, col);
    fflush(stdout);
    picture_write(STDOUT_FILENO, cursor_to(0, 0) + image + cursor_to(row, col));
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
    }
    if (pc.mode == 4) {
        curs_set(0);
        show_picture();
    } else {
        if (shown_mode == 4) leave_picture();
        show_text_page();
        if (pc.cursor_shown && pc.cursor_row >= 0 && pc.cursor_row < SCREEN_ROWS && pc.cursor_col >= 0 &&
            pc.cursor_col < SCREEN_COLS) {
            curs_set(1);
            move(pc.cursor_row, pc.cursor_col);
        } else {
            curs_set(0);
        }
    }
    shown_mode = pc.mode;
    refresh();
}

int scan_for_curses_key(int k)
{
    if (k >= KEY_F(1) && k <= KEY_F(10)) return SCAN_F1 + (k - KEY_F(1));
    switch (k) {
    case KEY_F(11): return SCAN_F11;
    case KEY_F(12): return SCAN_F12;
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND: return SCAN_HOME;
    case KEY_UP: return SCAN_UP;
    case KEY_PPAGE:
    case KEY_A3: return SCAN_PGUP;
    case KEY_LEFT: return SCAN_LEFT;
    case KEY_B2: return SCAN_CENTRE;
    case KEY_RIGHT: return SCAN_RIGHT;
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT: return SCAN_END;
    case KEY_DOWN: return SCAN_DOWN;
    case KEY_NPAGE:
    case KEY_C3: return SCAN_PGDN;
    case KEY_IC: return SCAN_INSERT;
    case KEY_DC: return SCAN_DELETE;
    }
    return 0;
}

// One key from curses if it has one now; -1 none, -2 something that is no key.
int read_curses_key()
{
    wint_t wch;
    timeout(0);
    int r = get_wch(&wch);
    if (r == ERR) return -1;
    if (r == KEY_CODE_YES) {
        if (wch == KEY_RESIZE) {
            shown_valid = false;
            clearok(curscr, TRUE);
            present();
            return -2;
        }
        if (wch == KEY_BACKSPACE) return key_code_for_character(8);
        if (wch == KEY_ENTER) return key_code_for_character(13);
        int scan = scan_for_curses_key(static_cast<int>(wch));
        return scan ? scan << 8 : -2;
    }
    if (wch == 27) {
        // Esc with a digit arriving together is Alt+digit: F1-F9, F10 for 0.
        wint_t next;
        int r2 = get_wch(&next);
        if (r2 == OK && next >= '0' && next <= '9') return (next == '0' ? SCAN_F10 : SCAN_F1 + static_cast<int>(next - '1')) << 8;
        // whatever came with the Esc is the next key: a key code goes back as one
        if (r2 == KEY_CODE_YES)
            ungetch(static_cast<int>(next));
        else if (r2 == OK)
            unget_wch(static_cast<wchar_t>(next));
        return key_code_for_character(27);
    }
    if (wch < 128) return key_code_for_character(static_cast<unsigned char>(wch));
    int code = cp437_from_unicode(static_cast<char32_t>(wch));
    return code > 0 ? code : -2;
}


bool next_key(int timeout_ms, int wake_fd, uint16_t *key)
{
    long long deadline = timeout_ms < 0 ? -1 : clock_monotonic_ms() + timeout_ms;
    for (;;) {
        int k = read_curses_key();
        if (k >= 0) {
            *key = static_cast<uint16_t>(k);
            return true;
        }
        if (k == -2) continue;
        int wait = -1;
        if (deadline >= 0) {
            long long left = deadline - clock_monotonic_ms();
            if (left <= 0) return false;
            wait = static_cast<int>(left);
        }
        struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_fd, POLLIN, 0}};
        int n = poll(fds, wake_fd >= 0 ? 2 : 1, wait);
        if (n < 0 && errno != EINTR) return false;
        if (n > 0 && (fds[1].revents & POLLIN)) {
            char drain[16];
            while (read(wake_fd, drain, sizeof drain) > 0) {
            }
            return false;
        }
        if (n > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fds[0].revents & POLLIN)) {
            // the terminal is gone: nothing will ever be typed again
            raise(SIGHUP);
            return false;
        }
    }
}

void send_cap(const char *cap)
{
    if (cap && cap != reinterpret_cast<const char *>(-1)) putp(cap);
}

// Steps out of curses with the screen left to the suite: endwin would always
// send the string that leaves the alternate screen, so the terminal is given
// its modes back by hand and the alternate screen stays.
void step_out()
{
    send_cap(exit_attribute_mode);
    send_cap(keypad_local);
    curs_set(1);
    fflush(stdout);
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
    send_cap(keypad_xmit);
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
    endwin();
    fflush(stdout);
    delscreen(screen);
    screen = nullptr;
}

void emergency_restore(bool leave_alternate)
{
    if (!have_termios) return;
    const restore_bytes &r = restores[restore_in_use ? 1 : 0];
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
    screen = open_terminal();
    if (!screen) return 1;
    set_term(screen);
    set_escdelay(25);
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    // Home and End arrive in several encodings; teach curses the ones its
    // terminal description may lack.
    const char *homes[] = {"\033[1~", "\033[7~", "\033OH", "\033[H"};
    const char *ends[] = {"\033[4~", "\033[8~", "\033OF", "\033[F"};
    for (const char *s : homes)
        if (key_defined(s) <= 0) define_key(s, KEY_HOME);
    for (const char *s : ends)
        if (key_defined(s) <= 0) define_key(s, KEY_END);
    set_up_colours();
    make_restore_string();
    shown_valid = false;
    erase();
    if (!has_colors()) {
        mono_adapter = true;
        return 7;
    }
    return colour ? 3 : 2;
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
    // keys typed while the terminal was asked are read as if they came now
    std::string keys = picture_typed_keys();
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) ungetch(static_cast<unsigned char>(*k));
    make_restore_string();
    return true;
}

}  // namespace

const display_backend terminal_backend = {start, present, next_key, suspend, resume, end, emergency_restore, true,
                                          prepare_pictures};
