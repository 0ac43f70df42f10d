// vortest end to end: the introduction, the question screen, answering, moving through the test and help.
#include "e2e/vortest_e2e.h"

#include <gtest/gtest.h>

using namespace e2e;
using namespace vortest_e2e;
namespace fs = std::filesystem;

namespace {

// ---- the introduction and the question screen --------------------------------------

TEST_F(Vortest, IntroductionPageFirstThenQuestionOneWithTheWholeFrame)
{
    // The score file starts with status 0, while the check after Esc expects status 1, so that
    // check also proves the run rewrote the status itself.
    write_scores(FULL_TIME, codes(""), 0);
    ASSERT_TRUE(start());
    ASSERT_TRUE(intro());
    frame f = capture(s);
    EXPECT_FALSE(frame_find(f, "TIME LEFT", nullptr, nullptr)) << "the clock starts after the introduction\n"
                                                              << frame_dump(f);
    EXPECT_FALSE(frame_find(f, "QUESTION: ", nullptr, nullptr)) << frame_dump(f);
    // Only the Space bar leaves the page.
    act({ENTER, ESC, typed("a"), typed("s"), F3, F1, DOWN, HOME, END});
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS)) << s.error;
    EXPECT_TRUE(is_running(s)) << screen_dump(s);
    EXPECT_TRUE(same_screen(f, capture(s)));
    // From here f holds the question screen instead of the introduction. The dump is taken once,
    // so the checks that follow report one and the same moment.
    act({SPACE});
    ASSERT_TRUE(question(1, 0));
    f = capture(s);
    const std::string dump = frame_dump(f);

    // The frame: the title, the student, the clock.
    int row = -1, col = -1;
    // The title is searched for and then its row is checked, so its column stays free. The other
    // items are read at fixed positions.
    ASSERT_TRUE(frame_find(f, TITLE, &row, &col)) << dump;
    EXPECT_EQ(row, 0) << dump;
    EXPECT_EQ(frame_text(f, NAME_ROW, STUDENT_COL, 9), "STUDENT: ") << dump;
    EXPECT_TRUE(coloured(f, NAME_ROW, STUDENT_COL, 9, LIGHT_GREY));
    EXPECT_EQ(frame_text(f, NAME_ROW, NAME_COL, 8), padded(NAME, 8)) << dump;
    EXPECT_TRUE(coloured(f, NAME_ROW, NAME_COL, 7, CYAN));
    // 35:00 is the whole allowance of 2100 seconds, so not one second may have been counted while
    // the introduction was up.
    EXPECT_EQ(frame_text(f, CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH), "TIME LEFT: 35:00") << dump;
    EXPECT_TRUE(coloured(f, CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH, LIGHT_RED));

    // The passage strip: lines 2 to 7 of the first passage, framed.
    std::vector<std::string> passage = content_lines(passage_file_name(header(1, PASSAGE_NUMBER)));
    // Opposite corners are enough to place the box: top left at row 2, column 3 and bottom right
    // at row 9, column 75. That leaves rows 3 to 8, six rows for the six passage lines.
    EXPECT_EQ(frame_cell(f, 2, 3).text, "┌") << dump;
    EXPECT_EQ(frame_cell(f, 9, 75).text, "┘") << dump;
    EXPECT_TRUE(strip_shows(f, 2, 99, [&](int i) { return shown(passage.at(static_cast<size_t>(i - 1))); }));

    // The question number, and no graph hint on a question without a graph.
    EXPECT_EQ(frame_text(f, NUMBER_ROW, NUMBER_COL, 10), "QUESTION: ") << dump;
    EXPECT_TRUE(coloured(f, NUMBER_ROW, NUMBER_COL, 10, LIGHT_GREY));
    // The number is right-aligned in two columns, so question 1 is a blank and a digit. The colour
    // is therefore read one column further on, where the digit stands.
    EXPECT_EQ(frame_text(f, NUMBER_ROW, DIGITS_COL, 2), " 1") << dump;
    EXPECT_EQ(frame_cell(f, NUMBER_ROW, DIGITS_COL + 1).fg, YELLOW) << dump;
    // A precondition on the content files: with a graph on question 1, the blank hint area
    // expected next would be the wrong expectation.
    ASSERT_EQ(header(1, GRAPH_NUMBER), 0);
    EXPECT_EQ(frame_text(f, NUMBER_ROW, GRAPH_HINT_COL, GRAPH_HINT_WIDTH), std::string(GRAPH_HINT_WIDTH, ' '))
        << dump;

    // The question text in cyan, the rest of its window blank.
    block b = question_block(1);
    // The text has to fit its window, because the loop below looks at TEXT_ROWS rows and would
    // silently pass over lines beyond them.
    ASSERT_LE(b.text.size(), static_cast<size_t>(TEXT_ROWS));
    for (int r = 0; r < TEXT_ROWS; r++) {
        // Rows past the end of the text are expected empty and padded to the full width, so
        // anything left over from an earlier screen shows up as a difference.
        std::string expected = r < static_cast<int>(b.text.size()) ? shown(b.text[static_cast<size_t>(r)]) : "";
        EXPECT_EQ(frame_text(f, TEXT_TOP + r, TEXT_COL, TEXT_WIDTH), padded(expected, TEXT_WIDTH)) << dump;
        EXPECT_TRUE(coloured(f, TEXT_TOP + r, TEXT_COL, TEXT_WIDTH, CYAN));
    }

    // The letter row, the selector with the X on SKIP, the key hints.
    EXPECT_EQ(frame_text(f, LETTER_ROW, 1, 30), padded(LETTER_ROWS[0], 30)) << dump;
    EXPECT_TRUE(coloured(f, LETTER_ROW, 1, 30, LIGHT_GREY));
    // The text is read from column 1, so the first bracket is in column 2 and the X in column 3,
    // with a further box every six columns. The X has its own colour, which is why the grey check
    // covers just the blank and the bracket before it.
    EXPECT_EQ(frame_text(f, SELECTOR_ROW, 1, 31), " [X]   [ ]   [ ]   [ ]   [ ]  :") << dump;
    EXPECT_EQ(frame_cell(f, SELECTOR_ROW, BOX_COLS[0]).fg, CYAN);
    EXPECT_TRUE(coloured(f, SELECTOR_ROW, 1, 2, LIGHT_GREY));
    EXPECT_EQ(frame_text(f, PASSAGE_HINT_ROW, PASSAGE_HINT_COL, 34), PASSAGE_HINT) << dump;
    EXPECT_EQ(frame_text(f, KEY_ROW, 0, 80), padded(KEY_HINT, 80)) << dump;

    // Esc: the file keeps the fresh answers, with the status of a test in progress.
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes("")));
    EXPECT_EQ(files().count("ss_vor.dat"), 1u);
    // Ending normally is not enough: the program must also have left the alternate screen and
    // turned the cursor back on, or the user's shell would be left with a spoilt terminal.
    EXPECT_FALSE(s.alternate_screen) << "the terminal was not given back";
    EXPECT_TRUE(s.cursor_visible);
}

