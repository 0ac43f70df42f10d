// Mode 4 on a terminal, without a terminal: the CGA layout, the colour snapping,
// the symbol cells, the sixel and kitty byte streams decoded back into pixels,
// and the choice of presentation from the environment and from the answers of
// a terminal played on a pseudo-terminal.
#include "platform/cp437.h"
#include "platform/font8x8.h"
#include "platform/picture_terminal.h"

#include <gtest/gtest.h>
#include <sixel.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A picture being drawn: CGA memory and the text grid of mode 4.
struct picture {
    unsigned char cga[16384] = {};
    unsigned char grid[25 * 40] = {};
    unsigned char starts[25 * 40] = {};
    void pixel(int x, int y, int c)
    {
        unsigned char &b = cga[(y & 1) * 8192 + (y / 2) * 80 + x / 4];
        int shift = 6 - 2 * (x % 4);
        b = static_cast<unsigned char>((b & ~(3 << shift)) | (c << shift));
    }
    void box(int x0, int y0, int w, int h, int c)
    {
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++) pixel(x, y, c);
    }
    // one piece of text, written from (row, col)
    void text(int row, int col, const char *s)
    {
        starts[row * 40 + col] = 1;
        for (; *s; s++) grid[row * 40 + col++] = static_cast<unsigned char>(*s);
    }
    // text drawn into the pixels with the font, its top left at (x, y)
    void glyphs(int x, int y, const char *s, int c)
    {
        for (; *s; s++, x += 8)
            for (int j = 0; j < 8; j++)
                for (int i = 0; i < 8; i++)
                    if (font8x8[static_cast<unsigned char>(*s)][j] & (0x80 >> i)) pixel(x + i, y + j, c);
    }
    std::vector<unsigned char> composed() const
    {
        std::vector<unsigned char> p(320 * 200);
        compose_picture(cga, grid, p.data());
        return p;
    }
};

// A picture with something in every colour, lines, fills and labels.
picture sample_picture()
{
    picture p;
    p.box(0, 0, 320, 1, 3);      // top line, white
    p.box(20, 10, 1, 150, 1);    // vertical axis, cyan
    p.box(20, 160, 280, 1, 1);   // horizontal axis
    for (int x = 0; x < 270; x++) p.pixel(25 + x, 150 - x / 2, 2);  // rising line, magenta
    p.box(200, 100, 40, 30, 3);  // filled block
    p.text(0, 0, "QUESTION #7");
    p.text(20, 13, "12 24 36 48");
    return p;
}

