// Mode 4 on a real terminal: pictures as sixel or kitty graphics images, or as
// Unicode symbols in character cells, and the choice between them.
#include "picture_terminal.h"
#include "platform.h"

#include "cp437.h"
#include "font8x8.h"

#include <chafa.h>
#include <sixel.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

// ---- the picture -----------------------------------------------------------

const char *picture_presentation_name(picture_presentation p)
{
    switch (p) {
    case picture_presentation::sixel: return "sixel";
    case picture_presentation::kitty: return "kitty";
    case picture_presentation::iterm: return "iterm";
    default: return "symbols";
    }
}

// ---- the picture -----------------------------------------------------------

int cga_pixel(const unsigned char *cga, int x, int y) { return (cga[cga_offset(x, y)] >> cga_shift(x)) & 3; }

void compose_picture(const unsigned char *cga, const unsigned char *grid, unsigned char *pixels)
{
    unsigned char memory[16384];
    memcpy(memory, cga, sizeof memory);
    for (int row = 0; row < PICTURE_GRID_ROWS; row++)
        for (int col = 0; col < PICTURE_GRID_COLS; col++) {
            unsigned char ch = grid[row * PICTURE_GRID_COLS + col];
            if (ch) cga_draw_char(memory, row, col, ch, 3);
        }
    for (int y = 0; y < PICTURE_HEIGHT; y++)
        for (int x = 0; x < PICTURE_WIDTH; x++) pixels[y * PICTURE_WIDTH + x] = static_cast<unsigned char>(cga_pixel(memory, x, y));
}

int snap_to_cga(uint32_t rgb)
{
    int best = 0;
    long best_distance = -1;
    for (int i = 0; i < 4; i++) {
        long d = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            long c = static_cast<long>((rgb >> shift) & 0xFF) - static_cast<long>((cga_palette[i] >> shift) & 0xFF);
            d += c * c;
        }
        if (best_distance < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

int snap_symbol_colour(uint32_t rgb)
{
    unsigned r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    unsigned top = std::max(r, std::max(g, b));
    if (top < 0x10) return 0;
    // brightened until its brightest channel is full, then the nearest colour
    uint32_t bright = (r * 255 / top) << 16 | (g * 255 / top) << 8 | (b * 255 / top);
    int c = snap_to_cga(bright);
    return c ? c : 3;
}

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

const char *lookup(const char *const *envp, const char *name)
{
    size_t n = strlen(name);
    for (const char *const *e = envp; *e; e++)
        if (strncmp(*e, name, n) == 0 && (*e)[n] == '=') return *e + n + 1;
    return nullptr;
}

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

int grid_row_labels(const unsigned char *grid_row, const unsigned char *starts_row, grid_label *labels)
{
    // the length of the word from cell at: up to a blank or another piece
    auto word = [&](int at) {
        int length = 1;
        while (at + length < PICTURE_GRID_COLS && !blank(grid_row[at + length]) && !starts_row[at + length]) length++;
        return length;
    };
    int count = 0;
    for (int at = 0; at < PICTURE_GRID_COLS;) {
        if (blank(grid_row[at])) {
            at++;
            continue;
        }
        int length = word(at);
        if (number_word(grid_row, at, length)) {
            bool scale = number_beside(grid_row, at - 1, -1) || number_beside(grid_row, at + length, 1);
            labels[count] = {at, length, scale ? label_anchor::centre : label_anchor::end};
        } else {
            unsigned char c = grid_row[at];
            bool letter = length == 1 && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
            labels[count] = {at, length, letter ? label_anchor::centre : label_anchor::start};
        }
        // the phrase goes on over single blanks while the next word is no number
        for (;;) {
            int next = at + length + 1;
            if (next >= PICTURE_GRID_COLS || !blank(grid_row[next - 1]) || blank(grid_row[next]) || starts_row[next - 1] ||
                starts_row[next])
                break;
            int next_length = word(next);
            if (number_word(grid_row, next, next_length)) break;
            length += 1 + next_length;
            labels[count].length = length;
            labels[count].anchor = label_anchor::start;
        }
        at += length;
        count++;
    }
    return count;
}

int grid_column_start(int col, int cols) { return col * cols / PICTURE_GRID_COLS; }
int grid_row_start(int row, int rows) { return row * rows / PICTURE_GRID_ROWS; }

int label_column(label_anchor anchor, int first, int length, int cols)
{
    int start = grid_column_start(first, cols), end = grid_column_start(first + length, cols);
    int room = end - start - length;
    if (room <= 0) return start;
    switch (anchor) {
    case label_anchor::end: return end - length;
    case label_anchor::centre: return start + room / 2;
    default: return start;
    }
}

// The middle row of those the grid row covers (the upper of two).
int label_row(int row, int rows) { return (grid_row_start(row, rows) + grid_row_start(row + 1, rows) - 1) / 2; }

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
bool text_character(int c) { return letter_or_digit(c) || (c && strchr(".,:;!?'-()&/", c)); }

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
            if (!ch || ch == ' ' || !letter_or_digit(ch)) continue;
            // not the middle of a run found already, nor part of a bigger shape
            int before = 0;
            char previous = glyph_at(x - 8, y, &before);
            if (previous && previous != ' ' && (before == c || !before)) continue;
            picture_text run = {x, y, 0, c, {}};
            int letters = 0, at = x;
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
                at += 8;
                if (run.length >= PICTURE_WIDTH / 8) break;
            }
            // black above and below the run: glyphs, not the inside of a drawing
            bool alone = true;
            for (int px = x; px < at && alone; px++)
                alone = (y == 0 || !colour[(y - 1) * W + px]) && (y + 8 >= H || !colour[(y + 8) * W + px]);
            if (letters < 3 || !alone) continue;
            run.text[run.length] = 0;
            runs[count++] = run;
            x = at - 1;
        }
    return count;
}

