// The terminal's picture of the PC's screen, through ncursesw. Video memory
// is shown cell by cell: the CP437 character as its Unicode equivalent, the
// attribute as colours (or as bold, reverse and underline on a terminal without
// colours). Only cells that changed since the last showing are handed to
// curses, which in turn sends only what differs on the terminal. Mode 4 is
// shown as symbols in the cells or as one image around them.
#include "backend.h"
#include "terminal.h"
#include "cp437.h"
#include "picture_cache.h"
#include "sixel_module.h"
#include "terminal_colours.h"
#include "platform.h"

#include <ncursesw/term.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace terminal {

bool too_small = false;
bool shown_valid = false;

namespace {

unsigned char shown[TEXT_PAGE_BYTES];
int shown_mode = -1;
bool first_screen_shown = false;

// Mode 4: what the terminal shows of the picture.
unsigned char picture_cga[CGA_BYTES];  // the picture last drawn
unsigned char picture_grid[PICTURE_GRID_ROWS * PICTURE_GRID_COLS];
unsigned char picture_starts[PICTURE_GRID_ROWS * PICTURE_GRID_COLS];
bool picture_drawn = false;
bool picture_image_shown = false;  // a sixel or kitty image is on the screen

void show_notice()
{
    erase();
    mvaddstr(0, 0, enlarge_notice);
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
    // each run of changed cells of a row goes to curses in one call, which
    // neither moves its cursor nor scrolls at the last cell
    cchar_t run[SCREEN_COLS];
    for (int row = 0; row < SCREEN_ROWS; row++) {
        int run_from = 0, run_length = 0;
        for (int col = 0; col <= SCREEN_COLS; col++) {
            int i = cell_offset(row, col < SCREEN_COLS ? col : 0);
            bool same = col == SCREEN_COLS || (shown_valid && shown[i] == page[i] && shown[i + 1] == page[i + 1]);
            if (same) {
                if (run_length) mvadd_wchnstr(text_area.row + row, text_area.col + run_from, run, run_length);
                run_length = 0;
                continue;
            }
            if (!run_length) run_from = col;
            shown[i] = page[i];
            shown[i + 1] = page[i + 1];
            attr_t attrs;
            short pair;
            bool invisible;
            cell_style(page[i + 1], &attrs, &pair, &invisible);
            wchar_t wc[2] = {static_cast<wchar_t>(invisible ? U' ' : cp437_to_unicode[page[i]]), 0};
            setcchar(&run[run_length++], wc, attrs, pair, nullptr);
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
    const uint32_t *palette = colours_shown ? cga_palette : cga_grey_palette;
    int width = area.cols * cell_width, height = area.rows * cell_height;
    if (pictures == picture_presentation::sixel) {
        int limit_width, limit_height;
        picture_graphics_limit(&limit_width, &limit_height);
        sixel_place place = sixel_placement(area, LINES, cell_width, cell_height, limit_width, limit_height);
        area.row = place.row;
        area.col = place.col;
        width = place.width;
        height = place.height;
    }
    // the place is in the key too
    const std::string &image = drawn_picture(static_cast<int>(pictures), width + area.col * cell_width,
                                             height + area.row * cell_height, palette, [&] {
        switch (pictures) {
        case picture_presentation::sixel:
            return cursor_to(area.row, area.col) + sixel_picture(picture_cga, picture_grid, width, height, palette);
        case picture_presentation::iterm:
            return cursor_to(area.row, area.col) +
                   iterm_picture(picture_cga, picture_grid, width, height, palette, area.rows, area.cols);
        default:
            // at the picture's own pixels: the terminal scales it to its cells
            return cursor_to(area.row, area.col) + kitty_picture(picture_cga, picture_grid, PICTURE_WIDTH,
                                                                 PICTURE_HEIGHT, palette, PICTURE_KITTY_ID,
                                                                 area.rows, area.cols);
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
    // sixel images through a module of their own, loaded only now; without it
    // the picture is shown in symbols
    if (pictures == picture_presentation::sixel && !sixel_module_load()) pictures = picture_presentation::symbols;
    bool changed = picture_changed() || shown_mode != 4;
    if (pictures == picture_presentation::symbols)
        show_picture_symbols(changed);
    else
        show_picture_image(changed);
    shown_valid = false;
}

}  // namespace

void pictures_learnt(picture_presentation now)
{
    if (now == pictures && now == picture_presentation::symbols) return;  // nothing to draw again
    bool on_screen = pc.mode == 4 && shown_mode == 4 && !too_small;
    if (on_screen) {
        take_image_off();  // as it was shown
        picture_image_shown = false;
        clearok(curscr, TRUE);
        erase();
        shown_mode = -1;  // drawn afresh
    }
    pictures = now;
    if (on_screen) present();
}

void take_image_off()
{
    if (picture_image_shown && pictures == picture_presentation::kitty) {
        fflush(stdout);
        picture_write(STDOUT_FILENO, kitty_delete(PICTURE_KITTY_ID));
    }
}

namespace {

// Takes an image off the screen; curses paints every cell again at the next
// refresh.
void hide_picture()
{
    take_image_off();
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

}  // namespace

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
    bool first = !first_screen_shown;
    if (first) {
        first_screen_shown = true;
        discard_typed_keys();  // typed before there was anything to answer
    }
    refresh();
    // a program that shows pictures asks the terminal how with its first
    // screen: the answer is there by the time a picture is wanted
    if (first && pictures_wanted) get_ready_for_pictures();
}

}  // namespace terminal
