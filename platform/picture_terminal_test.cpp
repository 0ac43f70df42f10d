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
    void text(int row, int col, const char *s)
    {
        for (; *s; s++) grid[row * 40 + col++] = static_cast<unsigned char>(*s);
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
    explicit symbol_screen(const picture &p) { picture_symbols(p.cga, p.grid, cells); }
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

TEST(PictureSymbols, EachTextCellIsItsCharacterThenABlankInWhiteOnBlack)
{
    picture p;
    p.box(0, 0, 320, 200, 3);  // under the text too
    p.text(3, 10, "Q\x82");
    p.text(24, 39, "#");
    symbol_screen s(p);
    struct text_case {
        int row, col;
        char32_t ch;
    } cases[] = {
        {3, 20, U'Q'}, {3, 21, U' '}, {3, 22, cp437_to_unicode[0x82]}, {3, 23, U' '}, {24, 78, U'#'}, {24, 79, U' '},
    };
    for (const text_case &c : cases) {
        EXPECT_EQ(s.at(c.row, c.col).ch, c.ch) << c.row << "," << c.col;
        EXPECT_EQ(s.at(c.row, c.col).fg, 15);
        EXPECT_EQ(s.at(c.row, c.col).bg, 0);
        EXPECT_FALSE(s.at(c.row, c.col).reverse);
    }
    // the white picture around the text: one colour, drawn as a full block in front
    for (int col : {19, 24}) {
        EXPECT_EQ(s.at(3, col).ch, U'\u2588');
        EXPECT_EQ(s.at(3, col).fg, 15);
        EXPECT_FALSE(s.at(3, col).reverse);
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
    symbol_screen s(p);
    const look want[] = {
        {U'\u2588', 1, 0}, {U'\u2580', 2, 0}, {U'\u2584', 1, 0}, {U'\u258C', 3, 0}, {U'\u2590', 1, 0},
        {U'\u2580', 1, 2}, {U'\u259F', 1, 0}, {U'\u259B', 2, 3}, {U' ', 0, 0},
    };
    for (int col = 0; col < 9; col++) {
        look got = look_of(s.at(0, col));
        EXPECT_TRUE(same_picture(got, want[col]))
            << "cell " << col << ": U+" << std::hex << got.ch << std::dec << " ink " << got.ink << " paper " << got.paper;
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
            // display mode around the image, 7-bit throughout
            ASSERT_EQ(s.compare(0, 6, "\033[?80h"), 0);
            ASSERT_EQ(s.compare(s.size() - 6, 6, "\033[?80l"), 0);
            for (unsigned char c : s) ASSERT_LT(c, 0x80);
            decoded_sixel d = decode_sixel(s.substr(6, s.size() - 12));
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
    std::string s = kitty_picture(p.cga, p.grid, w, h, cga_palette, 77);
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
    std::vector<kitty_chunk> chunks = kitty_chunks(kitty_picture(p.cga, p.grid, 320, 200, cga_palette, 5));
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].keys, "a=T,f=24,o=z,s=320,v=200,c=80,r=25,C=1,q=2,i=5,m=0");
    EXPECT_EQ(kitty_delete(5), "\033_Ga=d,d=I,i=5,q=2\033\\");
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

// A terminal played on a pseudo-terminal: it reads what the program sends and,
// once the device attributes request has come, answers with the given bytes
// (or with nothing).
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
    picture_presentation detect_with_answer(const std::string &answer)
    {
        std::thread terminal([&] {
            char buffer[512];
            while (received.find("\033[c") == std::string::npos) {
                struct pollfd p = {master, POLLIN, 0};
                if (poll(&p, 1, 2000) <= 0) return;
                ssize_t n = read(master, buffer, sizeof buffer);
                if (n <= 0) return;
                received.append(buffer, static_cast<size_t>(n));
            }
            if (!answer.empty()) {
                EXPECT_EQ(write(master, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
            }
        });
        picture_presentation p = detect_pictures(slave, slave, env.data());
        terminal.join();
        return p;
    }
};

TEST_F(PlayedTerminal, ATerminalThatSaysSixelGetsSixelAndItsCellSizeIsKept)
{
    EXPECT_EQ(detect_with_answer("\033[6;18;9t\033[?62;4;22c"), picture_presentation::sixel);
    // asked for the cell size (the kernel knows no pixels here) and the
    // attributes, but not about kitty graphics: an unknown terminal might print that
    EXPECT_EQ(received, "\033[16t\033[c");
    EXPECT_STREQ(getenv(PICTURES_LEARNT_VARIABLE), "sixel 9x18");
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
}

TEST_F(PlayedTerminal, AKittyAcknowledgementWinsAndSilenceMeansSymbols)
{
    use_environment({"TERM=xterm-256color", "TERM_PROGRAM=WezTerm"});  // known to read the kitty graphics request
    EXPECT_EQ(detect_with_answer("\033_Gi=31;OK\033\\\033[?62;4c"), picture_presentation::kitty);
    EXPECT_EQ(received.compare(0, 8, "\033_Gi=31,"), 0);
    EXPECT_STREQ(getenv(PICTURES_LEARNT_VARIABLE), "kitty 0x0");
    received.clear();
    EXPECT_EQ(detect_with_answer(""), picture_presentation::symbols);
    EXPECT_STREQ(getenv(PICTURES_LEARNT_VARIABLE), "symbols 0x0");
}

TEST_F(PlayedTerminal, ASettledEnvironmentSendsNothing)
{
    use_environment({"VOR_PICTURES=kitty", "TERM=xterm-256color"});
    EXPECT_EQ(detect_pictures(slave, slave, env.data()), picture_presentation::kitty);
    use_environment({"TMUX=/tmp/tmux-0/default,1,0", "TERM=xterm-256color"});
    EXPECT_EQ(detect_pictures(slave, slave, env.data()), picture_presentation::symbols);
    EXPECT_STREQ(getenv(PICTURES_LEARNT_VARIABLE), "symbols 0x0");
    struct pollfd p = {master, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 50), 0);  // not a byte came out
}

// A program started by one that has already asked takes the answer and the cell
// size from it: forced sixel on a terminal whose kernel knows no pixels would
// otherwise ask for the cell size in every program.
TEST_F(PlayedTerminal, WhatAParentLearntIsTakenWithoutAsking)
{
    use_environment({"VOR_PICTURES=sixel", "TERM=xterm-256color", "VOR_PICTURES_LEARNT=sixel 9x18"});
    EXPECT_EQ(detect_pictures(slave, slave, env.data()), picture_presentation::sixel);
    int w = 0, h = 0;
    picture_cell_pixels(slave, &w, &h);
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 18);
    use_environment({"TERM=xterm-256color", "VOR_PICTURES_LEARNT=symbols 0x0"});
    EXPECT_EQ(detect_pictures(slave, slave, env.data()), picture_presentation::symbols);
    struct pollfd p = {master, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 50), 0);  // not a byte came out
}

