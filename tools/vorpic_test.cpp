// The picture tool: display memory layout, the graph and logo formats, the PNG
// writer, labels drawn as the video BIOS draws characters, the font, and the
// figures' data, models and layout against their fixed labels.
#include "cga.h"
#include "figures.h"
#include "png.h"
#include "platform/font8x8.h"
#include "present/graph_labels.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The process id in the name keeps test runs that share a temp directory apart. Within one process
// the same name gives the same path, so a later write replaces the earlier file.
std::string temp_path(const std::string &name) { return testing::TempDir() + "vorpic_test_" + std::to_string(getpid()) + "_" + name; }

// A failed ASSERT here returns from this helper alone. The calling test is marked failed but
// carries on to its next line, which is why the tests assert again on what they read back.
void write_bytes(const std::string &path, const std::vector<unsigned char> &bytes)
{
    ASSERT_TRUE(write_file(path, bytes));
}

void write_text(const std::string &path, const std::string &text)
{
    // Binary mode keeps line ends and the multi-byte table characters exactly as given. The stream
    // is closed when it goes out of scope, so the text is on disk before the caller opens the
    // file.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// ---- display memory layout ------------------------------------------------------

TEST(CgaLayout, PixelLandsInItsBankLineByteAndBits)
{
    // The expected offset is 8192 for an odd y, plus y / 2 * 80, plus x / 4; the byte is the
    // colour shifted left by 6 - 2 * (x % 4). For (5, 3) in colour 1 that is 8192 + 80 + 1 and 1
    // << 4 = 0x10.
    struct {
        int x, y, colour;
        int offset;
        unsigned char byte;
    } cases[] = {
        {0, 0, 3, 0, 0xC0},              // leftmost pixel: the two high bits
        {1, 0, 2, 0, 0x20},
        {3, 0, 1, 0, 0x01},              // fourth pixel: the two low bits
        {4, 0, 2, 1, 0x80},              // the next byte
        {0, 1, 3, 8192, 0xC0},           // odd scan lines in the second bank
        {0, 2, 1, 80, 0x40},             // even line 2 follows line 0 by 80 bytes
        {5, 3, 1, 8192 + 80 + 1, 0x10},
        {319, 198, 2, 99 * 80 + 79, 0x02},
        {319, 199, 3, 8192 + 99 * 80 + 79, 0x03},  // the last byte shown: 16191
    };
    for (const auto &c : cases) {
        picture p{};
        set_pixel(p, c.x, c.y, c.colour);
        EXPECT_EQ(cga_offset(c.x, c.y), c.offset) << c.x << "," << c.y;
        // The whole memory is compared, not just the target byte, so a pixel that also touches
        // another line or bank fails. The assert stops at the first wrong byte instead of
        // reporting thousands.
        for (int i = 0; i < CGA_MEMORY_BYTES; i++)
            ASSERT_EQ(p.memory[i], i == c.offset ? c.byte : 0) << "pixel " << c.x << "," << c.y << " byte " << i;
        EXPECT_EQ(get_pixel(p, c.x, c.y), c.colour);
    }
}

TEST(CgaLayout, SettingAPixelKeepsItsNeighboursInTheSameByte)
{
    picture p{};
    // Each pixel gets its own column number as colour, so the four two-bit fields all differ and a
    // swapped pair would change the byte.
    for (int x = 0; x < 4; x++) set_pixel(p, x, 0, x);
    EXPECT_EQ(p.memory[0], 0x1B);  // 00 01 10 11
    // Pixel 1 goes from 01 to 11, so the byte becomes 00 11 10 11, or 0x3B.
    set_pixel(p, 1, 0, 3);
    EXPECT_EQ(p.memory[0], 0x3B);
    // Storing colour 0 must clear bits as well as set them: 00 11 10 11 becomes 00 11 10 00, or
    // 0x38. A setter that merely ORs its colour in would pass the earlier steps and fail here.
    set_pixel(p, 3, 0, 0);
    EXPECT_EQ(p.memory[0], 0x38);
}

TEST(CgaLayout, PixelsOffThePictureAreIgnored)
{
    picture p{};
    for (auto xy : {std::pair<int, int>{-1, 0}, {320, 0}, {0, -1}, {0, 200}, {400, 300}}) {
        set_pixel(p, xy.first, xy.second, 3);
        EXPECT_EQ(get_pixel(p, xy.first, xy.second), 0);
    }
    // Reading the points back as 0 would not reveal a write that wrapped to another place, so
    // every byte is checked as well.
    for (unsigned char b : p.memory) ASSERT_EQ(b, 0);
}

TEST(CgaLayout, LineCoversBothEndsAndDashesSkip)
{
    picture p{};
    draw_line(p, 10, 5, 20, 5, 1);
    // The loop runs one pixel beyond each end, so a line that is too long fails as surely as one
    // that is too short.
    for (int x = 9; x <= 21; x++) EXPECT_EQ(get_pixel(p, x, 5), x >= 10 && x <= 20 ? 1 : 0) << x;
    picture q{};
    draw_line(q, 0, 0, 0, 11, 2, 1, 1, 1, 2);  // one on, two off
    for (int y = 0; y <= 11; y++) EXPECT_EQ(get_pixel(q, 0, y), y % 3 == 0 ? 2 : 0) << y;
    picture r{};
    draw_line(r, 0, 0, 3, 6, 3, 2, 1);  // a steep line two pixels wide has no gaps
    for (int y = 0; y <= 6; y++) {
        int set = 0;
        // The comparison adds 1 for each pixel of colour 3, giving the number set in this scan
        // line. At least two are asked for, not exactly two, since a line where the pen steps
        // sideways may hold more.
        for (int x = 0; x < 6; x++) set += get_pixel(r, x, y) == 3;
        EXPECT_GE(set, 2) << y;
    }
}

// ---- graph and logo files ---------------------------------------------------------

TEST(GraphRecords, OnlyBytesThatDifferFromBlackInOffsetOrder)
{
    // A black picture gives no records at all, so an empty file stands for a black screen.
    picture p{};
    EXPECT_TRUE(graph_records(p).empty());
    // The last byte is drawn first on purpose: the records have to come out by offset, not in the
    // order of drawing.
    set_pixel(p, 319, 199, 3);  // offset 16191
    set_pixel(p, 64, 0, 3);     // offset 16
    set_pixel(p, 65, 0, 3);
    set_pixel(p, 66, 0, 3);
    set_pixel(p, 67, 0, 3);
    set_pixel(p, 0, 1, 1);      // offset 8192
    // A byte that was changed and then returned to 0 must leave no trace, so the records depend on
    // the final memory and not on what was drawn.
    set_pixel(p, 8, 0, 2);      // offset 2, then cleared again: no record
    set_pixel(p, 8, 0, 0);
    // Each record is three bytes: offset low, offset high, value. Offset 8192 is 0x2000, written
    // 0x00 0x20, and 16191 is 0x3F3F; the four white pixels 64 to 67 share byte 16 and make one
    // record of 255.
    std::vector<unsigned char> expected = {16, 0, 255, 0x00, 0x20, 0x40, 0x3F, 0x3F, 0x03};
    EXPECT_EQ(graph_records(p), expected);
}

// Two crossing lines and a filled box put data in both banks and in partly filled bytes, and the
// file has to bring back the memory bit for bit.
TEST(GraphRecords, WrittenPictureReadsBackAsDrawn)
{
    picture p{};
    draw_line(p, 0, 0, 319, 199, 1);
    draw_line(p, 0, 199, 319, 0, 2, 2, 1);
    fill_rect(p, 100, 50, 140, 90, 3);
    std::string path = temp_path("round.g2");
    write_bytes(path, graph_records(p));
    picture q;
    // The records carry just the bytes that are not black, so the reader has to clear the picture
    // itself. With 0x55 everywhere beforehand, any byte it fails to clear shows up in the
    // comparison.
    memset(q.memory, 0x55, sizeof q.memory);  // reading starts from black
    // The flag starts as the opposite of the expected answer, so the check passes only if the
    // reader really sets it.
    bool logo = true;
    ASSERT_TRUE(read_picture_file(path, q, &logo));
    EXPECT_FALSE(logo);
    EXPECT_EQ(memcmp(p.memory, q.memory, CGA_MEMORY_BYTES), 0);
}

TEST(GraphRecords, FilesAreReadAsTheProgramsReadThem)
{
    // In the cut-short case the first record stores 7 at offset 5, and the second has an offset of
    // 9 but no value. In the case after it, 0x00 0x40 is offset 16384, one past the last address
    // of a 16 KB memory, and the record that follows must still be read in step.
    struct {
        const char *what;
        std::vector<unsigned char> bytes;
        int offset;          // a byte to look at afterwards
        unsigned char value;
    } cases[] = {
        {"empty file: black", {}, 0, 0},
        {"record 16 0 255: pixels 64-67 of the top line white", {16, 0, 255}, 16, 255},
        {"a record cut short stores 255", {5, 0, 7, 9, 0}, 9, 255},
        {"an offset past the memory is ignored", {0x00, 0x40, 0x11, 1, 0, 0x22}, 1, 0x22},
        {"a later record for the same offset wins", {3, 0, 1, 3, 0, 2}, 3, 2},
    };
    for (const auto &c : cases) {
        std::string path = temp_path("case.g2");
        write_bytes(path, c.bytes);
        // The picture is left uninitialised, so the checks also rely on the reader filling all of
        // it.
        picture p;
        ASSERT_TRUE(read_picture_file(path, p)) << c.what;
        EXPECT_EQ(p.memory[c.offset], c.value) << c.what;
        // Counting the bytes that are not black catches records stored in a wrong place. Two is
        // the most a case can give: the cut-short file sets offsets 5 and 9.
        int nonzero = 0;
        for (unsigned char b : p.memory) nonzero += b != 0;
        EXPECT_LE(nonzero, 2) << c.what;
    }
    // A missing file is an error, unlike an empty one, which was read above as a black picture.
    picture p;
    EXPECT_FALSE(read_picture_file(temp_path("no-such-file"), p));
}

// The reader stops by the number of records, not by the number of different offsets, so repeated
// offsets use up the limit too.
TEST(GraphRecords, OnlyTheFirst16000RecordsArePainted)
{
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 16001; i++) {
        // The first 16000 records run through offsets 0 to 7999 twice, and record 16001 alone goes
        // to 12345. That byte stays 0 if the last record is left out.
        int offset = i < 16000 ? i % 8000 : 12345;
        // The offset is split low byte first, so 12345 (0x3039) is written as 0x39, 0x30.
        bytes.insert(bytes.end(), {static_cast<unsigned char>(offset), static_cast<unsigned char>(offset >> 8), 1});
    }
    std::string path = temp_path("16001.g2");
    write_bytes(path, bytes);
    picture p;
    ASSERT_TRUE(read_picture_file(path, p));
    EXPECT_EQ(p.memory[7999], 1);
    EXPECT_EQ(p.memory[12345], 0);
}