namespace {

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
            if (fg == bg) {
                cell = {fg ? U'\u2588' : U' ', symbol_foreground[fg], 0, false};
            } else if (fg == 0) {
                // black on a colour: the colour in front, in reverse video, so
                // that it is the intense one
                cell = {symbol, symbol_foreground[bg], 0, true};
            } else {
                cell = {symbol, symbol_foreground[fg], symbol_background[bg], false};
            }
        }
}

// A cell of dots or sextants: each part of the cell that holds a lit pixel is
// drawn, in the colour most of its lit pixels have, on black. No line is lost,
// however thin or wherever it lies.
symbol_cell mosaic_cell(const unsigned char *pixels, int width, int x0, int y0, symbol_set set)
{
    const int part_rows = set == symbol_set::braille ? 4 : 3;
    unsigned parts = 0;
    int count[4] = {0, 0, 0, 0};
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            int c = pixels[(y0 + y) * width + x0 + x];
            if (!c) continue;
            count[c]++;
            parts |= 1u << ((y * part_rows / 8) * 2 + x / 4);
        }
    int colour = 1;
    for (int c = 2; c < 4; c++)
        if (count[c] > count[colour]) colour = c;
    if (!parts) return {U' ', symbol_foreground[0], 0, false};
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

}  // namespace

void picture_symbols(const unsigned char *cga, const unsigned char *grid, const unsigned char *starts, symbol_set set,
                     int rows, int cols, symbol_cell *cells)
{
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
        for (int x = 0; x < W; x++) p[x] = static_cast<unsigned char>(cga_pixel(cga, source_x[static_cast<size_t>(x)], sy));
    }
    if (set == symbol_set::blocks)
        chafa_cells(pixels.data(), rows, cols, cells);
    else
        for (int row = 0; row < rows; row++)
            for (int col = 0; col < cols; col++) cells[row * cols + col] = mosaic_cell(pixels.data(), W, col * 8, row * 8, set);
    // Text in the pixels: its characters in its colour, centred where it stands.
    picture_text runs[16];
    int found = find_picture_text(cga, runs, 16);
    for (int i = 0; i < found; i++) {
        const picture_text &t = runs[i];
        int left = t.x * cols / PICTURE_WIDTH, right = ((t.x + 8 * t.length) * cols + PICTURE_WIDTH - 1) / PICTURE_WIDTH;
        int top = t.y * rows / PICTURE_HEIGHT, bottom = ((t.y + 8) * rows + PICTURE_HEIGHT - 1) / PICTURE_HEIGHT;
        right = std::min(right, cols);
        bottom = std::min(bottom, rows);
        for (int row = top; row < bottom; row++)
            for (int col = left; col < right; col++) cells[row * cols + col] = {U' ', symbol_foreground[t.colour], 0, false};
        int row = (t.y + 4) * rows / PICTURE_HEIGHT, col = left + std::max(0, (right - left - t.length) / 2);
        for (int k = 0; k < t.length && col + k < cols; k++)
            cells[row * cols + col + k] = {static_cast<char32_t>(t.text[k]), symbol_foreground[t.colour], 0, false};
    }
    // The text grid: the picture cleared under every cell holding a character,
    // as the video BIOS clears a cell it writes, then the words on their cells.
    for (int grid_row = 0; grid_row < PICTURE_GRID_ROWS; grid_row++) {
        const unsigned char *line = grid + grid_row * PICTURE_GRID_COLS;
        int top = grid_row_start(grid_row, rows), bottom = grid_row_start(grid_row + 1, rows);
        for (int c = 0; c < PICTURE_GRID_COLS; c++) {
            if (!line[c]) continue;
            for (int row = top; row < bottom; row++)
                for (int col = grid_column_start(c, cols); col < grid_column_start(c + 1, cols); col++)
                    cells[row * cols + col] = {U' ', symbol_foreground[3], 0, false};
        }
        int row = label_row(grid_row, rows);
        grid_label labels[PICTURE_GRID_COLS];
        int count = grid_row_labels(line, starts + grid_row * PICTURE_GRID_COLS, labels);
        for (int i = 0; i < count; i++) {
            const grid_label &l = labels[i];
            int col = label_column(l.anchor, l.first, l.length, cols);
            for (int k = 0; k < l.length; k++) {
                unsigned char ch = line[l.first + k];
                cells[row * cols + col + k] = {blank(ch) ? U' ' : cp437_to_unicode[ch], symbol_foreground[3], 0, false};
            }
        }
    }
}