// One code in the file makes question 2 the first without an answer, so the run opens there. It is
// the shortest way to an even question, which takes its letters from the second letter row.
TEST_F(Vortest, QuestionTwoUsesTheLettersFGHJ)
{
    write_scores(FULL_TIME, codes("1"));
    ASSERT_TRUE(begin(2));
    frame f = capture(s);
    EXPECT_EQ(frame_text(f, LETTER_ROW, 1, 30), padded(LETTER_ROWS[1], 30)) << frame_dump(f);
    EXPECT_EQ(frame_text(f, NUMBER_ROW, DIGITS_COL, 2), " 2");
    EXPECT_EQ(frame_text(f, TEXT_TOP, TEXT_COL, TEXT_WIDTH), padded(shown(question_block(2).text.at(0)), TEXT_WIDTH));
}

// The content file decides for each question whether the hint is expected, so the test holds no
// list of its own. Questions 4 and 7 have graphs, which makes sure that the branch with the hint
// is reached. The other branch also catches a hint left standing from the question before.
TEST_F(Vortest, GraphHintOnlyOnQuestionsWithAGraph)
{
    write_scores(FULL_TIME, codes("12"));
    ASSERT_TRUE(begin(3));
    for (int q = 3; q <= 10; q++) {
        ASSERT_TRUE(question(q, 0));
        frame f = capture(s);
        if (header(q, GRAPH_NUMBER) > 0) {
            EXPECT_EQ(frame_text(f, NUMBER_ROW, GRAPH_HINT_COL, GRAPH_HINT_WIDTH), GRAPH_HINT)
                << "question " << q << "\n" << frame_dump(f);
            EXPECT_TRUE(coloured(f, NUMBER_ROW, GRAPH_HINT_COL, GRAPH_HINT_WIDTH, LIGHT_MAGENTA));
        } else {
            EXPECT_EQ(frame_text(f, NUMBER_ROW, GRAPH_HINT_COL, GRAPH_HINT_WIDTH), std::string(GRAPH_HINT_WIDTH, ' '))
                << "question " << q << "\n" << frame_dump(f);
        }
        // Enter on SKIP moves on one question. The check at the top of the next round waits for
        // that question, so no frame is captured halfway through the change.
        act({ENTER});
    }
}

