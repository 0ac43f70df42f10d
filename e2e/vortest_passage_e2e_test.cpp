// vortest end to end: the passage strip and the pager.
#include "e2e/vortest_e2e.h"

#include <gtest/gtest.h>

using namespace e2e;
using namespace vortest_e2e;
namespace fs = std::filesystem;

namespace {

// ---- the passage strip and the pager --------------------------------------------------
// The cases write their own passages: passage 1 (questions 1 to 3) of 41 lines,
// passage 2 (questions 4 to 6) of 19 lines, passage 3 (questions 7 to 9) of 5.

constexpr int PASSAGE_N[4] = {0, 40, 18, 4};

void write_test_passages(const Vortest &t)
{
    // PASSAGE_N holds N, and a passage has N + 1 lines: 40 stands for 41 lines. Entry 0 only fills
    // the place, so that passages count from 1.
    for (int p = 1; p <= 3; p++) t.write_passage(p, PASSAGE_N[p]);
}

// The passage of question q among those, and the codes that start a run there.
int passage_of(int q) { return (q - 1) / 3 + 1; }
// One code for each question before q: q = 7 takes the first six, q = 1 none. q must be at least
// 1, or the length would wrap round.
std::string codes_before(int q) { return codes(P39.substr(0, static_cast<size_t>(q - 1))); }

// A passage shorter than the strip shows lines up to N only (the initial strip
// stops at line N, and only the Up arrow draws further lines).
::testing::AssertionResult strip_of(const frame &f, int p, int first)
{
    int n = PASSAGE_N[p];
    // The third argument is the last line expected: 41 for passage 1, but 4 for passage 3,
    // although that one has 5 lines.
    return strip_shows(f, first, n < 7 ? n : n + 1, [&](int i) { return passage_text(p, n, i); });
}

struct strip_case {
    std::string name;
    int question;  // 1: a passage of 41 lines; 7: a passage of 5 lines
    std::vector<step> keys;
    // Counted from 1, like the line numbers in passage_text.
    int first;  // the passage line on the strip's top row afterwards
};
void PrintTo(const strip_case &c, std::ostream *os) { *os << c.name; }

class Strip : public Vortest, public ::testing::WithParamInterface<strip_case> {};

TEST_P(Strip, ScrollsALineAtATimeAndStopsAtTheEnds)
{
    const strip_case &c = GetParam();
    // Passages and scores have to be on disk before begin, which brings the program to the
    // question that shows them.
    write_test_passages(*this);
    write_scores(FULL_TIME, codes_before(c.question));
    ASSERT_TRUE(begin(c.question));
    ASSERT_TRUE(strip_of(capture(s), passage_of(c.question), 2)) << "the strip opens on lines 2 to 7";
    act(c.keys);
    // Several cases end on the picture they began with, so waiting for the expected strip could
    // succeed before the keys were handled. The sync comes first, and the strip is then compared
    // once.
    ASSERT_TRUE(sync_on_selector(c.question));
    frame f = capture(s);
    EXPECT_TRUE(strip_of(f, passage_of(c.question), c.first));
    EXPECT_EQ(frame_cell(f, 2, 3).text, "┌") << "the strip's frame stays\n" << frame_dump(f);
    EXPECT_EQ(frame_cell(f, 9, 3).text, "└") << frame_dump(f);
    // Scrolling must redraw the strip alone; the first line of the question serves as the sample.
    EXPECT_EQ(frame_text(f, TEXT_TOP, TEXT_COL, TEXT_WIDTH),
              padded(shown(question_block(c.question).text.at(0)), TEXT_WIDTH))
        << "the question stays\n" << frame_dump(f);
}

INSTANTIATE_TEST_SUITE_P(
    Vortest, Strip,
    ::testing::Values(strip_case{"nothing_pressed", 1, {}, 2}, strip_case{"Up_moves_forward", 1, {UP}, 3},
                      strip_case{"Up_three_times", 1, repeat(UP, 3), 5}, strip_case{"Down_shows_line_1", 1, {DOWN}, 1},
                      strip_case{"Down_stops_at_line_1", 1, repeat(DOWN, 3), 1},
                      strip_case{"Up_until_the_last_line", 1, repeat(UP, 34), 36},
                      strip_case{"Up_stops_at_the_last_line", 1, repeat(UP, 38), 36},
                      strip_case{"Up_to_the_end_then_Down", 1, repeat(UP, 38) + std::vector<step>{DOWN}, 35},
                      strip_case{"Up_then_Down_as_often", 1, repeat(UP, 3) + repeat(DOWN, 3), 2},
                      strip_case{"Down_to_line_1_then_Up", 1, repeat(DOWN, 2) + std::vector<step>{UP}, 2},
                      strip_case{"short_passage", 7, {}, 2}, strip_case{"short_passage_Up_does_nothing", 7, repeat(UP, 3), 2},
                      strip_case{"short_passage_Down", 7, {DOWN}, 1},
                      strip_case{"short_passage_Down_then_Up", 7, {DOWN, DOWN, UP}, 1}),
    case_name<strip_case>);

// Questions 1 to 3 share passage 1 and question 4 opens passage 2, so the walk crosses the border
// once forwards and once back.
TEST_F(Vortest, StripStaysForQuestionsOfTheSamePassageAndResetsForANewOne)
{
    write_test_passages(*this);
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    act(repeat(UP, 3));
    ASSERT_TRUE(settled([](const frame &f) { return strip_of(f, 1, 5); }, "the strip on line 5"));
    act({typed("a")});
    ASSERT_TRUE(question(2, 0));
    EXPECT_TRUE(strip_of(capture(s), 1, 5)) << "question 2 shares the passage";
    act({UP});
    ASSERT_TRUE(settled([](const frame &f) { return strip_of(f, 1, 6); }, "the strip on line 6"));
    act({typed("f")});
    ASSERT_TRUE(question(3, 0));
    EXPECT_TRUE(strip_of(capture(s), 1, 6));
    act({typed("a")});
    ASSERT_TRUE(question(4, 0));
    EXPECT_TRUE(strip_of(capture(s), 2, 2)) << "question 4 has a passage of its own";
    act({UP});
    ASSERT_TRUE(settled([](const frame &f) { return strip_of(f, 2, 3); }, "the second passage on line 3"));
    act({F3});
    // The 1 is the answer a given to question 3 earlier, still marked on the way back.
    ASSERT_TRUE(question(3, 1));
    EXPECT_TRUE(strip_of(capture(s), 1, 2)) << "the first passage is shown from its start again";
}

TEST_F(Vortest, StripShowsTheShippedPassageAsWritten)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    std::vector<std::string> passage = content_lines(passage_file_name(header(1, PASSAGE_NUMBER)));
    // Passage lines count from 1, the vector from 0.
    auto line = [&](int i) { return shown(passage.at(static_cast<size_t>(i - 1))); };
    act({DOWN});
    ASSERT_TRUE(settled([&](const frame &f) { return strip_shows(f, 1, 99, line); }, "the passage from line 1"));
    act(repeat(UP, 4));
    ASSERT_TRUE(settled([&](const frame &f) { return strip_shows(f, 5, 99, line); }, "the passage from line 5"));
}

