// vortutor as a student meets it: the real program on a terminal, over small
// question files whose every line says what it is, keys typed as the terminal
// sends them, the screen read as it is shown, and the score file it leaves.
// One case walks the shipped content from the first question to the last.
#include "e2e/base.h"
#include "coach/question_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// Where things stand on the screen (window 0 spans rows 0-24 and columns 0-78
// without a frame; its position (r, c) is screen position (r + 1, c + 1)).
constexpr int STUDENT_ROW = 1, NAME_COL = 12, TOPIC_COL = 47;

const char TITLE[] = " VOR SCIENCE - [Tutorial Mode] ";
const char NAME[] = "Kim Okafor";
// The longer line begins with the whole of ANSWER_KEYS, so a check that the hint is not on offer
// has to read past column 41 of the text: MissedTwice compares ANSWER_KEYS padded with blanks to
// 75.
const char MISS_KEYS[] = " <SPACE BAR> CONTINUE :  <F5> EXPLANATION :  <F2> HINT";
const char ANSWER_KEYS[] = " <SPACE BAR> CONTINUE :  <F5> EXPLANATION";
// Both notices are 16 columns wide. LAST_QUESTION keeps its trailing blank because the end table's
// notice is read back as exactly 16 cells.
const char LAST_QUESTION[] = "-LAST QUESTION- ";
const char TEST_COMPLETED[] = "-TEST COMPLETED-";

// The fixture test: question q has the best answer (q - 1) mod 4 + 1, the
// letters A-D when q is odd and F-J when it is even, topic (q - 1) mod 3 + 1,
// and the passage of its file.
fixture::question test_question(int q)
{
    // The values follow from q alone, so a test can work out the right key without reading a file.
    // Question 34 gives best 33 % 4 + 1 = 2, letters F-J, topic 33 % 3 + 1 = 1 and passage 33 / 10
    // + 1 = 4; its best key is therefore G.
    fixture::question f;
    f.number = q;
    f.best = (q - 1) % 4 + 1;
    f.choice_set = q % 2 == 0 ? 1 : 0;
    f.topic = (q - 1) % 3 + 1;
    f.passage = (q - 1) / 10 + 1;
    return f;
}
// The letter a student types for choice 1-4 of question q; it depends on the question's letter
// set, so choice 1 is A on question 1 and F on question 2.
std::string key_of(int q, int choice) { return std::string(1, fixture::key_of(test_question(q), choice)); }
std::string best_key(int q) { return key_of(q, test_question(q).best); }

// Four characters for a question of one or two digits: 7 gives "  7 " and 40 gives " 40 ". With
// "QUESTION: " before it that makes the 14 columns the tests read at NUMBER_COL.
std::string number_text(int q)
{
    char text[8];
    snprintf(text, sizeof text, " %2d ", q);
    return text;
}
// Forty score codes with the questions before first_unseen answered by their best choice and the
// rest '0', which makes the program resume at first_unseen. codes_with(4) is "123" and 37 zeros; 1
// leaves the whole test open and 41 leaves nothing open. The digit repeats the formula for best in
// test_question, and the two have to change together.
std::string codes_with(int first_unseen)
{
    std::string codes;
    for (int q = 1; q <= 40; q++) codes += q < first_unseen ? static_cast<char>('0' + (q - 1) % 4 + 1) : '0';
    return codes;
}

// Each test gets a directory of fixture files, adds a score file that decides where the program
// resumes, drives the session with act() and waits with shows(), gone() or question_shown(). The
// score file is compared after ends_with(), once the program can write no more, except where a
// test is about saving during the run.
class Vortutor : public program_test {
protected:

    // Lays out four question files of ten questions, four passages and the help file. No score
    // file is written here: a test has to call write_scores before it starts the program, and
    // MissingScoreFile depends on its absence.
    void SetUp() override
    {
        ASSERT_TRUE(make_dir("vortutor-e2e"));
        for (int file = 1; file <= 4; file++) write_question_file(file, 10);
        for (int p = 1; p <= 4; p++) write_file("vors0" + std::to_string(p) + ".p1", fixture::passage_file(p, 20));
        write_file("vor_st.hlp", fixture::help_file());
    }
    // Question file 1-4 holding the first count questions of its ten.
    void write_question_file(int file, int count) const
    {
        // File 2 starts at question 10 * (2 - 1) + 1 = 11 and is written as vors06.dat. Calling
        // this again with a smaller count replaces the file from SetUp with a shorter one, as the
        // tests of a short last file do.
        std::vector<fixture::question> qs;
        for (int i = 0; i < count; i++) qs.push_back(test_question(10 * (file - 1) + i + 1));
        write_file("vors0" + std::to_string(file + 4) + ".dat", fixture::question_file(qs));
    }
    // Writes name, two lines of 1234, status, 42 and the codes, one to a line, with no newline
    // after the codes: the codes are the last 40 bytes of the file.
    void write_scores(const std::string &codes, int status = 1) const
    {
        write_file("ss_vor.dat", std::string(NAME) + "\n1234\n1234\n" + std::to_string(status) + "\n42\n" + codes);
    }
    // What the program wrote: status and codes, after checking that name,
    // time and the reserved number came through unchanged.
    ::testing::AssertionResult scores_are(int status, const std::string &codes) const
    {
        // The whole file is compared byte for byte, so the layout here must stay the same as in
        // write_scores; a changed name, time or line end fails as surely as a wrong code.
        std::string expected = std::string(NAME) + "\n1234\n1234\n" + std::to_string(status) + "\n42\n" + codes;
        std::string written = read_file("ss_vor.dat");
        if (written != expected)
            return ::testing::AssertionFailure() << "score file\n" << written << "\nexpected\n" << expected;
        return ::testing::AssertionSuccess();
    }