struct resume_case {
    // Becomes part of the test's name through case_name. GoogleTest accepts letters, digits and
    // underscores there and refuses duplicates within a suite.
    std::string name;
    // Held as raw text rather than as separate values, so that a case can also describe a file
    // with other line ends or with too few answer characters.
    std::string file;  // the score file as it is before the run
    int question;      // where the run starts
    int time_left;     // what the clock shows
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the type. A failing case is then reported by its name instead of as a dump of bytes.
void PrintTo(const resume_case &c, std::ostream *os) { *os << c.name; }

// The fixture is already a GoogleTest test, so the parameter is added through WithParamInterface.
// Deriving from TestWithParam as well would bring in a second test base class.
class ResumePoint : public Vortest, public ::testing::WithParamInterface<resume_case> {};

// The file is written as the case gives it, and the run must open on the first question whose code
// is 0 or absent. The question number alone would not show that the right text was loaded, so the
// text and the letter row are compared with the content files too.
TEST_P(ResumePoint, FirstQuestionWithoutACodeAndTheTimeThatWasLeft)
{
    const resume_case &c = GetParam();
    write_file("ss_vor.dat", c.file);
    ASSERT_TRUE(begin(c.question));
    ASSERT_TRUE(question(c.question, 0)) << "a question not yet seen opens on SKIP";
    ASSERT_TRUE(clock_shows(c.time_left));
    frame f = capture(s);
    EXPECT_TRUE(coloured(f, CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH, LIGHT_RED));
    // The right file and block: the question's own text and letters.
    EXPECT_EQ(frame_text(f, TEXT_TOP, TEXT_COL, TEXT_WIDTH),
              padded(shown(question_block(c.question).text.at(0)), TEXT_WIDTH))
        << frame_dump(f);
    EXPECT_EQ(frame_text(f, LETTER_ROW, 1, 30), padded(LETTER_ROWS[header(c.question, CHOICE_SET)], 30));
    // A second check that does not depend on the header: question 17 gives (17 + 1) % 2 = 0, the A
    // B C D row, and question 2 gives 3 % 2 = 1, the F G H J row.
    EXPECT_EQ(frame_text(f, LETTER_ROW, 1, 30), padded(LETTER_ROWS[(c.question + 1) % 2], 30))
        << "odd questions use A B C D, even ones F G H J";
    EXPECT_EQ(frame_text(f, NAME_ROW, NAME_COL, 8), padded(NAME, 8));
}

// A skip, code 9, counts as seen: with 99 the run starts at question 3. The first gap wins even
// when later questions have codes, so 1234, then 0, then thirty-five 9s starts at 5. A list cut
// off after ten characters is treated as if the rest were 0 and starts at 11. Times are in
// seconds: 754 is 12:34 on the clock.
INSTANTIATE_TEST_SUITE_P(
    Vortest, ResumePoint,
    ::testing::Values(
        resume_case{"fresh_file", score_file(2100, 0, codes("")), 1, 2100},
        resume_case{"codes_1_to_16_set", score_file(1500, 1, codes("1234912349123491")), 17, 1500},
        resume_case{"first_file_done", score_file(307, 1, codes("1111111111")), 11, 307},
        resume_case{"gap_at_question_5", score_file(754, 1, "1234" + std::string("0") + std::string(35, '9')), 5, 754},
        resume_case{"only_question_40_left", score_file(60, 1, P39 + "0"), 40, 60},
        resume_case{"only_10_answer_characters", score_file(2100, 1, "1234123412"), 11, 2100},
        resume_case{"dos_line_ends", "Ann Lee\r\n0754\r\n0754\r\n1\r\n99\r\n" + codes("12") + "\r\n", 3, 754},
        resume_case{"tutorial_status_is_not_consulted", score_file(2100, 8, codes("12341234123412341234")), 21,
                    2100},
        resume_case{"one_second_left", score_file(1, 1, codes("99")), 3, 1}),
    case_name<resume_case>);

struct completed_case {
    std::string name;
    // Forty codes without a single 0. That alone marks the test as finished, whether the codes are
    // answers, skips or the 5s of the last case.
    std::string answer_codes;
};
void PrintTo(const completed_case &c, std::ostream *os) { *os << c.name; }

class CompletedTest : public Vortest, public ::testing::WithParamInterface<completed_case> {};

TEST_P(CompletedTest, IntroductionThenTestCompletedAndTheFileUntouched)
{
    // The time, 1234, differs from the full allowance, so a program that wrote the file afresh
    // with starting values would be noticed in the content as well.
    const std::string before = score_file(1234, 4, GetParam().answer_codes);
    write_file("ss_vor.dat", before);
    // Gives the file an old modification time before its identity is noted. Without it, a write
    // within the same tick of the file system's clock could leave the time unchanged and go
    // unnoticed.
    age_score_file();
    file_identity was = identity(path("ss_vor.dat"));
    std::set<std::string> files_before = files();
    ASSERT_TRUE(start());
    ASSERT_TRUE(intro());
    act({SPACE});
    ASSERT_TRUE(notice(TEST_COMPLETED));
    frame f = capture(s);
    EXPECT_TRUE(coloured(f, STATUS_LINE_ROW, STATUS_LINE_COL, 34, LIGHT_RED));
    EXPECT_EQ(frame_text(f, STATUS_PROMPT_ROW, CONTINUE_COL, 20), CONTINUE) << frame_dump(f);
    EXPECT_TRUE(frame_find(f, STATUS_TITLE, nullptr, nullptr)) << frame_dump(f);
    EXPECT_FALSE(frame_find(f, "QUESTION: ", nullptr, nullptr)) << "no question is shown\n" << frame_dump(f);
    act({ESC, ENTER, typed("a")});
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS)) << s.error;
    EXPECT_TRUE(is_running(s)) << "only the Space bar closes the notice\n" << screen_dump(s);
    act({SPACE});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), before);
    file_identity now = identity(path("ss_vor.dat"));
    // Equal content does not prove that the file was left alone. A new file renamed over the old
    // one changes the inode, and a write in place changes the modification time, so both are
    // compared.
    EXPECT_EQ(now.inode, was.inode) << "the file was replaced";
    EXPECT_EQ(now.modified.tv_sec, was.modified.tv_sec) << "the file was written";
    EXPECT_EQ(now.modified.tv_nsec, was.modified.tv_nsec) << "the file was written";
    EXPECT_EQ(files(), files_before);
}

INSTANTIATE_TEST_SUITE_P(Vortest, CompletedTest,
                         ::testing::Values(completed_case{"all_answered", P39 + "4"},
                                           completed_case{"all_skipped", std::string(40, '9')},
                                           completed_case{"tutorial_answers", "1234432112344321123443211234432112344321"}),
                         case_name<completed_case>);

// ---- answering ---------------------------------------------------------------------------

struct answer_case {
    std::string name;
    int question;  // 1 (A B C D) or 2 (F G H J)
    std::vector<step> keys;
    // 1 to 4 stand for the four answer boxes from left to right, on either set of letters, and 9
    // for a skip.
    char code;  // recorded for the question
};
void PrintTo(const answer_case &c, std::ostream *os) { *os << c.name; }

class Answering : public Vortest, public ::testing::WithParamInterface<answer_case> {};

// Waiting for the next question with the X on SKIP proves that the keys gave exactly one answer.
// Esc then ends the run, and the whole file is compared, so a code written in the wrong place or a
// changed time fails too.
TEST_P(Answering, RecordsTheCodeAndGoesOnToTheNextQuestion)
{
    const answer_case &c = GetParam();
    // To open on question 2, question 1 needs a code. It is 3, so case f must leave 31 followed by
    // zeros.
    const std::string before = c.question == 2 ? "3" : "";
    write_scores(FULL_TIME, codes(before));
    ASSERT_TRUE(begin(c.question));
    act(c.keys);
    ASSERT_TRUE(question(c.question + 1, 0));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes(before + c.code)));
}

