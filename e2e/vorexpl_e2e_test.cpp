// vorexpl as a student meets it after a test: the real program on a terminal,
// on test content whose texts say what they are (explain/test_content.h), and
// once on the shipped content. Keys are typed as the terminal sends them and
// the screen is read as it is shown.
#include "e2e/base.h"
#include "explain/test_content.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace e2e;
namespace tc = test_content;
namespace fs = std::filesystem;

namespace {

// Where things stand on the screen.
constexpr int CHOICES_ROW = 21, CHOICES_COL = 25;  // the interior of the choices window
// The tests read rows 0 to 5 of the strip, screen rows 3 to 8, 20 cells from column 4. An
// explanation window whose top row is 8 or less covers part of it.
constexpr int STRIP_ROW = 3, STRIP_COL = 4;
constexpr int MESSAGE_ROW = 19;
// The overlay's text is nine letters with eight blanks between them, so a test that reads it back
// takes 17 cells from here.
constexpr int SEARCHING_ROW = 16, SEARCHING_COL = 30;

// This line is on the filter list and not on the start list, and START_LIST is the reverse.
// Waiting for one or the other is how the tests know which list will take the next function key.
const char FILTER_LIST[] = "F5 to Examine INCORRECT Answers";
const char START_LIST[] = "F7   -  Start at Question 31";
const char NO_MATCHES[] = "NO MATCHES FOUND";
const char LAST[] = "-LAST QUESTION-";
const char FIRST[] = "-FIRST QUESTION-";
const char SEARCHING[] = "S E A R C H I N G";
// 74 cells with the leading blank. The layout test reads 75 from column 1 and so adds one blank at
// the end.
const char KEY_LINE[] = " <SPACE BAR> CONTINUE :  <F3> PREVIOUS :  <F5> EXPLANATION :  <F6> CHOICES";
const char EXPLANATION_TITLE[] = "═ EXPLANATION ═";
// The title starts at column 26 and its bar is the twelfth character, so it stands at column 37.
// That is the column of the bar one row below, CHOICES_COL + 12.
const char CHOICES_TITLE[] = " MY CHOICE | BEST ANSWER ";

// The %3d keeps the text at 14 cells for one digit or two: 7 gives "QUESTION:   7 ", 31 gives
// "QUESTION:  31 ". Read from column 3, the last digit therefore stands at column 15.
std::string number_text(int q)
{
    char s[20];
    snprintf(s, sizeof s, "QUESTION: %3d ", q);
    return s;
}

// Drives one run of the program through the session s in the directory dir. A test writes its
// scores, calls start(), then choose(), then waits for a question or a message. The helpers return
// AssertionResult, so that ASSERT_TRUE stops the test itself at the step that failed and prints
// the reason.
class Vorexpl : public program_test {
protected:

    // The test content is written before the test body runs, so a test can replace or remove
    // single files before it starts the program. If the directory cannot be made, the fatal
    // failure here keeps the body from running.
    void SetUp() override
    {
        ASSERT_TRUE(make_dir("vorexpl-e2e"));
        tc::write_test_content(dir);
    }
    // Call this before start(). The codes hold one digit per question, question q at index q - 1:
    // 1 to 4 for the choice taken, 9 for skipped, 0 for unseen.
    void scores(const std::string &codes) const { tc::write(dir + "/ss_vor.dat", tc::score_file("Robin Ames", codes)); }

    ::testing::AssertionResult ok(bool done) const
    {
        // Turns the plain bool of the session calls into a result that carries s.error, the
        // session's account of the wait that failed.
        if (!done) return ::testing::AssertionFailure() << s.error;
        return ::testing::AssertionSuccess();
    }

    // Starts the program and leaves its first help page: the filter list is up.
    ::testing::AssertionResult start()
    {
        // Tests that check the screen before the first Space, or that run on content with another
        // help page, launch the program themselves instead of calling this.
        launch l;
        l.program = VOREXPL_PROGRAM;
        l.directory = dir;
        if (!start_session(s, l)) return ::testing::AssertionFailure() << s.error;
        if (!wait_for_text(s, tc::HELP_PAGE_0)) return ok(false);
        // Space is sent only when the help page is up, so that the key answers that page.
        send_text(s, " ");
        return filter_list();
    }
    ::testing::AssertionResult filter_list() { return shows(FILTER_LIST); }

    // A filter (F1, F3, F5) and a start (F1, F3, F5, F7) from the filter list.
    ::testing::AssertionResult choose(int filter_key, int start_key)
    {
        // The start keys F1, F3, F5 and F7 stand for questions 1, 11, 21 and 31, so choose(5, 3)
        // walks the incorrect answers from question 11. Nothing is awaited after the second key,
        // because a question, a message, the filter list or the end of the program may follow. The
        // caller waits for the one it expects.
        send_step(s, function_key(filter_key));
        if (!wait_for_text(s, START_LIST)) return ok(false);
        // F1, F3 and F5 have a meaning in both lists, so the second key must wait for the start
        // list. Sent earlier, it could be taken as a filter.
        send_step(s, function_key(start_key));
        return ::testing::AssertionSuccess();
    }

