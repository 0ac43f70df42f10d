// Mode 4 as Unicode symbols in character cells: blocks and lines chosen by the
// symbol library, or braille dots and sextants, with the text grid's words and
// the text in the picture's pixels written as characters.
#include "picture_terminal.h"
#include "picture_parts.h"
#include "platform.h"

#include "cp437.h"
#include "font8x8.h"

#include <chafa.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using picture_parts::lookup;

// ---- Unicode symbols -------------------------------------------------------

// The intense colours as foregrounds; a background has only the eight dim ones.
const unsigned char symbol_foreground[4] = {0, 11, 13, 15};
const unsigned char symbol_background[4] = {0, 3, 5, 7};

const char *symbol_set_name(symbol_set s)
{
    switch (s) {
    case symbol_set::braille: return "braille";
    case symbol_set::sextants: return "sextants";
    default: return "blocks";
    }
}

namespace {

bool blank(unsigned char ch) { return ch == 0 || ch == ' '; }

bool number_word(const unsigned char *grid_row, int first, int length)
{
    bool digit = false;
    for (int i = first; i < first + length; i++) {
        unsigned char c = grid_row[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '.' && c != ',' && c != '-' && c != '+')
            return false;
    }
    return digit;
}

// The word of the row that ends (direction -1) or starts (+1) within a few
// blank cells of column from: is it a number?
bool number_beside(const unsigned char *grid_row, int from, int direction)
{
    constexpr int MAX_GAP = 4;
    int at = from;
    for (int gap = 0; at >= 0 && at < PICTURE_GRID_COLS && blank(grid_row[at]); gap++, at += direction)
        if (gap >= MAX_GAP) return false;
    if (at < 0 || at >= PICTURE_GRID_COLS || at == from) return false;
    int first = at, last = at;
    while (first > 0 && !blank(grid_row[first - 1])) first--;
    while (last < PICTURE_GRID_COLS - 1 && !blank(grid_row[last + 1])) last++;
    return number_word(grid_row, first, last - first + 1);
}

}  // namespace

symbol_set symbols_from_environment(const char *const *envp)
{
    const char *forced = lookup(envp, "VOR_PICTURES");
    if (forced)
        for (symbol_set s : {symbol_set::blocks, symbol_set::braille, symbol_set::sextants})
            if (strcmp(forced, symbol_set_name(s)) == 0) return s;
    const char *term = lookup(envp, "TERM");
    return term && strcmp(term, "linux") == 0 ? symbol_set::blocks : symbol_set::braille;
}

namespace {

// The word of the row around cell at: from a blank, a bar or the start of a
// piece to the next; a bar alone.
void word_around(const unsigned char *row, const unsigned char *starts, int at, int *first, int *length)
{
    int a = at, b = at + 1;
    if (row[at] != '|') {
        while (a > 0 && !starts[a] && !blank(row[a - 1]) && row[a - 1] != '|') a--;
        while (b < PICTURE_GRID_COLS && !starts[b] && !blank(row[b]) && row[b] != '|') b++;
    }
    *first = a;
    *length = b - a;
}

// Does a number of a row other than row end in column last?
bool number_ends_in_column(const unsigned char *grid, const unsigned char *starts, int row, int last)
{
    for (int r = 0; r < PICTURE_GRID_ROWS; r++) {
        const unsigned char *line = grid + r * PICTURE_GRID_COLS, *line_starts = starts + r * PICTURE_GRID_COLS;
        if (r == row || blank(line[last])) continue;
        int first, length;
        word_around(line, line_starts, last, &first, &length);
        if (first + length - 1 == last && number_word(line, first, length)) return true;
    }
    return false;
}

}  // namespace