    // Returns once the session is started, without waiting for a screen. Tests that expect an
    // error, the completed table or no question at all use this instead of start_at.
    bool start()
    {
        launch l;
        l.program = VORTUTOR_PROGRAM;
        l.directory = dir;
        return start_session(s, l);
    }
    // Question q on screen with the X in the box it starts in, waiting.
    ::testing::AssertionResult question_shown(int q, int x_box = 0)
    {
        // Three places have to agree before the question counts as shown: its number, its first
        // text line and the X in the expected box. The number alone would not do, since it is also
        // on screen while an explanation is open. The wait for quiet lets the rest of the screen
        // arrive before a test captures it. The text is the fixture's, so shipped questions cannot
        // be checked with this.
        std::string line = fixture::question_line(q);
        std::string number = "QUESTION: " + number_text(q);
        if (!wait_until(s,
                        [&](const session &t) {
                            return text_at(t, NUMBER_ROW, NUMBER_COL, 14) == number &&
                                   text_at(t, TEXT_ROW, TEXT_COL, static_cast<int>(line.size())) == line &&
                                   cell_at(t, SELECTOR_ROW, box_col(x_box)).text == "X";
                        },
                        "question " + std::to_string(q)) ||
            !wait_quiet(s))
            return ::testing::AssertionFailure() << s.error;
        return ::testing::AssertionSuccess();
    }
    // Starts the program and goes past the introduction to question q.
    ::testing::AssertionResult start_at(int q)
    {
        // Only checks where the program lands; the score file written beforehand is what takes it
        // to q. The first help page must be up before Space is sent, so that the key is pressed at
        // the introduction.
        if (!start()) return ::testing::AssertionFailure() << s.error;
        if (!wait_for_text(s, fixture::help_page_text(0))) return ::testing::AssertionFailure() << s.error;
        if (!act({SPACE})) return ::testing::AssertionFailure() << s.error;
        return question_shown(q);
    }
    // The row of a topic in the SESSION STATUS table (window 6, rows 14-24).
    std::string topic_row(int topic) const { return text_at(s, 17 + topic, 11, 47); }
    // Builds the 47 columns that topic_row reads: a blank, a name of 23 characters, then the three
    // counts right-aligned in two columns each. The counts are questions seen, found on the first
    // try and found on the second; a question missed twice adds to seen alone.
    static std::string counts_row(const char *name, int seen, int try1, int try2)
    {
        char line[64];
        snprintf(line, sizeof line, " %s   %2d        %2d      %2d", name, seen, try1, try2);
        return line;
    }
    // The explanation window of a choice: its title row and first text row.
    static int explanation_top(int q, int choice) { return 20 - test_question(q).explain[choice]; }
    // Puts the shipped files into the test's directory, where SetUp has already written the
    // fixture's. Call it before shipped_headers, which reads the question files from that
    // directory, and before the program starts.
    void copy_shipped_content() const
    {
        copy_regular_files(CONTENT_DIR, dir);
    }
    // The header lines of the 40 questions of the copied content, as fields.
    std::vector<std::vector<std::string>> shipped_headers() const
    {
        std::vector<std::vector<std::string>> headers;
        for (int file = 5; file <= 8; file++) {
            std::ifstream in(path("vors0" + std::to_string(file) + ".dat"));
            std::vector<std::string> lines;
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            size_t start = 3;
            for (int block = 0; block < 10 && start <= lines.size(); block++) {
                std::vector<std::string> fields;
                // Takes at most 16 fields of three characters and drops an incomplete one at the
                // end of the line.
                for (size_t at = 0; at + 3 <= lines[start - 1].size() && fields.size() < 16; at += 3)
                    fields.push_back(lines[start - 1].substr(at, 3));
                headers.push_back(fields);
                if (block < 9) start += static_cast<size_t>(atoi(lines[0].substr(3 + 3 * block, 3).c_str()));
            }
        }
        return headers;
    }
    // Field n counted from 0; a field the line does not have reads as 0, as does a blank one. The
    // tests use field 7 for the best choice, 13 for the letter set (not 0 means F-J), 14 for the
    // topic and 15 for the graph.
    static int header_field(const std::vector<std::string> &fields, size_t n)
    {
        return n < fields.size() ? atoi(fields[n].c_str()) : 0;
    }
};

// Indexed by topic number, so entry 0 is only a filler. The three names are padded to 23
// characters: with "TOPIC:" they fill the 29 columns read on the student line, and they keep the
// counts of the status table in their columns.
const char *const TOPIC_NAMES[4] = {" ", " DATA REPRESENTATION   ", " RESEARCH SUMMARIES    ",
                                    " CONFLICTING VIEWPOINTS"};