TEST(PicturePixels, CgaMemoryIsInterleavedScanLinesFourPixelsAByte)
{
    picture p;
    p.cga[16] = 255;           // the top line's fifth group of four pixels
    p.cga[8192 + 80] = 0x1B;   // line 3 (odd lines in the second bank): colours 0, 1, 2, 3
    p.cga[80] = 0xC0;          // line 2, pixel 0
    struct pixel_case {
        int x, y, colour;
    } cases[] = {
        {63, 0, 0}, {64, 0, 3}, {67, 0, 3}, {68, 0, 0}, {64, 1, 0},
        {0, 3, 0},  {1, 3, 1},  {2, 3, 2},  {3, 3, 3},  {0, 2, 3}, {1, 2, 0},
    };
    for (const pixel_case &c : cases) EXPECT_EQ(cga_pixel(p.cga, c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST(PicturePixels, TextReplacesItsWholeCellWithTheGlyphInWhite)
{
    picture p;
    p.box(0, 0, 320, 200, 1);  // all cyan
    p.text(2, 5, "A");
    p.text(24, 39, "z");
    std::vector<unsigned char> px = p.composed();
    for (int j = 0; j < 8; j++)
        for (int i = 0; i < 8; i++) {
            int set = font8x8['A'][j] & (0x80 >> i);
            EXPECT_EQ(px[(16 + j) * 320 + 40 + i], set ? 3 : 0) << i << "," << j;
            set = font8x8['z'][j] & (0x80 >> i);
            EXPECT_EQ(px[(192 + j) * 320 + 312 + i], set ? 3 : 0) << i << "," << j;
        }
    // the cells around keep the picture
    EXPECT_EQ(px[15 * 320 + 40], 1);
    EXPECT_EQ(px[16 * 320 + 39], 1);
    EXPECT_EQ(px[24 * 320 + 40], 1);
    EXPECT_EQ(px[16 * 320 + 48], 1);
}

TEST(PicturePixels, ColoursSnapToTheNearestOfTheFour)
{
    struct snap_case {
        uint32_t rgb;
        int colour;
    } cases[] = {
        {0x000000, 0}, {0x55FFFF, 1}, {0xFF55FF, 2}, {0xFFFFFF, 3},  // the palette itself
        {0x101010, 0}, {0x60F0F0, 1}, {0xF060F0, 2}, {0xF0F0F0, 3},  // near it
        {0x00AAAA, 1}, {0xAA00AA, 2}, {0xC0C0C0, 3},                 // the dim set
        {0x202020, 0}, {0xDDDDDD, 3},
    };
    for (const snap_case &c : cases) EXPECT_EQ(snap_to_cga(c.rgb), c.colour) << std::hex << c.rgb;
}

TEST(PicturePixels, ASymbolsColourMixedWithBlackIsStillThatColour)
{
    struct snap_case {
        uint32_t rgb;
        int colour;
    } cases[] = {
        {0x000000, 0}, {0x0A0A0A, 0}, {0x55FFFF, 1}, {0xFF55FF, 2}, {0xFFFFFF, 3},
        {0x7F2A7F, 2}, {0x220B22, 2}, {0x090309, 0}, {0x153F3F, 1}, {0x2A7F7F, 1}, {0x404040, 3}, {0x808080, 3},
    };
    for (const snap_case &c : cases) EXPECT_EQ(snap_symbol_colour(c.rgb), c.colour) << std::hex << c.rgb;
}

TEST(PicturePixels, NearestNeighbourScalingKeepsEveryPixelsColour)
{
    picture p = sample_picture();
    std::vector<unsigned char> px = p.composed();
    for (auto size : {std::pair<int, int>{640, 400}, {800, 500}, {720, 475}, {320, 200}}) {
        int w = size.first, h = size.second;
        std::vector<unsigned char> out(static_cast<size_t>(w * h));
        scale_picture(px.data(), out.data(), w, h);
        for (int y = 0; y < h; y += 7)
            for (int x = 0; x < w; x += 3)
                ASSERT_EQ(out[y * w + x], px[(y * 200 / h) * 320 + x * 320 / w]) << w << "x" << h << " " << x << "," << y;
        // the last row and column come from the picture's last ones
        EXPECT_EQ(out[(h - 1) * w + w - 1], px[199 * 320 + 319]);
    }
}

// ---- symbols ------------------------------------------------------------------

struct symbol_screen {
    symbol_cell cells[25 * 80];
    explicit symbol_screen(const picture &p) { picture_symbols(p.cga, p.grid, p.starts, symbol_set::blocks, 25, 80, cells); }
    const symbol_cell &at(int row, int col) const { return cells[row * 80 + col]; }
};

// What a cell looks like: its symbol, the picture colour (0-3) the symbol is
// drawn in and the one around it, reverse video undone.
struct look {
    char32_t ch;
    int ink, paper;
};
int picture_colour(int text_colour)
{
    switch (text_colour) {
    case 0: return 0;
    case 3: case 11: return 1;
    case 5: case 13: return 2;
    case 7: case 15: return 3;
    }
    return -1;
}
look look_of(const symbol_cell &c)
{
    int fg = picture_colour(c.fg), bg = picture_colour(c.bg);
    return c.reverse ? look{c.ch, bg, fg} : look{c.ch, fg, bg};
}
// Two looks are the same picture: the same symbol and colours, or the symbol
// that covers the rest of the cell with the colours swapped.
bool same_picture(look a, look b)
{
    const char32_t complements[][2] = {
        {U' ', U'\u2588'}, {U'\u2580', U'\u2584'}, {U'\u258C', U'\u2590'}, {U'\u2598', U'\u259F'},
        {U'\u259D', U'\u2599'}, {U'\u2596', U'\u259C'}, {U'\u2597', U'\u259B'}, {U'\u259A', U'\u259E'},
    };
    if (a.ch == b.ch) return a.ink == b.ink && a.paper == b.paper;
    for (const auto &pair : complements)
        if ((a.ch == pair[0] && b.ch == pair[1]) || (a.ch == pair[1] && b.ch == pair[0]))
            return a.ink == b.paper && a.paper == b.ink;
    return false;
}

// ---- where things stand --------------------------------------------------------

TEST(PictureLayout, TheTextScreenIsCentredAndThePictureTakesTheLargestFourByThreeArea)
{
    struct area_case {
        int rows, cols, cell_width, cell_height;
        screen_area text, picture;
    } cases[] = {
        {25, 80, 8, 16, {0, 0, 25, 80}, {0, 6, 25, 67}},      // the text screen's size: 4:3 as everywhere
        {25, 80, 0, 0, {0, 0, 25, 80}, {0, 6, 25, 67}},
        {25, 80, 10, 10, {0, 0, 25, 80}, {0, 0, 25, 80}},     // square cells: 33 columns could not hold the words
        {40, 120, 0, 0, {7, 20, 25, 80}, {0, 6, 40, 107}},   // cell size unknown: 1:2
        {40, 120, 10, 20, {7, 20, 25, 80}, {0, 6, 40, 107}},
        {40, 120, 8, 17, {7, 20, 25, 80}, {0, 3, 40, 113}},  // taller cells, wider picture
        {60, 200, 8, 16, {17, 60, 25, 80}, {0, 20, 60, 160}},
        {60, 300, 8, 16, {17, 110, 25, 80}, {0, 70, 60, 160}},
        {100, 120, 8, 16, {37, 20, 25, 80}, {27, 0, 45, 120}},  // a tall window: the width decides
        {26, 100, 8, 16, {0, 10, 25, 80}, {0, 15, 26, 69}},     // narrower than the text screen, still 4:3
        {30, 100, 8, 16, {2, 10, 25, 80}, {0, 10, 30, 80}},
        {24, 70, 8, 16, {0, 0, 25, 80}, {0, 0, 25, 80}},        // too small: the notice shows, nothing moves
    };
    auto same = [](const screen_area &a, const screen_area &b) {
        return a.row == b.row && a.col == b.col && a.rows == b.rows && a.cols == b.cols;
    };
    auto str = [](const screen_area &a) {
        return std::to_string(a.rows) + "x" + std::to_string(a.cols) + " at " + std::to_string(a.row) + "," +
               std::to_string(a.col);
    };
    for (const area_case &c : cases) {
        std::string name = std::to_string(c.cols) + "x" + std::to_string(c.rows) + " cells " +
                           std::to_string(c.cell_width) + "x" + std::to_string(c.cell_height);
        screen_area t = text_screen_area(c.rows, c.cols), p = picture_area(c.rows, c.cols, c.cell_width, c.cell_height);
        EXPECT_TRUE(same(t, c.text)) << name << ": text " << str(t);
        EXPECT_TRUE(same(p, c.picture)) << name << ": picture " << str(p);
    }
}

TEST(PictureLabels, EachWordStandsWhereThePixelPictureShowsIt)
{
    // Pieces of text written into the grid as a label table writes them, one
    // word of them (its first cell), and the picture's width in terminal
    // columns: the column of the word's first letter. A grid cell is cols/40
    // columns wide: 1.675 at 67, 2.675 at 107, 4 at 160.
    struct piece {
        int row, col;
        const char *text;
    };
    struct label_case {
        const char *name;
        std::vector<piece> pieces;
        int row, first;  // the word
        const char *word;
        int cols, want;
    } cases[] = {
        // a vertical scale: the numbers of a column end where their cells end, at the axis
        {"a scale's value", {{2, 7, "80"}, {4, 7, "70"}}, 2, 7, "80", 67, 13},
        {"a scale's value", {{2, 7, "80"}, {4, 7, "70"}}, 2, 7, "80", 107, 22},
        {"a scale's value", {{2, 7, "80"}, {4, 7, "70"}}, 4, 7, "70", 160, 34},
        {"after a letter", {{4, 1, "I 25"}, {7, 1, "e 20"}}, 4, 3, "25", 67, 6},
        {"shorter than the others", {{3, 7, "10"}, {5, 6, "P 5"}}, 5, 8, "5", 160, 35},
        {"a hundred over fifty", {{3, 6, "100"}, {11, 6, " 50"}}, 11, 7, "50", 107, 22},
        // a number alone in its column names something: centred on its cells
        {"a curve's value", {{13, 14, "475"}, {12, 18, "450"}}, 13, 14, "475", 160, 61},
        {"a number with its unit", {{8, 23, "6000 K"}}, 8, 23, "6000", 160, 98},
        // a horizontal scale: each number centred on its tick, even where
        // another row's number ends in the same column
        {"a tick", {{20, 13, "12 24 36 48 60 72     hours"}}, 20, 13, "12", 67, 22},
        {"a tick", {{20, 13, "12 24 36 48 60 72     hours"}}, 20, 28, "72", 107, 77},
        {"a tick", {{20, 10, "5000  7000 10000 15000"}}, 20, 27, "15000", 160, 116},
        {"a tick over a tick", {{10, 13, "5  10"}, {20, 13, "5  10"}}, 10, 13, "5", 120, 40},
        // words: each centred on its own cells, however the phrase runs on
        {"the word after the scale", {{20, 13, "12 24 36 48 60 72     hours"}}, 20, 35, "hours", 160, 148},
        {"a heading's first word", {{2, 9, "INNER OUTER"}}, 2, 9, "INNER", 160, 44},
        {"a heading's second word", {{2, 9, "INNER OUTER"}}, 2, 15, "OUTER", 160, 68},
        {"a heading's second word", {{2, 9, "INNER OUTER"}}, 2, 15, "OUTER", 67, 27},
        {"a unit", {{8, 23, "6000 K"}}, 8, 28, "K", 160, 114},
        {"a curve's letter", {{1, 18, "A"}}, 1, 18, "A", 67, 30},
        {"a title", {{0, 0, "QUESTION #4"}}, 0, 0, "QUESTION", 67, 3},
        {"a title's number", {{0, 0, "QUESTION #4"}}, 0, 9, "#4", 67, 16},
        {"every cell a column", {{2, 9, "INNER OUTER"}}, 2, 15, "OUTER", 40, 15},
        // a bar marks the edge of a band: a word of its own, on its cell
        {"a band's left edge", {{2, 5, "violet |Visible|    Infrared"}}, 2, 12, "|", 160, 50},
        {"a band's name", {{2, 5, "violet |Visible|    Infrared"}}, 2, 13, "Visible", 160, 63},
        {"a band's right edge", {{2, 5, "violet |Visible|    Infrared"}}, 2, 20, "|", 160, 82},
        // two pieces that touch stay two words
        {"the first of two that touch", {{0, 0, "ABC"}, {0, 3, "DEF"}}, 0, 0, "ABC", 120, 3},
        {"the second of two that touch", {{0, 0, "ABC"}, {0, 3, "DEF"}}, 0, 3, "DEF", 120, 12},
    };
    for (const label_case &c : cases) {
        picture p;
        for (const piece &x : c.pieces) p.text(x.row, x.col, x.text);
        grid_label labels[40];
        int n = grid_row_labels(p.grid, p.starts, c.row, labels);
        int found = -1;
        for (int i = 0; i < n; i++)
            if (labels[i].first == c.first) {
                EXPECT_EQ(labels[i].length, static_cast<int>(strlen(c.word))) << c.name << ": " << c.word;
                found = label_column(labels[i].anchor, labels[i].first, labels[i].length, c.cols);
            }
        EXPECT_EQ(found, c.want) << c.name << ": \"" << c.word << "\" at " << c.cols << " columns";
    }
    // Every word of the shipped kinds of rows stands within its own cells,
    // its middle (or a scale value's end) within a column of the pixel
    // picture's, at every width.
    picture p;
    p.text(2, 5, "violet |Visible|    Infrared");
    p.text(4, 7, "10");
    p.text(6, 7, " 5");
    p.text(20, 13, "12 24 36 48 60 72     hours");
    p.text(21, 0, "Which of the following diagrams best");
    for (int cols = 40; cols <= 240; cols++)
        for (int row : {2, 4, 6, 20, 21}) {
            grid_label labels[40];
            int n = grid_row_labels(p.grid, p.starts, row, labels);
            for (int i = 0; i < n; i++) {
                const grid_label &l = labels[i];
                int col = label_column(l.anchor, l.first, l.length, cols);
                double start = l.first * cols / 40.0, end = (l.first + l.length) * cols / 40.0;
                EXPECT_GE(col, grid_column_start(l.first, cols)) << row << "," << l.first << " at " << cols;
                EXPECT_LE(col + l.length, grid_column_start(l.first + l.length, cols)) << row << "," << l.first << " at " << cols;
                double off = l.anchor == label_anchor::end ? col + l.length - end : col + l.length / 2.0 - (start + end) / 2;
                EXPECT_LE(std::abs(off), 1.0) << row << "," << l.first << " at " << cols;
            }
        }
    // grid rows to terminal rows: the row that holds the grid row's middle
    struct row_case {
        int row, rows, want;
    } rows[] = {{0, 25, 0}, {24, 25, 24}, {0, 40, 0}, {2, 40, 4}, {20, 40, 32}, {24, 40, 39},
                {2, 60, 6}, {19, 60, 46}, {23, 60, 56}, {24, 60, 58}};
    for (const row_case &r : rows) EXPECT_EQ(label_row(r.row, r.rows), r.want) << r.row << " of " << r.rows;
    // and no two grid rows share one, at any height
    for (int height = 25; height <= 100; height++)
        for (int row = 1; row < 25; row++) EXPECT_GT(label_row(row, height), label_row(row - 1, height)) << row << " of " << height;
}

// The three picture areas the tests draw at: 80x25, 120x40 and 200x60 windows.
const std::pair<int, int> picture_sizes[] = {{25, 67}, {40, 107}, {60, 160}};

TEST(PictureSymbols, AWordTakesTheCellsOfItsCharactersAndNothingElseOfThePicture)
{
    // Lines under and through the labels: an axis along the row of its
    // scale's numbers, a band under a heading, a curve past a letter.
    picture p;
    p.box(0, 156, 320, 1, 3);
    p.box(0, 16, 320, 16, 1);
    for (int x = 0; x < 320; x++) p.pixel(x, 100 + x / 8, 2);
    picture bare = p;
    p.text(19, 13, " 8   16   24   32");
    p.text(2, 9, "INNER OUTER");
    p.text(3, 10, "Q\x82  7");
    p.text(14, 17, "D");
    for (symbol_set set : {symbol_set::blocks, symbol_set::braille})
        for (auto size : picture_sizes) {
            int rows = size.first, cols = size.second;
            std::vector<symbol_cell> cells(static_cast<size_t>(rows * cols)), plain(cells.size());
            picture_symbols(p.cga, p.grid, p.starts, set, rows, cols, cells.data());
            picture_symbols(bare.cga, bare.grid, bare.starts, set, rows, cols, plain.data());
            // where the words' characters go
            std::vector<unsigned char> written(cells.size(), 0);
            for (int row = 0; row < 25; row++) {
                grid_label labels[40];
                int n = grid_row_labels(p.grid, p.starts, row, labels);
                for (int i = 0; i < n; i++)
                    for (int k = 0; k < labels[i].length; k++)
                        written[static_cast<size_t>(label_row(row, rows) * cols +
                                                    label_column(labels[i].anchor, labels[i].first, labels[i].length, cols) + k)] =
                            p.grid[row * 40 + labels[i].first + k];
            }
            std::string name = std::string(symbol_set_name(set)) + " " + std::to_string(cols) + "x" + std::to_string(rows);
            int characters = 0;
            for (size_t i = 0; i < cells.size(); i++) {
                const symbol_cell &x = cells[i], &y = plain[i];
                std::string at = name + " row " + std::to_string(i / cols) + " column " + std::to_string(i % cols);
                if (written[i]) {
                    characters++;
                    EXPECT_EQ(x.ch, cp437_to_unicode[written[i]]) << at;
                    EXPECT_TRUE(x.fg == 15 && x.bg == 0 && !x.reverse) << at;  // white on black
                } else {
                    EXPECT_TRUE(x.ch == y.ch && x.fg == y.fg && x.bg == y.bg && x.reverse == y.reverse) << at;
                }
            }
            EXPECT_EQ(characters, 21) << name;  // 8 16 24 32, INNER OUTER, Q\x82 7, D: none lost
        }
}

TEST(PictureSymbols, DotsStayApartFromSolidAreasAndLines)
{
    picture p;
    p.box(40, 40, 40, 60, 1);  // a solid bar
    for (int x = 120; x < 160; x++)
        for (int y = 40; y < 100; y++)
            if ((x - 120) % 3 == 0 && (y - 40) % 3 == 0) p.pixel(x, y, 2);  // the same bar in dots
    for (int x = 200; x < 300; x += 3) p.pixel(x, 150, 2);                // a dotted line
    p.box(200, 170, 100, 1, 2);                                           // a solid one
    p.box(20, 120, 100, 4, 1);                                            // a thin solid band
    for (int x = 140; x < 240; x++)
        for (int y = 120; y < 124; y++)
            if ((x + y) % 2 == 0) p.pixel(x, y, 2);  // the same band as a checkerboard of dots
    for (int i = 0; i < 60; i++) p.pixel(250 + i, 40 + i, 3);  // a thin slanting line, no dots
    for (symbol_set set : {symbol_set::blocks, symbol_set::braille})
        for (auto size : picture_sizes) {
            int rows = size.first, cols = size.second;
            std::vector<symbol_cell> cells(static_cast<size_t>(rows * cols));
            picture_symbols(p.cga, p.grid, p.starts, set, rows, cols, cells.data());
            std::string name = std::string(symbol_set_name(set)) + " " + std::to_string(cols) + "x" + std::to_string(rows);
            // the cells wholly inside x0-x1, y0-y1 of the picture
            auto inside = [&](int x0, int x1, int y0, int y1, auto check) {
                for (int row = 0; row < rows; row++)
                    for (int col = 0; col < cols; col++)
                        if (col * 320 / cols >= x0 && ((col + 1) * 320 + cols - 1) / cols <= x1 && row * 200 / rows >= y0 &&
                            ((row + 1) * 200 + rows - 1) / rows <= y1)
                            check(cells[static_cast<size_t>(row * cols + col)], name + " row " + std::to_string(row) +
                                                                                     " column " + std::to_string(col));
            };
            // solid: the whole cell painted in the intense colour (a blank in
            // reverse video: no font leaves a seam in it)
            inside(40, 80, 40, 100, [](const symbol_cell &c, const std::string &at) {
                EXPECT_TRUE(c.ch == U' ' && c.reverse && c.fg == 11) << at;
            });
            // dots: never a whole cell; in blocks a light shade, or dashes
            // where the dots of a cell stand in one row or one column
            int inked = 0;
            inside(120, 160, 40, 100, [&](const symbol_cell &c, const std::string &at) {
                EXPECT_FALSE(c.reverse) << at;
                if (c.ch == U' ') return;
                inked++;
                EXPECT_EQ(c.fg, 13) << at;
                if (set == symbol_set::blocks) {
                    EXPECT_TRUE(c.ch == U'\u2591' || c.ch == U'\u2504' || c.ch == U'\u2506') << at;
                } else {
                    EXPECT_NE(c.ch, U'\u28FF') << at;  // gaps between the dots
                }
            });
            EXPECT_GT(inked, 0) << name;
            // In braille a thin band drawn solid lights dots side by side or
            // one above another; drawn in dots, never.
            auto touching = [](char32_t ch) {
                unsigned b = ch >= 0x2800 && ch < 0x2900 ? ch - 0x2800 : 0;
                // dots 1 2 3 7 down the left (bits 0 1 2 6), 4 5 6 8 down the right (3 4 5 7)
                const int left[4] = {0, 1, 2, 6}, right[4] = {3, 4, 5, 7};
                for (int r = 0; r < 4; r++) {
                    if ((b >> left[r] & 1) && (b >> right[r] & 1)) return true;
                    if (r < 3 && (((b >> left[r] & 1) && (b >> left[r + 1] & 1)) || ((b >> right[r] & 1) && (b >> right[r + 1] & 1))))
                        return true;
                }
                return false;
            };
            if (set == symbol_set::braille) {
                int solid_touching = 0;
                for (int row = 120 * rows / 200; row <= 123 * rows / 200; row++)
                    for (int col = 0; col < cols; col++) {
                        const symbol_cell &c = cells[static_cast<size_t>(row * cols + col)];
                        if (col >= 30 * cols / 320 && col < 110 * cols / 320) solid_touching += touching(c.ch) || c.reverse;
                        // the columns wholly inside the field (a corner of it is the end of a slant)
                        if (col * 320 / cols >= 142 && ((col + 1) * 320 + cols - 1) / cols <= 238)
                            EXPECT_FALSE(touching(c.ch)) << name << " row " << row << " column " << col;
                    }
                EXPECT_GT(solid_touching, 0) << name;
            }
            // the slanting line is drawn as a line: in braille its dots touch,
            // in blocks it is no shade
            int slant_touching = 0;
            for (int row = 40 * rows / 200 + 1; row < 100 * rows / 200 - 1; row++)
                for (int col = 250 * cols / 320; col < 310 * cols / 320; col++) {
                    const symbol_cell &c = cells[static_cast<size_t>(row * cols + col)];
                    slant_touching += touching(c.ch);
                    EXPECT_NE(c.ch, U'\u2591') << name << " row " << row << " column " << col;
                }
            if (set == symbol_set::braille) EXPECT_GT(slant_touching, 0) << name;
            if (set != symbol_set::blocks) continue;
            int dotted = 0, solid = 0;
            for (int col = 200 * cols / 320; col < 300 * cols / 320; col++) {
                const symbol_cell &d = cells[static_cast<size_t>(150 * rows / 200 * cols + col)];
                const symbol_cell &l = cells[static_cast<size_t>(170 * rows / 200 * cols + col)];
                if (d.ch != U' ') {
                    EXPECT_EQ(d.ch, U'\u2504') << name << " column " << col;  // a dashed line
                }
                dotted += d.ch == U'\u2504';
                EXPECT_TRUE(l.ch != U'\u2591' && l.ch != U'\u2504') << name << " column " << col;
                solid += l.ch != U' ';
            }
            EXPECT_GT(dotted, 0) << name;
            EXPECT_GT(solid, 0) << name;
        }
}

TEST(PictureText, TextInThePixelsIsFoundAnywhereAndNothingElseIs)
{
    struct text_case {
        const char *name;
        int x, y, colour;
        const char *text;
        const char *found;  // nullptr: nothing
    } cases[] = {
        {"a tagline", 88, 180, 3, "REASONING PRACTICE", "REASONING PRACTICE"},
        {"off the text grid", 13, 37, 1, "Ab1 x9", "Ab1 x9"},
        {"at the edges", 0, 0, 2, "TOP", "TOP"},
        {"two letters", 100, 50, 3, "OK", "OK"},
        {"one digit", 120, 128, 3, "0", "0"},
        {"a per cent sign in brackets", 0, 120, 2, "(%)", "(%)"},
        {"punctuation alone", 60, 40, 3, "-.", nullptr},
        {"two blanks end it", 20, 90, 3, "ONE  TWO", "ONE"},
    };
    for (const text_case &c : cases) {
        picture p;
        p.box(0, 150, 320, 1, 1);  // a line and a block elsewhere
        p.box(200, 100, 40, 30, 3);
        p.glyphs(c.x, c.y, c.text, c.colour);
        picture_text runs[4];
        int n = find_picture_text(p.cga, runs, 4);
        if (!c.found) {
            EXPECT_EQ(n, 0) << c.name << ": " << runs[0].text;
            continue;
        }
        ASSERT_GE(n, 1) << c.name;
        EXPECT_STREQ(runs[0].text, c.found) << c.name;
        EXPECT_EQ(runs[0].x, c.x) << c.name;
        EXPECT_EQ(runs[0].y, c.y) << c.name;
        EXPECT_EQ(runs[0].colour, c.colour) << c.name;
    }
    // glyphs inside a drawing are not text: letters with a line over them, a
    // short run with one against its side
    picture p;
    p.glyphs(40, 60, "ABC", 3);
    p.box(40, 59, 24, 1, 3);
    p.glyphs(100, 100, "84", 3);
    p.box(116, 96, 1, 16, 3);
    picture_text runs[4];
    EXPECT_EQ(find_picture_text(p.cga, runs, 4), 0) << runs[0].text;
}

TEST(PictureSymbols, TextInThePixelsIsWrittenAsItsCharactersWhereItStands)
{
    picture p;
    p.box(0, 170, 320, 1, 2);  // a rule above it
    p.glyphs(88, 180, "REASONING PRACTICE", 3);
    p.glyphs(116, 146, "0", 3);   // an origin, the axes just beside it
    p.box(126, 150, 190, 1, 1);
    p.box(126, 20, 1, 130, 1);
    p.glyphs(0, 120, "(%)", 2);
    struct word_case {
        const char *word;
        int x, y, colour;
    } words[] = {{"REASONING", 88, 180, 15}, {"PRACTICE", 168, 180, 15}, {"0", 116, 146, 15}, {"(%)", 0, 120, 13}};
    for (symbol_set set : {symbol_set::blocks, symbol_set::braille})
        for (auto size : picture_sizes) {
            int rows = size.first, cols = size.second;
            std::vector<symbol_cell> cells(static_cast<size_t>(rows * cols));
            picture_symbols(p.cga, p.grid, p.starts, set, rows, cols, cells.data());
            std::string name = std::string(symbol_set_name(set)) + " " + std::to_string(cols) + "x" + std::to_string(rows);
            for (const word_case &w : words) {
                int n = static_cast<int>(strlen(w.word));
                double middle = (w.x + 4.0 * n) * cols / 320, line = (w.y + 4.0) * rows / 200;
                // the row that holds the glyphs' middle, the word centred on them in their colour on black
                int row = static_cast<int>(line);
                std::u32string text;
                for (int col = 0; col < cols; col++) text += cells[static_cast<size_t>(row * cols + col)].ch;
                std::u32string want(w.word, w.word + n);
                size_t at = text.find(want);
                ASSERT_NE(at, std::u32string::npos) << name << ": " << w.word;
                EXPECT_LE(std::abs(static_cast<double>(at) + n / 2.0 - middle), 0.5) << name << ": " << w.word;
                for (size_t k = at; k < at + static_cast<size_t>(n); k++) {
                    EXPECT_EQ(cells[static_cast<size_t>(row * cols) + k].fg, w.colour) << name << ": " << w.word;
                    EXPECT_EQ(cells[static_cast<size_t>(row * cols) + k].bg, 0) << name << ": " << w.word;
                }
            }
            // no trace of the glyphs as symbols, and the lines beside them drawn
            auto ink = [&](int row, int col) {
                const symbol_cell &c = cells[static_cast<size_t>(row * cols + col)];
                return c.ch >= 0x2500 || c.reverse;
            };
            int rule = 0, axis = 0, glyph_ink = 0;
            for (int col = 88 * cols / 320; col < 232 * cols / 320; col++) rule += ink(170 * rows / 200, col);
            for (int col = 127 * cols / 320 + 1; col < 300 * cols / 320; col++) axis += ink(150 * rows / 200, col);
            for (int row = 180 * rows / 200; row < 188 * rows / 200; row++)
                for (int col = 88 * cols / 320; col < 232 * cols / 320; col++) glyph_ink += ink(row, col);
            EXPECT_EQ(rule, 232 * cols / 320 - 88 * cols / 320) << name;
            EXPECT_EQ(axis, 300 * cols / 320 - 127 * cols / 320 - 1) << name;
            EXPECT_EQ(glyph_ink, 0) << name;
        }
}

TEST(PictureSymbols, BlocksComeOutAsTheirShapesInTheirColours)
{
    // Each terminal cell covers 4x8 pixels of the picture.
    picture p;
    p.box(0, 0, 4, 8, 1);    // cell 0: all cyan
    p.box(4, 0, 4, 4, 2);    // cell 1: top half magenta
    p.box(8, 4, 4, 4, 1);    // cell 2: bottom half cyan
    p.box(12, 0, 2, 8, 3);   // cell 3: left half white
    p.box(18, 0, 2, 8, 1);   // cell 4: right half cyan
    p.box(20, 0, 4, 4, 1);   // cell 5: cyan over magenta
    p.box(20, 4, 4, 4, 2);
    p.box(24, 0, 4, 8, 1);   // cell 6: cyan with a black top left quarter
    p.box(24, 0, 2, 4, 0);
    p.box(28, 0, 4, 8, 2);   // cell 7: magenta with a white bottom right quarter
    p.box(30, 4, 2, 4, 3);
    p.box(36, 0, 4, 4, 3);   // cell 9: white over magenta
    p.box(36, 4, 4, 4, 2);
    p.box(40, 0, 2, 8, 1);   // cell 10: cyan beside white
    p.box(42, 0, 2, 8, 3);
    symbol_screen s(p);
    const look want[] = {
        {U'\u2588', 1, 0}, {U'\u2580', 2, 0}, {U'\u2584', 1, 0}, {U'\u258C', 3, 0}, {U'\u2590', 1, 0},
        {U'\u2580', 1, 2}, {U'\u259F', 1, 0}, {U'\u259B', 2, 3}, {U' ', 0, 0}, {U'\u2580', 3, 2},
        {U'\u258C', 1, 3},
    };
    for (int col = 0; col < 11; col++) {
        look got = look_of(s.at(0, col));
        EXPECT_TRUE(same_picture(got, want[col]))
            << "cell " << col << ": U+" << std::hex << got.ch << std::dec << " ink " << got.ink << " paper " << got.paper;
        // white is always the intense white, never the grey of a background
        EXPECT_NE(s.at(0, col).bg, 7) << "cell " << col;
    }
}

TEST(PictureSymbols, AOnePixelLineShowsInEveryCellItCrossesWhereverItLies)
{
    // Across one row of cells at each pixel row of it, and down one column of
    // cells at each pixel column: every cell it crosses shows ink of its colour.
    for (symbol_set set : {symbol_set::blocks, symbol_set::braille, symbol_set::sextants})
        for (auto size : {std::pair<int, int>{25, 80}, {40, 107}}) {
            int rows = size.first, cols = size.second;
            for (int offset = 0; offset < 8; offset++) {
                std::vector<symbol_cell> cells(static_cast<size_t>(rows * cols));
                picture p;
                p.box(0, 168 + offset, 320, 1, 2);  // horizontal, magenta
                p.box(100 + offset, 0, 1, 140, 1);  // vertical, cyan
                picture_symbols(p.cga, p.grid, p.starts, set, rows, cols, cells.data());
                auto ink = [&](int row, int col) {
                    look l = look_of(cells[static_cast<size_t>(row * cols + col)]);
                    return l.ch == U' ' || !l.ink ? l.paper : l.ink;  // a blank shows its paper
                };
                std::string name = std::string(symbol_set_name(set)) + " " + std::to_string(cols) + "x" +
                                   std::to_string(rows) + " offset " + std::to_string(offset);
                int line_row = (168 + offset) * rows / 200, line_col = (100 + offset) * cols / 320;
                for (int col = 0; col < cols; col++)
                    if (col != line_col) EXPECT_EQ(ink(line_row, col), 2) << name << " column " << col;
                for (int row = 0; row < 140 * rows / 200; row++) EXPECT_EQ(ink(row, line_col), 1) << name << " row " << row;
            }
        }
}

// A braille cell stands for 2x4 parts of the picture; one lit pixel in a part
// lights that part's dot, numbered as braille numbers them: 1, 2, 3 and 7 down
// the left column, 4, 5, 6 and 8 down the right. At 40x25 a cell is 8x8
// pixels, so a part is 4 wide and 2 high.
TEST(PictureSymbols, EachBrailleDotIsLitByThePixelsOfItsOwnPart)
{
    struct dot_case {
        int part_row, part_col;  // where in the cell the pixels are
        int dot;                 // the braille dot number, 1-8
    };
    const dot_case dots[] = {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 0, 7}, {0, 1, 4}, {1, 1, 5}, {2, 1, 6}, {3, 1, 8}};
    const int row = 12, col = 17, x0 = col * 8, y0 = row * 8;
    auto cell_with = [&](const std::vector<std::pair<int, int>> &pixels) {
        picture p;
        for (auto xy : pixels) p.pixel(x0 + xy.first, y0 + xy.second, 2);
        std::vector<symbol_cell> cells(25 * 40);
        picture_symbols(p.cga, p.grid, p.starts, symbol_set::braille, 25, 40, cells.data());
        for (int r = row - 1; r <= row + 1; r++)
            for (int c = col - 1; c <= col + 1; c++)
                if (r != row || c != col) EXPECT_EQ(cells[r * 40 + c].ch, U' ') << "a neighbour at " << r << "," << c;
        return cells[row * 40 + col];
    };
    for (const dot_case &d : dots)
        for (int corner = 0; corner < 2; corner++) {  // the part's first pixel and its last
            int x = d.part_col * 4 + corner * 3, y = d.part_row * 2 + corner;
            symbol_cell c = cell_with({{x, y}});
            EXPECT_EQ(static_cast<unsigned>(c.ch), 0x2800u + (1u << (d.dot - 1)))
                << "pixel " << x << "," << y << " of the cell should light dot " << d.dot;
            EXPECT_EQ(look_of(c).ink, 2);
        }
    // dots 1, 5 and 8 together: a diagonal through the cell
    EXPECT_EQ(static_cast<unsigned>(cell_with({{0, 0}, {5, 2}, {7, 7}}).ch), 0x2800u + 0x01 + 0x10 + 0x80);
}

TEST(PictureSymbols, ASmallMarkInBlocksIsNeverLeftOut)
{
    // Short pieces of line and specks of two pixels, each alone on black at
    // every pixel offset within a cell: a cell where it lies shows ink of its
    // colour (the cells around it looked at too, as the scaling rounds).
    struct mark_case {
        const char *name;
        int width, height, colour;
    } marks[] = {{"a dash", 2, 1, 2}, {"a tick", 1, 2, 1}, {"a short dash", 3, 1, 3}, {"a square speck", 2, 2, 1}};
    for (const mark_case &m : marks)
        for (auto size : picture_sizes) {
            int rows = size.first, cols = size.second;
            for (int offset = 0; offset < 8; offset++) {
                picture p;
                int x = 160 + offset, y = 100 + offset;
                p.box(x, y, m.width, m.height, m.colour);
                std::vector<symbol_cell> cells(static_cast<size_t>(rows * cols));
                picture_symbols(p.cga, p.grid, p.starts, symbol_set::blocks, rows, cols, cells.data());
                int shown = 0;
                for (int row = y * rows / 200 - 1; row <= (y + m.height - 1) * rows / 200 + 1; row++)
                    for (int col = x * cols / 320 - 1; col <= (x + m.width - 1) * cols / 320 + 1; col++) {
                        look l = look_of(cells[static_cast<size_t>(row * cols + col)]);
                        shown += (l.ch != U' ' && l.ink == m.colour) || l.paper == m.colour;
                    }
                EXPECT_GT(shown, 0) << m.name << " at " << cols << "x" << rows << " offset " << offset;
            }
        }
}

TEST(PictureSymbols, ALineIsDrawnInItsColourAndEveryColourBesideBlackIsIntense)
{
    picture p = sample_picture();
    symbol_screen s(p);
    // the vertical cyan axis runs through column 20 of the picture: cell column 5
    for (int row = 3; row < 18; row++) {
        look l = look_of(s.at(row, 5));
        EXPECT_NE(l.ch, U' ') << row;
        EXPECT_TRUE((l.ink == 1 && l.paper == 0) || (l.ink == 0 && l.paper == 1)) << row;
    }
    for (const symbol_cell &c : s.cells) {
        look l = look_of(c);
        ASSERT_GE(l.ink, 0);
        ASSERT_GE(l.paper, 0);
        // a colour on black, or black on a colour, is shown in the intense foreground
        if (l.ink == 0 || l.paper == 0) {
            EXPECT_EQ(c.bg, 0);
            EXPECT_TRUE(c.fg == 0 || c.fg >= 11) << int(c.fg);
        }
        EXPECT_FALSE(c.ch >= 0x1100 && c.ch < 0x2500) << std::hex << c.ch;  // no wide or odd symbols
    }
}

// ---- sixel ----------------------------------------------------------------------

struct decoded_sixel {
    int width = 0, height = 0, colours = 0;
    std::vector<unsigned char> pixels, palette;
};

decoded_sixel decode_sixel(const std::string &stream)
{
    decoded_sixel d;
    unsigned char *pixels = nullptr, *palette = nullptr;
    std::string body = stream;
    SIXELSTATUS status = sixel_decode_raw(reinterpret_cast<unsigned char *>(body.data()), static_cast<int>(body.size()), &pixels,
                                          &d.width, &d.height, &palette, &d.colours, nullptr);
    EXPECT_FALSE(SIXEL_FAILED(status));
    if (SIXEL_FAILED(status)) return d;
    d.pixels.assign(pixels, pixels + d.width * d.height);
    d.palette.assign(palette, palette + d.colours * 3);
    free(pixels);
    free(palette);
    return d;
}

TEST(PictureSixel, TheImageDecodesToThePictureInTheFourColours)
{
    picture p = sample_picture();
    std::vector<unsigned char> px = p.composed();
    for (const uint32_t *palette : {cga_palette, cga_grey_palette})
        for (auto size : {std::pair<int, int>{320, 200}, {800, 500}}) {
            int w = size.first, h = size.second;
            std::string s = sixel_picture(p.cga, p.grid, w, h, palette);
            // one image from the cursor, 7-bit throughout
            ASSERT_EQ(s.compare(0, 2, "\033P"), 0);
            ASSERT_EQ(s.compare(s.size() - 2, 2, "\033\\"), 0);
            for (unsigned char c : s) ASSERT_LT(c, 0x80);
            decoded_sixel d = decode_sixel(s);
            ASSERT_EQ(d.width, w);
            ASSERT_EQ(d.height, h);
            std::vector<unsigned char> scaled(static_cast<size_t>(w * h));
            scale_picture(px.data(), scaled.data(), w, h);
            for (int i = 0; i < w * h; i++) {
                int index = d.pixels[i];
                ASSERT_LT(index, d.colours);
                uint32_t want = palette[scaled[i]];
                for (int k = 0; k < 3; k++) {
                    int got = d.palette[index * 3 + k], expected = (want >> (16 - 8 * k)) & 0xFF;
                    // sixel colours are in whole percent
                    ASSERT_NEAR(got, expected, 3) << "pixel " << i % w << "," << i / w << " channel " << k;
                }
            }
        }
}

TEST(PictureSixel, MarginsOfBlackPutThePictureInItsPlace)
{
    picture p = sample_picture();
    std::vector<unsigned char> px = p.composed();
    int w = 640, h = 400, left = 120, top = 30;
    std::string s = sixel_picture(p.cga, p.grid, w, h, cga_palette, left, top);
    decoded_sixel d = decode_sixel(s);
    ASSERT_EQ(d.width, left + w);
    ASSERT_GE(d.height, top + h);  // sixel bands are six lines high
    std::vector<unsigned char> scaled(static_cast<size_t>(w * h));
    scale_picture(px.data(), scaled.data(), w, h);
    auto colour = [&](int x, int y) {
        int index = d.pixels[static_cast<size_t>(y * d.width + x)];
        return static_cast<uint32_t>(d.palette[index * 3] << 16 | d.palette[index * 3 + 1] << 8 | d.palette[index * 3 + 2]);
    };
    for (int y = 0; y < top + h; y += 3)
        for (int x = 0; x < left + w; x += 5) {
            uint32_t want = x < left || y < top ? 0 : cga_palette[scaled[static_cast<size_t>((y - top) * w + x - left)]];
            uint32_t got = colour(x, y);
            for (int k = 0; k < 3; k++)
                ASSERT_NEAR(static_cast<int>((got >> (16 - 8 * k)) & 0xFF), static_cast<int>((want >> (16 - 8 * k)) & 0xFF), 3)
                    << x << "," << y;
        }
}

// ---- kitty ----------------------------------------------------------------------

std::vector<unsigned char> unbase64(const std::string &s)
{
    std::vector<unsigned char> out;
    unsigned v = 0;
    int bits = 0;
    for (char c : s) {
        const char *digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char *at = strchr(digits, c);
        if (c == '=' || !at || !c) continue;
        v = v << 6 | static_cast<unsigned>(at - digits);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>(v >> bits));
        }
    }
    return out;
}