// ---- pixel protocols -------------------------------------------------------

void scale_picture(const unsigned char *pixels, unsigned char *out, int width, int height)
{
    std::vector<int> source_x(static_cast<size_t>(width));
    for (int x = 0; x < width; x++) source_x[static_cast<size_t>(x)] = static_cast<int>(static_cast<long>(x) * PICTURE_WIDTH / width);
    for (int y = 0; y < height; y++) {
        const unsigned char *line = pixels + static_cast<long>(y) * PICTURE_HEIGHT / height * PICTURE_WIDTH;
        unsigned char *o = out + static_cast<long>(y) * width;
        for (int x = 0; x < width; x++) o[x] = line[source_x[static_cast<size_t>(x)]];
    }
}

namespace {

std::vector<unsigned char> scaled_composed(const unsigned char *cga, const unsigned char *grid, int width, int height)
{
    std::vector<unsigned char> pixels(PICTURE_WIDTH * PICTURE_HEIGHT);
    compose_picture(cga, grid, pixels.data());
    std::vector<unsigned char> scaled(static_cast<size_t>(width) * static_cast<size_t>(height));
    scale_picture(pixels.data(), scaled.data(), width, height);
    return scaled;
}

int append_sixel(char *data, int size, void *priv)
{
    static_cast<std::string *>(priv)->append(data, static_cast<size_t>(size));
    return 0;
}

const char base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const unsigned char *bytes, size_t n)
{
    std::string out;
    out.reserve((n + 2) / 3 * 4);
    for (size_t i = 0; i < n; i += 3) {
        unsigned v = bytes[i] << 16;
        if (i + 1 < n) v |= bytes[i + 1] << 8;
        if (i + 2 < n) v |= bytes[i + 2];
        out += base64_digits[(v >> 18) & 63];
        out += base64_digits[(v >> 12) & 63];
        out += i + 1 < n ? base64_digits[(v >> 6) & 63] : '=';
        out += i + 2 < n ? base64_digits[v & 63] : '=';
    }
    return out;
}

}  // namespace