struct pager_case {
    std::string name;
    int question;  // 1: 41 lines; 4: 19 lines
    std::vector<step> keys;  // after Home
    // Both inclusive, counted from 1.
    int first, last;
};
void PrintTo(const pager_case &c, std::ostream *os) { *os << c.name; }

class Pager : public Vortest, public ::testing::WithParamInterface<pager_case> {};

bool pager_shows(const frame &f, int p, int first, int last)
{
    std::vector<std::string> lines;
    // Gives last - first + 1 lines: 39 to 41 makes three. The height of the page is passed
    // separately, because the last page may be shorter than PAGE_LINES.
    for (int i = first; i <= last; i++) lines.push_back(passage_text(p, PASSAGE_N[p], i));
    return Vortest::popup_shows(f, lines, PAGE_LINES) &&
           frame_text(f, PAGER_KEYS_ROW, POPUP_COL, 72) == padded(PAGER_KEYS, 72);
}

// Opens the pager over a strip that has been scrolled, turns pages, and compares the screen after
// End with the one taken before Home.
TEST_P(Pager, ShowsPagesOf19LinesAndEndRestoresTheScreen)
{
    const pager_case &c = GetParam();
    const int p = passage_of(c.question);
    write_test_passages(*this);
    write_scores(FULL_TIME, codes_before(c.question));
    ASSERT_TRUE(begin(c.question));
    // With the strip on its opening line, a pager that reset it on closing would pass unnoticed.
    act({UP});  // the strip is not where it started
    ASSERT_TRUE(settled([&](const frame &f) { return strip_of(f, p, 3); }, "the strip on line 3"));
    frame was = capture(s);
    act({HOME});
    ASSERT_TRUE(settled([&](const frame &f) { return pager_shows(f, p, 1, std::min(19, PASSAGE_N[p] + 1)); },
                        "the first page"));
    act(c.keys);
    ASSERT_TRUE(settled([&](const frame &f) { return pager_shows(f, p, c.first, c.last); },
                        "lines " + std::to_string(c.first) + " to " + std::to_string(c.last)));
    frame f = capture(s);
    // Only the rows that hold passage lines are checked for colour, three on the page from 39 to
    // 41.
    for (int r = 0; r <= c.last - c.first; r++) EXPECT_TRUE(coloured(f, POPUP_TOP + r, POPUP_COL, 72, CYAN));
    // Esc is among the ignored keys, so the program must still be there.
    EXPECT_TRUE(is_running(s));
    act({END});
    ASSERT_TRUE(settled([&](const frame &g) { return question_on_screen(g, c.question, 0); }, "the question"));
    EXPECT_TRUE(same_screen(was, capture(s)));
}