    // Waits until question q is on screen with its choices window, the last
    // thing drawn before the program waits.
    ::testing::AssertionResult question(int q)
    {
        return ok(wait_until(s,
                             [q](const session &t) {
                                 // The number alone is not enough, since the choices window is
                                 // drawn after it. The bar shows that the window is there, and the
                                 // two texts that must be absent rule out a search still going on
                                 // and a list still on screen. The wait for quiet then lets the
                                 // remaining output arrive.
                                 return text_at(t, NUMBER_ROW, 3, 14) == number_text(q) &&
                                        text_at(t, CHOICES_ROW, CHOICES_COL + 12, 1) == "|" &&
                                        !screen_contains(t, SEARCHING) && !screen_contains(t, FILTER_LIST);
                             },
                             "question " + std::to_string(q)) &&
                  wait_quiet(s));
    }
    // A key, then the question that must follow it.
    ::testing::AssertionResult then_question(const step &key, int q)
    {
        // q must differ from the question on screen when the key is sent. Otherwise the old screen
        // could satisfy the wait before the program has read the key.
        send_step(s, key);
        return question(q);
    }
    ::testing::AssertionResult space_then_question(int q)
    {
        send_text(s, " ");
        return question(q);
    }
    ::testing::AssertionResult message(const char *text) { return shows(text); }
    // Space at a message: it goes, and what follows it comes.
    ::testing::AssertionResult leave_message(const char *text)
    {
        // Waits only until the message is gone. What comes instead, a question or NO MATCHES
        // FOUND, is for the caller to check, even when it is the same question as before the
        // message.
        send_text(s, " ");
        return gone(text);
    }
    std::string strip_row(int r) const
    {
        // Trailing blanks are cut, so that tests compare with the bare line. For a row of blanks
        // the search gives npos, npos + 1 wraps to 0, and the result is an empty string.
        std::string t = text_at(s, STRIP_ROW + r, STRIP_COL, 20);
        return t.substr(0, t.find_last_not_of(' ') + 1);
    }
};

std::string codes_with(std::string codes, int q, int code)
{
    // The string is taken by value, so calls can be nested to change several questions. With q = 7
    // and code = 9 the character at index 6 becomes '9'. The code must be a single digit.
    return codes.replace(static_cast<size_t>(q - 1), 1, 1, static_cast<char>('0' + code));
}

// The interior of the choices window: the student's label from column 5 (3
// for "skipped"), the bar at 12, the best answer's label at 17.
std::string choices_text(const std::string &student, const std::string &best)
{
    // A letter label is three cells with a blank on each side, so " H " fills columns 5 to 7 and
    // its letter is at 6. The best answer's letter is at 18. Tests that look at one letter's
    // colour add these offsets to CHOICES_COL.
    std::string t(28, ' ');
    t.replace(student == "skipped" ? 3 : 5, student.size(), student);
    t[12] = '|';
    t.replace(17, best.size(), best);
    return t;
}

// ---- the screen ------------------------------------------------------------------------

TEST_F(Vorexpl, FirstPassLayout)
{
    scores(tc::all_correct());
    // Launched by hand rather than through start(), because the check that no list is up yet has
    // to come between the help page and the first Space.
    launch l;
    l.program = VOREXPL_PROGRAM;
    l.directory = dir;
    ASSERT_TRUE(start_session(s, l)) << s.error;
    ASSERT_TRUE(shows(tc::HELP_PAGE_0));
    EXPECT_FALSE(screen_contains(s, FILTER_LIST)) << "the help page comes before the lists\n" << screen_dump(s);
    send_text(s, " ");
    ASSERT_TRUE(filter_list());
    frame f = capture(s);
    const std::string dump = frame_dump(f);
    int row, col;
    ASSERT_TRUE(frame_find(f, " VOR SCIENCE - [Explanation Mode] ", &row, &col)) << dump;
    EXPECT_EQ(row, 0);
    ASSERT_TRUE(frame_find(f, "═ OPTION SELECTION ═", &row, &col)) << dump;
    EXPECT_EQ(row, 10);
    // The rows are compared over the full 34 cells, trailing blanks included, so text left over to
    // the right of a line would show as well.
    EXPECT_EQ(frame_text(f, 12, 19, 34), "   F1 to Examine ALL Answers      ");
    EXPECT_EQ(frame_text(f, 15, 19, 34), "   F3 to Examine CORRECT Answers  ");
    EXPECT_EQ(frame_text(f, 18, 19, 34), "   F5 to Examine INCORRECT Answers");
    EXPECT_EQ(frame_text(f, 23, 19, 23), "             <ESC> EXIT");
    EXPECT_FALSE(frame_find(f, NO_MATCHES, nullptr, nullptr)) << dump;

    send_step(s, F1);
    ASSERT_TRUE(shows(START_LIST));
    f = capture(s);
    EXPECT_EQ(frame_text(f, 12, 19, 29), " F1   -  Start from beginning");
    EXPECT_EQ(frame_text(f, 14, 19, 29), " F3   -  Start at Question 11");
    EXPECT_EQ(frame_text(f, 16, 19, 29), " F5   -  Start at Question 21");
    EXPECT_EQ(frame_text(f, 23, 19, 23), "             <ESC> EXIT");
    EXPECT_FALSE(frame_find(f, "F1 to Examine", nullptr, nullptr)) << frame_dump(f);

    send_step(s, F1);
    ASSERT_TRUE(question(1));
    f = capture(s);
    EXPECT_EQ(frame_text(f, 1, 3, 20), "STUDENT: Robin Ames ");
    // Column 12 is the first cell after "STUDENT: ", which starts at 3, and column 54 the first
    // after "TOPIC: ", which starts at 47. The colour is checked on the values, not on the labels.
    EXPECT_EQ(frame_cell(f, 1, 12).fg, CYAN);
    EXPECT_EQ(frame_text(f, 1, 47, 29), "TOPIC: DATA REPRESENTATION   ");
    EXPECT_EQ(frame_cell(f, 1, 54).fg, CYAN);
    EXPECT_EQ(frame_cell(f, NUMBER_ROW, 15).text, "1");
    EXPECT_EQ(frame_cell(f, NUMBER_ROW, 15).fg, YELLOW);
    EXPECT_EQ(frame_text(f, 23, 1, 75), std::string(KEY_LINE) + " ");
    EXPECT_EQ(frame_text(f, 24, 0, 32), "  <ESC> OPTIONS :  <F1> HELP :  ");
    // The 34 counts cells, not bytes: each arrow is three bytes in UTF-8 but takes one cell, so
    // the expected string is 38 bytes long.
    EXPECT_EQ(frame_text(f, 24, 32, 34), "PASSAGE| Line <↑> <↓>, Full <Home>");
    EXPECT_EQ(frame_text(f, TEXT_ROW, TEXT_COL, 29), "Q1 asks which choice is best.");
    EXPECT_EQ(frame_cell(f, TEXT_ROW, TEXT_COL).fg, CYAN);
    EXPECT_EQ(strip_row(0), "P1 line 2");
    EXPECT_EQ(strip_row(5), "P1 line 7");
    EXPECT_EQ(frame_cell(f, STRIP_ROW, STRIP_COL).fg, CYAN);
    ASSERT_TRUE(frame_find(f, CHOICES_TITLE, &row, &col)) << frame_dump(f);
    EXPECT_EQ(row, 20);
    EXPECT_EQ(col, 26);
}

// One answer to one question, with the two labels as the window must show them, blanks included.
// The one colour holds for both labels.
struct choices_case {
    const char *name;
    int question;
    int code;
    const char *student_label;
    const char *best_label;
    int colour;
};
// GoogleTest finds PrintTo by argument-dependent lookup and uses it to name the parameter in its
// output, where it would otherwise print the bytes of the struct.
void PrintTo(const choices_case &c, std::ostream *os) { *os << c.name; }

class ChoicesWindow : public Vorexpl, public ::testing::WithParamInterface<choices_case> {};

TEST_P(ChoicesWindow, GreenWhenTheyAgreeRedWhenNot)
{
    const choices_case &c = GetParam();
    scores(codes_with(tc::all_correct(), c.question, c.code));
    ASSERT_TRUE(start());
    // Questions above 10 are reached from question 11 to keep the walk short. Question 14 takes
    // three Spaces from there, question 3 two from the beginning.
    ASSERT_TRUE(choose(1, c.question > 10 ? 3 : 1));
    int first = c.question > 10 ? 11 : 1;
    ASSERT_TRUE(question(first));
    for (int q = first + 1; q <= c.question; q++) ASSERT_TRUE(space_then_question(q));
    frame f = capture(s);
    EXPECT_EQ(frame_text(f, CHOICES_ROW, CHOICES_COL, 28), choices_text(c.student_label, c.best_label)) << frame_dump(f);
    for (int col = 0; col < 28; col++) {
        const cell &x = frame_cell(f, CHOICES_ROW, CHOICES_COL + col);
        // A blank cell shows no foreground, so its colour says nothing. Of the others, the bar
        // keeps light grey while both labels take the colour of the case.
        if (x.text == " ") continue;
        EXPECT_EQ(x.fg, x.text == "|" ? LIGHT_GREY : c.colour) << "column " << col << "\n" << frame_dump(f);
    }
    // The best choice's letter in reverse video in the question text.
    int best = tc::best_of(c.question);
    // Choice n stands n rows below the question's first line with its letter in the first column,
    // so the row of the best choice follows from its number.
    const cell &mark = frame_cell(f, TEXT_ROW + best, TEXT_COL);
    EXPECT_EQ(mark.text, std::string(1, tc::letter(c.question, best)));
    // Reverse video may reach the terminal as swapped colours, black on light grey, or as the
    // reverse attribute. Either one counts.
    EXPECT_TRUE((mark.fg == BLACK && mark.bg == LIGHT_GREY) || mark.reverse) << frame_dump(f);
    for (int choice = 1; choice <= 4; choice++) {
        if (choice == best) continue;
        EXPECT_EQ(frame_cell(f, TEXT_ROW + choice, TEXT_COL).fg, CYAN) << "choice " << choice;
    }
}

// Question 14 covers the letters F to J that even questions use. Codes 9 and 0 are separate cases,
// though both must read "skipped" and show in red.
INSTANTIATE_TEST_SUITE_P(
    Vorexpl, ChoicesWindow,
    ::testing::Values(choices_case{"best_answer", 3, tc::best_of(3), " C ", " C ", LIGHT_GREEN},
                      choices_case{"best_answer_F_to_J", 14, tc::best_of(14), " G ", " G ", LIGHT_GREEN},
                      choices_case{"wrong_answer", 2, tc::wrong_of(2), " H ", " G ", LIGHT_RED},
                      choices_case{"skipped", 13, 9, "skipped", " A ", LIGHT_RED},
                      choices_case{"unseen", 12, 0, "skipped", " J ", LIGHT_RED}),
    [](const ::testing::TestParamInfo<choices_case> &info) { return std::string(info.param.name); });

TEST_F(Vorexpl, F5AndF6Toggle)
{
    // With a wrong answer the explanation window has both parts, the student's choice and the best
    // answer, and the choices window is red.
    scores(codes_with(tc::all_correct(), 2, tc::wrong_of(2)));
    ASSERT_TRUE(start());
    ASSERT_TRUE(choose(1, 1));
    ASSERT_TRUE(question(1));
    ASSERT_TRUE(space_then_question(2));
    // The reference for both toggles: closing the explanation and bringing back the choices window
    // must each give this screen again.
    frame before = capture(s);

    send_step(s, F5);
    ASSERT_TRUE(shows(EXPLANATION_TITLE));
    frame f = capture(s);
    // n = 4 rows: the window's frame from row 14 to row 19.
    int row, col;
    ASSERT_TRUE(frame_find(f, EXPLANATION_TITLE, &row, &col));
    EXPECT_EQ(row, 14);
    // The bottom border stays at row 19 and the top follows from the number of rows inside: 19 - 4
    // - 1 = 14.
    EXPECT_EQ(frame_cell(f, 19, 3).text, "╚");
    const struct {
        int row;
        const char *text;
        int colour;
    } lines[] = {{15, " MY CHOICE:    H ", LIGHT_GREY},
                 {16, "Q2 choice H line 1", LIGHT_RED},
                 {17, " BEST ANSWER:  G ", LIGHT_GREY},
                 {18, "Q2 choice G line 1", LIGHT_GREEN}};
    for (const auto &line : lines) {
        EXPECT_EQ(frame_text(f, line.row, 4, static_cast<int>(strlen(line.text))), line.text) << frame_dump(f);
        // The colour is read at column 5 because the two heading lines begin with a blank at
        // column 4.
        EXPECT_EQ(frame_cell(f, line.row, 5).fg, line.colour) << line.text;
    }

    send_step(s, F5);
    ASSERT_TRUE(gone(EXPLANATION_TITLE));
    f = capture(s);
    for (int r = 0; r < 25; r++) EXPECT_EQ(frame_row_text(f, r), frame_row_text(before, r)) << r;

    send_step(s, F6);
    ASSERT_TRUE(gone(CHOICES_TITLE));
    // F6 must leave blanks where the labels and the bar were, not just take the title away.
    EXPECT_EQ(text_at(s, CHOICES_ROW, CHOICES_COL, 28), std::string(28, ' '));
    send_step(s, F6);
    ASSERT_TRUE(shows(CHOICES_TITLE));
    f = capture(s);
    for (int r = 0; r < 25; r++) EXPECT_EQ(frame_row_text(f, r), frame_row_text(before, r)) << r;
    // The comparison by rows covers the text only, so the colour of the student's letter, six
    // cells into the window, is checked by itself.
    EXPECT_EQ(frame_cell(f, CHOICES_ROW, CHOICES_COL + 6).fg, LIGHT_RED);

    // An explanation open at Space goes with the question.
    send_step(s, F5);
    ASSERT_TRUE(shows(EXPLANATION_TITLE));
    ASSERT_TRUE(space_then_question(3));
    EXPECT_FALSE(screen_contains(s, EXPLANATION_TITLE)) << screen_dump(s);
}

TEST_F(Vorexpl, ArrowsCloseAnExplanationOverTheStrip)
{
    // Question 1 answered wrong with explanations of 5 and 4 lines: n = 11,
    // the window's top row 7, over the strip.
    tc::question q = tc::test_question(1);
    // explain holds the number of explanation lines for each choice. The window adds a heading to
    // each part: 5 + 4 + 2 = 11 rows, and 19 - 11 - 1 = 7 for its top, which covers the strip's
    // rows 7 and 8.
    q.explain[q.best] = 5;
    q.explain[tc::wrong_of(1)] = 4;
    std::vector<tc::question> file = tc::file_questions(1);
    file[0] = q;
    // Replaces the first question file written in SetUp, whose element 0 is question 1. It has to
    // happen before the program starts.
    tc::write(dir + "/vors05.dat", tc::question_file(file));
    scores(codes_with(tc::all_correct(), 1, tc::wrong_of(1)));
    ASSERT_TRUE(start());
    ASSERT_TRUE(choose(1, 1));
    ASSERT_TRUE(question(1));
    send_step(s, F5);
    ASSERT_TRUE(shows(EXPLANATION_TITLE));
    int row, col;
    ASSERT_TRUE(frame_find(capture(s), EXPLANATION_TITLE, &row, &col));
    EXPECT_EQ(row, 7);
    send_key(s, VTERM_KEY_UP);
    ASSERT_TRUE(gone(EXPLANATION_TITLE));
    // The window being gone does not yet mean that the strip has been drawn again, so its new
    // first line gets a wait of its own.
    ASSERT_TRUE(ok(wait_until(s, [this](const session &) { return strip_row(0) == "P1 line 3"; }, "the strip moved")));
    EXPECT_EQ(strip_row(5), "P1 line 8");
    EXPECT_EQ(text_at(s, NUMBER_ROW, 3, 14), number_text(1));

    // Question 2's explanation (n = 4) leaves the strip free: it stays.
    ASSERT_TRUE(space_then_question(2));
    send_step(s, F5);
    ASSERT_TRUE(shows(EXPLANATION_TITLE));
    send_key(s, VTERM_KEY_DOWN);
    ASSERT_TRUE(ok(wait_until(s, [this](const session &) { return strip_row(0) == "P1 line 2"; }, "the strip moved")));
    // Allows time for a late closing to arrive. Without this wait the next check could pass just
    // before the window disappeared.
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS)) << s.error;
    EXPECT_TRUE(screen_contains(s, EXPLANATION_TITLE)) << screen_dump(s);
}