TEST_F(Vortutor, TheQuestionScreen)
{
    write_scores(codes_with(1));
    ASSERT_TRUE(start());
    ASSERT_TRUE(shows(fixture::help_page_text(0)));  // the introduction first
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(question_shown(1));
    frame f = capture(s);
    EXPECT_EQ(frame_text(f, 0, 23, 31), TITLE);
    EXPECT_EQ(frame_text(f, STUDENT_ROW, 3, 9 + strlen(NAME)), std::string("STUDENT: ") + NAME);
    EXPECT_EQ(frame_cell(f, STUDENT_ROW, NAME_COL).fg, CYAN);
    EXPECT_EQ(frame_text(f, STUDENT_ROW, TOPIC_COL, 29), std::string("TOPIC:") + TOPIC_NAMES[1]);
    EXPECT_EQ(frame_cell(f, STUDENT_ROW, TOPIC_COL + 7).fg, CYAN);
    EXPECT_EQ(frame_cell(f, NUMBER_ROW, NUMBER_COL + 11).fg, YELLOW);
    EXPECT_EQ(frame_text(f, NUMBER_ROW, 25, 30), std::string(30, ' '));  // no graph
    for (int c = 1; c <= 4; c++)
        EXPECT_EQ(frame_text(f, TEXT_ROW + c, TEXT_COL, 30), padded(fixture::choice_line(test_question(1), c), 30));
    EXPECT_EQ(frame_cell(f, TEXT_ROW, TEXT_COL).fg, CYAN);
    EXPECT_EQ(frame_text(f, LETTER_ROW, 1, 24), "  A      B      C      D");
    EXPECT_EQ(frame_text(f, SELECTOR_ROW, 1, 27), " [X]    [ ]    [ ]    [ ] :");
    EXPECT_EQ(frame_cell(f, SELECTOR_ROW, box_col(0)).fg, CYAN);
    EXPECT_EQ(std::make_pair(f.cursor_row, f.cursor_col), std::make_pair(SELECTOR_ROW, box_col(0)))
        << "the hidden cursor stands on the X";
    EXPECT_EQ(frame_text(f, KEY_ROW, 0, 41), "  <ESC> EXIT :  <F1> HELP :  <F8> STATUS ");
    EXPECT_EQ(frame_text(f, KEY_ROW, 41, 37), ":  PASSAGE| Line <↑> <↓>, Full <Home>");
    EXPECT_EQ(frame_text(f, 3, 4, 20), padded(fixture::passage_line(1, 2), 20));  // the strip from line 2
    // The second question's letters.
    ASSERT_TRUE(act({typed("a")}));
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(question_shown(2));
    EXPECT_EQ(text_at(s, LETTER_ROW, 1, 24), "  F      G      H      J");
    EXPECT_EQ(text_at(s, STUDENT_ROW, TOPIC_COL, 29), std::string("TOPIC:") + TOPIC_NAMES[2]);
    EXPECT_EQ(text_at(s, NUMBER_ROW, NUMBER_COL, 14), "QUESTION:   2 ");
}

TEST_F(Vortutor, BestAnswerOnTheFirstTry)
{
    write_scores(codes_with(1));
    ASSERT_TRUE(start_at(1));
    ASSERT_TRUE(act({typed("a")}));
    int top = explanation_top(1, 1);
    ASSERT_TRUE(shows(" BEST ANSWER A "));
    frame f = capture(s);
    EXPECT_EQ(frame_text(f, top, 3, 1), "╔");
    // The text rows run from top + 1 to 20, one for each line of the explanation; the colour tells
    // a best answer (light green) from a miss (light red).
    for (int i = 1; i <= test_question(1).explain[1]; i++) {
        EXPECT_EQ(frame_text(f, top + i, 4, 40), padded(fixture::explanation_line(1, 1, i), 40));
        EXPECT_EQ(frame_cell(f, top + i, 4).fg, LIGHT_GREEN);
    }
    // The letter of the best answer in reverse video.
    EXPECT_EQ(frame_text(f, TEXT_ROW + 1, TEXT_COL, 2), "A ");
    EXPECT_EQ(frame_cell(f, TEXT_ROW + 1, TEXT_COL).fg, BLACK);
    EXPECT_EQ(frame_cell(f, TEXT_ROW + 1, TEXT_COL).bg, LIGHT_GREY);
    // Once the question is answered no letter can be chosen, so the letter row is blank and the
    // selector row carries the key line instead of the boxes.
    EXPECT_EQ(frame_text(f, LETTER_ROW, 1, 63), std::string(63, ' '));
    EXPECT_EQ(frame_text(f, SELECTOR_ROW, 1, 75), padded(ANSWER_KEYS, 75));

    ASSERT_TRUE(act({F8}));
    ASSERT_TRUE(shows(" SESSION STATUS "));
    // Question 1 belongs to topic 1 and counts as seen and found on try 1. Topic 2 stays at zero
    // because question 2 has not come up yet.
    EXPECT_EQ(topic_row(1), counts_row(TOPIC_NAMES[1], 1, 1, 0));
    EXPECT_EQ(topic_row(2), counts_row(TOPIC_NAMES[2], 0, 0, 0));
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(gone(" SESSION STATUS "));
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(question_shown(2));
    EXPECT_TRUE(screen_contains(s, "  F      G      H      J"));
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    // Question 2 was on screen when Esc was pressed but had no choice made, so its code stays 0
    // and the status is 5, unfinished.
    EXPECT_TRUE(scores_are(5, "1" + std::string(39, '0')));
}