struct kitty_chunk {
    std::string keys, payload;
};

std::vector<kitty_chunk> kitty_chunks(const std::string &s)
{
    std::vector<kitty_chunk> chunks;
    size_t at = 0;
    while (at < s.size()) {
        EXPECT_EQ(s.compare(at, 3, "\033_G"), 0) << at;
        size_t semi = s.find(';', at), end = s.find("\033\\", at);
        if (semi == std::string::npos || end == std::string::npos || semi > end) {
            ADD_FAILURE() << "broken chunk at " << at;
            break;
        }
        chunks.push_back({s.substr(at + 3, semi - at - 3), s.substr(semi + 1, end - semi - 1)});
        at = end + 2;
    }
    return chunks;
}

TEST(PictureKitty, OneCompressedImageInChunksDecodesToThePicture)
{
    picture p = sample_picture();
    // speckle the picture so that it does not compress into a single chunk
    unsigned seed = 1;
    for (int i = 0; i < 16384; i += 3) {
        seed = seed * 1103515245 + 12345;
        p.cga[i] = static_cast<unsigned char>(seed >> 16);
    }
    int w = 640, h = 400;
    std::string s = kitty_picture(p.cga, p.grid, w, h, cga_palette, 77, 25, 80);
    std::vector<kitty_chunk> chunks = kitty_chunks(s);
    ASSERT_GT(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].keys, "a=T,f=24,o=z,s=640,v=400,c=80,r=25,C=1,q=2,i=77,m=1");
    std::string payload;
    for (size_t i = 0; i < chunks.size(); i++) {
        if (i > 0) {
            EXPECT_EQ(chunks[i].keys, i + 1 < chunks.size() ? "m=1" : "m=0");
        }
        EXPECT_LE(chunks[i].payload.size(), 4096u);
        if (i + 1 < chunks.size()) {
            EXPECT_EQ(chunks[i].payload.size() % 4, 0u);
        }
        payload += chunks[i].payload;
    }
    std::vector<unsigned char> packed = unbase64(payload);
    std::vector<unsigned char> rgb(static_cast<size_t>(w * h * 3));
    uLongf size = static_cast<uLongf>(rgb.size());
    ASSERT_EQ(uncompress(rgb.data(), &size, packed.data(), static_cast<uLong>(packed.size())), Z_OK);
    ASSERT_EQ(size, rgb.size());
    std::vector<unsigned char> px = p.composed(), scaled(static_cast<size_t>(w * h));
    scale_picture(px.data(), scaled.data(), w, h);
    for (int i = 0; i < w * h; i++) {
        uint32_t want = cga_palette[scaled[i]];
        uint32_t got = static_cast<uint32_t>(rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2]);
        ASSERT_EQ(got, want) << "pixel " << i % w << "," << i / w;
    }
}