// What the user typed while the terminal was asked comes back as keys, the
// answers taken out wherever they stand.
TEST(KeysInReply, AreTheBytesThatAreNoAnswer)
{
    struct reply_case {
        const char *name;
        std::string reply, keys;
    };
    const reply_case cases[] = {
        {"answers only", "\033[6;18;9t\033[?62;4c", ""},
        {"a key before", "x\033[?62;4c", "x"},
        {"keys around", "a\033[6;18;9tb\033[?62;4cc", "abc"},
        {"an arrow key before", "\033OA\033[?1;2c", "\033OA"},
        {"the kitty answer", "\033_Gi=31;OK\033\\q\033[?62c", "q"},
        {"no answer at all", " \r", " \r"},
        {"an answer cut short", "\033[?62;4", "\033[?62;4"},
    };
    for (const reply_case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keys_in_reply(c.reply), c.keys);
    }
}

TEST_F(PlayedTerminal, KeysTypedWhileAskingAreHandedBack)
{
    picture_typed_keys();  // nothing left from an earlier case
    EXPECT_EQ(detect_with_answer("a\033[6;18;9t\033[?62;4cb"), picture_presentation::sixel);
    EXPECT_EQ(picture_typed_keys(), "ab");
    EXPECT_EQ(picture_typed_keys(), "") << "handed back once";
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