TEST_F(Vortutor, BestAnswerOnTheSecondTry)
{
    write_scores(codes_with(1));
    ASSERT_TRUE(start_at(1));
    ASSERT_TRUE(act({typed("b")}));
    ASSERT_TRUE(shows(" INCORRECT CHOICE B "));
    frame f = capture(s);
    int top = explanation_top(1, 2);
    for (int i = 1; i <= test_question(1).explain[2]; i++) {
        EXPECT_EQ(frame_text(f, top + i, 4, 40), padded(fixture::explanation_line(1, 2, i), 40));
        EXPECT_EQ(frame_cell(f, top + i, 4).fg, LIGHT_RED);
    }
    EXPECT_EQ(frame_text(f, TEXT_ROW + 2, TEXT_COL, 1), "*");  // over the letter B
    EXPECT_EQ(frame_cell(f, TEXT_ROW + 2, TEXT_COL).fg, LIGHT_RED);
    EXPECT_EQ(frame_text(f, LETTER_ROW, 1, 63), std::string(63, ' '));
    EXPECT_EQ(frame_text(f, SELECTOR_ROW, 1, 63), padded(MISS_KEYS, 63));

    // The second try: the first miss keeps its red "*", the X starts in box 0.
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(question_shown(1, 0));
    f = capture(s);
    EXPECT_EQ(frame_text(f, LETTER_ROW, 1, 24), "  A      B      C      D");
    // The missed box shows a "*" in place of its blank, beside the "*" that stays over the letter
    // in the question text.
    EXPECT_EQ(frame_text(f, SELECTOR_ROW, 1, 27), " [X]    [*]    [ ]    [ ] :");
    EXPECT_EQ(frame_cell(f, SELECTOR_ROW, box_col(1)).fg, LIGHT_RED);
    EXPECT_FALSE(screen_contains(s, " INCORRECT CHOICE "));
    // B again, or Enter on its box, is refused: only the X moves back.
    ASSERT_TRUE(act({typed("b")}));
    EXPECT_EQ(text_at(s, SELECTOR_ROW, 1, 27), " [X]    [*]    [ ]    [ ] :");
    // With the X moved onto the missed box the "*" still covers it, so no X is visible in the row.
    // Enter there sends the X back to box 0 and opens no explanation.
    ASSERT_TRUE(act({press(VTERM_KEY_RIGHT)}));
    EXPECT_EQ(text_at(s, SELECTOR_ROW, 1, 27), " [ ]    [*]    [ ]    [ ] :");
    ASSERT_TRUE(act({ENTER}));
    EXPECT_EQ(text_at(s, SELECTOR_ROW, 1, 27), " [X]    [*]    [ ]    [ ] :");
    EXPECT_FALSE(screen_contains(s, " INCORRECT CHOICE "));
    // A capital letter is taken like the small one sent in the other tests.
    ASSERT_TRUE(act({typed("A")}));
    ASSERT_TRUE(shows(" BEST ANSWER A "));
    EXPECT_EQ(text_at(s, TEXT_ROW + 2, TEXT_COL, 1), "*");
    ASSERT_TRUE(act({F8}));
    ASSERT_TRUE(shows(" SESSION STATUS "));
    // One question seen, none found on try 1, one found on try 2: the miss itself has no column of
    // its own.
    EXPECT_EQ(topic_row(1), counts_row(TOPIC_NAMES[1], 1, 0, 1));
    ASSERT_TRUE(act({SPACE, ESC}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_TRUE(scores_are(5, "2" + std::string(39, '0')));  // the first choice is the one kept
}

TEST_F(Vortutor, MissedTwice)
{
    write_scores(codes_with(1));
    ASSERT_TRUE(start_at(1));
    // The first miss and the Space after it lead to the second try; waiting for the question keeps
    // the next letter from being sent while the explanation is still up.
    ASSERT_TRUE(act({typed("b"), SPACE}));
    ASSERT_TRUE(question_shown(1));
    ASSERT_TRUE(act({typed("c")}));
    ASSERT_TRUE(shows(" INCORRECT CHOICE C "));
    frame f = capture(s);
    EXPECT_EQ(frame_text(f, SELECTOR_ROW, 1, 75), padded(ANSWER_KEYS, 75));  // the long key line, no hint
    EXPECT_EQ(frame_text(f, TEXT_ROW + 3, TEXT_COL, 1), "*");
    EXPECT_EQ(frame_text(f, explanation_top(1, 3) + 1, 4, 30), padded(fixture::explanation_line(1, 3, 1), 30));
    ASSERT_TRUE(act({SPACE}));
    // After a second miss Space does not go on to the next question but shows the best answer, so
    // two misses need one more Space than a correct second try.
    ASSERT_TRUE(shows(" BEST ANSWER A "));
    f = capture(s);
    EXPECT_FALSE(frame_find(f, " INCORRECT CHOICE ", nullptr, nullptr));
    EXPECT_EQ(frame_text(f, TEXT_ROW + 1, TEXT_COL, 2), "A ");
    EXPECT_EQ(frame_cell(f, TEXT_ROW + 1, TEXT_COL).bg, LIGHT_GREY);
    EXPECT_EQ(frame_text(f, TEXT_ROW + 2, TEXT_COL, 1), "*");
    EXPECT_EQ(frame_text(f, TEXT_ROW + 3, TEXT_COL, 1), "*");
    ASSERT_TRUE(act({F8}));
    ASSERT_TRUE(shows(" SESSION STATUS "));
    EXPECT_EQ(topic_row(1), counts_row(TOPIC_NAMES[1], 1, 0, 0));
    // The first Space closes the status table, the second leaves the best answer for question 2.
    ASSERT_TRUE(act({SPACE, SPACE}));
    ASSERT_TRUE(question_shown(2));
}

TEST_F(Vortutor, F5HidesAndShowsTheExplanationOfAMiss)
{
    write_scores(codes_with(1));
    ASSERT_TRUE(start_at(1));
    frame before = capture(s);
    ASSERT_TRUE(act({typed("d")}));
    ASSERT_TRUE(shows(" INCORRECT CHOICE D "));
    frame shown = capture(s);
    int top = explanation_top(1, 4);
    ASSERT_TRUE(act({F5}));
    ASSERT_TRUE(gone(" INCORRECT CHOICE D "));
    frame hidden = capture(s);
    // Hiding the window has to bring back what was under it. Only the window's rows, top to 21,
    // are compared with the frame taken before the choice: the choice also blanked the letter row
    // and changed the key line, so the screen as a whole is no longer the same.
    for (int row = top; row <= 21; row++) EXPECT_EQ(frame_row_text(hidden, row), frame_row_text(before, row)) << row;
    ASSERT_TRUE(act({F5}));
    ASSERT_TRUE(shows(" INCORRECT CHOICE D "));
    for (int row = top; row <= 21; row++) EXPECT_EQ(row_text(s, row), frame_row_text(shown, row)) << row;
    // The Space bar after F5 has hidden it goes on without touching the screen under it.
    ASSERT_TRUE(act({F5, SPACE}));
    ASSERT_TRUE(question_shown(1));
    for (int row = top; row <= 21; row++) EXPECT_EQ(row_text(s, row), frame_row_text(hidden, row)) << row;
    ASSERT_TRUE(act({typed("a")}));
    ASSERT_TRUE(shows(" BEST ANSWER A "));
    ASSERT_TRUE(act({F5}));
    ASSERT_TRUE(gone(" BEST ANSWER A "));
    ASSERT_TRUE(act({F5}));
    ASSERT_TRUE(shows(" BEST ANSWER A "));
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(question_shown(2));
}

TEST_F(Vortutor, TheHintAfterAFirstMiss)
{
    write_scores(codes_with(1));
    ASSERT_TRUE(start_at(1));
    ASSERT_TRUE(act({typed("c")}));
    ASSERT_TRUE(shows(" INCORRECT CHOICE C "));
    frame miss = capture(s);
    // The first line of the hint stands for its window in the waits below; the word HINT would not
    // do, because the key line of a first miss contains it as well.
    const std::string hint = fixture::hint_line(1, 1);
    ASSERT_TRUE(act({F2}));
    ASSERT_TRUE(shows(hint));
    int n = test_question(1).hint;
    // The hint window is placed like an explanation: n lines end on row 20 and the title is on row
    // 20 - n. The corners checked below put its frame at columns 1 and 75 and its bottom edge on
    // row 21.
    EXPECT_EQ(text_at(s, 20 - n, 35, 6), " HINT ");
    frame f = capture(s);
    EXPECT_EQ(frame_text(f, 20 - n, 1, 1), "╓");
    EXPECT_EQ(frame_text(f, 21, 75, 1), "╜");
    for (int i = 1; i <= n; i++) {
        EXPECT_EQ(frame_text(f, 20 - n + i, 2, 30), padded(fixture::hint_line(1, i), 30));
        EXPECT_EQ(frame_cell(f, 20 - n + i, 2).fg, LIGHT_MAGENTA);
    }
    ASSERT_TRUE(act({F2}));
    ASSERT_TRUE(gone(hint));
    // The hint lies over the explanation of the miss, so closing it has to restore that window
    // too; the full 25 rows are compared with the frame taken before F2.
    for (int row = 0; row < 25; row++) EXPECT_EQ(row_text(s, row), frame_row_text(miss, row)) << row;
    // Space with the hint shown: both windows go, the second try begins.
    ASSERT_TRUE(act({F2}));
    ASSERT_TRUE(shows(hint));
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(question_shown(1));
    EXPECT_FALSE(screen_contains(s, " HINT "));
    EXPECT_FALSE(screen_contains(s, hint));
    EXPECT_FALSE(screen_contains(s, " INCORRECT CHOICE "));
}

// Esc in each state of a question: what the score file keeps, and where the
// next run starts.
struct esc_case {
    const char *what;
    std::vector<step> before;
    // The code is the first choice made, whatever followed it: b is choice 2, so every case that
    // begins with it expects "2".
    std::string code;  // of question 1
    // A question with a first choice counts as done even when Esc came before its best answer was
    // found, so the next run starts at 2; without a choice it starts at 1 again.
    int resumes_at;
};
class EscAtEachState : public Vortutor, public ::testing::WithParamInterface<esc_case> {};

TEST_P(EscAtEachState, KeepsTheFirstChoiceAndResumes)
{
    const esc_case &c = GetParam();
    // The file starts with status 4, so the 5 expected below must have been written by the run.
    write_scores(codes_with(1), 4);
    ASSERT_TRUE(start_at(1));
    ASSERT_TRUE(act(c.before));
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_TRUE(scores_are(5, c.code + std::string(39, '0')));
    // A second run over the file the first one left; nothing is rewritten in between, so it proves
    // that the saved codes lead to the right question.
    ASSERT_TRUE(start_at(c.resumes_at));
}

INSTANTIATE_TEST_SUITE_P(
    Vortutor, EscAtEachState,
    ::testing::Values(esc_case{"first_try", {}, "0", 1}, esc_case{"first_miss", {typed("b")}, "2", 2},
                      esc_case{"second_try", {typed("b"), SPACE}, "2", 2},
                      esc_case{"second_miss", {typed("b"), SPACE, typed("c")}, "2", 2},
                      esc_case{"best_after_two_misses", {typed("b"), SPACE, typed("c"), SPACE}, "2", 2},
                      esc_case{"best_shown", {typed("a")}, "1", 2},
                      esc_case{"in_help_then_question", {F1, ESC, SPACE}, "0", 1}),
    [](const ::testing::TestParamInfo<esc_case> &info) { return std::string(info.param.what); });

// Question 40: the status written depends on its code alone.
struct last_case {
    const char *what;
    std::vector<step> keys;  // to the end of the run
    // The digit expected for question 40 in the score file; its letters are F, G, H and J, so f
    // gives '1', g '2' and j '4'.
    char code40;
    int status;
};
class QuestionForty : public Vortutor, public ::testing::WithParamInterface<last_case> {};

TEST_P(QuestionForty, StatusFiveOrEight)
{
    const last_case &c = GetParam();
    // Questions 1 to 39 are answered and 40 is open, so the result depends on this one question.
    // In the cases below one first choice, even a wrong one, is enough for status 8; Esc before it
    // leaves status 5.
    write_scores(codes_with(40), 1);
    ASSERT_TRUE(start_at(40));
    ASSERT_TRUE(act(c.keys));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    std::string codes = codes_with(40);
    codes[39] = c.code40;
    EXPECT_TRUE(scores_are(c.status, codes));
}

INSTANTIATE_TEST_SUITE_P(
    Vortutor, QuestionForty,
    ::testing::Values(last_case{"esc_before_the_first_choice", {ESC}, '0', 5},
                      last_case{"esc_after_a_first_miss", {typed("f"), ESC}, '1', 8},
                      last_case{"esc_at_the_best_answer", {typed("j"), ESC}, '4', 8},
                      last_case{"to_the_end", {typed("g"), SPACE, typed("j"), SPACE, ESC}, '2', 8}),
    [](const ::testing::TestParamInfo<last_case> &info) { return std::string(info.param.what); });

TEST_F(Vortutor, TheEndOfTheQuestionsWaitsForEscAlone)
{
    write_scores(codes_with(40), 1);
    ASSERT_TRUE(start_at(40));
    ASSERT_TRUE(act({typed("J")}));
    ASSERT_TRUE(shows(" BEST ANSWER J "));
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(shows(LAST_QUESTION));
    frame f = capture(s);
    EXPECT_EQ(frame_text(f, 14, 28, 16), " SESSION STATUS ");
    EXPECT_EQ(frame_text(f, 22, 28, 16), LAST_QUESTION);
    EXPECT_EQ(frame_cell(f, 22, 28).fg, LIGHT_RED);
    EXPECT_EQ(frame_text(f, 23, 31, 10), "<ESC> EXIT");
    // The table counts the questions of this run only: 39 others are answered in the score file,
    // yet topic 1 shows one seen.
    EXPECT_EQ(topic_row(1), counts_row(TOPIC_NAMES[1], 1, 1, 0));  // question 40: topic 1
    // Space, which closes the table during a question, is among the keys that must do nothing
    // here.
    ASSERT_TRUE(act({SPACE, ENTER, typed("a")}));
    EXPECT_TRUE(is_running(s));
    EXPECT_TRUE(screen_contains(s, LAST_QUESTION));
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    std::string codes = codes_with(40);
    codes[39] = '4';
    EXPECT_TRUE(scores_are(8, codes));
}

TEST_F(Vortutor, CountsByTopicOverSeveralQuestions)
{
    write_scores(codes_with(1));
    ASSERT_TRUE(start_at(1));
    // 1 (topic 1): best at once. 2 (topic 2, best G): F, then G. 3 (topic 3,
    // best C): A and B. 4 (topic 1): F8 while its first try is open.
    ASSERT_TRUE(act({typed("a"), SPACE}));
    ASSERT_TRUE(question_shown(2));
    ASSERT_TRUE(act({typed("f"), SPACE, typed("g"), SPACE}));
    ASSERT_TRUE(question_shown(3));
    // Two misses, then Space for the best answer and Space again for question 4.
    ASSERT_TRUE(act({typed("a"), SPACE, typed("b"), SPACE, SPACE}));
    ASSERT_TRUE(question_shown(4));
    ASSERT_TRUE(act({F8}));
    ASSERT_TRUE(shows(" SESSION STATUS "));
    // Question 4 is already counted as seen although it has no answer yet, so topic 1 has two seen
    // and one found on try 1.
    EXPECT_EQ(topic_row(1), counts_row(TOPIC_NAMES[1], 2, 1, 0));
    EXPECT_EQ(topic_row(2), counts_row(TOPIC_NAMES[2], 1, 0, 1));
    EXPECT_EQ(topic_row(3), counts_row(TOPIC_NAMES[3], 1, 0, 0));
    EXPECT_EQ(text_at(s, 23, 26, 20), "<SPACE BAR> CONTINUE");
    // During a question the table waits for the Space bar alone.
    ASSERT_TRUE(act({ESC, ENTER}));
    EXPECT_TRUE(screen_contains(s, " SESSION STATUS "));
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(gone(" SESSION STATUS "));
    ASSERT_TRUE(act({typed("j")}));
    ASSERT_TRUE(act({F8}));
    ASSERT_TRUE(shows(" SESSION STATUS "));
    EXPECT_EQ(topic_row(1), counts_row(TOPIC_NAMES[1], 2, 2, 0));
    ASSERT_TRUE(act({SPACE, ESC}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    // The first choices in order: A is 1, F is 1, A is 1 and J is 4. The later G and B leave no
    // trace.
    EXPECT_TRUE(scores_are(5, "1114" + std::string(36, '0')));
}

TEST_F(Vortutor, AShortLastFileEndsTheWalk)
{
    write_question_file(4, 4);  // questions 31 to 34; the count of question 34 is 0
    write_scores(codes_with(33), 5);
    ASSERT_TRUE(start_at(33));
    ASSERT_TRUE(act({typed(best_key(33)), SPACE}));
    ASSERT_TRUE(question_shown(34));
    ASSERT_TRUE(act({typed(best_key(34)), SPACE}));
    ASSERT_TRUE(shows(LAST_QUESTION));
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    std::string codes = codes_with(33);
    // The best choices of 33 and 34 are 32 % 4 + 1 = 1 and 33 % 4 + 1 = 2. The status stays 5 at
    // the end of the walk because the code of question 40 is still 0.
    codes[32] = '0' + static_cast<char>(test_question(33).best);
    codes[33] = '0' + static_cast<char>(test_question(34).best);
    EXPECT_TRUE(scores_are(5, codes));
}

TEST_F(Vortutor, AResumePointBeyondAShortLastFileShowsTheEnd)
{
    write_question_file(4, 4);
    // The first open code is that of question 35, but the last file ends at 34. The program goes
    // from the introduction straight to the end table, so start_at, which waits for a question,
    // cannot be used.
    write_scores(codes_with(35), 1);
    ASSERT_TRUE(start());
    ASSERT_TRUE(shows(fixture::help_page_text(0)));
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(shows(LAST_QUESTION));
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    // No code changes, but the status still goes from 1 to 5: this way out writes the file, unlike
    // the run over a completed test.
    EXPECT_TRUE(scores_are(5, codes_with(35)));
}

TEST_F(Vortutor, EveryQuestionAnsweredShowsTheTableAndWritesNothing)
{
    const std::string codes = codes_with(41);
    write_scores(codes, 8);
    struct stat before;
    // The contents alone could not show that nothing was written, since a rewrite might produce
    // the same bytes. A file replaced by a new one would have another inode, and one rewritten in
    // place another modification time.
    ASSERT_EQ(stat(path("ss_vor.dat").c_str(), &before), 0);
    ASSERT_TRUE(start());
    ASSERT_TRUE(shows(TEST_COMPLETED));
    EXPECT_FALSE(screen_contains(s, fixture::help_page_text(0)));  // before the introduction
    for (int topic = 1; topic <= 3; topic++) EXPECT_EQ(topic_row(topic), counts_row(TOPIC_NAMES[topic], 0, 0, 0));
    EXPECT_EQ(text_at(s, 23, 26, 20), "<SPACE BAR> CONTINUE");
    // This table closes with Space and ignores Esc, the reverse of the table after the last
    // question.
    ASSERT_TRUE(act({ESC, ENTER}));
    EXPECT_TRUE(is_running(s));
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    struct stat after;
    ASSERT_EQ(stat(path("ss_vor.dat").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_TRUE(scores_are(8, codes));
}

class Hangup : public Vortutor, public ::testing::WithParamInterface<int> {};

TEST_P(Hangup, WritesTheScoresAsEscWouldAndGivesTheTerminalBack)
{
    write_scores(codes_with(1), 0);
    ASSERT_TRUE(start_at(1));
    ASSERT_TRUE(act({typed("c")}));
    ASSERT_TRUE(shows(" INCORRECT CHOICE C "));
    send_signal(s, GetParam());
    ASSERT_TRUE(wait_exit(s)) << s.error;
    // Either way of ending is accepted: killed by the signal itself, or an exit with 128 plus its
    // number as shells report it, 129 for SIGHUP and 143 for SIGTERM.
    EXPECT_TRUE(s.end.signalled || (s.end.exited && s.end.status == 128 + GetParam())) << s.end.status;
    EXPECT_TRUE(s.left_alternate_screen);
    EXPECT_FALSE(s.alternate_screen);
    // C is choice 3. It was saved when it was typed, and the handling of the signal must leave it
    // there.
    EXPECT_TRUE(scores_are(5, "3" + std::string(39, '0')));
}

INSTANTIATE_TEST_SUITE_P(Vortutor, Hangup, ::testing::Values(SIGHUP, SIGTERM),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == SIGHUP ? "SIGHUP" : "SIGTERM");
                         });

// The first choice of each question is in the score file the moment it is
// made: a kill (a crash, a power cut) loses none, and the next run resumes
// after the last.
TEST_F(Vortutor, AFirstChoiceIsSavedAtOnceAndSurvivesAKill)
{
    write_scores(codes_with(1), 0);
    ASSERT_TRUE(start_at(1));
    ASSERT_TRUE(act({typed("c")}));
    ASSERT_TRUE(shows(" INCORRECT CHOICE C "));
    // Read while the program is still running and the explanation is open, so the save cannot come
    // from the way out.
    EXPECT_TRUE(scores_are(5, "3" + std::string(39, '0')));
    ASSERT_TRUE(act({SPACE, typed("a")}));  // the second try changes nothing there
    ASSERT_TRUE(shows(" BEST ANSWER A "));
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(question_shown(2));
    ASSERT_TRUE(act({typed("g")}));
    ASSERT_TRUE(shows(" BEST ANSWER G "));
    // SIGKILL cannot be caught, so whatever is in the file afterwards was written before it.
    send_signal(s, SIGKILL);
    ASSERT_TRUE(wait_exit(s)) << s.error;
    // C on question 1 and G on question 2 give 3 and 2; the best answer A of the second try did
    // not replace the 3.
    EXPECT_TRUE(scores_are(5, "32" + std::string(38, '0')));
    stop_session(s);
    ASSERT_TRUE(start_at(3));
}

TEST_F(Vortutor, AReadOnlyScoreFileIsRefusedBeforeTheFirstQuestion)
{
    write_scores(codes_with(1), 0);
    ASSERT_EQ(chmod(path("ss_vor.dat").c_str(), 0444), 0);
    ASSERT_TRUE(start());
    ASSERT_TRUE(ends_with(FAILED));
    EXPECT_TRUE(screen_contains(s, "ERROR : can't open file WRITE_SCORES"));
    EXPECT_FALSE(screen_contains(s, "QUESTION:"));
    // The refusal comes before anything is written: the status is still the 0 it started with, not
    // 5.
    EXPECT_TRUE(scores_are(0, std::string(40, '0')));
}

TEST_F(Vortutor, MissingScoreFile)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(ends_with(FAILED));
    EXPECT_TRUE(screen_contains(s, "ERROR : can't open file READ_SCORES"));
}

// A score file no program could have written starts no tutorial and is left
// as it is.
TEST_F(Vortutor, ADamagedScoreFileIsRefusedAndLeftAlone)
{
    const std::string damaged[] = {noise(300, 9), "Ann Lee\n2100\n2100\n5\n99\n7" + std::string(39, '0'),
                                   "Ann Lee\n2100\n2100\n5\n9"};
    for (const std::string &bytes : damaged) {
        write_bytes(dir + "/ss_vor.dat", bytes);
        ASSERT_TRUE(start());
        ASSERT_TRUE(ends_with(FAILED));
        EXPECT_TRUE(screen_contains(s, "ERROR : I/O error READ_SCORES")) << screen_dump(s);
        EXPECT_EQ(read_bytes(dir + "/ss_vor.dat"), bytes);
        stop_session(s);
    }
}

bool picture_has(const frame &f, int row, int col, const std::string &text)
{
    return picture_words_shown(f, row, col, text);
}

TEST_F(Vortutor, F9ShowsTheGraphUnderTheIndentedTitle)
{
    copy_shipped_content();
    // The headers are in question order counted from 0, so entry 3 is question 4. The check of
    // field 15 stops the test here if the content no longer has a graph there.
    const std::vector<std::string> header = shipped_headers()[3];  // question 4 has the first graph
    ASSERT_EQ(header_field(header, 15), 1);
    write_scores(codes_with(4), 1);
    // start() sets no environment, so the launch is built here to pass VOR_PICTURES.
    launch l;
    l.program = VORTUTOR_PROGRAM;
    l.directory = dir;
    l.environment = {"VOR_PICTURES=symbols"};
    ASSERT_TRUE(start_session(s, l)) << s.error;
    ASSERT_TRUE(shows("TUTORIAL MODE"));
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(shows(" <F9> for GRAPH or SEE MANUAL "));
    // Only the number is checked, because question_shown would look for the fixture's question
    // text.
    EXPECT_EQ(text_at(s, NUMBER_ROW, NUMBER_COL, 14), "QUESTION: " + number_text(4));
    int best = header_field(header, 7);
    // Field 13 picks the letters and best, 1-4, picks one of them: best 2 gives B when the field
    // is 0 and G otherwise.
    std::string letter(1, (header_field(header, 13) ? "FGHJ" : "ABCD")[best - 1]);
    ASSERT_TRUE(act({typed(letter)}));
    ASSERT_TRUE(shows(" BEST ANSWER " + letter + " "));
    frame was = capture(s);
    ASSERT_TRUE(act({F9}));
    ASSERT_TRUE(wait_until(s, [](const session &t) { return picture_has(capture(t), 0, 0, " QUESTION #4"); },
                           "the title \" QUESTION #4\""))
        << s.error;
    ASSERT_TRUE(wait_quiet(s));
    frame g = capture(s);
    EXPECT_NE(frame_cell(g, 0, 0).text, "Q") << "the title begins with a blank";
    EXPECT_TRUE(picture_has(g, 18, 5, "mg/l")) << frame_dump(g);
    EXPECT_TRUE(picture_has(g, 23, 0, "          <SPACE BAR> CONTINUE")) << frame_dump(g);
    // F5 is among these keys because on the screen beneath it would hide the explanation; the
    // comparison of all 25 rows after Space shows that it did not reach it.
    ASSERT_TRUE(act({ESC, ENTER, F5}));
    EXPECT_TRUE(picture_has(capture(s), 0, 0, " QUESTION #4")) << "only the Space bar closes the graph";
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(shows(" BEST ANSWER " + letter + " "));
    frame back = capture(s);
    for (int row = 0; row < 25; row++) EXPECT_EQ(frame_row_text(back, row), frame_row_text(was, row)) << row;
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    // Index 3 is question 4: the codes become "123", the best choice and 36 zeros.
    EXPECT_TRUE(scores_are(5, codes_with(4).replace(3, 1, std::to_string(best))));
}

// The shipped content, every question in turn: the best answer of each from
// its header line, found on the first try.
TEST_F(Vortutor, TheShippedContentFromFirstToLastQuestion)
{
    copy_shipped_content();
    std::string best, codes;
    int by_topic[4] = {0, 0, 0, 0};
    for (const std::vector<std::string> &header : shipped_headers()) {
        int choice = header_field(header, 7);
        best += (header_field(header, 13) ? "fghj" : "abcd")[choice - 1];
        codes += static_cast<char>('0' + choice);
        // The mask keeps the index within the four entries; entry 0 is not compared with any row
        // of the table.
        by_topic[header_field(header, 14) & 3]++;
    }
    // The loop below takes one letter for each of the 40 questions, so a header too few has to
    // stop the test here.
    ASSERT_EQ(best.size(), 40u);
    write_scores(std::string(40, '0'), 0);
    ASSERT_TRUE(start());
    ASSERT_TRUE(wait_until(s, [](const session &t) { return screen_contains(t, "SPACE BAR"); }, "the introduction"));
    ASSERT_TRUE(act({SPACE}));
    for (int q = 1; q <= 40; q++) {
        // The number is the one thing on screen known beforehand for each shipped question.
        // Waiting for it keeps the next letter from being typed at the question before.
        ASSERT_TRUE(wait_until(s, [&](const session &t) { return text_at(t, NUMBER_ROW, NUMBER_COL, 14) ==
                                                                "QUESTION: " + number_text(q); },
                               "question " + std::to_string(q)))
            << s.error;
        ASSERT_TRUE(act({typed(std::string(1, best[static_cast<size_t>(q - 1)]))}));
        ASSERT_TRUE(shows(" BEST ANSWER ")) << "question " << q;
        ASSERT_TRUE(act({SPACE}));
    }
    ASSERT_TRUE(shows(LAST_QUESTION));
    // Every question counted under its passage kind, every one found on try 1.
    for (int topic = 1; topic <= 3; topic++)
        EXPECT_EQ(topic_row(topic), counts_row(TOPIC_NAMES[topic], by_topic[topic], by_topic[topic], 0));
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    std::string written = read_file("ss_vor.dat");
    // The codes end the file with no newline after them, so they are its last 40 bytes.
    EXPECT_EQ(written.substr(written.size() - 40), codes);
    // A line holding 8 alone can only be the status here, as the other lines before the codes are
    // the name, 1234 twice and 42.
    EXPECT_NE(written.find("\n8\n"), std::string::npos);
}

}  // namespace
