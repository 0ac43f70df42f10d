// The terminal's picture of the PC's screen. Video memory is shown cell by
// cell: the CP437 character as its Unicode equivalent, the attribute as
// colours (or as bold, reverse and underline on a terminal without colours).
// Only cells that changed since the last showing go to the terminal, all of
// an update in one write. Mode 4 is shown as symbols in the cells or as one
// image among them.
#include "backend.h"
#include "terminal.h"
#include "cp437.h"
#include "picture_cache.h"
#include "sixel_module.h"
#include "terminal_colours.h"
#include "platform.h"

#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace terminal {

bool too_small = false;

namespace {

unsigned char shown[TEXT_PAGE_BYTES];
bool shown_valid = false;  // the terminal shows the text page last drawn
int shown_mode = -1;
bool first_screen_shown = false;
bool clear_first = true;     // the next update starts from a cleared screen
bool window_blank = false;   // no cell has been drawn since the screen was cleared

// Mode 4: what the terminal shows of the picture.
unsigned char picture_cga[CGA_BYTES];  // the picture last drawn
unsigned char picture_grid[PICTURE_GRID_ROWS * PICTURE_GRID_COLS];
unsigned char picture_starts[PICTURE_GRID_ROWS * PICTURE_GRID_COLS];
bool picture_drawn = false;
bool picture_image_shown = false;  // a sixel or kitty image is on the screen
bool symbols_shown = false;        // the terminal shows the symbols last drawn

void put_cell(int row, int col, char32_t ch, int look)
{
    output_cell(row, col, invisible_look(look) ? U' ' : ch, look);
    window_blank = false;
}

void show_notice()
{
    output_clear();
    output_text(0, 0, enlarge_notice);
}

// Where the text screen stands: centred in the window. A move paints it
// afresh and clears what it leaves behind.
screen_area text_area = {0, 0, SCREEN_ROWS, SCREEN_COLS};
void place_text_screen()
{
    screen_area a = text_screen_area(window_rows, window_cols);
    if (a.row == text_area.row && a.col == text_area.col) return;
    text_area = a;
    repaint_all();
}

// The screen cleared when it was asked for, and what it showed forgotten.
void clear_when_asked()
{
    if (!clear_first) return;
    clear_first = false;
    output_clear();
    window_blank = true;
    shown_valid = false;
    symbols_shown = false;
}

void show_text_page()
{
    place_text_screen();
    clear_when_asked();
    const unsigned char *page = current_text_page();
    for (int row = 0; row < SCREEN_ROWS; row++)
        for (int col = 0; col < SCREEN_COLS; col++) {
            int i = cell_offset(row, col);
            if (shown_valid && shown[i] == page[i] && shown[i + 1] == page[i + 1]) continue;
            shown[i] = page[i];
            shown[i + 1] = page[i + 1];
            put_cell(text_area.row + row, text_area.col + col, cp437_to_unicode[page[i]], page[i + 1]);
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
    return picture_area(window_rows, window_cols, cell_width, cell_height);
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

// Mode 4 as Unicode symbols in ordinary cells: each cell that differs from
// what the terminal shows goes to it.
void show_picture_symbols(bool changed)
{
    static std::vector<symbol_cell> cells;  // as the terminal shows them, once symbols_shown
    static screen_area drawn = {0, 0, 0, 0};
    static symbol_set set = symbols_from_environment(environ);
    screen_area area = current_picture_area();
    // the text screen goes, and a picture drawn elsewhere
    if (shown_mode != 4 || !same_area(area, drawn)) repaint_all();
    clear_when_asked();
    if (!changed && symbols_shown) return;
    size_t count = static_cast<size_t>(area.rows) * static_cast<size_t>(area.cols);
    int kind = static_cast<int>(picture_presentation::iterm) + 1 + static_cast<int>(set);
    const std::string &bytes = drawn_picture(kind, area.cols, area.rows, cga_palette, [&] {
        std::string out(count * sizeof(symbol_cell), '\0');
        picture_symbols(picture_cga, picture_grid, picture_starts, set, area.rows, area.cols,
                        reinterpret_cast<symbol_cell *>(out.data()));
        return out;
    });
    const symbol_cell *now = reinterpret_cast<const symbol_cell *>(bytes.data());
    bool known = symbols_shown;  // of this area: a new one was cleared above
    cells.resize(count);
    for (int row = 0; row < area.rows; row++)
        for (int col = 0; col < area.cols; col++) {
            size_t i = static_cast<size_t>(row * area.cols + col);
            const symbol_cell &c = now[i];
            if (known && memcmp(&cells[i], &c, sizeof c) == 0) continue;
            cells[i] = c;
            int look = (c.bg << 4 | c.fg) + (c.reverse ? LOOK_REVERSE : 0);
            put_cell(area.row + row, area.col + col, c.ch, look);
        }
    drawn = area;
    symbols_shown = true;
}

// Mode 4 as one image: the cells under it cleared, then the image at its place.
void show_picture_image(bool changed)
{
    static screen_area drawn = {0, 0, 0, 0};
    screen_area area = current_picture_area();
    if (!changed && picture_image_shown && !clear_first && same_area(area, drawn)) return;
    drawn = area;
    if (!window_blank) repaint_all();
    clear_when_asked();
    int cell_width, cell_height;
    picture_cell_pixels(STDOUT_FILENO, &cell_width, &cell_height);
    const uint32_t *palette = colours_shown ? cga_palette : cga_grey_palette;
    int width = area.cols * cell_width, height = area.rows * cell_height;
    if (pictures == picture_presentation::sixel) {
        int limit_width, limit_height;
        picture_graphics_limit(&limit_width, &limit_height);
        sixel_place place = sixel_placement(area, window_rows, cell_width, cell_height, limit_width, limit_height);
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
            return sixel_picture(picture_cga, picture_grid, width, height, palette);
        case picture_presentation::iterm:
            return iterm_picture(picture_cga, picture_grid, width, height, palette, area.rows, area.cols);
        default:
            // at the picture's own pixels: the terminal scales it to its cells
            return kitty_picture(picture_cga, picture_grid, PICTURE_WIDTH, PICTURE_HEIGHT, palette,
                                 PICTURE_KITTY_ID, area.rows, area.cols);
        }
    });
    output_move(area.row, area.col);
    output_bytes(image);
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
}

}  // namespace

