// The passage strip and the pager.
#include "kit/test_support.h"
#include "platform/keys.h"
#include "present/passage.h"

#include <cstdio>
#include <vector>

namespace {

// Shared by the tests in this file; SetUp clears it before each one.
char lines[TEST_PASSAGE_LINES][PASSAGE_LINE_BYTES];

// The passage line shown at a screen position ("line k" or the title line 1), -1 for none.
int line_at(int row, int col)
{
    // Nine cells are just enough for a title line with a two-digit count, such as "30  TITLE".
    // With three digits the word is cut off and the result is -1.
    std::string text;
    for (int c = col; c < col + 9; c++) text += static_cast<char>(headless_char(row, c));
    if (text.rfind("line ", 0) == 0) return atoi(text.c_str() + 5);
    if (text.find("TITLE") != std::string::npos) return 1;
    return -1;
}

// What the pager showed each time it waited for a key: first and last line.
std::vector<std::pair<int, int>> pages_seen;
// Keys still to be pressed, taken from the front, one at each wait.
std::vector<uint16_t> keys_to_give;
// Runs when the pager wants a key and none is queued, so the page is fully drawn when it is read.
// Window 4 has its frame at row 3, column 4, which puts the text at row 4, column 5. Once the list
// is empty it presses End, so page_passage returns.
void look_at_page_and_press_next()
{
    int first = line_at(4, 5), last = first;
    // Stops at the first row without a passage line, so a short last page gives its true end.
    for (int r = 0; r < 19 && line_at(4 + r, 5) >= 0; r++) last = line_at(4 + r, 5);
    pages_seen.emplace_back(first, last);
    if (keys_to_give.empty()) {
        headless_push_key(KEY_CODE(SCAN_END, 0));
    } else {
        headless_push_key(keys_to_give.front());
        keys_to_give.erase(keys_to_give.begin());
    }
}

class Passage : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        memset(lines, 0, sizeof lines);
        make_window(0, "", 0, 0, 24, 78, 0);
        make_window(7, "", 2, 3, 9, 75, 1);
        make_window(4, "", 3, 4, 24, 77, 1);
        show_window(0, 1);
        show_window(7, 1);
        // The inside of window 7, whose frame runs from 2, 3 to 9, 75. It must follow that window,
        // or scrolling would move the frame too.
        scroll_top = 3, scroll_left = 4, scroll_bottom = 8, scroll_right = 74;
    }
    // Removes the hook so that it does not press keys in a later test.
    void TearDown() override { headless_when_keys_run_out(nullptr); }
    // A passage of n lines after its first: line k reads "line k".
    static void passage(int n)
    {
        snprintf(lines[1], PASSAGE_LINE_BYTES, "%d  TITLE\n", n);
        for (int k = 2; k <= n + 1; k++) snprintf(lines[k], PASSAGE_LINE_BYTES, "line %d\n", k);
        show_passage_start(lines);
    }
    static int strip_row(int r) { return line_at(3 + r, 4); }
};

TEST_F(Passage, TheStripStartsAtLineTwo)
{
    passage(30);
    for (int r = 0; r < 6; r++) EXPECT_EQ(strip_row(r), 2 + r) << r;
    EXPECT_EQ(attr(3, 4), 3);
}

TEST_F(Passage, UpMovesForwardUntilTheLastLineAndDownBackToTheFirst)
{
    passage(30);
    for (int i = 0; i < 40; i++) scroll_passage_forward(lines);
    for (int r = 0; r < 6; r++) EXPECT_EQ(strip_row(r), 26 + r) << r;
    for (int i = 0; i < 40; i++) scroll_passage_back(lines);
    for (int r = 0; r < 6; r++) EXPECT_EQ(strip_row(r), 1 + r) << r;
    EXPECT_EQ(ch(2, 3), 218);  // the frame never moves
    EXPECT_EQ(ch(9, 75), 217);
}