TEST(LogoImage, SixteenThousandThreeHundredEightyFourBytesReadBackWhole)
{
    picture p{};
    // Because 7 is odd, i * 7 + 3 takes all 256 byte values within every 256 bytes, so the image
    // holds bytes of every kind, zero included.
    for (int i = 0; i < CGA_MEMORY_BYTES; i++) p.memory[i] = static_cast<unsigned char>(i * 7 + 3);
    std::vector<unsigned char> image = logo_image(p);
    ASSERT_EQ(image.size(), 16384u);
    std::string path = temp_path("logo.pic");
    write_bytes(path, image);
    picture q{};
    // Here the flag starts false, the reverse of the record test, so the two tests together show
    // that the reader sets it both ways.
    bool logo = false;
    ASSERT_TRUE(read_picture_file(path, q, &logo));
    EXPECT_TRUE(logo);
    EXPECT_EQ(memcmp(p.memory, q.memory, CGA_MEMORY_BYTES), 0);
}

// ---- PNG ------------------------------------------------------------------------

// A reader written from the format's description, for the subset the writer
// uses (8-bit RGB, filter 0, stored blocks); every checksum is verified.
uint32_t crc_bitwise(const unsigned char *p, size_t n)
{
    // The register starts with all bits set and is inverted at the end, as the CRC-32 used by PNG
    // requires. Without the starting value, leading zero bytes would not change the result.
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = 0; i < n; i++) {
        c ^= p[i];
        // 0u - (c & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // applied without a branch. The bits go through lowest first, which is why the polynomial
        // is in its reflected form.
        for (int k = 0; k < 8; k++) c = (c >> 1) ^ (0xEDB88320 & (0u - (c & 1)));
    }
    return ~c;
}

// Numbers in a PNG stand most significant byte first. The first byte is widened to unsigned before
// the shift because a value of 128 or more moved up by 24 would not fit a signed int.
uint32_t be32(const unsigned char *p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

bool read_png(const std::vector<unsigned char> &file, int &width, int &height, std::vector<unsigned char> &rgb,
              std::string &why)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || memcmp(file.data(), signature, 8)) return why = "signature", false;
    std::vector<unsigned char> z;
    bool header = false, end = false;
    for (size_t at = 8; at < file.size() && !end;) {
        if (at + 12 > file.size()) return why = "chunk cut short", false;
        uint32_t n = be32(&file[at]);
        if (at + 12 + n > file.size()) return why = "chunk longer than the file", false;
        std::string type(file.begin() + at + 4, file.begin() + at + 8);
        const unsigned char *data = &file[at + 8];
        if (crc_bitwise(&file[at + 4], n + 4) != be32(data + n)) return why = "CRC of " + type, false;
        if (type == "IHDR") {
            if (n != 13) return why = "IHDR size", false;
            width = static_cast<int>(be32(data));
            height = static_cast<int>(be32(data + 4));
            if (data[8] != 8 || data[9] != 2 || data[10] || data[11] || data[12]) return why = "IHDR fields", false;
            header = true;
        } else if (type == "IDAT") {
            z.insert(z.end(), data, data + n);
        } else if (type == "IEND") {
            end = true;
        }
        at += 12 + n;
    }
    if (!header || !end) return why = "IHDR or IEND missing", false;
    if (z.size() < 6 || (z[0] * 256 + z[1]) % 31 || (z[0] & 0x0F) != 8) return why = "zlib header", false;
    // zlib's own inflate checks the stream and its Adler-32
    size_t line_bytes = static_cast<size_t>(width) * 3 + 1;
    std::vector<unsigned char> raw(line_bytes * height + 1);
    uLongf raw_size = raw.size();
    if (uncompress(raw.data(), &raw_size, z.data(), z.size()) != Z_OK) return why = "zlib stream", false;
    raw.resize(raw_size);
    size_t line = static_cast<size_t>(width) * 3;
    if (raw.size() != (line + 1) * height) return why = "image size", false;
    rgb.clear();
    for (int y = 0; y < height; y++) {
        if (raw[y * (line + 1)] != 0) return why = "filter", false;
        rgb.insert(rgb.end(), raw.begin() + y * (line + 1) + 1, raw.begin() + (y + 1) * (line + 1));
    }
    return true;
}