TEST(PictureKitty, ASmallPictureIsOneChunkAndTheImageIsDeletedById)
{
    picture p;
    std::vector<kitty_chunk> chunks = kitty_chunks(kitty_picture(p.cga, p.grid, 320, 200, cga_palette, 5, 40, 107));
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].keys, "a=T,f=24,o=z,s=320,v=200,c=107,r=40,C=1,q=2,i=5,m=0");
    EXPECT_EQ(kitty_delete(5), "\033_Ga=d,d=I,i=5,q=2\033\\");
}

// ---- iTerm2 ----------------------------------------------------------------------

TEST(PictureITerm, OneInlinePngOverItsCellsDecodesToThePicture)
{
    picture p = sample_picture();
    for (const uint32_t *palette : {cga_palette, cga_grey_palette}) {
        int w = 856, h = 640;
        std::string s = iterm_picture(p.cga, p.grid, w, h, palette, 40, 107);
        const std::string head = "\033]1337;File=inline=1;size=";
        ASSERT_EQ(s.compare(0, head.size(), head), 0);
        ASSERT_EQ(s.back(), '\a');
        size_t colon = s.find(':');
        ASSERT_NE(colon, std::string::npos);
        std::string keys = s.substr(head.size(), colon - head.size());
        std::vector<unsigned char> png = unbase64(s.substr(colon + 1, s.size() - colon - 2));
        EXPECT_EQ(keys, std::to_string(png.size()) + ";width=107;height=40;preserveAspectRatio=0;doNotMoveCursor=1");
        ASSERT_GT(png.size(), 33u);
        ASSERT_EQ(memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
        // the chunks: IHDR, IDAT, IEND, each with a good checksum
        std::vector<unsigned char> packed;
        int width = 0, height = 0;
        for (size_t at = 8; at + 12 <= png.size();) {
            uint32_t n = static_cast<uint32_t>(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
            ASSERT_LE(at + 12 + n, png.size());
            std::string type(reinterpret_cast<const char *>(&png[at + 4]), 4);
            const unsigned char *data = &png[at + 8];
            uint32_t crc = static_cast<uint32_t>(data[n] << 24 | data[n + 1] << 16 | data[n + 2] << 8 | data[n + 3]);
            EXPECT_EQ(crc, static_cast<uint32_t>(crc32(0, &png[at + 4], n + 4))) << type;
            if (type == "IHDR") {
                width = data[0] << 24 | data[1] << 16 | data[2] << 8 | data[3];
                height = data[4] << 24 | data[5] << 16 | data[6] << 8 | data[7];
                EXPECT_EQ(data[8], 8);
                EXPECT_EQ(data[9], 2);
            }
            if (type == "IDAT") packed.insert(packed.end(), data, data + n);
            at += 12 + n;
        }
        ASSERT_EQ(width, w);
        ASSERT_EQ(height, h);
        std::vector<unsigned char> raw(static_cast<size_t>(h) * static_cast<size_t>(w * 3 + 1));
        uLongf size = static_cast<uLongf>(raw.size());
        ASSERT_EQ(uncompress(raw.data(), &size, packed.data(), static_cast<uLong>(packed.size())), Z_OK);
        ASSERT_EQ(size, raw.size());
        std::vector<unsigned char> px = p.composed(), scaled(static_cast<size_t>(w * h));
        scale_picture(px.data(), scaled.data(), w, h);
        for (int y = 0; y < h; y++) {
            ASSERT_EQ(raw[static_cast<size_t>(y) * (w * 3 + 1)], 0) << "line " << y << " filter";
            for (int x = 0; x < w; x++) {
                const unsigned char *c = &raw[static_cast<size_t>(y) * (w * 3 + 1) + 1 + static_cast<size_t>(x) * 3];
                uint32_t got = static_cast<uint32_t>(c[0] << 16 | c[1] << 8 | c[2]);
                ASSERT_EQ(got, palette[scaled[static_cast<size_t>(y * w + x)]]) << x << "," << y;
            }
        }
    }
}

// ---- choosing -------------------------------------------------------------------

TEST(PictureChoice, TheEnvironmentSettlesWhatItCanAndLeavesTheRestToTheTerminal)
{
    using pp = picture_presentation;
    struct env_case {
        std::vector<const char *> env;
        pp presentation;
        bool ask;
        bool probe_kitty = false;
    } cases[] = {
        {{"VOR_PICTURES=sixel", "TMUX=/tmp/x,1,0", "TERM=tmux-256color"}, pp::sixel, false},  // forced wins
        {{"VOR_PICTURES=kitty", "TERM=xterm-256color"}, pp::kitty, false},
        {{"VOR_PICTURES=symbols", "TERM=xterm-kitty"}, pp::symbols, false},
        {{"VOR_PICTURES=pixels", "TERM=xterm-256color"}, pp::symbols, true},  // unknown: as if unset
        {{"TMUX=/tmp/x,1,0", "TERM=xterm-kitty", "KITTY_WINDOW_ID=3"}, pp::symbols, false},
        {{"STY=123.pts-0", "TERM=xterm-256color"}, pp::symbols, false},
        {{"TERM=screen.xterm-256color"}, pp::symbols, false},
        {{"TERM=tmux-256color"}, pp::symbols, false},
        {{"TERM=linux"}, pp::symbols, false},
        {{"TERM=rxvt-unicode-256color"}, pp::symbols, false},
        {{}, pp::symbols, false},
        {{"TERM=xterm-kitty"}, pp::kitty, false},
        {{"TERM=xterm-256color", "KITTY_WINDOW_ID=1"}, pp::kitty, false},
        {{"TERM=xterm-256color"}, pp::symbols, true},  // unknown: no kitty probe, which it might print
        {{"TERM=foot"}, pp::symbols, true, true},     // sixel expected, to be confirmed
        {{"TERM=xterm-256color", "TERM_PROGRAM=WezTerm"}, pp::symbols, true, true},
        {{"TERM=xterm-256color", "KONSOLE_VERSION=230800"}, pp::symbols, true, true},
        // iTerm2's images where the terminal answers neither kitty nor sixel
        {{"VOR_PICTURES=iterm", "TERM=xterm-256color"}, pp::iterm, false},
        {{"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"}, pp::iterm, true},
        {{"TERM=xterm-256color", "LC_TERMINAL=iTerm2"}, pp::iterm, true},  // over a remote login
        {{"TERM=xterm-256color", "TERM_PROGRAM=mintty"}, pp::iterm, true},
        // a set of symbols named: symbols, settled
        {{"VOR_PICTURES=braille", "TERM=xterm-kitty"}, pp::symbols, false},
        {{"VOR_PICTURES=blocks", "TERM=xterm-256color"}, pp::symbols, false},
        {{"VOR_PICTURES=sextants", "TERM=foot"}, pp::symbols, false},
    };
    for (const env_case &c : cases) {
        std::vector<const char *> env = c.env;
        env.push_back(nullptr);
        picture_guess g = pictures_from_environment(env.data());
        std::string name = c.env.empty() ? "(empty)" : c.env[0];
        EXPECT_EQ(g.presentation, c.presentation) << name;
        EXPECT_EQ(g.ask, c.ask) << name;
        EXPECT_EQ(g.probe_kitty, c.probe_kitty) << name;
    }
}

TEST(PictureChoice, BrailleUnlessTheConsoleOrVorPicturesSaysOtherwise)
{
    struct set_case {
        std::vector<const char *> env;
        symbol_set set;
    } cases[] = {
        {{"TERM=xterm-256color"}, symbol_set::braille},
        {{}, symbol_set::braille},
        {{"TERM=linux"}, symbol_set::blocks},  // the console's font has no braille
        {{"VOR_PICTURES=symbols", "TERM=linux"}, symbol_set::blocks},
        {{"VOR_PICTURES=symbols", "TERM=xterm"}, symbol_set::braille},
        {{"VOR_PICTURES=blocks", "TERM=xterm"}, symbol_set::blocks},
        {{"VOR_PICTURES=braille", "TERM=linux"}, symbol_set::braille},
        {{"VOR_PICTURES=sextants", "TERM=xterm"}, symbol_set::sextants},
        {{"VOR_PICTURES=octants", "TERM=xterm"}, symbol_set::braille},  // unknown: as if unset
    };
    for (const set_case &c : cases) {
        std::vector<const char *> env = c.env;
        env.push_back(nullptr);
        EXPECT_EQ(symbols_from_environment(env.data()), c.set) << (c.env.empty() ? "(empty)" : c.env[0]);
    }
}

TEST(PictureChoice, TheTerminalsAnswersAreReadInAnyOrderAndOnlyWhenComplete)
{
    using pp = picture_presentation;
    struct reply_case {
        const char *reply;
        bool complete, sixel, kitty;
        int cell_width, cell_height;
        pp presentation;
    } cases[] = {
        {"\033[?62;4;6;22c", true, true, false, 0, 0, pp::sixel},
        {"\033[?1;2c", true, false, false, 0, 0, pp::symbols},
        {"\033[?62;44;14c", true, false, false, 0, 0, pp::symbols},  // 44 and 14 are not 4
        {"\033[?4;6c", true, false, false, 0, 0, pp::symbols},       // the class, not an attribute
        {"\033[?65;1;9;4c", true, true, false, 0, 0, pp::sixel},
        {"\033_Gi=31;OK\033\\\033[?62;22c", true, false, true, 0, 0, pp::kitty},
        {"\033_Gi=31;OK\033\\\033[?62;4;22c", true, true, true, 0, 0, pp::kitty},
        {"\033_Gi=31;ENOTSUPPORTED:no zlib\033\\\033[?62;4c", true, true, false, 0, 0, pp::sixel},
        {"\033[6;20;10t\033[?62;4c", true, true, false, 10, 20, pp::sixel},
        {"x\033[6;0;0t\033[?62;4c", true, true, false, 0, 0, pp::sixel},  // stray key, no size
        {"\033[?62;4", false, false, false, 0, 0, pp::symbols},
        {"\033[6;20;10t", false, false, false, 10, 20, pp::symbols},
        {"", false, false, false, 0, 0, pp::symbols},
    };
    for (const reply_case &c : cases) {
        std::string r = c.reply;
        picture_answer a = parse_picture_reply(r);
        EXPECT_EQ(picture_reply_complete(r), c.complete) << r.substr(1);
        EXPECT_EQ(a.answered, c.complete) << r.substr(1);
        EXPECT_EQ(a.sixel, c.sixel) << r.substr(1);
        EXPECT_EQ(a.kitty, c.kitty) << r.substr(1);
        EXPECT_EQ(a.cell_width, c.cell_width) << r.substr(1);
        EXPECT_EQ(a.cell_height, c.cell_height) << r.substr(1);
        EXPECT_EQ(pictures_from_answer(a), c.presentation) << r.substr(1);
    }
}

// A terminal played on a pseudo-terminal: what the program sends is read back
// from it, and its answers are handed over as the key reader finds them.
class PlayedTerminal : public ::testing::Test {
protected:
    int master = -1, slave = -1;
    std::string received;
    std::vector<const char *> env = {"TERM=xterm-256color", nullptr};
    std::string saved_choice;

    void SetUp() override
    {
        const char *v = getenv("VOR_PICTURES");
        saved_choice = v ? v : "";
        unsetenv("VOR_PICTURES");
        unsetenv(PICTURES_LEARNT_VARIABLE);
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
    }
    void TearDown() override
    {
        close(slave);
        close(master);
        unsetenv(PICTURES_LEARNT_VARIABLE);
        if (saved_choice.empty())
            unsetenv("VOR_PICTURES");
        else
            setenv("VOR_PICTURES", saved_choice.c_str(), 1);
    }
    void use_environment(std::vector<const char *> e)
    {
        env = e;
        env.push_back(nullptr);
    }
    // Starts asking: what is known at once; received is what the terminal got.
    picture_presentation start()
    {
        unsetenv(PICTURES_LEARNT_VARIABLE);
        bool asked = false;
        picture_presentation p = picture_probe_start(slave, env.data(), &asked);
        received = sent();
        EXPECT_EQ(asked, !received.empty()) << "awaits an answer exactly when it asked";
        return p;
    }
    std::string sent()
    {
        std::string out;
        char buffer[512];
        struct pollfd p = {master, POLLIN, 0};
        while (poll(&p, 1, 20) > 0) {
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }
    // The answers, one by one; what the last one settled (or the presentation
    // unchanged when none completed the query).
    picture_presentation answer(const std::vector<std::string> &answers, picture_presentation before, bool *completed)
    {
        picture_presentation now = before;
        *completed = false;
        for (const std::string &a : answers) {
            picture_presentation p;
            if (picture_probe_answer(a, &p)) {
                EXPECT_FALSE(*completed) << "completed twice";
                *completed = true;
                now = p;
            }
        }
        return now;
    }
    const char *learnt() const { return getenv(PICTURES_LEARNT_VARIABLE); }
};

TEST_F(PlayedTerminal, ATerminalThatSaysSixelGetsSixelAndItsCellSizeIsKept)
{
    EXPECT_EQ(start(), picture_presentation::symbols) << "nothing known before the answer";
    // asked for the cell size (the kernel knows no pixels here), the graphics
    // limit and the attributes, but not about kitty graphics: an unknown
    // terminal might print that
    EXPECT_EQ(received, "\033[16t\033[?2;1S\033[c");
    EXPECT_EQ(learnt(), nullptr) << "nothing learnt yet for the programs started";
    bool completed;
    EXPECT_EQ(answer({"\033[6;18;9t", "\033[?62;4;22c"}, picture_presentation::symbols, &completed),
              picture_presentation::sixel);
    EXPECT_TRUE(completed);
    EXPECT_STREQ(learnt(), "sixel 9x18");
    int w = 0, h = 0;
    picture_cell_pixels(slave, &w, &h);
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 18);
    // the kernel's window size, once it has pixels, comes first
    struct winsize ws = {25, 80, 800, 500};
    ASSERT_EQ(ioctl(slave, TIOCSWINSZ, &ws), 0);
    picture_cell_pixels(slave, &w, &h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 20);
    // an answer after the query is complete changes nothing
    picture_presentation p = picture_presentation::kitty;
    EXPECT_FALSE(picture_probe_answer("\033[?62;22c", &p));
    EXPECT_EQ(p, picture_presentation::kitty);
}

// The largest sixel image: what the terminal states, else 1000x1000; a program
// started later takes it from the one that asked.
TEST_F(PlayedTerminal, TheGraphicsLimitIsWhatTheTerminalStatesElseAThousandSquare)
{
    struct limit_case {
        const char *name;
        std::vector<std::string> answers;
        int width, height;
        const char *learnt;
    };
    const limit_case cases[] = {
        {"stated", {"\033[?2;0;640;480S", "\033[?62;4c"}, 640, 480, "sixel 0x0 640x480"},
        {"stated large", {"\033[?2;0;4096;4096S", "\033[?62;4c"}, 4096, 4096, "sixel 0x0 4096x4096"},
        {"not stated", {"\033[?62;4c"}, 1000, 1000, "sixel 0x0"},
        {"refused (status 3)", {"\033[?2;3;0S", "\033[?62;4c"}, 1000, 1000, "sixel 0x0"},
    };
    for (const limit_case &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        bool completed;
        EXPECT_EQ(answer(c.answers, picture_presentation::symbols, &completed), picture_presentation::sixel);
        int w = 0, h = 0;
        picture_graphics_limit(&w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_STREQ(learnt(), c.learnt);
        // a program started by this one takes the limit without asking
        std::string value = learnt();
        std::string variable = std::string(PICTURES_LEARNT_VARIABLE) + "=" + value;
        use_environment({"TERM=xterm-256color", variable.c_str()});
        EXPECT_EQ(start(), picture_presentation::sixel);
        EXPECT_EQ(received, "");
        picture_graphics_limit(&w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        use_environment({"TERM=xterm-256color"});
    }
}

TEST_F(PlayedTerminal, AKittyAcknowledgementWinsAndSilenceKeepsWhatWasKnown)
{
    use_environment({"TERM=xterm-256color", "TERM_PROGRAM=WezTerm"});  // known to read the kitty graphics request
    EXPECT_EQ(start(), picture_presentation::symbols);
    EXPECT_EQ(received.compare(0, 8, "\033_Gi=31,"), 0);
    bool completed;
    EXPECT_EQ(answer({"\033_Gi=31;OK\033\\", "\033[?62;4c"}, picture_presentation::symbols, &completed),
              picture_presentation::kitty);
    EXPECT_STREQ(learnt(), "kitty 0x0");
    // a terminal that never answers: what the environment knew, nothing learnt
    EXPECT_EQ(start(), picture_presentation::symbols);
    EXPECT_EQ(learnt(), nullptr);
}

TEST_F(PlayedTerminal, AnITermImageTerminalGetsThemUnlessItSaysSixel)
{
    use_environment({"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"});
    bool completed;
    EXPECT_EQ(start(), picture_presentation::iterm) << "the environment knows them before any answer";
    EXPECT_EQ(answer({"\033[?62;22c"}, picture_presentation::iterm, &completed), picture_presentation::iterm);
    EXPECT_STREQ(learnt(), "iterm 0x0");
    start();
    EXPECT_EQ(answer({"\033[?62;4;22c"}, picture_presentation::iterm, &completed), picture_presentation::sixel);
    // what the programs started take from this one: iTerm2 images are known as such
    picture_presentation p = picture_presentation::symbols;
    int w = 0, h = 0;
    ASSERT_TRUE(parse_learnt_pictures("iterm 9x18", &p, &w, &h));
    EXPECT_EQ(p, picture_presentation::iterm);
}

TEST_F(PlayedTerminal, ASettledEnvironmentSendsNothing)
{
    use_environment({"VOR_PICTURES=kitty", "TERM=xterm-256color"});
    EXPECT_EQ(start(), picture_presentation::kitty);
    EXPECT_EQ(received, "");
    use_environment({"TMUX=/tmp/tmux-0/default,1,0", "TERM=xterm-256color"});
    EXPECT_EQ(start(), picture_presentation::symbols);
    EXPECT_STREQ(learnt(), "symbols 0x0");
    EXPECT_EQ(received, "");
    picture_presentation p = picture_presentation::kitty;
    EXPECT_FALSE(picture_probe_answer("\033[?62;4c", &p)) << "an answer nobody asked for";
}

// A program started by one that has already asked takes the answer and the cell
// size from it: forced sixel on a terminal whose kernel knows no pixels would
// otherwise ask for the cell size in every program.
TEST_F(PlayedTerminal, WhatAParentLearntIsTakenWithoutAsking)
{
    use_environment({"VOR_PICTURES=sixel", "TERM=xterm-256color", "VOR_PICTURES_LEARNT=sixel 9x18"});
    EXPECT_EQ(start(), picture_presentation::sixel);
    int w = 0, h = 0;
    picture_cell_pixels(slave, &w, &h);
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 18);
    use_environment({"TERM=xterm-256color", "VOR_PICTURES_LEARNT=symbols 0x0"});
    EXPECT_EQ(start(), picture_presentation::symbols);
    EXPECT_EQ(received, "");
    // forced sixel without a parent: the cell size and the limit are asked, the
    // presentation stays whatever the answer says
    use_environment({"VOR_PICTURES=sixel", "TERM=xterm-256color"});
    EXPECT_EQ(start(), picture_presentation::sixel);
    EXPECT_EQ(received, "\033[16t\033[?2;1S\033[c");
    bool completed;
    EXPECT_EQ(answer({"\033[?2;0;800;600S", "\033[?1;2c"}, picture_presentation::sixel, &completed),
              picture_presentation::sixel);
    EXPECT_STREQ(learnt(), "sixel 0x0 800x600");
}

// A sixel image stays within the terminal's limit and ends above its last row,
// its shape kept, centred in the picture's area on whole cells.
TEST(PictureSixel, TheImageStaysWithinTheLimitAndAboveTheLastRow)
{
    struct place_case {
        const char *name;
        screen_area area;
        int terminal_rows, cell_width, cell_height, limit_width, limit_height;
        sixel_place want;
    };
    const place_case cases[] = {
        {"80x25, no limit reached: one row short", {0, 0, 25, 80}, 25, 8, 16, 1000, 1000, {0, 1, 614, 384}},
        {"200x60, the limit stated by none", {0, 20, 60, 160}, 60, 8, 16, 1000, 1000, {6, 37, 1000, 750}},
        {"200x60, a large limit stated", {0, 20, 60, 160}, 60, 8, 16, 4096, 4096, {0, 21, 1258, 944}},
        {"120x40 with 9x18 cells, a small limit stated", {0, 6, 40, 107}, 40, 9, 18, 640, 480, {6, 23, 640, 478}},
    };
    for (const place_case &c : cases) {
        SCOPED_TRACE(c.name);
        sixel_place p = sixel_placement(c.area, c.terminal_rows, c.cell_width, c.cell_height, c.limit_width,
                                        c.limit_height);
        EXPECT_EQ(p.row, c.want.row);
        EXPECT_EQ(p.col, c.want.col);
        EXPECT_EQ(p.width, c.want.width);
        EXPECT_EQ(p.height, c.want.height);
        EXPECT_LE(p.width, c.limit_width);
        EXPECT_LE(p.height, c.limit_height);
        int last_row = p.row + (p.height + c.cell_height - 1) / c.cell_height - 1;
        EXPECT_LT(last_row, c.terminal_rows - 1) << "the image reaches the last row";
    }
}

TEST(LearntPictures, ValuesReadBackAndMalformedOnesAreIgnored)
{
    struct value_case {
        const char *value;
        bool ok;
        picture_presentation p;
        int w, h;
    };
    const value_case cases[] = {
        {"sixel 9x18", true, picture_presentation::sixel, 9, 18},
        {"kitty 0x0", true, picture_presentation::kitty, 0, 0},
        {"symbols 0x0", true, picture_presentation::symbols, 0, 0},
        {"sixel", false, {}, 0, 0},
        {"pixels 9x18", false, {}, 0, 0},
        {"sixel 9x18 more", false, {}, 0, 0},
        {"sixel 9x18 100", false, {}, 0, 0},
        {"sixel 9x18 1000x1000x", false, {}, 0, 0},
        {"sixel -9x18", false, {}, 0, 0},
        {"sixel 99999x18", false, {}, 0, 0},
        {"", false, {}, 0, 0},
    };
    for (const value_case &c : cases) {
        SCOPED_TRACE(c.value);
        picture_presentation p = picture_presentation::symbols;
        int w = -1, h = -1;
        ASSERT_EQ(parse_learnt_pictures(c.value, &p, &w, &h), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(p, c.p);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(learnt_pictures_value(p, w, h), c.value);
    }
    EXPECT_FALSE(parse_learnt_pictures(nullptr, nullptr, nullptr, nullptr));
}

}  // namespace