// The selector has five boxes, SKIP first. Right twice from SKIP reaches box 2, code 2; Left once
// wraps round to box 4, code 4; five steps to the right come back to SKIP, code 9. A letter
// answers at once wherever the X stands. Where a key should do nothing, a valid one follows it:
// had f answered question 1, the code recorded would not be the 2 that b gives.
INSTANTIATE_TEST_SUITE_P(
    Vortest, Answering,
    ::testing::Values(
        answer_case{"a", 1, {typed("a")}, '1'}, answer_case{"b", 1, {typed("b")}, '2'},
        answer_case{"capital_C", 1, {typed("C")}, '3'}, answer_case{"d", 1, {typed("d")}, '4'},
        answer_case{"s_skips", 1, {typed("s")}, '9'}, answer_case{"capital_S_skips", 1, {typed("S")}, '9'},
        answer_case{"Enter_on_SKIP", 1, {ENTER}, '9'},
        answer_case{"Right_twice_then_Enter", 1, {RIGHT, RIGHT, ENTER}, '2'},
        answer_case{"Space_three_times_then_Enter", 1, {SPACE, SPACE, SPACE, ENTER}, '3'},
        answer_case{"Left_from_SKIP_to_the_last_box", 1, {LEFT, ENTER}, '4'},
        answer_case{"Right_from_the_last_box_to_SKIP", 1, repeat(RIGHT, 5) + std::vector<step>{ENTER}, '9'},
        answer_case{"Space_from_the_last_box_to_SKIP", 1, repeat(SPACE, 5) + std::vector<step>{ENTER}, '9'},
        answer_case{"Left_twice_then_Enter", 1, {LEFT, LEFT, ENTER}, '3'},
        answer_case{"letter_after_moving_the_X", 1, {RIGHT, RIGHT, RIGHT, typed("a")}, '1'},
        answer_case{"s_with_the_X_on_an_answer", 1, {RIGHT, typed("s")}, '9'},
        answer_case{"f_does_nothing_on_A_B_C_D", 1, {typed("f"), typed("b")}, '2'},
        answer_case{"f", 2, {typed("f")}, '1'}, answer_case{"g", 2, {typed("g")}, '2'},
        answer_case{"capital_H", 2, {typed("H")}, '3'}, answer_case{"j", 2, {typed("j")}, '4'},
        answer_case{"s_on_F_G_H_J", 2, {typed("s")}, '9'},
        answer_case{"Right_then_Enter_on_F_G_H_J", 2, {RIGHT, ENTER}, '1'},
        answer_case{"b_does_nothing_on_F_G_H_J", 2, {typed("b"), typed("j")}, '4'}),
    case_name<answer_case>);

struct x_case {
    std::string name;
    std::vector<step> keys;
    // Counted from 0, which is SKIP, up to 4, the last answer.
    int box;
};
void PrintTo(const x_case &c, std::ostream *os) { *os << c.name; }

class MovingTheX : public Vortest, public ::testing::WithParamInterface<x_case> {};

TEST_P(MovingTheX, OneXInCyanInsideItsBrackets)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    act(GetParam().keys);
    ASSERT_TRUE(question(1, GetParam().box));
    frame f = capture(s);
    EXPECT_EQ(frame_cell(f, SELECTOR_ROW, BOX_COLS[GetParam().box]).fg, CYAN) << frame_dump(f);
    for (int b = 0; b < 5; b++) {
        EXPECT_EQ(frame_cell(f, SELECTOR_ROW, BOX_COLS[b] - 1).text, "[") << frame_dump(f);
        EXPECT_EQ(frame_cell(f, SELECTOR_ROW, BOX_COLS[b] + 1).text, "]") << frame_dump(f);
    }
    EXPECT_EQ(frame_text(f, LETTER_ROW, 1, 30), padded(LETTER_ROWS[0], 30)) << "the letter row stays";
    // the hidden cursor stands on the X, where a screen magnifier looks, also
    // after the clock has been written again
    EXPECT_EQ(std::make_pair(f.cursor_row, f.cursor_col), std::make_pair(SELECTOR_ROW, BOX_COLS[GetParam().box])) << frame_dump(f);
    set_time_left(FULL_TIME, 2000);
    ASSERT_TRUE(clock_shows(2000));
    f = capture(s);
    EXPECT_EQ(std::make_pair(f.cursor_row, f.cursor_col), std::make_pair(SELECTOR_ROW, BOX_COLS[GetParam().box])) << frame_dump(f);
}

// Positions are counted modulo five: seven steps right give 7 % 5 = 2, and two steps left from 0
// give 3. Space moves the X just as Right does.
INSTANTIATE_TEST_SUITE_P(
    Vortest, MovingTheX,
    ::testing::Values(x_case{"nothing_pressed", {}, 0}, x_case{"Right", {RIGHT}, 1}, x_case{"Right_twice", {RIGHT, RIGHT}, 2},
                      x_case{"Right_four_times", repeat(RIGHT, 4), 4}, x_case{"Right_five_times_wraps", repeat(RIGHT, 5), 0},
                      x_case{"Space", {SPACE}, 1}, x_case{"Space_five_times_wraps", repeat(SPACE, 5), 0},
                      x_case{"Left_wraps_to_the_last_box", {LEFT}, 4}, x_case{"Left_twice", {LEFT, LEFT}, 3},
                      x_case{"Left_five_times", repeat(LEFT, 5), 0}, x_case{"Right_then_Left", {RIGHT, LEFT}, 0},
                      x_case{"Space_then_Left", {SPACE, LEFT}, 0}, x_case{"Right_seven_times", repeat(RIGHT, 7), 2}),
    case_name<x_case>);

struct ignored_case {
    std::string name;
    int question;
    std::vector<step> keys;
    // Settings for this run alone, handed to begin(). They let one case ask for pictures on a
    // question without a graph and another use a terminal type without colours.
    std::vector<std::string> environment;
};
void PrintTo(const ignored_case &c, std::ostream *os) { *os << c.name; }

class KeysWithoutMeaning : public Vortest, public ::testing::WithParamInterface<ignored_case> {};