// ---- the first and last question -------------------------------------------------------------

TEST_F(Vorexpl, AllAnswersTurnAtQuestionFortyAndQuestionOne)
{
    scores(tc::all_correct());
    ASSERT_TRUE(start());
    ASSERT_TRUE(choose(1, 7));
    ASSERT_TRUE(question(31));
    for (int q = 32; q <= 40; q++) ASSERT_TRUE(space_then_question(q));
    send_text(s, " ");
    ASSERT_TRUE(message(LAST));
    // The message is set to the right in 34 cells with one blank after it: 18 blanks, 15
    // characters, 1 blank. Its text therefore starts at 11 + 18 = 29, where the colour is read.
    // -FIRST QUESTION- is one longer and has 17 blanks before it.
    EXPECT_EQ(text_at(s, MESSAGE_ROW, 11, 34), "                  -LAST QUESTION- ");
    EXPECT_EQ(cell_at(s, MESSAGE_ROW, 29).fg, LIGHT_RED);
    EXPECT_TRUE(screen_contains(s, "<SPACE BAR> CONTINUE  :  <ESC> EXIT"));
    // With all answers chosen the next question always passes the filter, so the overlay has no
    // reason to appear.
    EXPECT_FALSE(screen_contains(s, SEARCHING)) << "no search with all answers";
    ASSERT_TRUE(leave_message(LAST));
    ASSERT_TRUE(question(40)) << "Space shows question 40 again";
    send_text(s, " ");
    ASSERT_TRUE(message(LAST));
    // Esc at the message gives up the walk and goes back to the filter list. Space, just before,
    // went back to the question.
    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(filter_list());
    EXPECT_FALSE(screen_contains(s, tc::HELP_PAGE_0));
    EXPECT_FALSE(screen_contains(s, NO_MATCHES));

    ASSERT_TRUE(choose(1, 1));
    ASSERT_TRUE(question(1));
    send_step(s, F3);
    ASSERT_TRUE(message(FIRST));
    EXPECT_EQ(text_at(s, MESSAGE_ROW, 11, 34), "                 -FIRST QUESTION- ");
    ASSERT_TRUE(leave_message(FIRST));
    ASSERT_TRUE(question(1));
    send_step(s, F3);
    ASSERT_TRUE(message(FIRST));
    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(filter_list());
    // From the filter list Esc ends the program, while from a question or a message it leads to
    // this list.
    send_key(s, VTERM_KEY_ESCAPE);
    EXPECT_TRUE(ends_with(LEFT_NORMALLY));
}