int grid_row_labels(const unsigned char *grid, const unsigned char *starts, int row, grid_label *labels)
{
    const unsigned char *line = grid + row * PICTURE_GRID_COLS, *line_starts = starts + row * PICTURE_GRID_COLS;
    int count = 0;
    for (int at = 0; at < PICTURE_GRID_COLS;) {
        if (blank(line[at])) {
            at++;
            continue;
        }
        int first, length;
        word_around(line, line_starts, at, &first, &length);
        bool scale_value = number_word(line, first, length) && !number_beside(line, first - 1, -1) &&
                           !number_beside(line, first + length, 1) &&
                           number_ends_in_column(grid, starts, row, first + length - 1);
        labels[count++] = {first, length, scale_value ? label_anchor::end : label_anchor::centre};
        at = first + length;
    }
    return count;
}

namespace {

// One canvas for the size last drawn; a new one when it changes.
ChafaCanvas *symbol_canvas(int rows, int cols)
{
    static ChafaCanvas *canvas = nullptr;
    static int canvas_rows = 0, canvas_cols = 0;
    if (canvas && canvas_rows == rows && canvas_cols == cols) return canvas;
    if (canvas) chafa_canvas_unref(canvas);
    // One thread: the picture is small, and the programs stay single-threaded.
    chafa_set_n_threads(1);
    ChafaSymbolMap *map = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(map, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID |
                                                                   CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER |
                                                                   CHAFA_SYMBOL_TAG_DIAGONAL));
    chafa_symbol_map_remove_by_tags(map, CHAFA_SYMBOL_TAG_WIDE);
    ChafaCanvasConfig *config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, cols, rows);
    chafa_canvas_config_set_cell_geometry(config, 8, 16);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    chafa_canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_AVERAGE);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_work_factor(config, 0.5f);
    chafa_canvas_config_set_symbol_map(config, map);
    canvas = chafa_canvas_new(config);
    canvas_rows = rows;
    canvas_cols = cols;
    chafa_canvas_config_unref(config);
    chafa_symbol_map_unref(map);
    return canvas;
}

}  // namespace

