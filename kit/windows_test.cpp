// Text windows as the question programs draw them: border styles and the degree-sign markup.
#include "kit/test_support.h"
#include "platform/keys.h"

namespace {

using Windows = KitTest;

TEST_F(Windows, MakeWindowRefusesWhatDoesNotFitTheScreen)
{
    struct bad_window {
        int slot, top, left, bottom, right;
        int message;
    };
    // Each row breaks one limit and keeps the others, because make_window tests slot, then top and
    // left, then bottom and right, and stops at the first failure. A left of 79 is refused even
    // though a right of 79 is allowed.
    const bad_window cases[] = {
        {11, 0, 0, 5, 5, MSG_TOO_MANY_WINDOWS},
        {1, -1, 0, 5, 5, MSG_RANGE_ERROR},
        {1, 25, 0, 24, 5, MSG_RANGE_ERROR},
        {1, 0, -1, 5, 5, MSG_RANGE_ERROR},
        {1, 0, 79, 5, 79, MSG_RANGE_ERROR},
        {1, 0, 0, 25, 5, MSG_WONT_FIT},
        {1, 0, 0, 5, 80, MSG_WONT_FIT},
    };
    for (const bad_window &b : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << b.slot << " top " << b.top << " left " << b.left
                                        << " bottom " << b.bottom << " right " << b.right);
        // The call runs in a child process, so the window table of the test itself stays as it
        // was.
        EXPECT_FATAL(make_window(b.slot, "", b.top, b.left, b.bottom, b.right, 1), b.message, "MAKE_WINDOW");
    }
    make_window(10, "", 0, 0, 24, 79, 1);  // the last slot and the whole screen are fine
    EXPECT_NE(window_table[10].save_buffer, nullptr);
    // Making a window only reserves the slot and its buffer; it becomes active when shown.
    EXPECT_EQ(window_table[10].active, 0);
}

TEST_F(Windows, TitleIsCentredOnTheTopEdgeOrLeftOut)
{
    struct title_case {
        int length;
        int column;  // -1: not written
    };
    // The window's edges are 0 and 78. A title of 77 gives (78 - 77) / 2 = 0, and 79 gives -1 / 2,
    // which also rounds to 0 and fills the row. At 80 the offset is -1 and nothing is written.
    const title_case cases[] = {{28, 25}, {0, 39}, {77, 0}, {79, 0}, {80, -1}};
    for (const title_case &t : cases) {
        SetUp();
        SCOPED_TRACE(t.length);
        // The string must outlive show_window, since the window keeps only a pointer to its
        // characters.
        std::string title(t.length, 'T');
        make_window(0, title.c_str(), 0, 0, 24, 78, 0);
        show_window(0, 1);
        int written = 0, first = -1;
        // Counts over the whole row, so a title that was cut short would fail as surely as one in
        // the wrong place.
        for (int col = 0; col < 80; col++)
            if (ch(0, col) == 'T') {
                if (first < 0) first = col;
                written++;
            }
        if (t.column < 0) {
            EXPECT_EQ(written, 0);
        } else {
            EXPECT_EQ(written, t.length);
            // An empty title leaves first at -1, so there is no column to compare; its 39 only
            // records what the formula gives.
            if (t.length) {
                EXPECT_EQ(first, t.column);
            }
        }
        remove_window(0, 1);
    }
}

TEST_F(Windows, BorderStyles)
{
    struct style_case {
        int style;
        unsigned char vertical, horizontal, top_left, bottom_right;
        int attribute;
    };
    // Repeats part of the border table by hand, so that a changed entry there shows up here. Style
    // 3 differs from style 1 only in its attribute.
    const style_case cases[] = {
        {1, 179, 196, 218, 217, 7}, {2, 186, 205, 201, 188, 7}, {3, 179, 196, 218, 217, 112}, {4, 186, 196, 214, 189, 7}};
    for (const style_case &s : cases) {
        SetUp();
        SCOPED_TRACE(s.style);
        make_window(2, "", 5, 10, 9, 20, 1);
        show_window(2, s.style);
        EXPECT_EQ(ch(6, 10), s.vertical);
        EXPECT_EQ(ch(6, 20), s.vertical);
        // Columns 11 and 19 are the edge cells next to the corners, where a loop that starts late
        // or stops early would leave a gap.
        EXPECT_EQ(ch(5, 11), s.horizontal);
        EXPECT_EQ(ch(9, 19), s.horizontal);
        EXPECT_EQ(ch(5, 10), s.top_left);
        EXPECT_EQ(ch(9, 20), s.bottom_right);
        EXPECT_EQ(attr(5, 10), s.attribute);
        remove_window(2, 1);
    }
}