// Home is in the list because it opens the pager and must do nothing inside it. Pg Up, Pg Dn and
// End are left out, as they do act there.
const std::vector<step> KEYS_THE_PAGER_IGNORES = {ESC, typed("a"), ENTER, SPACE, UP, DOWN, LEFT, RIGHT, F1, F3, F8, HOME};

// 41 lines make pages 1 to 19, 20 to 38 and 39 to 41; Pg Up goes forward and Pg Dn back. Presses
// beyond either end must leave the page as it is. Passage 2 has exactly 19 lines, the border case
// where Pg Up must not open an empty second page.
INSTANTIATE_TEST_SUITE_P(
    Vortest, Pager,
    ::testing::Values(pager_case{"first_page", 1, {}, 1, 19}, pager_case{"Pg_Up_is_the_next_page", 1, {PGUP}, 20, 38},
                      pager_case{"last_page_ends_at_the_last_line", 1, {PGUP, PGUP}, 39, 41},
                      pager_case{"Pg_Up_on_the_last_page_stays", 1, repeat(PGUP, 4), 39, 41},
                      pager_case{"Pg_Dn_from_the_last_page", 1, {PGUP, PGUP, PGDN}, 20, 38},
                      pager_case{"back_to_the_first_page", 1, {PGUP, PGUP, PGDN, PGDN}, 1, 19},
                      pager_case{"Pg_Dn_on_the_first_page_stays", 1, {PGDN}, 1, 19},
                      pager_case{"Pg_Up_then_Pg_Dn", 1, {PGUP, PGDN}, 1, 19},
                      pager_case{"Pg_Dn_three_times_from_the_last_page", 1, {PGUP, PGUP, PGDN, PGDN, PGDN}, 1, 19},
                      pager_case{"other_keys_are_ignored", 1, KEYS_THE_PAGER_IGNORES, 1, 19},
                      pager_case{"Pg_Up_after_ignored_keys", 1, KEYS_THE_PAGER_IGNORES + std::vector<step>{PGUP}, 20, 38},
                      pager_case{"one_page_passage", 4, {}, 1, 19},
                      pager_case{"one_page_passage_Pg_Up", 4, {PGUP}, 1, 19},
                      pager_case{"one_page_passage_Pg_Dn", 4, {PGDN}, 1, 19}),
    case_name<pager_case>);

TEST_F(Vortest, PagerOpensOnTheFirstPageEveryTime)
{
    write_test_passages(*this);
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    // Leaves the pager on its third page, so that a remembered page would show when it is opened
    // again.
    act({HOME, PGUP, PGUP});
    ASSERT_TRUE(settled([](const frame &f) { return pager_shows(f, 1, 39, 41); }, "the last page"));
    act({END});
    ASSERT_TRUE(question(1, 0));
    act({HOME});
    ASSERT_TRUE(settled([](const frame &f) { return pager_shows(f, 1, 1, 19); }, "the first page"));
}

TEST_F(Vortest, PagerShowsTheShippedPassageAsWritten)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    std::vector<std::string> passage = content_lines(passage_file_name(header(1, PASSAGE_NUMBER)));
    // The first field of the passage's first line is N, and the last line is N + 1.
    const int last = field_at(passage.at(0), 0) + 1;
    // Two full pages take 2 * 19 = 38 lines; without a 39th there would be no page 3 to compare.
    ASSERT_GT(last, 38) << "the shipped passage of question 1 has three pages";
    auto lines = [&](int first, int to) {
        // Turns inclusive lines counted from 1 into a half-open range and cuts it at the last
        // line: if last were 41, lines(39, 57) would take indexes 38 to 40.
        return std::vector<std::string>(passage.begin() + first - 1, passage.begin() + std::min(to, last));
    };
    act({HOME});
    ASSERT_TRUE(settled([&](const frame &f) { return Vortest::popup_shows(f, lines(1, 19), PAGE_LINES); }, "page 1"));
    act({PGUP, PGUP});
    ASSERT_TRUE(settled([&](const frame &f) { return Vortest::popup_shows(f, lines(39, 57), PAGE_LINES); }, "page 3"));
}

}  // namespace