namespace {

bool letter_or_digit(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
// The characters looked for: letters, digits and the punctuation of a phrase.
bool text_character(int c) { return letter_or_digit(c) || (c && strchr(".,:;!?'-()&/%", c)); }

// The 8 rows of a glyph as one number, the top row in the highest byte.
uint64_t glyph_key(const unsigned char *rows)
{
    uint64_t key = 0;
    for (int i = 0; i < 8; i++) key = key << 8 | rows[i];
    return key;
}

// The text characters by their glyphs, sorted for a binary search.
struct glyph_entry {
    uint64_t key;
    char ch;
};
const std::vector<glyph_entry> &text_glyphs()
{
    static std::vector<glyph_entry> glyphs;
    if (!glyphs.empty()) return glyphs;
    for (int c = 0; c < 128; c++)
        if (text_character(c)) glyphs.push_back({glyph_key(font8x8[c]), static_cast<char>(c)});
    std::sort(glyphs.begin(), glyphs.end(), [](const glyph_entry &a, const glyph_entry &b) { return a.key < b.key; });
    return glyphs;
}

char glyph_character(uint64_t key)
{
    const std::vector<glyph_entry> &g = text_glyphs();
    auto at = std::lower_bound(g.begin(), g.end(), key, [](const glyph_entry &e, uint64_t k) { return e.key < k; });
    return at != g.end() && at->key == key ? at->ch : 0;
}

}  // namespace

int find_picture_text(const unsigned char *cga, picture_text *runs, int max)
{
    constexpr int W = PICTURE_WIDTH, H = PICTURE_HEIGHT;
    static unsigned char colour[W * H], lit[W * H];  // lit: 8 pixels from x as a glyph row
    for (int y = 0; y < H; y++) {
        unsigned bits = 0;
        for (int x = W - 1; x >= 0; x--) {
            int c = cga_pixel(cga, x, y);
            colour[y * W + x] = static_cast<unsigned char>(c);
            bits = (bits >> 1) | (c ? 0x80u : 0u);
            lit[y * W + x] = static_cast<unsigned char>(bits);
        }
    }
    // The character at (x, y): its glyph alone in an 8x8 window, in colour c.
    auto glyph_at = [&](int x, int y, int *c) -> char {
        if (x < 0 || y < 0 || x + 8 > W || y + 8 > H) return 0;
        unsigned char rows[8];
        for (int i = 0; i < 8; i++) rows[i] = lit[(y + i) * W + x];
        uint64_t key = glyph_key(rows);
        if (!key) return ' ';
        char ch = glyph_character(key);
        if (!ch) return 0;
        int first = 0;
        for (int i = 0; i < 64; i++) {
            int p = colour[(y + i / 8) * W + x + i % 8];
            if (!p) continue;
            if (!first) first = p;
            if (p != first) return 0;  // two colours: no glyph
        }
        if (*c && *c != first) return 0;
        *c = first;
        return ch;
    };
    int count = 0;
    for (int y = 0; y + 8 <= H && count < max; y++)
        for (int x = 0; x + 8 <= W && count < max; x++) {
            int c = 0;
            char ch = glyph_at(x, y, &c);
            if (!ch || ch == ' ') continue;
            // not the middle of a run found already, nor part of a bigger shape
            int before = 0;
            char previous = glyph_at(x - 8, y, &before);
            if (previous && previous != ' ' && (before == c || !before)) continue;
            picture_text run = {x, y, 0, c, {}};
            int letters = 0, marks = 0, at = x;
            for (;;) {
                int cc = c;
                char next = glyph_at(at, y, &cc);
                if (!next) break;
                if (next == ' ') {
                    // one blank between words, then a glyph
                    int c2 = c;
                    char after = glyph_at(at + 8, y, &c2);
                    if (!after || after == ' ') break;
                }
                run.text[run.length++] = next;
                if (letter_or_digit(next)) letters++;
                if (letter_or_digit(next) || next == '%') marks++;
                at += 8;
                if (run.length >= PICTURE_WIDTH / 8) break;
            }
            // black above and below the run: glyphs, not the inside of a drawing
            bool alone = true;
            for (int px = x; px < at && alone; px++)
                alone = (y == 0 || !colour[(y - 1) * W + px]) && (y + 8 >= H || !colour[(y + 8) * W + px]);
            // a short run black on its ends too, and down them
            bool sides = true;
            for (int py = std::max(0, y - 1); py < std::min(H, y + 9) && sides; py++)
                sides = (x == 0 || !colour[py * W + x - 1]) && (at >= W || !colour[py * W + at]);
            if (!alone || !marks || (letters < 3 && !sides)) continue;
            run.text[run.length] = 0;
            runs[count++] = run;
            x = at - 1;
        }
    return count;
}

namespace {

// A cell all of picture colour c: a blank in reverse video, so that the
// terminal paints the whole cell in the intense colour (a full block glyph
// leaves a seam in many fonts).
symbol_cell full_cell(int c) { return c ? symbol_cell{U' ', symbol_foreground[c], 0, true} : symbol_cell{U' ', symbol_foreground[0], 0, false}; }

// Which parts of a cell's 8x8 pixels hold lit pixels (two parts across and
// part_rows down, numbered across the rows), and the colour most of them have.
struct cell_parts {
    unsigned parts;
    int colour;      // 1-3; 1 when none is lit
    int colour_lit;  // the pixels of that colour
};
cell_parts lit_parts(const unsigned char *pixels, int width, int x0, int y0, int part_rows)
{
    cell_parts p = {0, 1, 0};
    int count[4] = {0, 0, 0, 0};
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            int c = pixels[(y0 + y) * width + x0 + x];
            if (!c) continue;
            count[c]++;
            p.parts |= 1u << ((y * part_rows / 8) * 2 + x / 4);
        }
    for (int c = 2; c < 4; c++)
        if (count[c] > count[p.colour]) p.colour = c;
    p.colour_lit = count[p.colour];
    return p;
}

// A cell the symbol library leaves blank though its pixels hold a thin line
// or a speck: the quarters of the cell that hold lit pixels, in the colour
// most of them have, so that no line breaks off.
symbol_cell quadrant_cell(const unsigned char *pixels, int width, int x0, int y0)
{
    static const char32_t quarters[16] = {U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C',
                                          U'\u259E', U'\u259B', U'\u2597', U'\u259A', U'\u2590', U'\u259C',
                                          U'\u2584', U'\u2599', U'\u259F', U'\u2588'};
    cell_parts p = lit_parts(pixels, width, x0, y0, 2);
    unsigned mask = p.parts;
    int colour = p.colour;
    if (mask == 15) return full_cell(colour);
    return {quarters[mask], symbol_foreground[mask ? colour : 0], 0, false};
}

// Blocks, borders and diagonals chosen by the symbol library, their colours
// snapped to the picture's.
void chafa_cells(const unsigned char *pixels, int rows, int cols, symbol_cell *cells)
{
    const int W = cols * 8, H = rows * 8;
    static std::vector<unsigned char> rgba;
    rgba.resize(static_cast<size_t>(W) * static_cast<size_t>(H) * 4);
    for (size_t i = 0; i < static_cast<size_t>(W) * static_cast<size_t>(H); i++) {
        uint32_t c = cga_palette[pixels[i]];
        rgba[i * 4] = static_cast<unsigned char>(c >> 16);
        rgba[i * 4 + 1] = static_cast<unsigned char>(c >> 8);
        rgba[i * 4 + 2] = static_cast<unsigned char>(c);
        rgba[i * 4 + 3] = 255;
    }
    ChafaCanvas *canvas = symbol_canvas(rows, cols);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), W, H, W * 4);
    for (int row = 0; row < rows; row++)
        for (int col = 0; col < cols; col++) {
            symbol_cell &cell = cells[row * cols + col];
            char32_t symbol = chafa_canvas_get_char_at(canvas, col, row);
            gint fg_rgb = 0, bg_rgb = 0;
            chafa_canvas_get_colors_at(canvas, col, row, &fg_rgb, &bg_rgb);
            int fg = snap_symbol_colour(static_cast<uint32_t>(fg_rgb)), bg = snap_symbol_colour(static_cast<uint32_t>(bg_rgb));
            // Blank and full block show one colour only.
            if (symbol == U' ') fg = bg;
            if (symbol == U'\u2588') bg = fg;
            if (fg == bg && !fg) {
                cell = quadrant_cell(pixels, W, col * 8, row * 8);
            } else if (fg == bg) {
                cell = full_cell(fg);
            } else if (fg == 0) {
                // black on a colour: the colour in front, in reverse video, so
                // that it is the intense one
                cell = {symbol, symbol_foreground[bg], 0, true};
            } else if (bg == 3) {
                // a colour on white: the white in front, in reverse video, so
                // that the white stays white (as a background it is grey)
                cell = {symbol, symbol_foreground[3], symbol_background[fg], true};
            } else {
                cell = {symbol, symbol_foreground[fg], symbol_background[bg], false};
            }
        }
}

