// Mode 4 on a real terminal, what every presentation starts from: the picture
// composed of CGA memory and the text grid, its colours, its scaling, and where
// the grid's cells fall on the terminal.
#include "picture_terminal.h"
#include "picture_parts.h"
#include "platform.h"

#include "font8x8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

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
    // The characters are drawn into a copy, so the caller's CGA memory stays as it was; cga must
    // have all 16384 bytes to read.
    unsigned char memory[16384];
    memcpy(memory, cga, sizeof memory);
    for (int row = 0; row < PICTURE_GRID_ROWS; row++)
        for (int col = 0; col < PICTURE_GRID_COLS; col++) {
            // A zero cell lets the picture show through; any other character is drawn over it in
            // colour 3.
            unsigned char ch = grid[row * PICTURE_GRID_COLS + col];
            if (ch) cga_draw_char(memory, row, col, ch, 3);
        }
    for (int y = 0; y < PICTURE_HEIGHT; y++)
        for (int x = 0; x < PICTURE_WIDTH; x++) pixels[y * PICTURE_WIDTH + x] = static_cast<unsigned char>(cga_pixel(memory, x, y));
}

// Takes the palette entry with the smallest sum of squared channel differences. The -1 marks that
// nothing has been compared yet, and the strict comparison lets the lower index win a tie.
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

// Judges a colour by its hue rather than its brightness: 0x804000 has top 128 and becomes 0xFF7F00
// before it is matched.
int snap_symbol_colour(uint32_t rgb)
{
    unsigned r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    unsigned top = std::max(r, std::max(g, b));
    // Near-black stays colour 0; leaving here also keeps top from being zero in the divisions
    // below.
    if (top < 0x10) return 0;
    // brightened until its brightest channel is full, then the nearest colour
    uint32_t bright = (r * 255 / top) << 16 | (g * 255 / top) << 8 | (b * 255 / top);
    int c = snap_to_cga(bright);
    // Whatever was bright enough to get this far must not vanish into colour 0, so it becomes 3
    // instead.
    return c ? c : 3;
}

// ---- where the grid falls on the terminal ------------------------------------

int grid_column_start(int col, int cols) { return col * cols / PICTURE_GRID_COLS; }
// A row ends where the next one starts, so the rounding leaves neither gaps nor overlaps between
// rows.
int grid_row_start(int row, int rows) { return row * rows / PICTURE_GRID_ROWS; }

// Text whose glyphs cover picture pixels x0 to x1 (8 a character) stands, as
// characters, with its middle on theirs: the column of its first character,
// the nearest to that.
int centred_column(int x0, int x1, int length, int cols)
{
    long twice_middle = static_cast<long>(x0 + x1) * cols;  // in 1/PICTURE_WIDTH of a column
    long first = (twice_middle - static_cast<long>(PICTURE_WIDTH) * (length - 1)) / (2L * PICTURE_WIDTH);
    return static_cast<int>(std::max(0L, first));
}

// The row of rows that holds the middle of picture pixel rows y0 to y1.
int text_row(int y0, int y1, int rows) { return static_cast<int>(static_cast<long>(y0 + y1) * rows / (2L * PICTURE_HEIGHT)); }

int label_column(label_anchor anchor, int first, int length, int cols)
{
    int start = grid_column_start(first, cols), end = grid_column_start(first + length, cols);
    if (end - start <= length) return start;
    if (anchor == label_anchor::end) return end - length;
    int col = centred_column(8 * first, 8 * (first + length), length, cols);
    return std::min(std::max(col, start), end - length);
}

int label_row(int row, int rows) { return text_row(8 * row, 8 * row + 8, rows); }

// ---- pixel protocols -------------------------------------------------------

void scale_picture(const unsigned char *pixels, unsigned char *out, int width, int height)
{
    // The source column for each output column is worked out once here and reused for every line.
    std::vector<int> source_x(static_cast<size_t>(width));
    for (int x = 0; x < width; x++) source_x[static_cast<size_t>(x)] = static_cast<int>(static_cast<long>(x) * PICTURE_WIDTH / width);
    for (int y = 0; y < height; y++) {
        // The division has to come before the multiplication by PICTURE_WIDTH, so that the offset
        // falls on the start of a source line.
        const unsigned char *line = pixels + static_cast<long>(y) * PICTURE_HEIGHT / height * PICTURE_WIDTH;
        unsigned char *o = out + static_cast<long>(y) * width;
        for (int x = 0; x < width; x++) o[x] = line[source_x[static_cast<size_t>(x)]];
    }
}

namespace picture_parts {

// The '=' test keeps TERM from matching TERM_PROGRAM=. The result points into envp itself and is
// not a copy.
const char *lookup(const char *const *envp, const char *name)
{
    size_t n = strlen(name);
    for (const char *const *e = envp; *e; e++)
        if (strncmp(*e, name, n) == 0 && (*e)[n] == '=') return *e + n + 1;
    return nullptr;
}

// The text is drawn at the picture's own size and scaled with it, so both keep their alignment.
std::vector<unsigned char> scaled_composed(const unsigned char *cga, const unsigned char *grid, int width, int height)
{
    std::vector<unsigned char> pixels(PICTURE_WIDTH * PICTURE_HEIGHT);
    compose_picture(cga, grid, pixels.data());
    std::vector<unsigned char> scaled(static_cast<size_t>(width) * static_cast<size_t>(height));
    scale_picture(pixels.data(), scaled.data(), width, height);
    return scaled;
}

}  // namespace picture_parts