// Crosses from one file's questions to the next in both directions: forward from 10 to 11, and
// backward from 11 to 10 and from 21 to 20. The last walk starts at 21, so stepping back needs a
// question from before its starting point.
TEST_F(Vorexpl, WalkingAcrossTheQuestionFiles)
{
    scores(tc::all_correct());
    ASSERT_TRUE(start());
    ASSERT_TRUE(choose(1, 1));
    ASSERT_TRUE(question(1));
    for (int q = 2; q <= 12; q++) ASSERT_TRUE(space_then_question(q));
    EXPECT_EQ(strip_row(0), "P4 line 2") << "question 12's passage";
    ASSERT_TRUE(then_question(F3, 11));
    ASSERT_TRUE(then_question(F3, 10));
    ASSERT_TRUE(then_question(F3, 9));
    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(filter_list());
    ASSERT_TRUE(choose(1, 5));
    ASSERT_TRUE(question(21));
    ASSERT_TRUE(then_question(F3, 20));
}

// ---- filters -------------------------------------------------------------------------

TEST_F(Vorexpl, CorrectOverATestWithNoCorrectAnswerFindsNothingOnce)
{
    scores(tc::all_wrong());
    ASSERT_TRUE(start());
    // The search starts at question 1 and has passed over every question when it reaches 40. It
    // can report no match at once, and -LAST QUESTION- must not appear.
    ASSERT_TRUE(choose(3, 1));
    ASSERT_TRUE(filter_list());
    ASSERT_TRUE(shows(NO_MATCHES));
    int row, col;
    ASSERT_TRUE(frame_find(capture(s), NO_MATCHES, &row, &col));
    EXPECT_EQ(row, 22);
    EXPECT_EQ(col, 30);
    EXPECT_EQ(cell_at(s, row, col).fg, LIGHT_MAGENTA);
    EXPECT_FALSE(screen_contains(s, SEARCHING)) << screen_dump(s);
    EXPECT_FALSE(screen_contains(s, LAST)) << screen_dump(s);

    // The next pass reports it no more.
    ASSERT_TRUE(choose(1, 1));
    ASSERT_TRUE(question(1));
    // The failed search ran through the later passages, so the strip has to be set back to passage
    // 1 for the question now shown.
    EXPECT_EQ(strip_row(0), "P1 line 2") << "the strip belongs to question 1";
    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(filter_list());
    EXPECT_FALSE(screen_contains(s, NO_MATCHES)) << screen_dump(s);
    send_key(s, VTERM_KEY_ESCAPE);
    EXPECT_TRUE(ends_with(LEFT_NORMALLY));
}