// A cell of dots or sextants: each part of the cell that holds a lit pixel is
// drawn, in the colour most of its lit pixels have, on black. No line is lost,
// however thin or wherever it lies.
// dotted: the cell holds dots alone; they are drawn as every other part of
// the cell (a checkerboard, whichever half holds some), so that they never
// look like a solid line or area, which lights its parts side by side.
symbol_cell mosaic_cell(const unsigned char *pixels, int width, int x0, int y0, symbol_set set, bool dotted)
{
    const int part_rows = set == symbol_set::braille ? 4 : 3;
    cell_parts p = lit_parts(pixels, width, x0, y0, part_rows);
    unsigned parts = p.parts;
    int colour = p.colour;
    if (!parts) return {U' ', symbol_foreground[0], 0, false};
    if (dotted) {
        unsigned even = 0;
        for (int i = 0; i < 2 * part_rows; i++)
            if ((i / 2 + i % 2) % 2 == 0) even |= 1u << i;
        parts = parts & even ? parts & even : parts & ~even;
    } else if (p.colour_lit == 64) {
        return full_cell(colour);  // solid: no dots
    }
    char32_t ch;
    if (set == symbol_set::braille) {
        // dots 1-2-3-7 down the left, 4-5-6-8 down the right
        static const unsigned dot[8] = {0x01, 0x08, 0x02, 0x10, 0x04, 0x20, 0x40, 0x80};
        unsigned bits = 0;
        for (int i = 0; i < 8; i++)
            if (parts & (1u << i)) bits |= dot[i];
        ch = 0x2800 + bits;
    } else {
        // sextants count 1-62 without the two halves, which are block elements
        unsigned v = parts;
        ch = v == 63 ? U'\u2588' : v == 21 ? U'\u258C' : v == 42 ? U'\u2590' : 0x1FB00 + v - 1 - (v > 21) - (v > 42);
    }
    return {ch, symbol_foreground[colour], 0, false};
}