std::string sixel_picture(const unsigned char *cga, const unsigned char *grid, int width, int height,
                          const uint32_t *palette, int left, int top)
{
    std::vector<unsigned char> scaled = scaled_composed(cga, grid, width, height);
    // black margins before the picture: colour 0 all round
    if (left > 0 || top > 0) {
        int full_width = left + width;
        std::vector<unsigned char> placed(static_cast<size_t>(full_width) * static_cast<size_t>(top + height), 0);
        for (int y = 0; y < height; y++)
            memcpy(&placed[static_cast<size_t>(top + y) * static_cast<size_t>(full_width) + static_cast<size_t>(left)],
                   &scaled[static_cast<size_t>(y) * static_cast<size_t>(width)], static_cast<size_t>(width));
        scaled.swap(placed);
        width = full_width;
        height += top;
    }
    std::string image;
    sixel_output_t *output = nullptr;
    sixel_dither_t *dither = nullptr;
    if (SIXEL_FAILED(sixel_output_new(&output, append_sixel, &image, nullptr))) return {};
    if (SIXEL_FAILED(sixel_dither_new(&dither, 4, nullptr))) {
        sixel_output_unref(output);
        return {};
    }
    unsigned char rgb[12];
    for (int i = 0; i < 4; i++) {
        rgb[i * 3] = static_cast<unsigned char>(palette[i] >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(palette[i] >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(palette[i]);
    }
    sixel_dither_set_palette(dither, rgb);
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    sixel_output_set_encode_policy(output, SIXEL_ENCODEPOLICY_SIZE);
    SIXELSTATUS status = sixel_encode(scaled.data(), width, height, 8, dither, output);
    sixel_dither_unref(dither);
    sixel_output_unref(output);
    if (SIXEL_FAILED(status)) return {};
    // Sixel display mode: the image at the top left of the screen, no scrolling
    // and the cursor left where it is, even on the last line.
    return "\033[?80h" + image + "\033[?80l";
}

namespace {

// The composed picture as RGB triples, width x height.
std::vector<unsigned char> picture_rgb(const unsigned char *cga, const unsigned char *grid, int width, int height,
                                       const uint32_t *palette)
{
    std::vector<unsigned char> scaled = scaled_composed(cga, grid, width, height);
    std::vector<unsigned char> rgb(scaled.size() * 3);
    for (size_t i = 0; i < scaled.size(); i++) {
        uint32_t c = palette[scaled[i]];
        rgb[i * 3] = static_cast<unsigned char>(c >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(c >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(c);
    }
    return rgb;
}

bool deflate_bytes(const unsigned char *bytes, size_t n, std::vector<unsigned char> *packed)
{
    uLongf packed_size = compressBound(static_cast<uLong>(n));
    packed->resize(packed_size);
    if (compress2(packed->data(), &packed_size, bytes, static_cast<uLong>(n), 6) != Z_OK) return false;
    packed->resize(packed_size);
    return true;
}

void put_u32(std::string &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void put_chunk(std::string &out, const char *type, const unsigned char *data, size_t n)
{
    put_u32(out, static_cast<uint32_t>(n));
    size_t start = out.size();
    out.append(type, 4);
    out.append(reinterpret_cast<const char *>(data), n);
    put_u32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(out.data() + start),
                                             static_cast<uInt>(out.size() - start))));
}

// A PNG of the RGB image: 8-bit RGB, each line unfiltered, deflated.
std::string png_image(const std::vector<unsigned char> &rgb, int width, int height)
{
    size_t line = static_cast<size_t>(width) * 3;
    std::vector<unsigned char> raw;
    raw.reserve((line + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; y++) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + static_cast<long>(y * line), rgb.begin() + static_cast<long>((y + 1) * line));
    }
    std::vector<unsigned char> packed;
    if (!deflate_bytes(raw.data(), raw.size(), &packed)) return {};
    std::string png = "\x89PNG\r\n\x1a\n";
    unsigned char header[13] = {0};
    for (int i = 0; i < 4; i++) {
        header[i] = static_cast<unsigned char>(static_cast<uint32_t>(width) >> (24 - 8 * i));
        header[4 + i] = static_cast<unsigned char>(static_cast<uint32_t>(height) >> (24 - 8 * i));
    }
    header[8] = 8;  // bits a channel
    header[9] = 2;  // RGB
    put_chunk(png, "IHDR", header, sizeof header);
    put_chunk(png, "IDAT", packed.data(), packed.size());
    put_chunk(png, "IEND", nullptr, 0);
    return png;
}

}  // namespace

std::string iterm_picture(const unsigned char *cga, const unsigned char *grid, int width, int height,
                          const uint32_t *palette, int rows, int cols)
{
    std::string png = png_image(picture_rgb(cga, grid, width, height, palette), width, height);
    if (png.empty()) return {};
    char keys[160];
    snprintf(keys, sizeof keys, "\033]1337;File=inline=1;size=%zu;width=%d;height=%d;preserveAspectRatio=0;doNotMoveCursor=1:",
             png.size(), cols, rows);
    return keys + base64(reinterpret_cast<const unsigned char *>(png.data()), png.size()) + "\a";
}

std::string kitty_picture(const unsigned char *cga, const unsigned char *grid, int width, int height,
                          const uint32_t *palette, unsigned image_id, int rows, int cols)
{
    std::vector<unsigned char> rgb = picture_rgb(cga, grid, width, height, palette);
    std::vector<unsigned char> packed;
    if (!deflate_bytes(rgb.data(), rgb.size(), &packed)) return {};
    std::string payload = base64(packed.data(), packed.size());
    // At most 4096 bytes of payload an escape sequence; every chunk but the
    // last says more follows.
    constexpr size_t CHUNK = 4096;
    std::string out;
    char keys[160];
    for (size_t at = 0; at < payload.size() || at == 0; at += CHUNK) {
        bool more = at + CHUNK < payload.size();
        if (at == 0)
            snprintf(keys, sizeof keys, "a=T,f=24,o=z,s=%d,v=%d,c=%d,r=%d,C=1,q=2,i=%u,m=%d", width, height, cols, rows,
                     image_id, more ? 1 : 0);
        else
            snprintf(keys, sizeof keys, "m=%d", more ? 1 : 0);
        out += "\033_G";
        out += keys;
        out += ';';
        out.append(payload, at, CHUNK);
        out += "\033\\";
        if (payload.empty()) break;
    }
    return out;
}

std::string kitty_delete(unsigned image_id)
{
    char s[64];
    snprintf(s, sizeof s, "\033_Ga=d,d=I,i=%u,q=2\033\\", image_id);
    return s;
}

// ---- choosing the presentation ---------------------------------------------

namespace {

bool starts_with(const char *s, const char *prefix) { return s && strncmp(s, prefix, strlen(prefix)) == 0; }
bool set(const char *s) { return s && *s; }

}  // namespace

picture_guess pictures_from_environment(const char *const *envp)
{
    const char *forced = lookup(envp, "VOR_PICTURES");
    if (forced) {
        for (picture_presentation p : {picture_presentation::symbols, picture_presentation::sixel, picture_presentation::kitty,
                                       picture_presentation::iterm})
            if (strcmp(forced, picture_presentation_name(p)) == 0) return {p, false, true, false};
        for (symbol_set s : {symbol_set::blocks, symbol_set::braille, symbol_set::sextants})
            if (strcmp(forced, symbol_set_name(s)) == 0) return {picture_presentation::symbols, false, true, false};
    }
    const char *term = lookup(envp, "TERM");
    const char *program = lookup(envp, "TERM_PROGRAM");
    // A multiplexer between us and the terminal: its own screen has no pixels.
    if (set(lookup(envp, "TMUX")) || set(lookup(envp, "STY")) || set(lookup(envp, "ZELLIJ")) || starts_with(term, "screen") ||
        starts_with(term, "tmux"))
        return {picture_presentation::symbols, false, false, false};
    // Terminals known to have no pixel protocol, or to show an unknown escape
    // sequence as text.
    if (!set(term) || strcmp(term, "linux") == 0 || strcmp(term, "dumb") == 0 || starts_with(term, "rxvt") ||
        (program && strcmp(program, "Apple_Terminal") == 0))
        return {picture_presentation::symbols, false, false, false};
    // The terminal database: kitty graphics where it knows them for certain.
    ChafaTermInfo *info = chafa_term_db_detect(chafa_term_db_get_default(), const_cast<gchar **>(envp));
    bool kitty = info && chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
    bool sixel = info && chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
    bool iterm = info && chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE);
    if (info) chafa_term_info_unref(info);
    // iTerm2's inline images, also over a remote login (LC_TERMINAL), and
    // mintty's; taken when the terminal answers neither kitty nor sixel.
    const char *lc_terminal = lookup(envp, "LC_TERMINAL");
    iterm = iterm || (program && (strcmp(program, "iTerm.app") == 0 || strcmp(program, "mintty") == 0)) ||
            (lc_terminal && strcmp(lc_terminal, "iTerm2") == 0);
    if (kitty || set(lookup(envp, "KITTY_WINDOW_ID")) || strcmp(term, "xterm-ghostty") == 0 ||
        (program && strcmp(program, "ghostty") == 0))
        return {picture_presentation::kitty, false, false, false};
    // Everyone else answers for itself: sixel where the database expects it
    // is confirmed by attribute 4, and such a terminal is asked about kitty
    // graphics as well.
    return {iterm ? picture_presentation::iterm : picture_presentation::symbols, true, false, sixel};
}