// Three things have to hold: the screen is unchanged, the program still responds, and the file has
// no new code. The last matters because a key could be recorded without showing on the screen.
TEST_P(KeysWithoutMeaning, ChangeNothingOnTheQuestion)
{
    const ignored_case &c = GetParam();
    const std::string before = P39.substr(0, static_cast<size_t>(c.question - 1));
    write_scores(FULL_TIME, codes(before));
    ASSERT_TRUE(begin(c.question, true, c.environment));
    frame was = capture(s);
    if (header(c.question, GRAPH_NUMBER) > 0) {
        EXPECT_EQ(frame_text(was, NUMBER_ROW, GRAPH_HINT_COL, GRAPH_HINT_WIDTH), GRAPH_HINT)
            << "the hint shows whether or not pictures can be shown\n" << frame_dump(was);
    }
    act(c.keys);
    // Ignored keys give no change to wait for. Synchronising on the selector makes sure they have
    // been dealt with before the screens are compared.
    ASSERT_TRUE(sync_on_selector(c.question));
    EXPECT_TRUE(same_screen(was, capture(s)));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes(before))) << "no answer was recorded";
}

// Letters of the other set are tried in both cases of letter and on both kinds of question, since
// the accepted letters change from one question to the next. Question 4 has a graph, so there F9
// is ignored because of the terminal and not because there is nothing to show.
INSTANTIATE_TEST_SUITE_P(
    Vortest, KeysWithoutMeaning,
    ::testing::Values(
        ignored_case{"F_G_H_J_on_an_A_B_C_D_question", 1, {typed("f"), typed("G"), typed("h"), typed("J")}, {}},
        ignored_case{"A_B_C_D_on_an_F_G_H_J_question", 2, {typed("a"), typed("B"), typed("c"), typed("D")}, {}},
        ignored_case{"other_characters", 1, {typed("x"), typed("e"), typed("1"), typed("9"), typed("\t"), typed("?")}, {}},
        ignored_case{"other_function_keys", 1, {function_key(2), function_key(4), function_key(5), function_key(6)}, {}},
        ignored_case{"F9_without_a_graph", 1, {F9}, {"VOR_PICTURES=symbols"}},
        ignored_case{"Pg_Up_Pg_Dn_End_outside_the_pager", 1, {PGUP, PGDN, END}, {}},
        ignored_case{"F9_on_a_terminal_without_colours", 4, {F9}, {"TERM=xterm-mono"}}),
    case_name<ignored_case>);

// ---- moving through the test -------------------------------------------------------------

struct back_case {
    std::string name;
    std::string answer_codes;  // the run starts at the first 0
    int from, to;
    // Follows from the code recorded for that question: 1 to 4 give the same box, and 9 gives 0,
    // the SKIP box.
    int box;  // where the X stands on the earlier question
};
void PrintTo(const back_case &c, std::ostream *os) { *os << c.name; }

class GoingBack : public Vortest, public ::testing::WithParamInterface<back_case> {};

// Going back must not alter anything. Enter on the restored X records the same code again, so the
// file at the end has to equal the one at the start.
TEST_P(GoingBack, F3ShowsThePreviousQuestionWithItsAnswerSelected)
{
    const back_case &c = GetParam();
    write_scores(FULL_TIME, c.answer_codes);
    ASSERT_TRUE(begin(c.from));
    act({F3});
    ASSERT_TRUE(question(c.to, c.box));
    frame f = capture(s);
    EXPECT_EQ(frame_text(f, TEXT_TOP, TEXT_COL, TEXT_WIDTH), padded(shown(question_block(c.to).text.at(0)), TEXT_WIDTH))
        << frame_dump(f);
    EXPECT_EQ(frame_text(f, LETTER_ROW, 1, 30), padded(LETTER_ROWS[header(c.to, CHOICE_SET)], 30));
    // Enter keeps the answer and goes forward again.
    act({ENTER});
    ASSERT_TRUE(question(c.from, 0));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, c.answer_codes));
}

// In the first case the tenth code is 3, so question 10 opens with the X on box 3. The steps from
// 11, 21 and 31 were chosen because the questions are kept in several files, and going back there
// needs the previous file loaded again.
INSTANTIATE_TEST_SUITE_P(
    Vortest, GoingBack,
    ::testing::Values(back_case{"from_11_to_10_across_files", codes("1234912343"), 11, 10, 3},
                      back_case{"from_3_to_a_skipped_2", codes("19"), 3, 2, 0},
                      back_case{"from_21_to_20", codes("12349123491234912344"), 21, 20, 4},
                      back_case{"from_31_to_30", codes("123491234912349123491234912341"), 31, 30, 1},
                      back_case{"from_40_to_39", P39 + "0", 40, 39, 4}),
    case_name<back_case>);

// Codes 9 and 10 are 4 and 2, which are the boxes expected on the way back. Answering b on
// question 9 changes its code to 2, and question 10 must still show its own 2 afterwards, so the
// file ends its ten codes in 22 instead of 42.
TEST_F(Vortest, F3TwiceGoesBackTwoQuestions)
{
    write_scores(FULL_TIME, codes("1234912342"));
    ASSERT_TRUE(begin(11));
    act({F3});
    ASSERT_TRUE(question(10, 2));
    act({F3});
    ASSERT_TRUE(question(9, 4));
    act({typed("b")});  // a new answer replaces the old one
    ASSERT_TRUE(question(10, 2));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes("1234912322")));
}