// The colour of the dots, when the cell's lit pixels are all dots: 0 when
// they are not. A dot has nothing lit beside it, above or below it; lit
// corners are a field of dots (a checkerboard) unless they are the two ends
// of one diagonal, or one alone: those are a thin slanting line.
// along: where the dots lie on one pixel row, or one pixel column, of the
// picture (a dotted line): '-' or '|'; else 0.
int dots_colour(const unsigned char *cga, int rows, int cols, int row, int col, char *along = nullptr)
{
    auto lit = [&](int x, int y) { return x >= 0 && y >= 0 && x < PICTURE_WIDTH && y < PICTURE_HEIGHT && cga_pixel(cga, x, y); };
    auto dot = [&](int x, int y) {
        if (lit(x - 1, y) || lit(x + 1, y) || lit(x, y - 1) || lit(x, y + 1)) return false;
        bool nw = lit(x - 1, y - 1), ne = lit(x + 1, y - 1), sw = lit(x - 1, y + 1), se = lit(x + 1, y + 1);
        int corners = nw + ne + sw + se;
        return corners == 0 || (corners >= 2 && !(corners == 2 && ((nw && se) || (ne && sw))));
    };
    int count[4] = {0, 0, 0, 0};
    int left = PICTURE_WIDTH, right = -1, top = PICTURE_HEIGHT, bottom = -1;
    // the picture pixels the cell's 8x8 are scaled from
    int x0 = col * PICTURE_WIDTH / cols, x1 = ((col + 1) * 8 - 1) * PICTURE_WIDTH / (cols * 8) + 1;
    int y0 = row * PICTURE_HEIGHT / rows, y1 = ((row + 1) * 8 - 1) * PICTURE_HEIGHT / (rows * 8) + 1;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            int c = cga_pixel(cga, x, y);
            if (!c) continue;
            count[c]++;
            if (!dot(x, y)) return 0;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    int colour = 1;
    for (int c = 2; c < 4; c++)
        if (count[c] > count[colour]) colour = c;
    if (along) {
        // one dot alone: the line it is part of runs to the next dot, two or
        // three pixels on
        auto next = [&](int dx, int dy) {
            for (int k = 2; k <= 3; k++)
                if (lit(left + k * dx, top + k * dy) || lit(left - k * dx, top - k * dy)) return true;
            return false;
        };
        bool one_row = top == bottom, one_column = left == right;
        if (one_row && one_column) one_row = next(1, 0), one_column = !one_row && next(0, 1);
        *along = one_row ? '-' : one_column ? '|' : 0;
    }
    return count[colour] ? colour : 0;
}

// In blocks, a cell of dots alone, where the symbol library would merge them
// into a solid line or area, is a dashed line where they lie along one (a
// row of the picture, or a column), else a light shade, in their colour.
void shade_dots(const unsigned char *cga, int rows, int cols, symbol_cell *cells)
{
    for (int row = 0; row < rows; row++)
        for (int col = 0; col < cols; col++) {
            char along = 0;
            if (int c = dots_colour(cga, rows, cols, row, col, &along))
                cells[row * cols + col] = {along == '-' ? U'\u2504' : along == '|' ? U'\u2506' : U'\u2591', symbol_foreground[c], 0, false};
        }
}

}  // namespace