TEST_F(Windows, OverlappingWindowsGiveBackExactlyWhatTheyCovered)
{
    // Neighbouring cells differ in both character and attribute, so cells put back shifted or in
    // another order would be noticed.
    for (int row = 0; row < 25; row++)
        for (int col = 0; col < 80; col++) screen_putc(row, col, 'a' + (row + col) % 26, (row * 7 + col) % 256);
    // 25 rows of 80 cells at two bytes each make 4000 bytes, characters and attributes together.
    std::string before(reinterpret_cast<char *>(screen_base), 4000);

    make_window(1, " ONE ", 2, 2, 12, 40, 1);
    make_window(2, " TWO ", 8, 30, 20, 70, 1);
    show_window(1, 2);
    // the interior keeps the attributes that were there, with blanks
    EXPECT_EQ(ch(5, 5), ' ');
    // The pattern's attribute at row 5, column 5 is 35 + 5 = 40, and showing the window must not
    // change it.
    EXPECT_EQ(attr(5, 5), static_cast<unsigned char>((5 * 7 + 5) % 256));
    window_xy(1, 0, 0);
    window_puts(1, "inside one", 14);
    // Taken after window 1 has text, because that is the screen window 2 will cover in rows 8 to
    // 12, columns 30 to 40.
    std::string with_one(reinterpret_cast<char *>(screen_base), 4000);

    show_window(2, 1);
    window_xy(2, 1, 1);
    window_puts(2, "inside two", 12);
    // The window shown last goes first. The other order would bring back parts of window 1 from
    // the buffer of window 2.
    remove_window(2, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(screen_base), 4000), with_one);
    remove_window(1, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(screen_base), 4000), before);
}

TEST_F(Windows, ShowingAnActiveWindowAgainDoesNotSaveAgain)
{
    screen_puts(5, 5, "under", 7);
    make_window(1, "", 4, 4, 8, 12, 1);
    show_window(1, 1);
    window_xy(1, 0, 0);
    window_puts(1, "over", 7);
    // If this call saved again, the buffer would hold "over" and removal would put that back
    // instead of "under".
    show_window(1, 1);
    remove_window(1, 0);
    EXPECT_EQ(cells(5, 5, 5), "under");
}

TEST_F(Windows, MarkupSwitchesHighlightsAndDrawsNothing)
{
    make_window(1, "", 0, 0, 5, 40, 0);
    show_window(1, 1);
    window_xy(1, 0, 0);
    window_puts(1, "ab{cd}ef", 7);
    EXPECT_EQ(cells(1, 1, 7), "abcdef ");
    // One entry per visible character: the braces take no cell, so c and d stand at columns 3 and
    // 4 with attribute 112.
    const int expected[] = {7, 7, 112, 112, 7, 7};
    for (int i = 0; i < 6; i++) EXPECT_EQ(attr(1, 1 + i), expected[i]) << i;

    window_xy(1, 1, 0);
    // '}' ends the '@' highlight as well as the '{' one, so y falls back to the attribute 3 of the
    // call.
    window_puts(1, "@x}y", 3);
    EXPECT_EQ(cells(2, 1, 2), "xy");
    EXPECT_EQ(attr(2, 1), 14);
    EXPECT_EQ(attr(2, 2), 3);
}

TEST_F(Windows, TildeTurnsTheNextOneIntoTheDegreeSign)
{
    make_window(1, "", 0, 0, 5, 40, 0);
    show_window(1, 1);
    window_xy(1, 0, 0);
    window_puts(1, "25~1C", 7);
    // The literal is split after \xF8 because C is a hex digit and would otherwise be read as part
    // of the escape. F8 is 248, the code window_putchar writes.
    EXPECT_EQ(cells(1, 1, 5), std::string("25\xF8") + "C ");
    // the sign waits for the next '1', wherever it comes
    window_xy(1, 1, 0);
    window_puts(1, "~ab", 7);
    window_xy(1, 2, 0);
    // Only the first '1' uses up the pending mark; the second is an ordinary digit.
    window_puts(1, "11", 7);
    EXPECT_EQ(cells(2, 1, 2), "ab");
    EXPECT_EQ(cells(3, 1, 2), "\xF8" "1");
}