// There is no question before the first, so F3 puts up a notice. F3 is pressed again among the
// ignored keys to show that it does not stack a second notice. The answer b at the end proves that
// the question takes keys again after the notice is closed.
TEST_F(Vortest, F3OnQuestionOneShowsFirstQuestionThenQuestionOneAgain)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    frame was = capture(s);
    act({F3});
    ASSERT_TRUE(notice(FIRST_QUESTION));
    frame f = capture(s);
    EXPECT_TRUE(coloured(f, STATUS_LINE_ROW, STATUS_LINE_COL, 34, LIGHT_RED));
    EXPECT_EQ(frame_text(f, STATUS_PROMPT_ROW, CONTINUE_COL, 20), CONTINUE) << frame_dump(f);
    act({ESC, ENTER, typed("a"), F3});
    EXPECT_TRUE(is_running(s));
    EXPECT_TRUE(notice(FIRST_QUESTION)) << "only the Space bar closes the notice";
    act({SPACE});
    ASSERT_TRUE(question(1, 0));
    EXPECT_TRUE(same_screen(was, capture(s)));
    act({typed("b")});
    ASSERT_TRUE(question(2, 0));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes("2")));
}

struct last_case {
    std::string name;
    step answer;  // on question 40
    char code;
};
void PrintTo(const last_case &c, std::ostream *os) { *os << c.name; }

class PastQuestion40 : public Vortest, public ::testing::WithParamInterface<last_case> {};

// The run starts with question 40 alone unanswered, so a single key leads to the choice between
// reviewing and leaving. Once question 40 has a code, Esc writes status 4 instead of 1, and a skip
// counts as much as an answer.
TEST_P(PastQuestion40, LastQuestionThenEscWritesStatus4)
{
    write_scores(FULL_TIME, P39 + "0");
    ASSERT_TRUE(begin(40));
    act({GetParam().answer});
    ASSERT_TRUE(notice(LAST_QUESTION));
    frame f = capture(s);
    EXPECT_TRUE(coloured(f, STATUS_LINE_ROW, STATUS_LINE_COL, 34, LIGHT_RED));
    EXPECT_EQ(frame_text(f, STATUS_PROMPT_ROW, REVIEW_COL, 37), REVIEW_CHOICE) << frame_dump(f);
    // The choice takes Space or Esc. These keys would have answered or gone back on a question, so
    // the notice must still be there after them.
    act({ENTER, typed("a"), F3});
    EXPECT_TRUE(is_running(s));
    EXPECT_TRUE(notice(LAST_QUESTION));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 4, P39 + GetParam().code));
}

INSTANTIATE_TEST_SUITE_P(Vortest, PastQuestion40,
                         ::testing::Values(last_case{"answered_J", typed("j"), '4'},
                                           last_case{"answered_G", typed("G"), '2'},
                                           last_case{"skipped_with_s", typed("s"), '9'},
                                           last_case{"skipped_with_Enter", ENTER, '9'}),
                         case_name<last_case>);

// The answer h gives question 40 code 3. The review then alternates between Enter, which keeps a
// code, and a letter, which replaces it, and checks at each step that the X stands on the recorded
// answer.
TEST_F(Vortest, SpaceAtLastQuestionReviewsFromQuestionOneWithTheAnswersSelected)
{
    write_scores(FULL_TIME, P39 + "0");
    ASSERT_TRUE(begin(40));
    act({typed("h")});
    ASSERT_TRUE(notice(LAST_QUESTION));
    act({SPACE});
    // P39 begins 1 2 3 4 9: boxes 1 2 3 4 and SKIP.
    ASSERT_TRUE(question(1, 1));
    frame f = capture(s);
    EXPECT_EQ(frame_text(f, TEXT_TOP, TEXT_COL, TEXT_WIDTH), padded(shown(question_block(1).text.at(0)), TEXT_WIDTH))
        << frame_dump(f);
    act({ENTER});
    ASSERT_TRUE(question(2, 2));
    act({ENTER});
    ASSERT_TRUE(question(3, 3));
    act({typed("s")});  // an answer can be changed to a skip in the review
    ASSERT_TRUE(question(4, 4));
    act({ENTER});
    ASSERT_TRUE(question(5, 0));
    act({typed("a")});  // and a skip to an answer
    ASSERT_TRUE(question(6, 1));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    // The string counts from 0, so question 3 is expected[2] and question 5 is expected[4].
    // Leaving at question 6 still writes status 4, because question 40 keeps its code during the
    // review.
    std::string expected = P39 + "3";
    expected[2] = '9';
    expected[4] = '1';
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 4, expected));
}

// The one test that passes through all forty questions in a single run, and so through every
// change from one question file to the next. Each is compared with the content files, so one shown
// twice or left out is found at its own number.
TEST_F(Vortest, SkippingEveryQuestionWalksTheWholeTestInOrder)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    for (int q = 1; q <= 40; q++) {
        ASSERT_TRUE(question(q, 0));
        frame f = capture(s);
        EXPECT_EQ(frame_text(f, TEXT_TOP, TEXT_COL, TEXT_WIDTH), padded(shown(question_block(q).text.at(0)), TEXT_WIDTH))
            << "question " << q << "\n" << frame_dump(f);
        EXPECT_EQ(frame_text(f, LETTER_ROW, 1, 30), padded(LETTER_ROWS[(q + 1) % 2], 30)) << "question " << q;
        act({ENTER});
    }
    ASSERT_TRUE(notice(LAST_QUESTION));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 4, std::string(40, '9')));
}

// The file keeps seconds in four digits: 12 minutes 34 seconds is 12 * 60 + 34 = 754, written
// 0754. With 24 codes set, both runs open on question 25.
TEST_F(Vortest, EscAt1234LeftWrites0754AndTheNextRunResumesThere)
{
    write_scores(FULL_TIME, codes("123491234912349123491234"));
    ASSERT_TRUE(begin(25));
    // Moves the clock instead of waiting for more than twenty minutes. The clock on the screen is
    // checked before Esc, so that the time saved is known to be the time shown.
    set_time_left(FULL_TIME, 754);
    ASSERT_TRUE(clock_shows(754));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(754, 1, codes("123491234912349123491234")));
    EXPECT_FALSE(s.alternate_screen);

    // No score file is written in between: the second run has to live on what the first one left.
    ASSERT_TRUE(begin(25));
    ASSERT_TRUE(question(25, 0));
    ASSERT_TRUE(clock_shows(754));
}