std::string picture_query(bool probe_kitty, bool cell_size)
{
    std::string q;
    // a 1x1 zlib-compressed RGB image, only queried: "OK" if the terminal could show it
    if (probe_kitty) q += "\033_Gi=31,s=1,v=1,a=q,t=d,f=24,o=z;eJxjYGAAAAADAAE=\033\\";
    if (cell_size) q += "\033[16t";
    q += "\033[c";
    return q;
}

namespace {

// The parameters of the device attributes answer (ESC [ ? p ; p ... c), or
// false when it has not arrived in full.
bool device_attributes(const std::string &reply, std::vector<int> *params)
{
    size_t at = 0;
    while ((at = reply.find("\033[?", at)) != std::string::npos) {
        size_t i = at + 3;
        std::vector<int> p;
        int value = -1;
        for (; i < reply.size(); i++) {
            char c = reply[i];
            if (c >= '0' && c <= '9') {
                value = (value < 0 ? 0 : value * 10) + (c - '0');
                if (value > 100000) value = 100000;
            } else if (c == ';') {
                p.push_back(value);
                value = -1;
            } else {
                break;
            }
        }
        if (i < reply.size() && reply[i] == 'c') {
            p.push_back(value);
            if (params) *params = p;
            return true;
        }
        at += 3;
    }
    return false;
}

}  // namespace

