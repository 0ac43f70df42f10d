// Pictures: graph records painted into display memory, and the logo shown for
// five to six seconds of the clock.
#include "present/picture.h"
#include "kit/test_support.h"
#include "testing/temp_dir.h"

#include <fstream>
#include <map>
#include <vector>

namespace {

class Pictures : public KitTest {
protected:
    std::string dir, old_cwd;
    void SetUp() override
    {
        KitTest::SetUp();
        std::string tmpl = temp_path("picture_test.XXXXXX");
        dir = mkdtemp(tmpl.data());
        char cwd[4096];
        old_cwd = getcwd(cwd, sizeof cwd);
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override
    {
        set_video_mode(startup_video_mode);
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
        ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0);
    }
    static void write_file(const char *name, const std::vector<unsigned char> &bytes)
    {
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    static unsigned char *memory() { return video_segment(SEGMENT_COLOUR); }
    // The colour (0-3) of pixel x of scan line y: even lines in the first bank,
    // odd ones in the second, 80 bytes a line, the leftmost pixel in the top bits.
    static int pixel(int x, int y)
    {
        int offset = (y % 2 ? 8192 : 0) + (y / 2) * 80 + x / 4;
        return memory()[offset] >> (6 - 2 * (x % 4)) & 3;
    }
    // The bytes of display memory that are not 0, by offset.
    static std::map<int, int> painted()
    {
        std::map<int, int> m;
        for (int i = 0; i < CGA_BYTES; i++)
            if (memory()[i]) m[i] = memory()[i];
        return m;
    }
    static void record(std::vector<unsigned char> &bytes, unsigned offset, unsigned char value)
    {
        bytes.push_back(static_cast<unsigned char>(offset & 0xFF));
        bytes.push_back(static_cast<unsigned char>(offset >> 8));
        bytes.push_back(value);
    }
};

TEST_F(Pictures, GraphRecordsPaintTheirBytes)
{
    struct graph_case {
        const char *what;
        std::vector<unsigned char> bytes;
        std::map<int, int> painted;
    };
    const graph_case cases[] = {
        {"an empty file is a black picture", {}, {}},
        {"one record", {16, 0, 255}, {{16, 255}}},
        {"the last byte of display memory", {0xFF, 0x3F, 9}, {{16383, 9}}},
        {"offsets from 16384 on are not stored", {0x00, 0x40, 7, 0xFF, 0xFF, 7, 1, 0, 2}, {{1, 2}}},
        {"a record cut short after its offset stores 255", {3, 0, 1, 5, 0}, {{3, 1}, {5, 255}}},
        {"half an offset stores nothing", {3, 0, 1, 5}, {{3, 1}}},
        {"a later record wins", {4, 0, 1, 4, 0, 2}, {{4, 2}}},
    };
    for (const graph_case &c : cases) {
        SCOPED_TRACE(c.what);
        memset(memory(), 0xAA, CGA_BYTES);  // whatever was there before
        write_file("vors01.g2", c.bytes);
        load_graph_picture("vors01.g2");
        EXPECT_EQ(get_video_mode(), 4);
        EXPECT_EQ(painted(), c.painted);
    }
}

TEST_F(Pictures, ByteSixteenHoldsPixels64To67OfTheTopLine)
{
    std::vector<unsigned char> bytes;
    record(bytes, 16, 255);
    record(bytes, 8192, 0x40);  // the first pixel of scan line 1, colour 1
    write_file("vors02.g2", bytes);
    load_graph_picture("vors02.g2");
    for (int x = 62; x <= 69; x++) EXPECT_EQ(pixel(x, 0), x >= 64 && x <= 67 ? 3 : 0) << "pixel " << x;
    EXPECT_EQ(pixel(0, 1), 1);
    EXPECT_EQ(pixel(64, 1), 0);
    EXPECT_EQ(pixel(64, 2), 0);
}

TEST_F(Pictures, OnlyThe16000FirstRecordsArePainted)
{
    // 16000 records fill every visible byte; the 16001st would change byte 0.
    std::vector<unsigned char> bytes;
    for (unsigned offset = 0; offset < 8000; offset++) record(bytes, offset, 0x55);
    for (unsigned offset = 8192; offset < 16192; offset++) record(bytes, offset, 0x55);
    record(bytes, 0, 0xFF);
    write_file("vors03.g2", bytes);
    load_graph_picture("vors03.g2");
    int visible = 0, gap = 0;
    for (int i = 0; i < CGA_BYTES; i++) {
        bool in_bank = i < 8000 || (i >= 8192 && i < 16192);
        if (in_bank && memory()[i] == 0x55) visible++;
        if (!in_bank && memory()[i] == 0) gap++;
    }
    EXPECT_EQ(visible, 16000);
    EXPECT_EQ(gap, 384);
}

TEST_F(Pictures, MissingPicturesAreFatal)
{
    EXPECT_FATAL(load_graph_picture("vors01.g2"), MSG_CANT_OPEN, "LOAD_GRAPH");
    EXPECT_FATAL(show_logo(), MSG_CANT_OPEN, "DISPLAY");
}

// Back in the text mode, the text page covers the first 4000 bytes of display
// memory; the logo is still in the bytes after it.
constexpr int AFTER_TEXT_PAGE = TEXT_PAGE_BYTES;

TEST_F(Pictures, TheLogoFillsDisplayMemoryAShortFileWith255)
{
    struct logo_case {
        const char *what;
        int size;
    };
    const logo_case cases[] = {{"a whole image", LOGO_BYTES}, {"a short file", 6000}, {"longer than memory", 20000}};
    for (const logo_case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes;
        for (int i = 0; i < c.size; i++) bytes.push_back(static_cast<unsigned char>(i * 7 + i / 256));
        write_file(LOGO_FILE_NAME, bytes);
        show_logo();
        EXPECT_EQ(get_video_mode(), startup_video_mode);
        int wrong = 0;
        for (int i = AFTER_TEXT_PAGE; i < LOGO_BYTES; i++) {
            int expected = i < c.size ? bytes[static_cast<size_t>(i)] : 255;
            if (memory()[i] != expected) wrong++;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Pictures, TheLogoStaysUntilTheClockReadsMoreThanFiveSecondsOn)
{
    write_file(LOGO_FILE_NAME, std::vector<unsigned char>(LOGO_BYTES, 0x1B));
    for (bool key_typed : {false, true}) {
        SCOPED_TRACE(key_typed ? "a key typed meanwhile" : "no key");
        headless_clear_keys();
        if (key_typed) headless_push_key(KEY_CODE(57, ' '));
        const time_t start = 1000000;
        headless_set_clock(start);
        show_logo();
        // Shown from a reading of t to the first reading above t + 5: between
        // five and six seconds, whatever fraction of second t it began in.
        EXPECT_EQ(clock_seconds(), start + 6);
        EXPECT_EQ(bios_key_waiting(), key_typed);  // the key is kept for later
        if (key_typed) {
            EXPECT_EQ(get_key(), KEY_CODE(57, ' '));
        }
    }
}

}  // namespace