TEST_F(Vorexpl, AGraphAfterASearchThatFoundNothingGivesBackTheQuestion)
{
    // The search overlay and the graph share window 9: after a search that
    // found nothing, the graph must still bring back the screen it covered.
    std::vector<tc::question> file = tc::file_questions(1);
    file[2].graph = 1;
    tc::write(dir + "/vors05.dat", tc::question_file(file));
    tc::write(dir + "/vors01.g2", "");
    scores(tc::all_wrong());
    ASSERT_TRUE(start());
    ASSERT_TRUE(choose(3, 1));
    ASSERT_TRUE(shows(NO_MATCHES));
    ASSERT_TRUE(choose(1, 1));
    ASSERT_TRUE(question(1));
    ASSERT_TRUE(space_then_question(2));
    ASSERT_TRUE(space_then_question(3));
    ASSERT_TRUE(shows(" <F9> for GRAPH or SEE MANUAL "));
    EXPECT_EQ(cell_at(s, NUMBER_ROW, 26).fg, LIGHT_MAGENTA);
    frame before = capture(s);
    send_step(s, F9);
    ASSERT_TRUE(gone("Q3 asks which choice is best."));
    EXPECT_TRUE(picture_words_shown(capture(s), 0, 0, " QUESTION #3")) << screen_dump(s);
    send_text(s, " ");
    ASSERT_TRUE(shows("Q3 asks which choice is best."));
    frame after = capture(s);
    for (int r = 0; r < 25; r++) EXPECT_EQ(frame_row_text(after, r), frame_row_text(before, r)) << r;
}