bool picture_reply_complete(const std::string &reply) { return device_attributes(reply, nullptr); }

picture_answer parse_picture_reply(const std::string &reply)
{
    picture_answer a;
    std::vector<int> params;
    if (device_attributes(reply, &params)) {
        a.answered = true;
        for (size_t i = 1; i < params.size(); i++)  // the first is the terminal's class
            if (params[i] == 4) a.sixel = true;
    }
    size_t g = reply.find("\033_Gi=31;");
    if (g != std::string::npos) {
        size_t end = reply.find("\033\\", g);
        a.kitty = end != std::string::npos && reply.compare(g + 8, end - g - 8, "OK") == 0;
    }
    size_t t = reply.find("\033[6;");
    if (t != std::string::npos) {
        int h = 0, w = 0;
        if (sscanf(reply.c_str() + t, "\033[6;%d;%dt", &h, &w) == 2 && h > 0 && w > 0 && h < 1000 && w < 1000) {
            a.cell_width = w;
            a.cell_height = h;
        }
    }
    return a;
}

picture_presentation pictures_from_answer(const picture_answer &answer)
{
    if (answer.kitty) return picture_presentation::kitty;
    if (answer.sixel) return picture_presentation::sixel;
    return picture_presentation::symbols;
}

namespace {

int answered_cell_width = 0, answered_cell_height = 0;


bool window_cell_pixels(int fd, int *width, int *height)
{
    struct winsize ws;
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || !ws.ws_col || !ws.ws_row || !ws.ws_xpixel || !ws.ws_ypixel) return false;
    *width = ws.ws_xpixel / ws.ws_col;
    *height = ws.ws_ypixel / ws.ws_row;
    return *width > 0 && *height > 0;
}

// Sends the query with the terminal in raw mode and collects what comes back
// until the device attributes have arrived or the time is up.
std::string ask_terminal(int in_fd, int out_fd, const std::string &query, int timeout_ms)
{
    struct termios saved;
    if (tcgetattr(in_fd, &saved) != 0) return {};
    struct termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(in_fd, TCSANOW, &raw);
    std::string reply;
    if (picture_write(out_fd, query)) {
        long long deadline = clock_monotonic_ms() + timeout_ms;
        while (!picture_reply_complete(reply) && reply.size() < 4096) {
            long long left = deadline - clock_monotonic_ms();
            if (left <= 0) break;
            struct pollfd p = {in_fd, POLLIN, 0};
            int n = poll(&p, 1, static_cast<int>(left));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || !(p.revents & POLLIN)) break;
            char buffer[256];
            ssize_t got = read(in_fd, buffer, sizeof buffer);
            if (got <= 0) break;
            reply.append(buffer, static_cast<size_t>(got));
        }
    }
    tcsetattr(in_fd, TCSANOW, &saved);
    return reply;
}

}  // namespace

namespace {

std::string typed_during_query;

// The end of an answer ESC <introducer> ... <final> that starts at at (after
// its introducer), its parameters being digits and semicolons; npos when the
// answer is not complete.
size_t answer_end(const std::string &reply, size_t at, char final)
{
    while (at < reply.size() && ((reply[at] >= '0' && reply[at] <= '9') || reply[at] == ';')) at++;
    return at < reply.size() && reply[at] == final ? at + 1 : std::string::npos;
}

}  // namespace