TEST_F(Windows, TextIsCutAtTheRightEdgeAndItsNewlineLost)
{
    make_window(1, "", 0, 0, 4, 6, 0);  // 5 interior columns, 3 rows
    show_window(1, 1);
    window_xy(1, 0, 0);
    // After "abcde" the next column is 0 + 5 + 1 = 6, the right edge, so f, g, the newline, x and
    // y are all dropped and row 2 stays blank.
    window_puts(1, "abcdefg\nxy", 7);
    EXPECT_EQ(cells(1, 1, 6), "abcde ");
    EXPECT_EQ(cells(2, 1, 5), "     ");
    // exactly the width: the cursor stands beyond the edge, the newline is lost
    window_xy(1, 1, 0);
    window_puts(1, "vwxyz\nq", 7);
    EXPECT_EQ(cells(2, 1, 5), "vwxyz");
    EXPECT_EQ(cells(3, 1, 5), "     ");
    EXPECT_EQ(window_table[1].cur_col, 5);
}

TEST_F(Windows, ANewlineOnTheLastRowDropsWhatFollowsUntilTheCursorIsPlaced)
{
    make_window(1, "", 0, 0, 3, 10, 0);  // 2 interior rows
    show_window(1, 1);
    window_xy(1, 1, 0);
    // The newline moves the cursor to row 2, which is screen row 0 + 2 + 1 = 3, the bottom edge.
    // From there window_putchar ignores the text.
    window_puts(1, "last\nlost", 7);
    EXPECT_EQ(cells(2, 1, 4), "last");
    EXPECT_EQ(window_table[1].cur_row, 2);
    EXPECT_EQ(cells(3, 1, 4), "    ");  // nothing reached the edge row
    window_xy(1, 0, 0);
    window_puts(1, "back", 7);
    EXPECT_EQ(cells(1, 1, 4), "back");
}

TEST_F(Windows, WindowXyRangeErrors)
{
    make_window(1, "", 5, 5, 10, 20, 1);
    // With top 5 and bottom 6, top is not less than bottom - 1, so even position 0, 0 is refused.
    // Window 3 has the same shape in its columns.
    make_window(2, "", 5, 5, 6, 20, 1);  // no interior row
    make_window(3, "", 5, 5, 10, 6, 1);  // no interior column
    EXPECT_FATAL(window_xy(1, -1, 0), MSG_RANGE_ERROR, "WINDOW_XY");
    EXPECT_FATAL(window_xy(1, 0, -1), MSG_RANGE_ERROR, "WINDOW_XY");
    EXPECT_FATAL(window_xy(2, 0, 0), MSG_RANGE_ERROR, "WINDOW_XY");
    EXPECT_FATAL(window_xy(3, 0, 0), MSG_RANGE_ERROR, "WINDOW_XY");
    // The extra 1 steps over the frame: 5 + 30 + 1 = 36 and 5 + 70 + 1 = 76, which are the values
    // read back below.
    EXPECT_EQ(window_xy(1, 30, 70), 1);  // beyond the interior is accepted
    int row, col;
    bios_get_cursor(&row, &col);
    EXPECT_EQ(row, 36);
    EXPECT_EQ(col, 76);
}

TEST_F(Windows, WritingOrReadingThroughAnInactiveWindowIsFatal)
{
    make_window(1, "", 5, 5, 10, 20, 1);
    // Gives the two readers a key to find, so that only the check for an active window can stop
    // them.
    headless_push_text("x");
    EXPECT_FATAL(window_puts(1, "x", 7), MSG_NOT_ACTIVE, "WINDOW_PUTS");
    EXPECT_FATAL(window_putchar(1, 'x', 7), MSG_NOT_ACTIVE, "WINDOW_PUTCHAR");
    EXPECT_FATAL(window_getchx(1), MSG_NOT_ACTIVE, "WINDOW_GETCHX");
    EXPECT_FATAL(window_getche(1), MSG_NOT_ACTIVE, "WINDOW_GETCHE");
}