TEST_F(Vorexpl, IncorrectOverATestWithEveryAnswerCorrectFindsNothing)
{
    scores(tc::all_correct());
    ASSERT_TRUE(start());
    ASSERT_TRUE(choose(5, 1));
    ASSERT_TRUE(shows(NO_MATCHES));
    ASSERT_TRUE(filter_list());
}

// The parameter is the start key. F1 is left out because a search from question 1 finds nothing
// without meeting a message.
class NothingPasses : public Vorexpl, public ::testing::WithParamInterface<int> {};

// From question 11, 21 or 31 the search meets -LAST QUESTION- first; turned
// back there it has passed over every question by question 1, and reports
// that nothing matches instead of going round for ever.
TEST_P(NothingPasses, FromAnyButTheFirstFileTheSearchTurnsOnceThenReportsNoMatches)
{
    scores(tc::all_wrong());
    ASSERT_TRUE(start());
    ASSERT_TRUE(choose(3, GetParam()));
    ASSERT_TRUE(message(LAST));
    EXPECT_FALSE(screen_contains(s, FIRST));
    // The overlay must still be there when the message comes up, and no question may have been
    // drawn, since none passed the filter.
    EXPECT_EQ(text_at(s, SEARCHING_ROW, SEARCHING_COL, 17), SEARCHING) << "the search overlay behind the message";
    EXPECT_EQ(cell_at(s, SEARCHING_ROW, SEARCHING_COL).fg, LIGHT_RED);
    EXPECT_FALSE(screen_contains(s, "QUESTION:")) << screen_dump(s);
    // Space turns the search round at question 40. On its way back to 1 it covers the questions
    // before the starting point, after which NO MATCHES FOUND must come in place of -FIRST
    // QUESTION-.
    ASSERT_TRUE(leave_message(LAST));
    ASSERT_TRUE(shows(NO_MATCHES));
    EXPECT_FALSE(screen_contains(s, FIRST)) << screen_dump(s);
    ASSERT_TRUE(filter_list());
}

INSTANTIATE_TEST_SUITE_P(Vorexpl, NothingPasses, ::testing::Values(3, 5, 7),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // Turns the start key into its question for the test name: F3 gives
                             // 10 * 2 / 2 + 1 = 11, F5 gives 21 and F7 gives 31. The
                             // multiplication is done first, so the division has no remainder.
                             return "from_question_" + std::to_string(10 * (info.param - 1) / 2 + 1);
                         });