namespace {

// Writes text (length characters) from column col of row in colour c over
// whatever was there.
void write_text(symbol_cell *cells, int rows, int cols, int row, int col, const char32_t *text, int length, int c)
{
    if (row < 0 || row >= rows) return;
    col = std::max(0, std::min(col, cols - length));
    for (int k = 0; k < length && col + k < cols; k++)
        cells[row * cols + col + k] = {text[k], symbol_foreground[c], 0, false};
}

}  // namespace

void picture_symbols(const unsigned char *cga, const unsigned char *grid, const unsigned char *starts, symbol_set set,
                     int rows, int cols, symbol_cell *cells)
{
    // The text in the pixels is taken out of the picture: it comes back as
    // characters.
    picture_text runs[32];
    int found = find_picture_text(cga, runs, 32);
    static unsigned char drawing[16384];
    memcpy(drawing, cga, sizeof drawing);
    for (int i = 0; i < found; i++)
        for (int y = runs[i].y; y < runs[i].y + 8; y++)
            for (int x = runs[i].x; x < runs[i].x + 8 * runs[i].length; x++) drawing[cga_offset(x, y)] &= ~(3 << cga_shift(x));
    // The picture scaled with nearest neighbour to the 8x8 pixels a cell that
    // the symbols are matched on, so that a thin line keeps its one colour.
    const int W = cols * 8, H = rows * 8;
    static std::vector<unsigned char> pixels;
    pixels.resize(static_cast<size_t>(W) * static_cast<size_t>(H));
    std::vector<int> source_x(static_cast<size_t>(W));
    for (int x = 0; x < W; x++) source_x[static_cast<size_t>(x)] = x * PICTURE_WIDTH / W;
    for (int y = 0; y < H; y++) {
        int sy = y * PICTURE_HEIGHT / H;
        unsigned char *p = &pixels[static_cast<size_t>(y) * static_cast<size_t>(W)];
        for (int x = 0; x < W; x++) p[x] = static_cast<unsigned char>(cga_pixel(drawing, source_x[static_cast<size_t>(x)], sy));
    }
    if (set == symbol_set::blocks) {
        chafa_cells(pixels.data(), rows, cols, cells);
        shade_dots(drawing, rows, cols, cells);
    } else {
        for (int row = 0; row < rows; row++)
            for (int col = 0; col < cols; col++)
                cells[row * cols + col] =
                    mosaic_cell(pixels.data(), W, col * 8, row * 8, set, dots_colour(drawing, rows, cols, row, col) != 0);
    }
    // Text in the pixels: each word in its colour, centred where it stands.
    for (int i = 0; i < found; i++) {
        const picture_text &t = runs[i];
        int row = text_row(t.y, t.y + 8, rows);
        for (int first = 0; first < t.length;) {
            int length = 0;
            char32_t word[PICTURE_WIDTH / 8];
            while (first + length < t.length && t.text[first + length] != ' ') {
                word[length] = static_cast<unsigned char>(t.text[first + length]);
                length++;
            }
            int x0 = t.x + 8 * first;
            write_text(cells, rows, cols, row, centred_column(x0, x0 + 8 * length, length, cols), word, length, t.colour);
            first += length + 1;
        }
    }
    // The text grid: each word on the cells where it points.
    for (int grid_row = 0; grid_row < PICTURE_GRID_ROWS; grid_row++) {
        const unsigned char *line = grid + grid_row * PICTURE_GRID_COLS;
        grid_label labels[PICTURE_GRID_COLS];
        int count = grid_row_labels(grid, starts, grid_row, labels);
        for (int i = 0; i < count; i++) {
            const grid_label &l = labels[i];
            char32_t word[PICTURE_GRID_COLS];
            for (int k = 0; k < l.length; k++) word[k] = cp437_to_unicode[line[l.first + k]];
            write_text(cells, rows, cols, label_row(grid_row, rows), label_column(l.anchor, l.first, l.length, cols), word,
                       l.length, 3);
        }
    }
}
