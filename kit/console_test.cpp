// Program frame and console services.
#include "kit/test_support.h"

namespace {

using Console = KitTest;

// Exercises the console services on the headless display. Start-ups and fatal errors run inside
// EXPECT_EXIT, in a child process, so the modes and buffers they change do not reach the other
// tests; a child that makes its own checks reports them as exit status 0 or 1. The remaining tests
// work in the test process itself, on the screen and work buffers it was started with.
TEST_F(Console, CharPosition)
{
    struct position_case {
        const char *s;
        int ch;
        int position;
    };
    // Searching for character 0 gives 0 and not the terminator's position, because the loop stops
    // before comparing it.
    const position_case cases[] = {{"acef", 'c', 2}, {"acef", 'f', 4}, {"acef", 'b', 0}, {"acef", 0, 0}, {"", 'a', 0}};
    for (const position_case &c : cases) EXPECT_EQ(char_position(c.s, c.ch), c.position) << c.s << " " << c.ch;
}

TEST_F(Console, FatalErrorPrintsTheLineTwentyThreeTimesAndEndsWith99)
{
    // EXPECT_EXIT matches its pattern against standard error while fatal_lines prints on standard
    // output, so dup2 joins the two in the child.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            fatal_error(MSG_CANT_OPEN, "READ_SCORES");
        },
        testing::ExitedWithCode(99), "^(ERROR : can't open file READ_SCORES\n){23}$");
}

TEST_F(Console, StartUpRefusesAFortyColumnMode)
{
    // The row of PROGRAM_VORNAME does not set mode 3 first, so mode 1 is still in force when the
    // check accepts only 2, 3 and 7.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            platform_reset_for_test();
            headless_use(1);
            start_up_checks(PROGRAM_VORNAME, NO_WORK_BUFFERS);
        },
        testing::ExitedWithCode(99), "^(ERROR : video must be in 80 column text mode MAIN\n){23}$");
}

TEST_F(Console, MonochromeUsesSegmentB000AndHasNoGraphics)
{
    // The row of PROGRAM_VOREXPL asks for the graphics probe, so graphics_available holds the
    // probe's answer for a mode 7 display.
    EXPECT_EXIT(
        {
            platform_reset_for_test();
            headless_use(7);
            start_up_checks(PROGRAM_VOREXPL, TEST_WORK_BUFFERS);
            bool ok = screen_base == video_segment(SEGMENT_MONO) && !graphics_available && get_video_mode() == 7;
            _exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(Console, TestModeSwitchesFromMode2ToMode3AndTheOthersKeepTheirMode)
{
    struct mode_case {
        suite_program program;
        int mode;
    };
    // Only the row of PROGRAM_VORTEST sets mode 3 first. Both cases end with the colour segment,
    // since mode 7 alone selects the monochrome one.
    const mode_case cases[] = {{PROGRAM_VORTEST, 3}, {PROGRAM_VORTUTOR, 2}};
    for (const mode_case &c : cases) {
        EXPECT_EXIT(
            {
                platform_reset_for_test();
                headless_use(2);
                start_up_checks(c.program, TEST_WORK_BUFFERS);
                _exit(get_video_mode() == c.mode && screen_base == video_segment(SEGMENT_COLOUR) ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << c.program;
    }
}

TEST_F(Console, WorkBuffersAreAllocatedByTheProgramsTable)
{
    ASSERT_NE(work_buffers[0], nullptr);  // this test program started as the Test Mode program
    ASSERT_NE(work_buffers[1], nullptr);
    ASSERT_NE(work_buffers[2], nullptr);
    EXPECT_EQ(reinterpret_cast<unsigned char *>(help_line_buffer()), work_buffers[1]);
    // Writes the last byte the table needs: 250 x 75 is 18750, so index 18749. With a smaller
    // buffer this would land past its end, where a memory checker can report it.
    work_buffers[0][18749] = 1;  // the question lines: 250 x 75 bytes
    work_buffers[2][5759] = 1;   // the passage lines: 80 x 72 bytes
}

TEST_F(Console, ScrollRegionMovesOnlyTheRegionAndFillsWithAttributeZero)
{
    scroll_top = 3, scroll_left = 4, scroll_bottom = 8, scroll_right = 74;
    // Each row gets its own letter, so a cell shows which row its text came from: row 4 holds 'e'
    // in the region and 'E' beside it. Rows 2 and 9 lie just outside the region's rows 3 to 8.
    for (int row = 2; row <= 9; row++) {
        screen_putc(row, 3, 'A' + row, 3);  // just outside the region
        screen_putc(row, 4, 'a' + row, 3);  // its first column
    }
    scroll_region(6);
    EXPECT_EQ(ch(3, 4), 'e');  // row 4's text moved up
    EXPECT_EQ(ch(3, 3), 'D');  // outside the region: unchanged
    EXPECT_EQ(ch(8, 4), ' ');
    EXPECT_EQ(attr(8, 4), 0);
    EXPECT_EQ(ch(9, 4), 'j');
    scroll_region(0);  // any value but 6 scrolls down
    EXPECT_EQ(ch(4, 4), 'e');
    EXPECT_EQ(ch(3, 4), ' ');
    EXPECT_EQ(attr(3, 4), 0);
}

TEST_F(Console, PrinterReadyShowsTheNoticeOrReturnsAtOnce)
{
    make_window(0, "", 0, 0, 24, 78, 1);  // the window the notice reads its keys in
    show_window(0, 1);
    make_window(9, "", 19, 25, 23, 55, 1);
    show_window(9, 1);
    struct printer_case {
        int status;
        int result;
        const char *notice;
    };
    // Busy is tested before selected, so 0x10 reports a busy printer although its selected bit is
    // set. 0x80 is not busy but lacks that bit, and 0x90 has both.
    const printer_case cases[] = {
        {0x90, 0, nullptr},
        {0x10, -1, "     PRINTER BUSY"},
        {0x00, -1, "     PRINTER BUSY"},
        {0x80, -1, " PRINTER NOT SELECTED"},
    };
    for (const printer_case &c : cases) {
        SCOPED_TRACE(c.status);
        clear_window(9);
        headless_clear_keys();
        headless_push_text("x ");  // the notice waits past any key to the Space bar
        headless_set_printer_status(c.status);
        EXPECT_EQ(printer_ready(), c.result);
        EXPECT_EQ(printer_status, c.status);
        if (c.notice) {
            // Window 9 starts at row 19, column 25; its frame takes one cell, so window position
            // 1, 2 is screen cell 21, 28.
            EXPECT_EQ(cells(21, 28, static_cast<int>(strlen(c.notice))), c.notice);
            EXPECT_EQ(attr(21, 28), 4);
            EXPECT_EQ(cells(22, 28, 23), "<Space Bar to Continue>");
            EXPECT_FALSE(bios_key_waiting()) << "the notice waited for the Space bar";
        } else {
            // The 29 cells are the full width between the frame columns 25 and 55, left blank by
            // clear_window above.
            EXPECT_EQ(cells(21, 26, 29), std::string(29, ' '));
            EXPECT_EQ(get_key() & 0xFF, 'x') << "no notice, no wait";
        }
    }
    headless_set_printer_status(-1);
}

}  // namespace