TEST_F(Vorexpl, ASearchTurnedAtTheLastQuestionLandsOnTheLastThatPasses)
{
    // Question 7 is skipped and 36 is wrong, and both count as incorrect. From 31 the search finds
    // 36, and after that nothing up to 40. Turned round it meets 36 again, F3 goes on to 7, and
    // beyond 7 comes the turn at question 1.
    std::string codes = codes_with(codes_with(tc::all_correct(), 7, 9), 36, tc::wrong_of(36));
    scores(codes);
    ASSERT_TRUE(start());
    ASSERT_TRUE(choose(5, 7));
    ASSERT_TRUE(question(36));
    send_text(s, " ");
    ASSERT_TRUE(message(LAST));
    ASSERT_TRUE(leave_message(LAST));
    ASSERT_TRUE(question(36)) << "backward from 40";
    ASSERT_TRUE(then_question(F3, 7));
    send_step(s, F3);
    ASSERT_TRUE(message(FIRST));
    ASSERT_TRUE(leave_message(FIRST));
    ASSERT_TRUE(question(7)) << "forward from 1";
}

struct direction_case {
    const char *name;
    // F3 or the Space bar, pressed at question 2, sets the direction that the second walk is
    // expected to keep.
    step last_move;      // at question 2 of the first walk: F3 or the Space bar
    int shown;           // the first question of the second walk
};
void PrintTo(const direction_case &c, std::ostream *os) { *os << c.name; }

class DirectionKept : public Vorexpl, public ::testing::WithParamInterface<direction_case> {};

TEST_P(DirectionKept, ANewWalkSearchesTheWayTheStudentLastMoved)
{
    // Wrong answers at 5 and 15 only; the second walk starts at 11, which passes
    // no INCORRECT filter.
    scores(codes_with(codes_with(tc::all_correct(), 5, tc::wrong_of(5)), 15, tc::wrong_of(15)));
    ASSERT_TRUE(start());
    ASSERT_TRUE(choose(1, 1));
    ASSERT_TRUE(question(1));
    ASSERT_TRUE(space_then_question(2));
    const direction_case &c = GetParam();
    // The Space step carries no special key and leads on to question 3. F3 carries a function key
    // and leads back to question 1.
    if (c.last_move.key == VTERM_KEY_NONE) {
        ASSERT_TRUE(space_then_question(3));
    } else {
        ASSERT_TRUE(then_question(c.last_move, 1));
    }
    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(filter_list());
    // Question 11 was answered right, so the search must move off it at once: back to 5 after F3,
    // on to 15 after Space.
    ASSERT_TRUE(choose(5, 3));
    ASSERT_TRUE(question(c.shown));
}

INSTANTIATE_TEST_SUITE_P(Vorexpl, DirectionKept,
                         ::testing::Values(direction_case{"after_F3_backward", F3, 5},
                                           direction_case{"after_Space_forward", SPACE, 15}),
                         [](const ::testing::TestParamInfo<direction_case> &info) { return std::string(info.param.name); });

TEST_F(Vorexpl, AfterASearchTheStripBelongsToTheQuestionShown)
{
    // Questions 1 to 3 (passage 1) and 4 (passage 2) answered right, 5
    // (passage 2) wrong: the search from 1 passes into passage 2.
    scores(codes_with(tc::all_correct(), 5, tc::wrong_of(5)));
    ASSERT_TRUE(start());
    ASSERT_TRUE(choose(5, 1));
    ASSERT_TRUE(question(5));
    for (int r = 0; r < 6; r++) EXPECT_EQ(strip_row(r), "P2 line " + std::to_string(2 + r)) << screen_dump(s);
    send_key(s, VTERM_KEY_UP);
    ASSERT_TRUE(ok(wait_until(s, [this](const session &) { return strip_row(0) == "P2 line 3"; }, "the strip moved")));
    // Home opens the full passage, recognised by its title, which the strip does not show. End
    // closes it again.
    send_key(s, VTERM_KEY_HOME);
    ASSERT_TRUE(shows("PASSAGE 2 TITLE"));
    send_key(s, VTERM_KEY_END);
    ASSERT_TRUE(gone("PASSAGE 2 TITLE"));
}

TEST_F(Vorexpl, EscInTheStartListEndsTheProgram)
{
    scores(tc::all_correct());
    ASSERT_TRUE(start());
    send_step(s, F3);
    ASSERT_TRUE(shows(START_LIST));
    // Esc in this list ends the program rather than going back to the filter list.
    send_key(s, VTERM_KEY_ESCAPE);
    EXPECT_TRUE(ends_with(LEFT_NORMALLY));
}