std::string keys_in_reply(const std::string &reply)
{
    std::string keys;
    for (size_t at = 0; at < reply.size();) {
        size_t end = std::string::npos;
        if (reply.compare(at, 3, "\033[?") == 0)
            end = answer_end(reply, at + 3, 'c');  // device attributes
        else if (reply.compare(at, 4, "\033[6;") == 0)
            end = answer_end(reply, at + 4, 't');  // cell size
        else if (reply.compare(at, 3, "\033_G") == 0 && reply.find("\033\\", at) != std::string::npos)
            end = reply.find("\033\\", at) + 2;  // kitty graphics
        if (end != std::string::npos) {
            at = end;
        } else {
            keys += reply[at];
            at++;
        }
    }
    return keys;
}

std::string picture_typed_keys()
{
    std::string keys;
    keys.swap(typed_during_query);
    return keys;
}

std::string learnt_pictures_value(picture_presentation p, int cell_width, int cell_height)
{
    char value[64];
    snprintf(value, sizeof value, "%s %dx%d", picture_presentation_name(p), cell_width, cell_height);
    return value;
}

bool parse_learnt_pictures(const char *value, picture_presentation *p, int *cell_width, int *cell_height)
{
    char name[16];
    int w, h;
    char rest;
    if (!value || sscanf(value, "%15s %dx%d%c", name, &w, &h, &rest) != 3 || w < 0 || h < 0 || w >= 1000 || h >= 1000)
        return false;
    for (picture_presentation q : {picture_presentation::symbols, picture_presentation::sixel, picture_presentation::kitty,
                                   picture_presentation::iterm})
        if (strcmp(name, picture_presentation_name(q)) == 0) {
            *p = q;
            *cell_width = w;
            *cell_height = h;
            return true;
        }
    return false;
}

picture_presentation detect_pictures(int in_fd, int out_fd, const char *const *envp)
{
    // Settled by a program earlier in this suite run: nothing is asked again.
    picture_presentation learnt;
    if (parse_learnt_pictures(lookup(envp, PICTURES_LEARNT_VARIABLE), &learnt, &answered_cell_width, &answered_cell_height))
        return learnt;
    picture_guess guess = pictures_from_environment(envp);
    picture_presentation result = guess.presentation;
    int w, h;
    bool need_cell_size = !window_cell_pixels(out_fd, &w, &h);
    // Every terminal answers the device attributes at once; the time-out only
    // guards against one that never does. Over a remote login the answer takes
    // the round trip, and one arriving late would be read as typed keys.
    int timeout_ms = set(lookup(envp, "SSH_CONNECTION")) ? 500 : 100;
    std::string reply;
    if (guess.ask) {
        reply = ask_terminal(in_fd, out_fd, picture_query(guess.probe_kitty, need_cell_size), timeout_ms);
        picture_answer answer = parse_picture_reply(reply);
        picture_presentation answered = pictures_from_answer(answer);
        if (answered != picture_presentation::symbols || !answer.answered) result = answered;
        answered_cell_width = answer.cell_width;
        answered_cell_height = answer.cell_height;
    } else if ((result == picture_presentation::sixel || result == picture_presentation::iterm) && need_cell_size) {
        reply = ask_terminal(in_fd, out_fd, picture_query(false, true), timeout_ms);
        picture_answer answer = parse_picture_reply(reply);
        answered_cell_width = answer.cell_width;
        answered_cell_height = answer.cell_height;
    }
    typed_during_query += keys_in_reply(reply);
    setenv(PICTURES_LEARNT_VARIABLE, learnt_pictures_value(result, answered_cell_width, answered_cell_height).c_str(), 1);
    return result;
}

void picture_cell_pixels(int fd, int *width, int *height)
{
    *width = 8;
    *height = 16;
    int w = 0, h = 0;
    if (!window_cell_pixels(fd, &w, &h)) {
        w = answered_cell_width;
        h = answered_cell_height;
    }
    // a cell size no terminal has would make an image of gigabytes
    if (w >= 2 && w <= 64 && h >= 4 && h <= 128) {
        *width = w;
        *height = h;
    }
}

bool picture_write(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            struct pollfd p = {fd, POLLOUT, 0};
            poll(&p, 1, 1000);
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}
