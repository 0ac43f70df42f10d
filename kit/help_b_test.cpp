// Help pages of the menus and of the score program, in the plain window style.
#include "kit/test_support.h"

#include <fstream>

namespace {

// Runs menu_help and show_help_text on a small help file that SetUp writes and loads, with window
// 0 shown for reading keys. A Space has to be queued before either call, as both wait for it. The
// two differ in who owns window 4: menu_help makes and releases it, while show_help_text leaves
// the caller's window open.
class HelpB : public KitTest {
protected:
    char lines[HELP_LINES][HELP_LINE_BYTES] = {};
    void SetUp() override
    {
        KitTest::SetUp();
        kit_style = PLAIN_WINDOW_STYLE;
        std::string path = testing::TempDir() + "help_b_test." + std::to_string(getpid()) + ".hlp";
        // page 0: line 2; page 1: lines 3 and 4
        std::string index = "  2  3" + std::string(21, ' ') + "  2  4\n";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded.
        std::ofstream(path) << index << "menu help\nsecond page\nmore\nlast\n";
        load_help_file(path.c_str(), lines);
        make_window(0, "", 0, 0, 24, 78, 1);
        show_window(0);
    }
};

TEST_F(HelpB, MenuHelpMakesAndReleasesItsWindowEveryTime)
{
    screen_puts(10, 20, "menu text", 7);
    // 4000 bytes are the whole screen: 80 x 25 cells of two bytes.
    std::string before(reinterpret_cast<char *>(screen_base), 4000);
    for (int i = 0; i < 1000; i++) {
        headless_push_text(" ");
        menu_help(lines);
        ASSERT_EQ(window_table[4].save_buffer, nullptr);
    }
    EXPECT_EQ(std::string(reinterpret_cast<char *>(screen_base), 4000), before);
}

TEST_F(HelpB, ShowHelpTextWritesIntoTheShownWindowAndLeavesIt)
{
    make_window(4, "", 1, 1, 23, 77, 1);
    show_window(4);
    headless_push_text("x ");
    EXPECT_EQ(show_help_text(1, lines), 32);
    EXPECT_EQ(cells(2, 2, 11), "second page");
    EXPECT_EQ(cells(3, 2, 4), "more");
    EXPECT_EQ(window_table[4].active, 1);
}

}  // namespace