TEST(Png, ReadsBackPixelForPixel)
{
    // A small image and a picture at 3x.
    std::vector<unsigned char> small;
    for (int i = 0; i < 5 * 3 * 3; i++) small.push_back(static_cast<unsigned char>(i * 37));
    picture p{};
    draw_line(p, 0, 0, 319, 199, 1);
    fill_rect(p, 10, 10, 20, 20, 2);
    set_pixel(p, 319, 0, 3);
    std::vector<unsigned char> big = picture_rgb(p, 3);
    struct {
        int width, height;
        const std::vector<unsigned char> &rgb;
    } cases[] = {{5, 3, small}, {960, 600, big}};
    for (const auto &c : cases) {
        std::vector<unsigned char> file = png_file(c.width, c.height, c.rgb);
        int width = 0, height = 0;
        std::vector<unsigned char> rgb;
        std::string why;
        ASSERT_TRUE(read_png(file, width, height, rgb, why)) << why;
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(rgb, c.rgb);
    }
    // deflated: a picture of four colours packs to a small part of its pixels
    EXPECT_LT(png_file(960, 600, big).size(), big.size() / 20);
}

TEST(Png, ChecksumsMatchKnownValues)
{
    // These nine digits are the customary check input for checksums. The length is passed as 9 so
    // that the string's closing zero is not counted.
    const unsigned char text[] = "123456789";
    EXPECT_EQ(png_crc32(text, 9), 0xCBF43926u);
    EXPECT_EQ(zlib_adler32(text, 9), 0x091E01DEu);
    // The IEND chunk has no data, so its CRC covers just the four letters and is the same in every
    // PNG file.
    const unsigned char iend[] = "IEND";
    EXPECT_EQ(png_crc32(iend, 4), 0xAE426082u);
}

// Colours 1, 2 and 3 go on the first three pixels and the fourth stays 0, so one short stretch of
// the top line shows the whole palette.
TEST(PictureRgb, ScalesAndUsesTheFourColours)
{
    picture p{};
    set_pixel(p, 0, 0, 1);
    set_pixel(p, 1, 0, 2);
    set_pixel(p, 2, 0, 3);
    std::vector<unsigned char> rgb = picture_rgb(p, 2);
    ASSERT_EQ(rgb.size(), 640u * 400 * 3);
    // Gives the first of the three colour bytes of an output pixel. The size assert before it has
    // to pass first, or the index could run past the end.
    auto at = [&](int x, int y) { return &rgb[(static_cast<size_t>(y) * 640 + x) * 3]; };
    for (int colour = 0; colour < 4; colour++) {
        // At scale 2, colours 1, 2 and 3 begin at output columns 0, 2 and 4. Colour 0 is taken
        // from column 6, the untouched fourth pixel.
        int x = colour == 0 ? 6 : 2 * (colour - 1);
        for (int dy = 0; dy < 2; dy++)
            for (int dx = 0; dx < 2; dx++) EXPECT_EQ(memcmp(at(x + dx, dy), cga_rgb[colour], 3), 0) << colour;
    }
}

// ---- labels ------------------------------------------------------------------------

bool glyph_bit(unsigned char ch, int line, int i) { return font8x8[ch][line] >> (7 - i) & 1; }

TEST(Labels, CharacterReplacesItsWholeCellAsTheBiosDoes)
{
    picture p{};
    // Background colour 1 differs both from the glyph's 3 and from the cell's 0, so the test can
    // tell a cleared pixel from one that was never written.
    fill_rect(p, 0, 0, 319, 199, 1);
    // Row 3 and column 5 place the first cell at x 40 to 47 and y 24 to 31, and the second letter
    // just right of it up to x 55. The four single pixels checked below lie one outside that area.
    write_text_at(p, 3, 5, "Ab");
    for (int ch = 0; ch < 2; ch++)
        for (int line = 0; line < 8; line++)
            for (int i = 0; i < 8; i++)
                ASSERT_EQ(get_pixel(p, 8 * (5 + ch) + i, 24 + line), glyph_bit("Ab"[ch], line, i) ? 3 : 0);
    EXPECT_EQ(get_pixel(p, 39, 24), 1);  // the cells beside are untouched
    EXPECT_EQ(get_pixel(p, 56, 24), 1);
    EXPECT_EQ(get_pixel(p, 40, 23), 1);
    EXPECT_EQ(get_pixel(p, 40, 32), 1);

    picture q{};
    fill_rect(q, 0, 0, 319, 199, 1);
    // In overlay mode the clear bits of the glyph leave the picture alone, so they read 1 here
    // where the normal mode gave 0.
    write_text_at(q, 3, 5, "A", true);  // overlay: the picture stays around the glyph
    for (int line = 0; line < 8; line++)
        for (int i = 0; i < 8; i++) ASSERT_EQ(get_pixel(q, 40 + i, 24 + line), glyph_bit('A', line, i) ? 3 : 1);
}

TEST(Labels, TextWrapsAtColumnForty)
{
    picture p{};
    write_text_at(p, 0, 39, "XY");
    for (int line = 0; line < 8; line++)
        for (int i = 0; i < 8; i++) {
            ASSERT_EQ(get_pixel(p, 312 + i, line), glyph_bit('X', line, i) ? 3 : 0);
            ASSERT_EQ(get_pixel(p, i, 8 + line), glyph_bit('Y', line, i) ? 3 : 0);
        }
}

TEST(Labels, TitleThenLabelsThenPrompt)
{
    picture p{};
    // A label is given as row, column and text, in that order.
    graph_label labels[] = {{5, 2, "Hi"}};
    show_labels(p, " QUESTION #", 17, {labels, 1}, "go");
    // Compares all 64 pixels of a character cell with the font, so stray dots between the strokes
    // count as a mismatch too.
    auto cell_is = [&](int row, int col, unsigned char ch) {
        for (int line = 0; line < 8; line++)
            for (int i = 0; i < 8; i++)
                if (get_pixel(p, 8 * col + i, 8 * row + line) != (glyph_bit(ch, line, i) ? 3 : 0)) return false;
        return true;
    };
    // The number is joined directly to the title text, and the prompt is looked for at the start
    // of row 23.
    const char *title = " QUESTION #17";
    for (int c = 0; title[c]; c++) EXPECT_TRUE(cell_is(0, c, title[c])) << c;
    EXPECT_TRUE(cell_is(5, 2, 'H'));
    EXPECT_TRUE(cell_is(5, 3, 'i'));
    EXPECT_TRUE(cell_is(23, 0, 'g'));
    EXPECT_TRUE(cell_is(23, 1, 'o'));
}

// ---- the font ------------------------------------------------------------------------