void repaint_all() { clear_first = true; }

void pictures_learnt(picture_presentation now)
{
    if (now == pictures && now == picture_presentation::symbols) return;  // nothing to draw again
    bool on_screen = pc.mode == 4 && shown_mode == 4 && !too_small;
    if (on_screen) {
        take_image_off();  // as it was shown
        picture_image_shown = false;
        repaint_all();
        shown_mode = -1;  // drawn afresh
    }
    pictures = now;
    if (on_screen) present();
}

void take_image_off()
{
    if (picture_image_shown && pictures == picture_presentation::kitty) output_bytes(kitty_delete(PICTURE_KITTY_ID));
}

namespace {

// Takes an image off the screen; every cell is drawn again at the next update.
void hide_picture()
{
    take_image_off();
    picture_image_shown = false;
    repaint_all();
}

// Back to a text mode: the whole text page is painted afresh.
void leave_picture()
{
    hide_picture();
    picture_drawn = false;
}

}  // namespace

void present()
{
    if (!in_session) return;
    if (window_rows < SCREEN_ROWS || window_cols < SCREEN_COLS) {
        if (!too_small && picture_image_shown) hide_picture();
        if (!too_small) show_notice();
        output_flush();
        too_small = true;
        repaint_all();
        return;
    }
    if (too_small) {
        too_small = false;
        repaint_all();
        discard_typed_keys();  // typed at the notice, not at the screen coming back
    }
    bool cursor = false;
    if (pc.mode == 4) {
        show_picture();
    } else {
        if (shown_mode == 4) leave_picture();
        show_text_page();
        bool on_screen = pc.cursor_row >= 0 && pc.cursor_row < SCREEN_ROWS && pc.cursor_col >= 0 && pc.cursor_col < SCREEN_COLS;
        cursor = pc.cursor_shown && pc.cursor_in_field && on_screen;
        // Hidden or not, the terminal's cursor goes where the PC's is: the next
        // change is usually beside it, and a short move gets there.
        if (on_screen) output_move(text_area.row + pc.cursor_row, text_area.col + pc.cursor_col);
    }
    output_look(LOOK_NORMAL);
    output_cursor(cursor);
    shown_mode = pc.mode;
    bool first = !first_screen_shown;
    if (first) {
        first_screen_shown = true;
        discard_typed_keys();  // typed before there was anything to answer
    }
    output_flush();
    // a program that shows pictures asks the terminal how with its first
    // screen: the answer is there by the time a picture is wanted
    if (first && pictures_wanted) get_ready_for_pictures();
}

}  // namespace terminal