TEST_F(Windows, GetchxEchoesUpToTheLastInteriorColumn)
{
    make_window(1, "", 10, 10, 12, 14, 0);  // one row of 3 columns: screen columns 11-13
    show_window(1, 1);
    headless_push_text("abcd");
    // All four keys come back to the caller, though only three are drawn; d finds the cursor at
    // column 3, on the right edge.
    for (char c : std::string("abcd")) EXPECT_EQ(window_getchx(1) & 0xFF, c);
    EXPECT_EQ(cells(11, 11, 4), "abc ");
    EXPECT_EQ(window_table[1].cur_col, 3);
}

TEST_F(Windows, GetchxBackspaceAndEnterAndExtendedKeys)
{
    make_window(1, "", 10, 10, 12, 30, 0);
    show_window(1, 1);
    headless_push_text("ab");
    headless_push_key(key_code_for_character(8));
    headless_push_key(key_code_for_character(8));
    headless_push_key(key_code_for_character(8));  // at column 0: blanks it, stays
    headless_push_key(key_code_for_character(13));
    headless_push_key(KEY_CODE(SCAN_UP, 0));
    // Six reads take a, b, three backspaces and Enter. The column runs 1, 2, 1, 0, 0, and Enter
    // leaves it there. The arrow key is left for the read below.
    for (int i = 0; i < 6; i++) window_getchx(1);
    EXPECT_EQ(cells(11, 11, 2), "  ");
    EXPECT_EQ(window_table[1].cur_col, 0);
    uint16_t key = window_getchx(1);
    // An extended key comes back whole, scan code in the high byte, and moves nothing.
    EXPECT_EQ(key, KEY_CODE(SCAN_UP, 0));
    EXPECT_EQ(window_table[1].cur_col, 0);
    // window_getche never echoes
    headless_push_text("z");
    EXPECT_EQ(window_getche(1) & 0xFF, 'z');
    EXPECT_EQ(ch(11, 11), ' ');
}

TEST_F(Windows, RemovingWithReleaseGivesUpTheBufferAndMakingAgainReusesTheSlot)
{
    make_window(4, "", 3, 7, 23, 73, 1);
    show_window(4, 1);
    remove_window(4, 1);
    // A null pointer here means a later make_window or SetUp can free the slot again without harm.
    EXPECT_EQ(window_table[4].save_buffer, nullptr);
    EXPECT_EQ(window_table[4].active, 0);
    make_window(4, "", 3, 7, 23, 73, 1);
    make_window(4, "", 3, 7, 23, 73, 1);  // a second make gives up the first buffer (LeakSanitizer sees it)
    EXPECT_NE(window_table[4].save_buffer, nullptr);
}

// A field takes back its last character: the cell before the cursor is blanked
// and the cursor stands on it; at the first column the cursor stays.
TEST_F(Windows, SteppingBackBlanksTheCellBeforeTheCursor)
{
    make_window(1, "", 5, 10, 7, 30, 1);
    show_window(1, 1);
    window_xy(1, 0, 0);
    window_puts(1, "abc", 7);
    EXPECT_EQ(window_column(1), 3);
    window_step_back(1);
    EXPECT_EQ(window_column(1), 2);
    EXPECT_EQ(cells(6, 11, 4), "ab  ");
    // Three steps from column 2 give 1, 0 and 0; the last one must stay inside the frame.
    window_step_back(1);
    window_step_back(1);
    window_step_back(1);
    EXPECT_EQ(window_column(1), 0);
    EXPECT_EQ(cells(6, 11, 4), "    ");
    EXPECT_EQ(ch(6, 10), 179) << "the frame stays";
    window_puts(1, "x", 7);
    EXPECT_EQ(cells(6, 11, 2), "x ") << "the cursor stood on the first column";
}

TEST_F(Windows, ClearWindowBlanksTheInteriorOnly)
{
    make_window(1, "", 2, 2, 6, 8, 1);
    show_window(1, 1);
    window_xy(1, 1, 1);
    // Written in attribute 3 so that the loop below can tell a cell reset to 7 from one that only
    // lost its character.
    window_puts(1, "xx", 3);
    clear_window(1);
    for (int row = 3; row <= 5; row++)
        for (int col = 3; col <= 7; col++) {
            EXPECT_EQ(ch(row, col), ' ');
            EXPECT_EQ(attr(row, col), 7);
        }
    EXPECT_EQ(ch(2, 2), 218);
    // The text had left the cursor at row 1, column 3, so zeros here show that clear_window sent
    // it home.
    EXPECT_EQ(window_table[1].cur_row, 0);
    EXPECT_EQ(window_table[1].cur_col, 0);
}

}  // namespace
