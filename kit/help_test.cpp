// Help files and pages, as the question programs show them.
#include "kit/test_support.h"
#include "platform/keys.h"

#include <cstdio>
#include <fstream>

namespace {

// Checks loading, the page index and the display of a page, using help files that the tests write
// themselves. index_line builds the line that help_page_lines later cuts up, so both must keep to
// three-character fields, nine first lines followed by nine last lines. The table starts zeroed
// for each test, which leaves entries that were not loaded as empty strings.
class Help : public KitTest {
protected:
    char lines[HELP_LINES][HELP_LINE_BYTES] = {};
    std::string path = testing::TempDir() + "help_test." + std::to_string(getpid()) + ".hlp";
    void write_file(const std::string &text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    // An index line from the first and last line numbers of pages 0 to 8.
    static std::string index_line(const int first[9], const int last[9])
    {
        char buf[64] = {};
        // Each write is three digits and a terminator, which the next field overwrites. The last
        // field ends at 27 + 24 + 3 = 54, inside the 64 bytes.
        for (int i = 0; i < 9; i++) snprintf(buf + 3 * i, 4, "%3d", first[i]);
        for (int i = 0; i < 9; i++) snprintf(buf + 27 + 3 * i, 4, "%3d", last[i]);
        return std::string(buf) + "\n";
    }
};

TEST_F(Help, PageIndexGivesFirstAndLastLines)
{
    // For page 1 the first line is read at offset 3 and the last at 27 + 3 = 30, giving 11 and 20.
    const int first[9] = {2, 11, 0, 0, 0, 0, 0, 0, 0}, last[9] = {10, 20, 0, 0, 0, 0, 0, 0, 0};
    write_file(index_line(first, last) + "line 2\n");
    load_help_file(path.c_str(), lines);
    int a, b;
    help_page_lines(lines, 0, &a, &b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 10);
    help_page_lines(lines, 1, &a, &b);
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 20);
    help_page_lines(lines, 2, &a, &b);  // blank fields read as 0
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
}

TEST_F(Help, OnlyFortyNineLinesAreLoadedAndLongLinesSplit)
{
    std::string text = "  2  4\n";
    for (int n = 2; n <= 60; n++) text += "line " + std::to_string(n) + "\n";
    write_file(text);
    load_help_file(path.c_str(), lines);
    EXPECT_STREQ(lines[49], "line 49\n");
    EXPECT_STREQ(lines[0], "");

    char fresh[HELP_LINES][HELP_LINE_BYTES] = {};
    // A 75-byte entry takes 74 characters and a terminator, so the other 6 and the line feed go
    // into entry 3 and "next" moves on to entry 4.
    write_file("  2  3\n" + std::string(80, 'x') + "\nnext\n");
    load_help_file(path.c_str(), fresh);
    EXPECT_EQ(std::string(fresh[2]), std::string(74, 'x'));
    EXPECT_EQ(std::string(fresh[3]), std::string(6, 'x') + "\n");
    EXPECT_STREQ(fresh[4], "next\n");
}

TEST_F(Help, MissingFileIsFatal)
{
    EXPECT_FATAL(load_help_file((testing::TempDir() + "no-such.hlp").c_str(), lines), MSG_CANT_OPEN, "HELP_FILE");
}

TEST_F(Help, PageShowsItsLinesUntilSpaceAndGivesTheScreenBack)
{
    const int first[9] = {2, 4, 0, 0, 0, 0, 0, 0, 0}, last[9] = {3, 5, 0, 0, 0, 0, 0, 0, 0};
    write_file(index_line(first, last) + "page zero a\npage {zero} b\npage one a\npage one b\n");
    load_help_file(path.c_str(), lines);
    make_window(0, "", 0, 0, 24, 78, 0);
    show_window(0, 1);
    make_window(4, "", 3, 4, 24, 77, 1);
    screen_puts(5, 10, "underneath", 3);
    // Taken after the text at row 5, column 10 is written, which window 4 will cover, so the
    // comparison fails unless the cells under the window come back.
    std::string before(reinterpret_cast<char *>(screen_base), 4000);

    // Esc, Enter, a letter and an arrow leave the page open; Space closes it.
    headless_push_key(key_code_for_character(27));
    headless_push_key(key_code_for_character(13));
    headless_push_text("q");
    headless_push_key(KEY_CODE(SCAN_DOWN, 0));
    headless_push_text(" ");
    show_help_page(lines, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(screen_base), 4000), before);

    // to look at the page while it is open, stop before Space
    show_window(4, 3);
    clear_window(4);
    int a, b;
    help_page_lines(lines, 0, &a, &b);
    window_xy(4, 0, 0);
    // Writes the page by hand as write_help_page does, because show_help_page would have removed
    // the window by the time it returned.
    for (int n = a; n <= b; n++) window_puts(4, lines[n], 7);
    EXPECT_EQ(cells(4, 5, 11), "page zero a");
    EXPECT_EQ(cells(5, 5, 11), "page zero b");
    // The braces take up no cells: "page " fills columns 5 to 9, so column 10 is the 'z' of the
    // word written in reverse.
    EXPECT_EQ(attr(5, 10), 112);
    EXPECT_EQ(attr(3, 4), 112);  // style 3: reverse frame
}

}  // namespace