TEST_F(Passage, ADamagedCountStopsAtTheEndOfTheTable)
{
    passage(78);
    snprintf(lines[1], PASSAGE_LINE_BYTES, "500  TITLE\n");
    show_passage_start(lines);
    for (int i = 0; i < 600; i++) scroll_passage_forward(lines);
    EXPECT_EQ(strip_last, TEST_PASSAGE_LINES - 1);
    EXPECT_EQ(strip_row(5), TEST_PASSAGE_LINES - 1);
    // and the pager's last page ends at the table's last line
    pages_seen.clear();
    // Four presses reach the page 77 to 79, and the fifth must leave it there.
    keys_to_give = {KEY_CODE(SCAN_PGUP, 0), KEY_CODE(SCAN_PGUP, 0), KEY_CODE(SCAN_PGUP, 0), KEY_CODE(SCAN_PGUP, 0),
                    KEY_CODE(SCAN_PGUP, 0)};
    headless_when_keys_run_out(look_at_page_and_press_next);
    page_passage(lines);
    EXPECT_EQ(pages_seen.back(), std::make_pair(77, 79));
}

TEST_F(Passage, AShortPassageShowsWhatItHas)
{
    passage(4);
    EXPECT_EQ(strip_row(0), 2);
    EXPECT_EQ(strip_row(2), 4);
    EXPECT_EQ(strip_row(3), -1);
}

// pages has one entry more than scans, because the page is also recorded at the final wait, which
// is answered with End.
struct pager_case {
    const char *what;
    int n;
    std::vector<int> scans;               // keys pressed, one at each wait
    std::vector<std::pair<int, int>> pages;  // the page shown at each wait
};

// Inherits the fixture, so each case starts with fresh windows and an empty table.
class Pager : public Passage, public testing::WithParamInterface<pager_case> {};

TEST_P(Pager, PagesAsTheStudentSeesThem)
{
    const pager_case &c = GetParam();
    passage(c.n);
    // Taken before the pager opens: 25 rows of 80 cells at two bytes each make 4000 bytes.
    std::string before(reinterpret_cast<char *>(screen_base), 4000);
    pages_seen.clear();
    keys_to_give.clear();
    // In the lists 27 means the Esc character, while the other numbers are scan codes.
    for (int scan : c.scans) keys_to_give.push_back(scan == 27 ? key_code_for_character(27) : KEY_CODE(scan, 0));
    headless_when_keys_run_out(look_at_page_and_press_next);
    page_passage(lines);
    EXPECT_EQ(pages_seen, c.pages);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(screen_base), 4000), before);  // End gave the screen back
}

const int UP = SCAN_PGUP, DN = SCAN_PGDN;
INSTANTIATE_TEST_SUITE_P(
    Passage, Pager,
    testing::Values(
        pager_case{"eighteen lines: one page", 18, {UP, DN}, {{1, 19}, {1, 19}, {1, 19}}},
        pager_case{"twelve lines", 12, {}, {{1, 13}}},
        pager_case{"forty lines", 40, {UP, UP, UP, DN, DN, DN},
                   {{1, 19}, {20, 38}, {39, 41}, {39, 41}, {20, 38}, {1, 19}, {1, 19}}},
        pager_case{"seventy-eight lines", 78, {UP, UP, UP, UP, DN},
                   {{1, 19}, {20, 38}, {39, 57}, {58, 76}, {77, 79}, {58, 76}}},
        // a last line on a page's last row: the page before it is the last
        pager_case{"thirty-seven lines", 37, {UP, UP, DN}, {{1, 19}, {20, 38}, {20, 38}, {1, 19}}},
        pager_case{"fifty-six lines", 56, {UP, UP, UP, DN, DN},
                   {{1, 19}, {20, 38}, {39, 57}, {39, 57}, {20, 38}, {1, 19}}},
        pager_case{"seventy-five lines", 75, {UP, UP, UP, UP, DN},
                   {{1, 19}, {20, 38}, {39, 57}, {58, 76}, {58, 76}, {39, 57}}},
        pager_case{"other keys change nothing", 40, {27, SCAN_UP, SCAN_HOME, SCAN_F1, UP},
                   {{1, 19}, {1, 19}, {1, 19}, {1, 19}, {1, 19}, {20, 38}}}),
    [](const testing::TestParamInfo<pager_case> &info) {
        // Test names may hold only letters, digits and underscores, so "twelve lines" becomes
        // twelve_lines. Two descriptions must not become the same name.
        std::string name = info.param.what;
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(Passage, PassageHint)
{
    show_passage_hint(23, 34, "PASSAGE| Line");
    // The prefix has 13 characters, the arrows with their brackets and spaces 8 and the ending 13,
    // which makes the 34 cells read here.
    EXPECT_EQ(cells(23, 34, 34), std::string("PASSAGE| Line <\x18> <\x19>, Full <Home>"));
}

}  // namespace