// Every answer is saved the moment it is given: killed at random moments of a
// walk, the program never loses one, and the next run begins after the last.
TEST_F(Vortest, KilledAtRandomMomentsItLosesNoAnswerAndResumesAfterTheLast)
{
    // A missing library fails the test instead of skipping it, because the walk depends on the
    // faked clock.
    ASSERT_EQ(access(FAKETIME_LIBRARY, R_OK), 0) << FAKETIME_LIBRARY << " is missing: install libfaketime";
    launch l;
    l.program = VORTEST_PROGRAM;
    l.directory = dir;
    l.environment = fake_clock_environment();
    kill_walk_result r = kill_walk(l, 50, 20261225);
    // Compared first, as its text tells what went wrong, while the counters below give only
    // numbers.
    EXPECT_EQ(r.first_failure, "");
    EXPECT_EQ(r.kills, 50);
    EXPECT_EQ(r.answers_lost, 0);
    EXPECT_EQ(r.torn_files, 0);
    EXPECT_EQ(r.wrong_resumes, 0);
    // Without this lower bound, a walk that was killed each time before it could answer would
    // report nothing lost and pass.
    EXPECT_GE(r.answers_recorded, 50) << "the walk answered too little to tell";
    // the next write clears whatever temporary files the kills left
    ASSERT_TRUE(begin(static_cast<int>(walk_score_codes(read_file("ss_vor.dat")).find('0')) + 1));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    // The prefix is eleven characters long, including the final dot. The score file's own name has
    // ten and so does not match; anything that adds a suffix to it does.
    for (const std::string &name : files()) EXPECT_NE(name.compare(0, 11, "ss_vor.dat."), 0) << name;
}

// No key is sent between the start and the failure, so the refusal has to come before the
// introduction waits for the Space bar. Otherwise a student could work on answers that cannot be
// saved.
TEST_F(Vortest, AReadOnlyScoreFileIsRefusedBeforeTheFirstQuestion)
{
    write_scores(FULL_TIME, codes("12"));
    ASSERT_EQ(chmod(path("ss_vor.dat").c_str(), 0444), 0);
    const std::string before = read_file("ss_vor.dat");
    ASSERT_TRUE(start());
    ASSERT_TRUE(ends_with(FAILED));
    EXPECT_TRUE(screen_contains(s, "ERROR : can't open file WRITE_SCORES")) << screen_dump(s);
    EXPECT_EQ(read_file("ss_vor.dat"), before);
}