TEST_F(Vorexpl, TheScoreFileIsOnlyRead)
{
    const std::string codes = codes_with(tc::all_correct(), 4, 9);
    scores(codes);
    // Taken after scores() has written the file and before the program starts, so a later time can
    // only come from the run.
    fs::file_time_type before = fs::last_write_time(dir + "/ss_vor.dat");
    ASSERT_TRUE(start());
    ASSERT_TRUE(choose(1, 1));
    ASSERT_TRUE(question(1));
    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(filter_list());
    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    const std::string after = read_bytes(dir + "/ss_vor.dat");
    EXPECT_EQ(after, tc::score_file("Robin Ames", codes));
    // The bytes alone would not show a file rewritten with the same content, but the time of its
    // last change would. Both are read after the program has ended, which covers a write on the
    // way out.
    EXPECT_EQ(fs::last_write_time(dir + "/ss_vor.dat"), before);
}

TEST_F(Vorexpl, AMissingQuestionFileIsFatal)
{
    scores(tc::all_correct());
    // The file for the questions from 21 on. The start up to the filter list works without it, and
    // the program stops only when F5 in the start list asks for it.
    fs::remove(dir + "/vors07.dat");
    ASSERT_TRUE(start());
    ASSERT_TRUE(choose(1, 5));
    ASSERT_TRUE(wait_exit(s)) << s.error;
    EXPECT_TRUE(s.end.exited);
    EXPECT_EQ(s.end.status, 99);
    EXPECT_TRUE(screen_contains(s, "ERROR : can't open file READ_FILE")) << screen_dump(s);
}

// ---- the shipped content ------------------------------------------------------------------

TEST_F(Vorexpl, EveryShippedQuestionWithItsExplanation)
{
    // Takes away the test content from SetUp together with the directory, which is then made again
    // for the shipped files. The score file is written after the copy, so it is the one the
    // program reads.
    fs::remove_all(dir);
    fs::create_directories(dir);
    copy_regular_files(CONTENT_DIR, dir);
    // Every choice, skipped and unseen answers in turn.
    const char pattern[] = "12349031";
    std::string codes;
    // The pattern repeats every eight questions. Question 1 takes index 1, code 2; question 4 is
    // skipped, question 5 unseen, and question 8 takes index 0, code 1.
    for (int q = 1; q <= 40; q++) codes += pattern[q % 8];
    scores(codes);
    launch l;
    l.program = VOREXPL_PROGRAM;
    l.directory = dir;
    ASSERT_TRUE(start_session(s, l)) << s.error;
    ASSERT_TRUE(shows("EXPLANATION MODE"));
    send_text(s, " ");
    ASSERT_TRUE(filter_list());
    ASSERT_TRUE(choose(1, 1));
    for (int q = 1; q <= 40; q++) {
        ASSERT_TRUE(question(q));
        frame f = capture(s);
        EXPECT_TRUE(frame_find(f, "TOPIC: ", nullptr, nullptr)) << frame_dump(f);
        // The student's label as the answer code gives it (odd questions
        // A B C D, even F G H J), and the best answer's.
        int code = codes[q - 1] - '0';
        // For an odd question code 2 gives " B ", for an even one code 3 gives " H ". Codes 9 and
        // 0 have no letter and give "skipped".
        std::string student = code >= 1 && code <= 4 ? std::string(" ") + (q % 2 ? "ABCD" : "FGHJ")[code - 1] + " "
                                                     : "skipped";
        // The best answer is read from the screen. It then has to agree with the window's colour
        // and with the heading in the explanation.
        std::string best = frame_text(f, CHOICES_ROW, CHOICES_COL + 17, 3);
        EXPECT_EQ(frame_text(f, CHOICES_ROW, CHOICES_COL, 28), choices_text(student, best)) << frame_dump(f);
        bool correct = student == best;
        EXPECT_EQ(frame_cell(f, CHOICES_ROW, CHOICES_COL + 18).fg, correct ? LIGHT_GREEN : LIGHT_RED) << q;
        send_step(s, F5);
        ASSERT_TRUE(shows(EXPLANATION_TITLE)) << "question " << q;
        f = capture(s);
        int row, col;
        ASSERT_TRUE(frame_find(f, " BEST ANSWER: " + best, &row, &col)) << frame_dump(f);
        EXPECT_EQ(frame_cell(f, row + 1, 4).fg, LIGHT_GREEN) << frame_dump(f);
        // The student's part appears only when the answer differs from the best one. The colon and
        // blanks in the text searched for keep it apart from the title of the choices window.
        EXPECT_EQ(frame_find(f, " MY CHOICE:  ", nullptr, nullptr), !correct) << frame_dump(f);
        if (!correct) {
            ASSERT_TRUE(frame_find(f, " MY CHOICE:   " + student, &row, &col)) << frame_dump(f);
            EXPECT_EQ(frame_cell(f, row + 1, 4).fg, LIGHT_RED) << frame_dump(f);
        }
        int top, left;
        ASSERT_TRUE(frame_find(f, EXPLANATION_TITLE, &top, &left));
        EXPECT_GE(top, 0);
        send_step(s, F5);
        ASSERT_TRUE(gone(EXPLANATION_TITLE)) << "question " << q;
        // Leads to the next question, which the loop waits for at its top. After question 40 it
        // brings up -LAST QUESTION-, awaited below the loop.
        send_text(s, " ");
    }
    ASSERT_TRUE(message(LAST));
    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(filter_list());
    send_key(s, VTERM_KEY_ESCAPE);
    EXPECT_TRUE(ends_with(LEFT_NORMALLY));
}

}  // namespace
