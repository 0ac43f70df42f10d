// The emulated PC: teletype output, key codes, the character set, the key wait
// with a deadline, the program loader, and the pictures kept once drawn.
#include "kit/test_support.h"
#include "platform/core.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/picture_cache.h"
#include "platform/picture_terminal.h"
#include "testing/temp_dir.h"

#include <algorithm>
#include <fstream>
#include <poll.h>
#include <sys/stat.h>

namespace {

using Platform = KitTest;

TEST_F(Platform, KeyCodesOfTypedCharacters)
{
    struct key_case {
        unsigned char ch;
        uint16_t code;
    };
    // The high byte is the key's scan code and the low byte the character: 'a' is 0x1E over 0x61,
    // and 'A' keeps scan 0x1E with 0x41 below it. '\r' and '\n' share one code, as do 8 and 127,
    // so a reader of keys has one Enter and one Backspace to test for.
    const key_case cases[] = {
        {'a', 0x1E61}, {'A', 0x1E41}, {'s', 0x1F73}, {'1', 0x0231}, {'0', 0x0B30}, {' ', 0x3920},
        {'\r', 0x1C0D}, {'\n', 0x1C0D}, {8, 0x0E08}, {127, 0x0E08}, {27, 0x011B}, {'j', 0x246A},
        {'{', 0x1A7B}, {'~', 0x297E}, {'/', 0x352F},
    };
    for (const key_case &k : cases) EXPECT_EQ(key_code_for_character(k.ch), k.code) << int(k.ch);
    EXPECT_EQ(key_code_by_name("F1"), SCAN_F1 << 8);
    EXPECT_EQ(key_code_by_name("F10"), SCAN_F10 << 8);
    EXPECT_EQ(key_code_by_name("PgDn"), SCAN_PGDN << 8);
    // An unknown name gives -1, which no 16-bit key code can equal.
    EXPECT_EQ(key_code_by_name("F11"), -1);
}

TEST_F(Platform, EveryCharacterHasItsOwnGlyph)
{
    // Each code goes to Unicode and back. Two codes sharing one Unicode value would fail here,
    // because the way back can return only one of them.
    for (int c = 1; c < 256; c++) {
        if (c == 32 || c == 255) continue;  // blank and the non-breaking blank
        EXPECT_EQ(cp437_from_unicode(cp437_to_unicode[c]), c) << c;
    }
    // The round trip alone would still hold if two entries of the table were swapped; these fixed
    // pairs tie it to the real character set.
    EXPECT_EQ(cp437_from_unicode(U'°'), 248);
    EXPECT_EQ(cp437_from_unicode(U'─'), 196);
    EXPECT_EQ(cp437_from_unicode(U'→'), 26);
    EXPECT_EQ(cp437_from_unicode(U'γ'), -1);
}

TEST_F(Platform, TeletypeOutputWrapsAndScrollsTheScreen)
{
    bios_set_cursor(24, 78);
    bios_write_string("xyz\n");
    // "xy" fills the last row, "z" wraps and scrolls, the line end scrolls again
    EXPECT_EQ(ch(22, 78), 'x');
    // Both characters were written on row 24 and lifted by two scrolls to row 22; 'z' came after
    // the first scroll, so it moves up only once, to row 23.
    EXPECT_EQ(ch(22, 79), 'y');
    EXPECT_EQ(ch(23, 0), 'z');
    int row, col;
    bios_get_cursor(&row, &col);
    EXPECT_EQ(row, 24);
    // The cursor stood in column 1 after 'z', so column 0 shows that "\n" alone also returns to
    // the start of the line.
    EXPECT_EQ(col, 0);
}

TEST_F(Platform, TeletypeOutputAtACursorOffTheScreenWritesNothingThere)
{
    std::string before(reinterpret_cast<char *>(screen_base), 4000);
    // A bad column can still give an offset inside the page: row 3, column 85 works out as (3 * 80
    // + 85) * 2 = 650, the cell at row 4, column 5. Row and column therefore need checking
    // separately, not just the final offset.
    const int places[][2] = {{30, 5}, {-2, 5}, {3, 85}, {3, -1}};
    for (const auto &p : places) {
        bios_set_cursor(p[0], p[1]);
        bios_write_char('x');
    }
    EXPECT_EQ(std::string(reinterpret_cast<char *>(screen_base), 4000), before);
}

TEST_F(Platform, KeyWaitWithADeadlineKeepsTheKeyForTheReader)
{
    time_t start = clock_seconds();
    EXPECT_FALSE(bios_key_waiting(start + 3));
    EXPECT_GE(clock_seconds(), start + 3);  // the headless clock moved to the deadline
    EXPECT_FALSE(bios_key_waiting(0));
    headless_push_text("q");
    // Looking does not take the key: it is still reported by the next call, and only get_key
    // removes it.
    EXPECT_TRUE(bios_key_waiting(clock_seconds() + 10));
    EXPECT_TRUE(bios_key_waiting(0));
    EXPECT_EQ(get_key() & 0xFF, 'q');
    EXPECT_FALSE(bios_key_waiting(0));
}

// On a display that keeps no clock of its own (a terminal), the clock's key
// wait started in the middle of a second sleeps to the next whole second of
// the clock the program reads, not a whole second on: a clock shown each
// second changes on the second. The display's key wait here sleeps as it is
// told with no key typed, and looks at the clock shortly before it wakes and
// as it wakes.
struct clock_wait {
    time_t before, shortly_before_waking, on_waking;
};
std::vector<clock_wait> clock_waits;
bool sleep_without_a_key(int timeout_ms, int, uint16_t *)
{
    constexpr int EARLY_MS = 100;
    clock_wait w;
    w.before = clock_seconds();
    poll(nullptr, 0, timeout_ms > EARLY_MS ? timeout_ms - EARLY_MS : 0);
    w.shortly_before_waking = clock_seconds();
    poll(nullptr, 0, timeout_ms > EARLY_MS ? EARLY_MS : timeout_ms);
    w.on_waking = clock_seconds();
    clock_waits.push_back(w);
    return false;
}

TEST_F(Platform, TheClocksKeyWaitSleepsToTheNextWholeSecond)
{
    const display_backend *headless = core::backend;
    display_backend terminal_like = *headless;
    terminal_like.clock_ms = nullptr;  // the real clock
    terminal_like.next_key = sleep_without_a_key;
    core::backend = &terminal_like;
    // a new second, then 400 ms into it
    for (time_t t = clock_seconds(); clock_seconds() == t;) poll(nullptr, 0, 1);
    poll(nullptr, 0, 400);
    time_t now = clock_seconds();
    clock_waits.clear();
    EXPECT_FALSE(bios_key_waiting(now + 1));
    core::backend = headless;
    ASSERT_FALSE(clock_waits.empty());
    EXPECT_EQ(clock_waits[0].shortly_before_waking, now) << "slept past the second";
    EXPECT_EQ(clock_waits[0].on_waking, now + 1) << "woke before the second";
}

TEST_F(Platform, KeysTypedWhileSleepingStayInTheTypeAheadBuffer)
{
    // The keys are queued before the sleep, so a sleep that swallowed or reordered them would show
    // in the two reads.
    headless_push_text("ab");
    clock_sleep_until(clock_seconds() + 5);
    EXPECT_EQ(get_key() & 0xFF, 'a');
    EXPECT_EQ(get_key() & 0xFF, 'b');
}

// Work put off until the screen is shown (the save after an answer) runs once,
// after the screen went out and before the key wait takes a key; a program that
// ends first still runs it.
int presents_when_run = -1, runs = 0;
void note_run()
{
    presents_when_run = headless_present_count();
    runs++;
}

TEST_F(Platform, WorkPutOffUntilThePresentRunsAfterItAndBeforeTheNextKey)
{
    presents_when_run = -1;
    runs = 0;
    headless_push_text("k");
    int presents = headless_present_count();
    platform_after_present(note_run);
    EXPECT_EQ(runs, 0) << "ran before the screen was shown";
    EXPECT_EQ(get_key() & 0xFF, 'k');
    EXPECT_EQ(runs, 1);
    EXPECT_GT(presents_when_run, presents) << "ran before the screen went out";
    headless_push_text("l");
    EXPECT_EQ(get_key() & 0xFF, 'l');
    EXPECT_EQ(runs, 1) << "ran twice";
    platform_after_present(note_run);
    platform_end();
    EXPECT_EQ(runs, 2) << "lost when the program ended";
}

// A short pause on the monotonic clock: the screen is sent first, the time has
// passed on waking, and typed keys are still there to be read.
TEST_F(Platform, AShortPauseShowsTheScreenWaitsItsTimeAndKeepsKeys)
{
    headless_push_text("z");
    int presents = headless_present_count();
    long long since = clock_monotonic_ms();
    // The 30 ms count from since, not from the moment of the call, so time already spent by the
    // caller is part of the pause.
    clock_sleep_ms_after(since, 30);
    EXPECT_GE(clock_monotonic_ms(), since + 30);
    EXPECT_GT(headless_present_count(), presents);
    EXPECT_EQ(get_key() & 0xFF, 'z');
    long long before = clock_monotonic_ms();
    // The target lies 970 ms in the past. The bound checked next is a loose second, so that a slow
    // machine does not fail it.
    clock_sleep_ms_after(before - 1000, 30);  // a time already past does not wait
    EXPECT_LT(clock_monotonic_ms(), before + 1000);
}

TEST_F(Platform, ModeFourHasItsOwnTextGridAndModeThreeComesBackClear)
{
    screen_puts(0, 0, "text", 7);
    bios_set_mode(4);
    EXPECT_EQ(get_video_mode(), 4);
    bios_set_cursor(0, 0);
    bios_write_string("QUESTION #7");
    EXPECT_EQ(graphics_text_grid()[0], 'Q');
    EXPECT_EQ(graphics_text_grid()[10], '7');
    // Read after the string was written, so it also shows that mode 4 text goes to the grid and
    // leaves this byte of the picture alone.
    EXPECT_EQ(video_segment(SEGMENT_COLOUR)[0], 0);  // mode 4 cleared the picture memory
    bios_set_mode(3);
    // A cleared text page holds spaces with attribute 7, not zero bytes as the picture memory
    // does.
    EXPECT_EQ(ch(0, 0), ' ');
    EXPECT_EQ(attr(0, 0), 7);
}

TEST_F(Platform, ModeFourKeepsWhereEachPieceOfTextBegins)
{
    bios_set_mode(4);
    // two labels a blank apart, a third right after the second, a line that
    // runs on over the end of a row
    bios_set_cursor(2, 9);
    // This fills columns 9 to 19. The blank at column 14 is a written character, so it does not
    // split the piece, while column 20 is never written and the next label starts at 21.
    bios_write_string("INNER OUTER");
    bios_set_cursor(2, 21);
    bios_write_string("INNER");
    bios_set_cursor(2, 26);
    bios_write_string("X");
    bios_set_cursor(5, 38);
    // A and B take columns 38 and 39 of row 5, C and D go on at row 6, column 0. The end of the
    // row breaks the run, so C counts as a new beginning.
    bios_write_string("ABCD");
    const unsigned char *starts = graphics_text_starts();
    struct start_case {
        int row, col, start;
    } cases[] = {{2, 9, 1}, {2, 10, 0}, {2, 14, 0}, {2, 19, 0}, {2, 20, 0}, {2, 21, 1}, {2, 25, 0},
                 {2, 26, 1}, {5, 38, 1}, {5, 39, 0}, {6, 0, 1}, {6, 1, 0}};
    for (const start_case &c : cases) EXPECT_EQ(starts[c.row * 40 + c.col], c.start) << c.row << "," << c.col;
    // Setting mode 4 again while already in it must clear the marks too, or labels of the previous
    // picture would leak into the next.
    bios_set_mode(4);
    for (int i = 0; i < 25 * 40; i++) ASSERT_EQ(graphics_text_starts()[i], 0) << i;
}

class Programs : public KitTest {
protected:
    std::string dir_of_test_program()
    {
        // The path ends in "/x", so dropping two characters leaves the directory without its
        // slash.
        std::string self = program_path("x");
        return self.substr(0, self.size() - 2);
    }
    void write_script(const std::string &path, const std::string &body)
    {
        // The temporary stream is closed at the end of this statement, so the script is complete
        // and no longer open for writing when it is started.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        chmod(path.c_str(), 0755);
    }
};

TEST_F(Programs, NamesLoseExeAndComeFromTheProgramsDirectory)
{
    std::string dir = dir_of_test_program();
    EXPECT_EQ(std::string(program_path("vortest.exe")), dir + "/vortest");
    EXPECT_EQ(std::string(program_path("VORSKMNU.EXE")), dir + "/VORSKMNU");
    // Only the last part of a name counts; any directories in it are dropped.
    EXPECT_EQ(std::string(program_path("../../bin/sh")), dir + "/sh");
}

TEST_F(Programs, AChildRunsWithItsArgumentsAndAMissingOneGivesItsError)
{
    std::string dir = dir_of_test_program();
    // The loader looks only beside the running executable, so the script has to be put there.
    std::string child = dir + "/platform_test_child";
    std::string out = testing::TempDir() + "platform_test_child." + std::to_string(getpid()) + ".out";
    write_script(child, "echo \"$0 $1 $VOR_DEPTH\" > " + out + "; exit 7");
    const char *argv[] = {"exec", "one", nullptr};
    int error = 0;
    EXPECT_EQ(program_run("platform_test_child.exe", argv, &error), 7);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    // Only the end of the line is compared, since $0 in front of it depends on where the tests
    // run.
    EXPECT_EQ(line.substr(line.size() - 6), " one 1") << line;  // argument one, one level down
    unlink(child.c_str());

    // With the script removed the start itself fails; -1 lies outside the exit statuses 0 to 255,
    // so the two cannot be confused.
    EXPECT_EQ(program_run("platform_test_child.exe", argv, &error), -1);
    EXPECT_EQ(error, ENOENT);
}

TEST_F(Programs, AProgramInTheCurrentDirectoryIsNeverRun)
{
    std::string tmpl = temp_path("platform_test.XXXXXX");
    std::string dir = mkdtemp(tmpl.data());
    std::string planted = dir + "/vorplanted";
    std::string witness = dir + "/ran";
    write_script(planted, "touch " + witness);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    const char *argv[] = {"exec", nullptr};
    int error = 0;
    EXPECT_EQ(program_run("vorplanted.exe", argv, &error), -1);
    EXPECT_EQ(error, ENOENT);
    // The working directory belongs to the whole process, so it is put back before later tests
    // run.
    ASSERT_EQ(chdir(cwd), 0);
    // The script's only effect is to create this file, so its absence proves that it did not run.
    EXPECT_NE(access(witness.c_str(), F_OK), 0);
    unlink(planted.c_str());
    rmdir(dir.c_str());
}

// A picture shown again at the same size is not drawn again; one that differs
// in anything its drawing depends on is.
TEST(PictureCache, APictureIsDrawnOnceForEachWayItIsShown)
{
    static unsigned char cga[CGA_BYTES], grid[PICTURE_GRID_ROWS * PICTURE_GRID_COLS];
    memset(cga, 0x55, sizeof cga);
    int drawings = 0;
    auto show = [&](int presentation, int width, int height, const uint32_t *palette) {
        std::string key = picture_cache_key(cga, grid, presentation, width, height, palette);
        std::string expected = std::to_string(cga[100]) + "/" + std::to_string(grid[7]) + "/" + std::to_string(width);
        return cached_picture(key, [&] {
                   drawings++;
                   return expected;
               }) == expected;
    };
    struct step {
        const char *what;
        unsigned char cga_byte, grid_byte;
        int presentation, width, height;
        const uint32_t *palette;
        int drawings_after;
    };
    const step steps[] = {
        {"the first time", 0x55, 0, 0, 80, 25, cga_palette, 1},
        {"again", 0x55, 0, 0, 80, 25, cga_palette, 1},
        {"another picture", 0xAA, 0, 0, 80, 25, cga_palette, 2},
        {"the first picture again", 0x55, 0, 0, 80, 25, cga_palette, 2},
        {"other labels", 0x55, 'A', 0, 80, 25, cga_palette, 3},
        {"another presentation", 0x55, 0, 1, 80, 25, cga_palette, 4},
        {"another size", 0x55, 0, 0, 100, 30, cga_palette, 5},
        {"only wider", 0x55, 0, 0, 100, 25, cga_palette, 6},
        {"only taller", 0x55, 0, 0, 80, 30, cga_palette, 7},
        {"in grey", 0x55, 0, 0, 80, 25, cga_grey_palette, 8},
        {"each of them again", 0x55, 'A', 0, 80, 25, cga_palette, 8},
        {"the wider one again", 0x55, 0, 0, 100, 25, cga_palette, 8},
    };
    for (const step &st : steps) {
        SCOPED_TRACE(st.what);
        memset(cga, st.cga_byte, sizeof cga);
        grid[7] = st.grid_byte;
        EXPECT_TRUE(show(st.presentation, st.width, st.height, st.palette));
        EXPECT_EQ(drawings, st.drawings_after);
    }
    // More pictures than are kept: the oldest is drawn again, the newest not.
    grid[7] = 0;
    for (int i = 0; i < PICTURE_CACHE_ENTRIES; i++) {
        memset(cga, i, sizeof cga);
        EXPECT_TRUE(show(0, 80, 25, cga_palette));
    }
    int before = drawings;
    EXPECT_TRUE(show(0, 80, 25, cga_palette));  // the last of them
    EXPECT_EQ(drawings, before);
    memset(cga, 0x55, sizeof cga);
    EXPECT_TRUE(show(0, 80, 25, cga_palette));  // long gone
    EXPECT_EQ(drawings, before + 1);
}

// A window resized again and again under a picture draws it at every size:
// what is kept stays within its bytes however large the drawings, and the
// picture drawn last (the one on the screen) is kept even when it alone is
// larger than that.
TEST(PictureCache, WhatIsKeptStaysWithinItsBytes)
{
    static unsigned char cga[CGA_BYTES], grid[PICTURE_GRID_ROWS * PICTURE_GRID_COLS];
    int drawings = 0;
    auto show = [&](int width, size_t bytes) {
        std::string key = picture_cache_key(cga, grid, 1, width, 25, cga_palette);
        return cached_picture(key, [&] {
                   drawings++;
                   return std::string(bytes, static_cast<char>('a' + width % 26));
               }).size() == bytes;
    };
    struct size_case {
        const char *what;
        size_t bytes;  // of each drawing
    };
    const size_case cases[] = {
        {"a third of the bytes each", PICTURE_CACHE_BYTES / 3},
        {"a little more than half", PICTURE_CACHE_BYTES / 2 + 1},
        {"each larger than all of them", PICTURE_CACHE_BYTES + 100},
    };
    int width = 80;
    for (const size_case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 2 * PICTURE_CACHE_ENTRIES; i++) {
            ASSERT_TRUE(show(++width, c.bytes));
            EXPECT_LE(picture_cache_bytes(), std::max(PICTURE_CACHE_BYTES, c.bytes + 2 * CGA_BYTES)) << i;
        }
        int before = drawings;
        EXPECT_TRUE(show(width, c.bytes));  // the one on the screen, shown again
        EXPECT_EQ(drawings, before);
    }
}

}  // namespace