TEST_F(Vortest, StartedAloneItTakesTheFoldersLockAndRefusesOneHeldByAnother)
{
    write_scores(FULL_TIME, codes("12"));
    age_score_file();
    const std::string before = read_file("ss_vor.dat");
    // another copy of the suite, as its lock file shows it
    int held = open(path("ss_vor.lck").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(held, 0);
    // flock locks belong to an open file description, so this one stands in the way of the program
    // even though the test holds it. LOCK_NB makes the call fail at once instead of hanging the
    // test if the lock is already taken.
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    // The process number in the program's message must come from these five bytes, four digits and
    // a line end. The real holder of the lock is the test itself.
    ASSERT_EQ(write(held, "4321\n", 5), 5);
    ASSERT_TRUE(start());
    ASSERT_TRUE(ends_with(FAILED));
    EXPECT_TRUE(screen_contains(s, "VOR SCIENCE is already running in this folder (process 4321).")) << screen_dump(s);
    // The message has to appear on the ordinary screen, where it can still be read after the
    // program has ended.
    EXPECT_FALSE(s.entered_alternate_screen);
    EXPECT_EQ(read_file("ss_vor.dat"), before);
    // 1000000000 is the old modification time set by age_score_file(); any write would have
    // replaced it with the current time.
    EXPECT_EQ(identity(path("ss_vor.dat")).modified.tv_sec, 1000000000) << "the score file was written";
    stop_session(s);

    // once that copy has gone, the lock is free: Test Mode takes it and holds it
    close(held);
    ASSERT_TRUE(begin(3));
    // Opened anew, because a lock is tested between separate open file descriptions. The attempt
    // must be refused while the program is running.
    held = open(path("ss_vor.lck").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    EXPECT_NE(flock(held, LOCK_EX | LOCK_NB), 0) << "Test Mode runs without the lock";
    close(held);
    // The whole content is compared, so the 4321 left by the earlier holder must have been
    // replaced by the number of the running program and not added to.
    EXPECT_EQ(read_file("ss_vor.lck"), std::to_string(s.pid) + "\n");
}

// Something else planted as the lock file: a link (to a file, or to none), a
// FIFO, a folder. Test Mode never runs without its lock and never waits: it
// says so in one line before the screen is taken, follows no link and
// touches neither the score file nor a link's target.
TEST_F(Vortest, AnythingButAPlainLockFileIsRefused)
{
    const std::string target = path("target.lck"), nowhere = path("nowhere.lck");
    const struct {
        const char *name;
        std::function<void(const std::string &)> plant;
    } cases[] = {
        {"a link to a file",
         [&](const std::string &p) {
             write_bytes(target, "");
             fs::create_symlink(target, p);
         }},
        {"a link to nothing", [&](const std::string &p) { fs::create_symlink(nowhere, p); }},
        {"a FIFO", [](const std::string &p) { mkfifo(p.c_str(), 0644); }},
        {"a folder", [](const std::string &p) { fs::create_directory(p); }},
    };
    for (const auto &c : cases) {
        write_scores(FULL_TIME, codes("12"));
        age_score_file();
        const std::string before = read_file("ss_vor.dat");
        fs::remove_all(path("ss_vor.lck"));
        fs::remove(target);
        c.plant(path("ss_vor.lck"));
        ASSERT_TRUE(start());
        ASSERT_TRUE(ends_with(FAILED)) << c.name;
        EXPECT_EQ(row_text(s, 0), "VOR SCIENCE can't lock this folder: ss_vor.lck is not a plain file; remove it.  ")
            << c.name << screen_dump(s);
        EXPECT_FALSE(s.entered_alternate_screen) << c.name;
        EXPECT_EQ(read_file("ss_vor.dat"), before) << c.name;
        EXPECT_EQ(identity(path("ss_vor.dat")).modified.tv_sec, 1000000000) << c.name << ": the score file was written";
        EXPECT_FALSE(fs::exists(nowhere)) << c.name << ": the link was followed";
        if (fs::exists(target)) {
            EXPECT_EQ(read_bytes(target), "") << c.name << ": the link was followed";
        }
        stop_session(s);
    }
    fs::remove_all(path("ss_vor.lck"));
}

// An endless or blocking input in a file's place: the program stops at once
// with the reader's message, as for a damaged file, instead of reading on at
// full speed or waiting at the open.
TEST_F(Vortest, AnEndlessOrBlockingInputStopsItAtOnce)
{
    // /dev/zero never ends and never has a line end, while opening a FIFO for reading waits until
    // somebody opens it for writing. They test the two ways of getting stuck, reading and opening,
    // on each file.
    struct input_case {
        const char *file;
        const char *message;
        bool fifo;  // else a link to /dev/zero
    };
    const input_case cases[] = {
        {"ss_vor.dat", "ERROR : I/O error READ_SCORES", false},
        {"ss_vor.dat", "ERROR : I/O error READ_SCORES", true},
        {"vors05.dat", "ERROR : I/O error READ_FILE", true},
        {"vors05.dat", "ERROR : I/O error READ_FILE", false},
    };
    for (const input_case &c : cases) {
        // Written anew in each round, since the round before may have put a link or a FIFO in
        // place of the score file and then removed it.
        write_scores(FULL_TIME, codes(""));
        // The name must be free first: mkfifo and create_symlink both fail when something already
        // has it.
        fs::remove(path(c.file));
        if (c.fifo)
            ASSERT_EQ(mkfifo(path(c.file).c_str(), 0644), 0);
        else
            fs::create_symlink("/dev/zero", path(c.file));
        ASSERT_TRUE(start());
        // The score file is read at the start, so its error comes without any key. The question
        // file is read once the introduction has been left, so these cases need the Space bar
        // first.
        if (std::string(c.file) != "ss_vor.dat") {
            ASSERT_TRUE(intro());
            act({SPACE});
        }
        ASSERT_TRUE(ends_with(FAILED)) << c.file << (c.fifo ? " as a FIFO" : " -> /dev/zero");
        EXPECT_TRUE(screen_contains(s, c.message)) << screen_dump(s);
        stop_session(s);
        // The link or FIFO has to go before the content files are copied back, so that the next
        // round begins with an ordinary folder.
        fs::remove(path(c.file));
        copy_regular_files(VOR_CONTENT_DIR, dir);
    }
}

struct short_file_case {
    std::string name;
    bool review;  // Space at the choice, then Esc on question 1
};
void PrintTo(const short_file_case &c, std::ostream *os) { *os << c.name; }

class ShortLastFile : public Vortest, public ::testing::WithParamInterface<short_file_case> {};

// The end of the test is where the last file ends, not a fixed number: with questions 31 to 35 in
// it, the answer to 35 leads straight to the choice. The answer c gives code 3. Looking through
// the review changes no code, so both cases expect the same file.
TEST_P(ShortLastFile, EndsTheTestAfterItsLastBlock)
{
    keep_blocks(31, 5);  // questions 31 to 35 only
    const std::string before = P39.substr(0, 34);
    write_scores(FULL_TIME, codes(before));
    ASSERT_TRUE(begin(35));
    act({typed("c")});
    ASSERT_TRUE(notice(LAST_QUESTION));
    EXPECT_EQ(text_at(s, STATUS_PROMPT_ROW, REVIEW_COL, 37), REVIEW_CHOICE);
    if (GetParam().review) {
        act({SPACE});
        // The first code is 1, so the review opens with the X on box 1, though the run itself
        // began at question 35.
        ASSERT_TRUE(question(1, 1));
    }
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    // Question 40 has no code: the status is that of a test in progress.
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes(before + "3")));
}

INSTANTIATE_TEST_SUITE_P(Vortest, ShortLastFile,
                         ::testing::Values(short_file_case{"Esc_at_the_choice", false},
                                           short_file_case{"review_then_Esc", true}),
                         case_name<short_file_case>);

// ---- help ------------------------------------------------------------------------------------

TEST_F(Vortest, F1ShowsTheKeysPageUntilSpaceAndTheQuestionComesBackAsItWas)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    // Moves the passage strip and the X away from where they start. A question simply drawn afresh
    // after the help page would then differ from the one that was left.
    act({UP, RIGHT});
    ASSERT_TRUE(question(1, 1));
    frame was = capture(s);
    act({F1});
    ASSERT_TRUE(help_shown(1));
    frame f = capture(s);
    // Several of these would act on the question underneath: Esc would end the run, b would answer
    // and F3 would go back. F1 is included to show that it does not close the page it opened.
    act({ESC, ENTER, typed("b"), F3, PGUP, END, F1});
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS)) << s.error;
    EXPECT_TRUE(is_running(s));
    EXPECT_TRUE(same_screen(f, capture(s))) << "only the Space bar closes the page";
    act({SPACE});
    ASSERT_TRUE(question(1, 1));
    EXPECT_TRUE(same_screen(was, capture(s)));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    // The X was left on box 1, but moving it is not answering, so all forty codes must still be 0.
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes(""))) << "no key reached the question";
}

}  // namespace