TEST(Font, PrintableCharactersAreDrawnAndDistinct)
{
    for (int ch = 33; ch < 127; ch++) {
        int set = 0;
        for (int line = 0; line < 8; line++) set += __builtin_popcount(font8x8[ch][line]);
        // Asks for at least two dots, so an empty font entry or one with a single dot is found.
        EXPECT_GT(set, 1) << "character " << ch;
        // Comparing each character with the lower ones alone covers every pair once.
        for (int other = 33; other < ch; other++)
            EXPECT_NE(memcmp(font8x8[ch], font8x8[other], 8), 0) << char(ch) << " looks like " << char(other);
    }
    // Codes 0, 32 and 255 have to be blank, which is why the loop above begins at 33.
    for (int ch : {0, 32, 255})
        for (int line = 0; line < 8; line++) EXPECT_EQ(font8x8[ch][line], 0) << ch;
    // The characters a label is most easily misread by differ.
    for (auto pair : {"l1", "O0", "Il", "S5", "B8", "Z2"})
        EXPECT_NE(memcmp(font8x8[static_cast<unsigned char>(pair[0])], font8x8[static_cast<unsigned char>(pair[1])], 8),
                  0)
            << pair;
}

TEST(Font, LineDrawingCharactersMeetTheirNeighboursAtTheCellEdges)
{
    // Each line-drawing character by its arms (up, down, left, right): 0 none,
    // 1 single, 2 double. A single arm crosses the cell edge at column or row 3,
    // a double one at 2 and 4; nothing else touches the edges.
    struct {
        unsigned char code;
        int up, down, left, right;
    } chars[] = {
        {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB5, 1, 1, 2, 0}, {0xB6, 2, 2, 1, 0}, {0xB7, 0, 2, 1, 0},
        {0xB8, 0, 1, 2, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0}, {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0},
        {0xBD, 2, 0, 1, 0}, {0xBE, 1, 0, 2, 0}, {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xC1, 1, 0, 1, 1},
        {0xC2, 0, 1, 1, 1}, {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1}, {0xC5, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 2},
        {0xC7, 2, 2, 0, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2}, {0xCB, 0, 2, 2, 2},
        {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2}, {0xCF, 1, 0, 2, 2}, {0xD0, 2, 0, 1, 1},
        {0xD1, 0, 1, 2, 2}, {0xD2, 0, 2, 1, 1}, {0xD3, 2, 0, 0, 1}, {0xD4, 1, 0, 0, 2}, {0xD5, 0, 1, 0, 2},
        {0xD6, 0, 2, 0, 1}, {0xD7, 2, 2, 1, 1}, {0xD8, 1, 1, 2, 2}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
    };
    // Turns an arm into the set of edge positions it may touch: a single arm gives bit 3 (0x08), a
    // double one bits 2 and 4 (0x14), no arm gives 0.
    auto crossings = [](int arm) {
        unsigned mask = 0;
        if (arm == 1) mask = 1u << 3;
        if (arm == 2) mask = 1u << 2 | 1u << 4;
        return mask;
    };
    for (const auto &c : chars) {
        const unsigned char *g = font8x8[c.code];
        // In all four masks bit i stands for column i from the left or row i from the top. A font
        // byte has its leftmost pixel in the high bit, so the columns are turned round while they
        // are gathered, and the masks can be compared directly with crossings().
        unsigned top = 0, bottom = 0, left = 0, right = 0;
        for (int i = 0; i < 8; i++) {
            if (g[0] >> (7 - i) & 1) top |= 1u << i;
            if (g[7] >> (7 - i) & 1) bottom |= 1u << i;
            if (g[i] & 0x80) left |= 1u << i;
            if (g[i] & 0x01) right |= 1u << i;
        }
        // The masks must be equal, not just contain the arm, so a stray dot on an edge fails as
        // well. For 0xCE, double on all sides, each mask has to be 0x14.
        EXPECT_EQ(top, crossings(c.up)) << std::hex << int(c.code) << " top";
        EXPECT_EQ(bottom, crossings(c.down)) << std::hex << int(c.code) << " bottom";
        EXPECT_EQ(left, crossings(c.left)) << std::hex << int(c.code) << " left";
        EXPECT_EQ(right, crossings(c.right)) << std::hex << int(c.code) << " right";
    }
}

TEST(Font, BlocksFillTheirPartOfTheCell)
{
    // The halves split the cell four and four, so 0xDC joins 0xDF, and 0xDD joins 0xDE, into a
    // full block with no gap or overlap.
    struct {
        unsigned char code;
        unsigned char rows[8];
    } blocks[] = {
        {0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0xDC, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0xDD, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},
        {0xDE, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
        {0xDF, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
    };
    for (const auto &b : blocks) EXPECT_EQ(memcmp(font8x8[b.code], b.rows, 8), 0) << std::hex << int(b.code);
    // A cell has 64 pixels, so the dots of each shade are simply counted; where they stand is not
    // checked.
    int shade[3] = {};
    for (int s = 0; s < 3; s++)
        for (int line = 0; line < 8; line++) shade[s] += __builtin_popcount(font8x8[0xB0 + s][line]);
    EXPECT_EQ(shade[0], 16);  // a quarter, a half, three quarters
    EXPECT_EQ(shade[1], 32);
    EXPECT_EQ(shade[2], 48);
}

// ---- figure 1: the patch model -----------------------------------------------------

TEST(PatchModel, RisesWhileWornAndThenFallsAtTheClearingRate)
{
    patch_model m = {5, 0.4, 0.08};
    EXPECT_EQ(patch_level(m, 0), 0);
    // The level must rise strictly from each hour to the next for as long as the patch is worn.
    for (double t = 1; t <= PATCH_HOURS; t += 1) EXPECT_GT(patch_level(m, t), patch_level(m, t - 1)) << t;
    double peak = model_peak_hour(m);
    EXPECT_GT(peak, PATCH_HOURS);  // the skin keeps passing drug on for a while
    EXPECT_LT(peak, PATCH_HOURS + 12);
    // Long after removal the drug still coming from the skin has all but gone, so one hour
    // multiplies the level by exp(-clear) = exp(-0.08), about 0.923.
    double late = patch_level(m, 90) / patch_level(m, 89);
    EXPECT_NEAR(late, std::exp(-0.08), 1e-4);
    // Equal rates are a limit the model must pass through smoothly.
    patch_model equal = {5, 0.1, 0.1}, near = {5, 0.1001, 0.1};
    // A closed solution of two exponentials divides by the difference of the rates, which is 0
    // here. The level for equal rates must therefore agree with that for rates a tiny step apart.
    EXPECT_NEAR(patch_level(equal, 30), patch_level(near, 30), 0.01);
}

TEST(PatchModel, FitFindsTheModelBehindItsOwnLevels)
{
    // The three differ widely in speed: clearing at 0.11 an hour halves a level in about 6 hours,
    // at 0.024 in about 29.
    patch_model truth[] = {{9.6, 1.2, 0.11}, {1.3, 0.155, 0.024}, {4, 0.3, 0.05}};
    for (const patch_model &t : truth) {
        std::vector<double> hours, levels;
        // Samples every six hours from 0 to 96 give 17 exact levels with no rounding, so the fit
        // can be held to one per cent.
        for (int h = 0; h <= 96; h += 6) {
            hours.push_back(h);
            levels.push_back(patch_level(t, h));
        }
        patch_model m = fit_patch_model(hours, levels);
        EXPECT_NEAR(m.release, t.release, 0.01 * t.release);
        EXPECT_NEAR(m.absorb, t.absorb, 0.01 * t.absorb);
        EXPECT_NEAR(m.clear, t.clear, 0.01 * t.clear);
        // The hour of falling to 5 mg/l is compared on its own because it depends on all three
        // constants together, and small errors in them could add up.
        EXPECT_NEAR(model_fall_hour(m, 5), model_fall_hour(t, 5), 0.05);
    }
}

// The printed peaks do not simply repeat the hourly rows: drug B has 43.9 at hour 24 as its
// highest row but a peak of 45 at hour 26. This shows whether the reader takes the summary rows
// from the text.
const char *const drug_passage =
    "Table 1\n"
    "   ┌────┬─────┬─────┬─────┬─────┐\n"
    "   │Hour│  A  │  B  │  C  │  D  │\n"
    "   ├────┼─────┼─────┼─────┼─────┤\n"
    "   │  0 │ 0.0 │ 0.0 │ 0.0 │ 0.0 │\n"
    "   │  6 │37.6 │ 8.3 │ 4.9 │ 2.5 │\n"
    "   │ 12 │61.4 │22.3 │14.5 │ 7.5 │\n"
    "   │ 18 │73.7 │34.7 │24.2 │12.9 │\n"
    "   │ 24 │80.0 │43.9 │32.7 │18.0 │\n"
    "   │ 30 │45.6 │41.8 │34.6 │20.0 │\n"
    "   └────┴─────┴─────┴─────┴─────┘\n"
    "   │ Peak level (mg/l)         │ 80 │ 45 │ 35 │ 20 │\n"
    "   │ Hour of peak              │ 24 │ 26 │ 28 │ 30 │\n"
    "   │ Hour level fell to 5 mg/l │ 50 │ 62 │ 74 │ 94 │\n"
    "   │  5 │ 17.5 │ 28 │ 61 │\n";  // a table of four numbers is some other table

TEST(DrugTables, ReadFromThePassage)
{
    std::string path = temp_path("drugs.p1.txt");
    write_text(path, drug_passage);
    level_tables t;
    std::string error;
    ASSERT_TRUE(read_level_tables(path, t, error)) << error;
    EXPECT_EQ(t.hours, (std::vector<double>{0, 6, 12, 18, 24, 30}));
    EXPECT_EQ(t.levels[0][1], 37.6);
    EXPECT_EQ(t.levels[3][5], 20.0);
    EXPECT_EQ(t.peak[1], 45);
    EXPECT_EQ(t.peak_hour[2], 28);
    EXPECT_EQ(t.fall_hour[3], 94);
    EXPECT_TRUE(t.summary);

    // Without the table of peaks the levels alone are read: the figure shows the rest.
    std::string levels_only = drug_passage;
    levels_only.erase(levels_only.find("   │ Peak level"));
    write_text(path, levels_only);
    ASSERT_TRUE(read_level_tables(path, t, error)) << error;
    EXPECT_FALSE(t.summary);
    EXPECT_EQ(t.hours.size(), 6u);
    // A table of peaks without one of its rows is a slip, not a passage without it.
    std::string row_lost = drug_passage;
    size_t hour_row = row_lost.find("   │ Hour of peak");
    row_lost.erase(hour_row, row_lost.find('\n', hour_row) + 1 - hour_row);
    write_text(path, row_lost);
    EXPECT_FALSE(read_level_tables(path, t, error));
    EXPECT_NE(error.find("lacks a row"), std::string::npos) << error;

    write_text(path, "   │  0 │ 0.0 │ 0.0 │ 0.0 │ 0.0 │\n");
    EXPECT_FALSE(read_level_tables(path, t, error));
    EXPECT_FALSE(read_level_tables(temp_path("missing.txt"), t, error));
    EXPECT_NE(error.find("missing.txt"), std::string::npos);
}

// ---- figure layouts against their labels ----------------------------------------

const graph_label *find_label(const graph_label_set &set, int row, const char *text)
{
    // Both the row and the whole text must match, leading blanks included, and the first match
    // wins. The result points into the set's own array, so it lasts only as long as that does.
    for (int i = 0; i < set.count; i++)
        if (set.labels[i].row == row && !strcmp(set.labels[i].text, text)) return &set.labels[i];
    return nullptr;
}

// Middle of character c of a label, and the middle line of its row's digits.
double label_x(const graph_label &l, int c) { return 8 * (l.column + c) + 3.5; }
int label_y(const graph_label &l) { return 8 * l.row + 3; }

TEST(DrugFigure, AxisTicksStandAtTheirLabels)
{
    graph_label_set set = test_graph_labels(1);
    for (int level = 10; level <= 80; level += 10) {
        // One text row stands for 5 mg/l, with zero on row 18: level 10 is on row 16 and level 80
        // on row 2.
        const graph_label *l = find_label(set, 18 - level / 5, std::to_string(level).c_str());
        ASSERT_NE(l, nullptr) << level;
        EXPECT_EQ(std::lround(drug_level_y(level)), label_y(*l)) << level;
    }
    EXPECT_EQ(std::lround(drug_level_y(0)), 8 * 18 + 3);  // "mg/l" on the level of the time axis
    // Each hour label is centred on its tick; the letters of row 17 stand at
    // the hours Table 2 gives for the fall to 5 mg/l, on the 5 mg/l line.
    const graph_label *hours = find_label(set, 20, "12 24 36 48 60 72     hours");
    ASSERT_NE(hours, nullptr);
    for (int k = 0; k < 6; k++) {
        // The numbers stand three cells apart, 24 pixels for 12 hours, which fixes the time axis
        // at two pixels an hour.
        std::string number = std::to_string(12 * (k + 1));
        EXPECT_EQ(std::string(hours->text + 3 * k, 2), number);
        // A number of two digits is 16 pixels wide, so its middle lies 8 pixels from its left
        // side. The k-th number starts 3 * k cells into the label.
        EXPECT_EQ(drug_hour_x(12 * (k + 1)), 8 * (hours->column + 3 * k) + 8) << number;
    }
    // Successive hours lie 12, 12 and 20 apart, or 24, 24 and 40 pixels, which are whole cells.
    // That is how letters in fixed columns can all stand within a pixel of their curves.
    const double fall_hour[DRUGS] = {46, 58, 70, 90};
    for (int d = 0; d < DRUGS; d++) {
        const char letter[2] = {static_cast<char>('A' + d), 0};
        const graph_label *l = find_label(set, 17, letter);
        ASSERT_NE(l, nullptr) << letter;
        EXPECT_NEAR(drug_hour_x(fall_hour[d]), label_x(*l, 0), 1) << letter;
    }
    EXPECT_EQ(std::lround(drug_level_y(5)), 8 * 17 + 3);
}

// The four drugs of the passage: peaks 80, 40, 30 and 15 mg/l at hours 24 to
// 30, falling to 5 mg/l at hours 46, 58, 70 and 90.
const patch_model drug_truth[DRUGS] = {
    {11.07, 1.202, 0.1318}, {5.721, 0.1148, 0.1096}, {3.072, 0.1047, 0.06166}, {0.8951, 0.1738, 0.02042}};

TEST(DrugFigure, NamesLeaveThePeaksInSightAndNoStrokeLooksLikeACurve)
{
    picture p{};
    draw_drug_levels(p, drug_truth);
    graph_label_set set = test_graph_labels(1);
    // Each name stands one row above the row of its peak: with row 18 - level / 5, the peaks at
    // 80, 40, 30 and 15 fall on rows 2, 10, 12 and 15.
    const graph_label *name[DRUGS] = {find_label(set, 1, "A"), find_label(set, 9, "B"), find_label(set, 11, "C"),
                                      find_label(set, 14, "D")};
    // Tells whether a pixel lies in a cell taken by some label. Blanks inside a label count as
    // covered too, since writing a character replaces its whole cell.
    auto under_a_label = [&](int x, int y) {
        for (int i = 0; i < set.count; i++) {
            const graph_label &l = set.labels[i];
            int cells = static_cast<int>(strlen(l.text));
            if (y >= 8 * l.row && y < 8 * l.row + 8 && x >= 8 * l.column && x < 8 * (l.column + cells)) return true;
        }
        return false;
    };
    for (int d = 0; d < DRUGS; d++) {
        ASSERT_NE(name[d], nullptr) << d;
        // The peak and the curve an hour either side of it stay clear of every
        // label, so the hour and the level of the peak can be read.
        double peak = model_peak_hour(drug_truth[d]);
        // Half an hour is one pixel across, so the five samples follow the curve column by column
        // through its top.
        for (double hour = peak - 1; hour <= peak + 1; hour += 0.5) {
            int x = static_cast<int>(std::lround(drug_hour_x(hour)));
            int y = static_cast<int>(std::lround(drug_level_y(patch_level(drug_truth[d], hour))));
            EXPECT_FALSE(under_a_label(x, y)) << "drug " << d << " hour " << hour;
        }
        // Its name is the nearest thing to it above the peak: within a few
        // cells, and above the curve.
        int peak_y = static_cast<int>(std::lround(drug_level_y(patch_level(drug_truth[d], peak))));
        // The last line of the name's cell has to be above the peak, and the next check keeps it
        // less than 16 lines above, so the name cannot drift towards another curve.
        EXPECT_LT(8 * name[d]->row + 7, peak_y) << d;
        EXPECT_GT(8 * name[d]->row + 7, peak_y - 16) << d;
    }
    // Every pixel in a curve's colour belongs to a curve (within its two-pixel
    // pen): no leader line or other stroke that could be read as one.
    for (int x = 0; x < 320; x++)
        for (int y = 0; y < 200; y++) {
            int c = get_pixel(p, x, y);
            if (c != CYAN && c != MAGENTA) continue;
            bool on_curve = false;
            for (int d = 0; d < DRUGS && !on_curve; d++)
                for (int dx = -2; dx <= 1 && !on_curve; dx++) {
                    // Turns a column back into an hour by undoing the scale of two pixels an hour
                    // from the position of hour 0. Trying several columns allows for the width of
                    // the pen.
                    double hour = (x + dx - drug_hour_x(0)) / 2;
                    if (hour < 0) continue;
                    double y_curve = drug_level_y(patch_level(drug_truth[d], hour));
                    double y_next = drug_level_y(patch_level(drug_truth[d], hour + 0.5));
                    double lo = std::min(y_curve, y_next) - 1.5, hi = std::max(y_curve, y_next) + 1.5;
                    on_curve = y >= lo && y <= std::max(hi, drug_level_y(0));
                }
            ASSERT_TRUE(on_curve) << "stray pixel at " << x << "," << y;
        }
}

// ---- figure 2: spectra ----------------------------------------------------------

TEST(Spectra, PlanckCurvePeaksAtWiensWavelength)
{
    for (double t : {2000.0, 4000.0, 6000.0, 10000.0}) {
        double peak = wien_peak_wavelength(t);
        // The curve is scaled so that its own peak is 1, which makes the two checks after it, 3
        // per cent to either side, a test that the peak really is there.
        EXPECT_NEAR(planck_relative(peak, t), 1, 1e-12);
        EXPECT_LT(planck_relative(peak * 0.97, t), 1);
        EXPECT_LT(planck_relative(peak * 1.03, t), 1);
        // Steep on the short side, slow on the long side.
        EXPECT_LT(planck_relative(peak / 1.5, t), planck_relative(peak * 1.5, t));
    }
    // Wien's law gives the peak as about 28,978,000 / T in ångströms: 4830 for 6000 K and 14,489
    // for 2000 K.
    EXPECT_NEAR(wien_peak_wavelength(6000), 4830, 1);
    EXPECT_NEAR(wien_peak_wavelength(2000), 14489, 1);
    // Far out on the long side the Rayleigh-Jeans tail: intensity ~ wavelength^-4.
    double t = 2000, w = 1e9;
    // In the tail, doubling the wavelength divides the intensity by 2 to the fourth power, 16.
    EXPECT_NEAR(planck_relative(w, t) / planck_relative(2 * w, t), 16, 0.01);
}

TEST(Spectra, AxisMatchesItsLabels)
{
    graph_label_set set = test_graph_labels(2);
    const graph_label *ticks = find_label(set, 20, "5000  7000 10000 15000");
    ASSERT_NE(ticks, nullptr);
    // Each tick stands under the middle of its own label, and the axis rises
    // with the wavelength all along the chart.
    std::string text = ticks->text;
    for (int w : {5000, 7000, 10000, 15000}) {
        size_t at = text.find(std::to_string(w));
        ASSERT_NE(at, std::string::npos);
        double middle = 8 * (ticks->column + at) + 4 * std::to_string(w).size();
        EXPECT_NEAR(spectrum_x(w), middle, 1) << w;
        EXPECT_NEAR(spectrum_wavelength(spectrum_x(w)), w, 1e-6 * w);
    }
    for (double x = 44; x < 292; x++) EXPECT_LT(spectrum_wavelength(x), spectrum_wavelength(x + 1)) << x;
    // The intensity scale: "25" at row 4 ... " 5" at row 16, 0 on row 19.
    for (int level = 5; level <= 25; level += 5) {
        int row = 19 - 3 * level / 5;
        EXPECT_EQ(std::lround(intensity_y(level)), 8 * row + 3) << level;
    }
    // The visible band: "violet" of row 4 starts just right of its violet end
    // and "red" ends just left of its red end; the names of the bands of row 2
    // stand each over its own band; the 6000 K peak inside the visible band
    // but not 4000 K.
    const double violet = spectrum_x(VISIBLE_FROM), red = spectrum_x(VISIBLE_TO);
    const graph_label *ends = find_label(set, 4, "violet red");
    ASSERT_NE(ends, nullptr);
    std::string e = ends->text;
    double violet_starts = 8 * (ends->column + e.find("violet"));
    double red_ends = 8 * (ends->column + e.find("red") + 3);
    EXPECT_GT(violet_starts, violet);
    EXPECT_LT(violet_starts, violet + 8);
    EXPECT_LT(red_ends, red + 2);
    EXPECT_GT(red_ends, red - 8);
    const graph_label *bands = find_label(set, 2, "UV Visible    Infrared");
    ASSERT_NE(bands, nullptr);
    std::string b = bands->text;
    for (auto [word, from, to] : {std::tuple{"UV", 0.0, violet}, std::tuple{"Visible", violet, red},
                                  std::tuple{"Infrared", red, 320.0}}) {
        double starts = 8 * (bands->column + b.find(word)), ends_at = starts + 8 * strlen(word);
        EXPECT_GE(starts, from) << word;
        EXPECT_LE(ends_at, to + 1) << word;
    }
    EXPECT_LT(spectrum_x(VISIBLE_TO) + 3, spectrum_x(wien_peak_wavelength(4000)));
    EXPECT_GT(spectrum_x(wien_peak_wavelength(6000)), spectrum_x(VISIBLE_FROM) + 10);
}

// A label written over a curve hides the part it covers, which reads as a gap
// in that curve: every label of the chart stands on black, and each star's
// name has a dotted leader of its own colour ending next to its curve.
TEST(Spectra, LabelsStandOnBlackAndNamesLeadToTheirCurves)
{
    const std::vector<star_curve> stars = {{6000, 4830, 22}, {4000, 7250, 16}, {2000, 14500, 6}};
    picture p{};
    draw_spectra(p, stars);
    graph_label_set set = test_graph_labels(2);
    for (int i = 0; i < set.count; i++) {
        const graph_label &l = set.labels[i];
        for (int c = 0; l.text[c]; c++) {
            if (l.text[c] == ' ') continue;
            for (int y = 8 * l.row; y < 8 * l.row + 8; y++)
                for (int x = 8 * (l.column + c); x < 8 * (l.column + c) + 8; x++)
                    ASSERT_EQ(get_pixel(p, x, y), BLACK) << "\"" << l.text << "\" at " << x << "," << y;
        }
    }
    const int colour[3] = {CYAN, WHITE, MAGENTA};
    for (int s = 0; s < 3; s++) {
        std::string name = std::to_string(static_cast<int>(stars[s].temperature)) + " K";
        const graph_label *l = nullptr;
        for (int i = 0; i < set.count; i++)
            if (name == set.labels[i].text) l = &set.labels[i];
        ASSERT_NE(l, nullptr) << name;
        // Pixels of the star's colour within two cells of the name, off its
        // curve: its leader.
        int leader = 0;
        for (int y = 8 * l->row - 16; y < 8 * l->row + 24; y++)
            for (int x = 8 * l->column - 16; x < 8 * (l->column + 6) + 16; x++) {
                if (get_pixel(p, x, y) != colour[s]) continue;
                double on_curve = intensity_y(stars[s].height * planck_relative(spectrum_wavelength(x), stars[s].temperature));
                if (std::fabs(y - on_curve) > 3) leader++;
            }
        EXPECT_GT(leader, 2) << name;
    }
}

TEST(StarTable, ReadFromThePassage)
{
    std::string path = temp_path("stars.p1.txt");
    // The heading and the rule must not count as stars, and the comma in "14,500" must not cut the
    // number short.
    write_text(path,
               "   │ Surface     │ Wavelength of   │ Height of peak  │\n"
               "   ├─────────────┼─────────────────┼─────────────────┤\n"
               "   │    6000     │      4830       │       22        │\n"
               "   │    2000     │     14,500      │        6        │\n");
    std::vector<star_curve> stars;
    std::string error;
    ASSERT_TRUE(read_star_table(path, stars, error)) << error;
    ASSERT_EQ(stars.size(), 2u);
    EXPECT_EQ(stars[0].temperature, 6000);
    EXPECT_EQ(stars[1].peak_wavelength, 14500);
    EXPECT_EQ(stars[1].height, 6);
}

// ---- figure 3: diagrams -----------------------------------------------------------

const char *const choices =
    "text:\n"
    "Which of the following diagrams best depicts the hypothesis of\n"
    "F  Diagram F: INNER solid (bacterium); OUTER dotted (host cell)\n"
    "G  Diagram G: INNER dotted (host cell); OUTER solid (bacterium)\n"
    "H  Diagram H: INNER dotted (host cell); OUTER dotted (host cell)\n"
    "J  Diagram J: INNER solid (bacterium); OUTER solid (bacterium)\n";

TEST(Diagrams, ReadFromTheChoices)
{
    std::string path = temp_path("q22.txt");
    write_text(path, choices);
    membrane_diagram d[DIAGRAMS];
    std::string error;
    ASSERT_TRUE(read_diagram_choices(path, d, error)) << error;
    EXPECT_EQ(d[0].letter, 'F');
    // The order of the choices in the text gives the index, so d[0] is F and d[3] is J, and each
    // half takes its origin from the words after INNER and OUTER.
    EXPECT_EQ(d[0].inner, FROM_BACTERIUM);
    EXPECT_EQ(d[0].outer, FROM_HOST);
    EXPECT_EQ(d[1].inner, FROM_HOST);
    EXPECT_EQ(d[1].outer, FROM_BACTERIUM);
    EXPECT_EQ(d[2].inner, FROM_HOST);
    EXPECT_EQ(d[3].outer, FROM_BACTERIUM);

    std::string wrong = choices;
    // The first match is in choice F. Its outer membrane is then dotted but said to come from the
    // bacterium, and a line style that disagrees with the origin has to be refused with the letter
    // named.
    wrong.replace(wrong.find("OUTER dotted (host cell)"), 24, "OUTER dotted (bacterium)");
    write_text(path, wrong);
    EXPECT_FALSE(read_diagram_choices(path, d, error));
    EXPECT_NE(error.find("diagram F"), std::string::npos) << error;
    std::string missing = choices;
    // Everything from choice J onwards is cut, leaving three diagrams where DIAGRAMS of them are
    // needed.
    missing.erase(missing.find("J  Diagram"));
    write_text(path, missing);
    EXPECT_FALSE(read_diagram_choices(path, d, error));
}

// Choices that only name the diagrams: each explanation describes its own.
TEST(Diagrams, ReadFromTheExplanations)
{
    const char *const named =
        "text:\n"
        "Which diagram in Figure 1 depicts the hypothesis of the other biologist?\n"
        "F  Diagram F\nG  Diagram G\nH  Diagram H\nJ  Diagram J\n"
        "explain F:\nDiagram F: INNER solid (bacterium); OUTER dotted (host cell).\nCorrect.\n"
        "explain G:\nDiagram G: INNER dotted (host cell); OUTER solid (bacterium).\nIncorrect.\n"
        "explain H:\nDiagram H: INNER dotted (host cell); OUTER dotted (host cell).\nIncorrect.\n"
        "explain J:\nDiagram J: INNER solid (bacterium); OUTER solid (bacterium).\nIncorrect.\n";
    std::string path = temp_path("q22.txt");
    write_text(path, named);
    membrane_diagram d[DIAGRAMS];
    std::string error;
    ASSERT_TRUE(read_diagram_choices(path, d, error)) << error;
    EXPECT_EQ(d[0].inner, FROM_BACTERIUM);
    EXPECT_EQ(d[0].outer, FROM_HOST);
    EXPECT_EQ(d[1].inner, FROM_HOST);
    EXPECT_EQ(d[3].outer, FROM_BACTERIUM);

    // A description in prose around it is no description; two that disagree are an error.
    std::string in_prose = named;
    in_prose.replace(in_prose.find("Diagram H: INNER"), 0, "As ");
    write_text(path, in_prose);
    EXPECT_FALSE(read_diagram_choices(path, d, error));
    EXPECT_NE(error.find("diagram H"), std::string::npos) << error;
    std::string twice = std::string(named) + "Diagram F: INNER solid (bacterium); OUTER solid (bacterium).\n";
    write_text(path, twice);
    EXPECT_FALSE(read_diagram_choices(path, d, error));
    EXPECT_NE(error.find("two ways"), std::string::npos) << error;
}

TEST(Diagrams, BarsStandUnderTheirHeadingsAndShowTheirOrigin)
{
    graph_label_set set = test_graph_labels(3);
    const char letters[] = "FGHJ";
    membrane_diagram d[DIAGRAMS] = {{'F', FROM_BACTERIUM, FROM_HOST},
                                    {'G', FROM_HOST, FROM_BACTERIUM},
                                    {'H', FROM_HOST, FROM_HOST},
                                    {'J', FROM_BACTERIUM, FROM_BACTERIUM}};
    picture p{};
    draw_diagrams(p, d);
    for (int i = 0; i < DIAGRAMS; i++) {
        // The diagrams stand two by two: F and G with headings on row 2, H and J on row 11, even
        // indexes in the left half of the screen.
        int heading_row = i < 2 ? 2 : 11;
        const graph_label *heading = nullptr;
        // The text "INNER OUTER" occurs once for each diagram, so find_label, which looks at row
        // and text alone, could not tell left from right. The side is settled by whether the
        // column is below 20.
        for (int k = 0; k < set.count; k++)
            if (set.labels[k].row == heading_row && !strcmp(set.labels[k].text, "INNER OUTER") &&
                (set.labels[k].column < 20) == (i % 2 == 0))
                heading = &set.labels[k];
        ASSERT_NE(heading, nullptr) << letters[i];
        const char name[3] = {letters[i], ')', 0};
        const graph_label *letter = find_label(set, heading_row + 2, name);
        ASSERT_NE(letter, nullptr) << name;
        for (int half = 0; half < 2; half++) {
            bar_box b = membrane_bar(i, half == 1);
            // OUTER begins six cells after INNER. Five cells are 40 pixels, numbered 0 to 39, so
            // their middle is 19.5.
            double word_middle = 8 * (heading->column + 6 * half) + 19.5;  // "INNER" or "OUTER", 5 cells
            EXPECT_EQ((b.x0 + b.x1) / 2.0, word_middle) << letters[i] << half;
            EXPECT_GE(b.x1 - b.x0 + 1, 8);  // a cell to a cell and a half wide
            EXPECT_LE(b.x1 - b.x0 + 1, 12);
            EXPECT_GE(b.y0, 8 * (heading_row + 1));  // below the heading, in the diagram's own rows
            EXPECT_LT(b.y1, 8 * (heading_row + 8));
            EXPECT_GT(b.x0, 8 * (letter->column + 2));  // clear of the letter
            membrane_origin origin = half ? d[i].outer : d[i].inner;
            int cyan = 0, magenta = 0, black = 0;
            for (int y = b.y0; y <= b.y1; y++)
                for (int x = b.x0; x <= b.x1; x++) {
                    int c = get_pixel(p, x, y);
                    cyan += c == CYAN, magenta += c == MAGENTA, black += c == BLACK;
                }
            int area = (b.x1 - b.x0 + 1) * (b.y1 - b.y0 + 1);
            // A solid bar must be cyan in every pixel. A dotted one may hold no cyan, and needs
            // enough magenta to be seen while staying more than half black, so the two kinds
            // cannot be confused.
            if (origin == FROM_BACTERIUM) {
                EXPECT_EQ(cyan, area) << letters[i] << half;
            } else {
                EXPECT_EQ(cyan, 0) << letters[i] << half;
                EXPECT_GT(magenta, area / 8) << letters[i] << half;
                EXPECT_GT(black, area / 2) << letters[i] << half;
            }
        }
    }
}

// ---- every picture fits its format ----------------------------------------------

TEST(Pictures, DrawnFiguresFitTheGraphFormatAndLeaveTheirLabelsFree)
{
    // Drawn from fixtures like the passages' own tables: within the record
    // limit, and nothing drawn under the labels' text where it would be lost.
    level_tables t{};
    for (int h = 0; h <= 96; h += 6) {
        t.hours.push_back(h);
        for (int d = 0; d < DRUGS; d++) t.levels[d].push_back(patch_level(drug_truth[d], h));
    }
    patch_model models[DRUGS];
    // The models are fitted from the levels, not taken directly from the constants, so the picture
    // checked is one that has gone through the same path of table, fit and drawing.
    for (int d = 0; d < DRUGS; d++) models[d] = fit_patch_model(t.hours, t.levels[d]);
    picture p1{};
    draw_drug_levels(p1, models);
    std::vector<star_curve> stars = {{6000, 4830, 22}, {4000, 7250, 16}, {2000, 14500, 6}};
    picture p2{};
    draw_spectra(p2, stars);
    membrane_diagram d[DIAGRAMS] = {{'F', FROM_BACTERIUM, FROM_HOST},
                                    {'G', FROM_HOST, FROM_BACTERIUM},
                                    {'H', FROM_HOST, FROM_HOST},
                                    {'J', FROM_BACTERIUM, FROM_BACTERIUM}};
    picture p3{};
    draw_diagrams(p3, d);
    picture logo{};
    draw_logo(logo);

    struct {
        // The pictures are held by reference, so they have to outlive the table, which they do
        // within this test.
        const picture &p;
        graph_label_set labels;
    } figures[] = {{p1, test_graph_labels(1)}, {p2, test_graph_labels(2)}, {p3, test_graph_labels(3)}};
    for (const auto &f : figures) {
        // Each record takes three bytes, so the size divided by 3 is their number. Records past
        // the limit would not be painted when the file is read back, and the end of the picture
        // would be missing.
        EXPECT_LE(graph_records(f.p).size() / 3, static_cast<size_t>(GRAPH_RECORD_LIMIT));
        // The title row and the prompt of row 23 stay clear.
        for (int x = 0; x < 320; x++)
            for (int y : {0, 3, 7, 184, 188, 191}) ASSERT_EQ(get_pixel(f.p, x, y), 0) << x << "," << y;
    }
    // Curves meet only the labels meant to sit on them: no drawing at all under
    // the axis and heading labels of the three figures.
    struct {
        const picture &p;
        // An area is given in character cells: row 4, column 8, 2 cells means x 64 to 79 and y 32
        // to 39. The areas are written out here and not taken from the label sets, so a label that
        // moves needs its entry moved too.
        int row, column, cells;
    } clear[] = {
        {p1, 2, 7, 2},  {p1, 16, 7, 2}, {p1, 18, 5, 4}, {p1, 20, 13, 27}, {p1, 9, 0, 6},   {p1, 11, 0, 6},
        {p2, 1, 5, 5},  {p2, 2, 5, 28}, {p2, 8, 23, 6}, {p2, 20, 10, 22}, {p2, 21, 10, 22}, {p2, 4, 1, 4},
        {p2, 13, 3, 2}, {p2, 16, 3, 2}, {p3, 2, 9, 11}, {p3, 4, 8, 2},    {p3, 11, 21, 11}, {p3, 13, 20, 2},
        {p3, 20, 0, 36}, {p3, 21, 0, 38},
    };
    for (const auto &c : clear)
        for (int y = 8 * c.row; y < 8 * c.row + 8; y++)
            for (int x = 8 * c.column; x < 8 * (c.column + c.cells); x++)
                ASSERT_EQ(get_pixel(c.p, x, y), 0) << "row " << c.row << " column " << c.column << " at " << x << ","
                                                   << y;
    // The logo leaves the lines a line feed at the bottom of the screen scrolls.
    for (int x = 0; x < 320; x++)
        for (int y : {0, 7, 192, 199}) ASSERT_EQ(get_pixel(logo, x, y), 0) << x << "," << y;
}

}  // namespace
