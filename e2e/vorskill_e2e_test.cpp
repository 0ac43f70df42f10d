// vorskill as a student meets it from the skill-builder menu: the real program
// on a terminal with the menu's arguments, over small exercise files whose
// every line says what it is. The program keeps no record, so every case also
// checks that nothing was written.
#include "e2e/base.h"
#include "coach/question_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// The SESSION STATUS window: rows 16-24, columns 10-62, its text from row 17, column 11.
constexpr int STATUS_TOP = 16, STATUS_TEXT_ROW = 17, STATUS_TEXT_COL = 11;

const char TITLE[] = " VOR SCIENCE - [Skill Builders] ";
const char LAST_QUESTION[] = "-LAST QUESTION- ";
// The names of kinds 1 to 3 are filled to 22 characters, so "TOPIC:" and a name make the 28 cells
// the cases compare, and the figures in counts_row stay in their columns. Entry 0 fills the place
// of a kind 0, so that the kind itself is the index.
const char KIND_NAMES[4][23] = {" ", " CONFLICTING VIEWPOINT", " RESEARCH SUMMARY     ", " DATA REPRESENTATION  "};
const char ARGUMENTS_MESSAGE[] = "ERROR : arguments: kind 1-3, first file 1-6, last file first-6, fields 0-9 MAIN";


// The questions of a kind's pair of files are numbered through the run: 1 to
// 10 in the first file, 11 to 20 in the second. Question n has the best answer
// (n - 1) mod 4 + 1 and the letters A-D when n is odd; each file has a passage
// of its own (9 and 10 for files 5 and 6).
fixture::question exercise(int kind, int first_file, int n)
{
    fixture::question q;
    q.number = n;
    // Question 1 has best answer 1, question 4 has 4, question 5 has 1 again and question 11 has
    // 3.
    q.best = (n - 1) % 4 + 1;
    q.choice_set = n % 2 == 0 ? 1 : 0;
    q.topic = kind;
    // With first_file 5 this is passage 9, and 10 from question 11 on; with first_file 1 it is 1
    // and 2. The change of passage therefore falls together with the change of file.
    q.passage = 2 * first_file - 1 + (n > 10 ? 1 : 0);
    return q;
}
std::string best_key(const fixture::question &q) { return std::string(1, fixture::key_of(q, q.best)); }

// Zero-padded for file names: 5 gives "05", as in vorss05.dat. The buffer has room for three
// characters and the end mark.
std::string two_digits(int n)
{
    char text[4];
    snprintf(text, sizeof text, "%02d", n);
    return text;
}

class Vorskill : public program_test {
protected:
    // Taken by start() just before the launch and compared by ends_with(), so a case must write
    // its files before it starts the program; one written later would count as the program's.
    std::set<std::string> files_before;
    std::vector<fixture::question> run;  // the questions of the files written, in order

    void SetUp() override
    {
        // A fatal failure here keeps googletest from running the case's body, so no case goes on
        // without its folder.
        ASSERT_TRUE(make_dir("vorskill-e2e"));
        write_file("vor_sts.hlp", fixture::help_file());
        // The passages of the fixture; 9 is as long as the skill builder takes (59 lines).
        for (int p = 1; p <= 12; p++)
            write_file("vorss" + two_digits(p) + ".p1", fixture::passage_file(p, p == 9 ? 58 : 20));
    }
    // The exercise files of a kind: file first with ten questions, file first + 1 with count.
    void write_pair(int kind, int first, int count = 10, int padding_lines = 0)
    {
        // A case may call this twice to rewrite its files; without the clearing, run would hold
        // the questions of both calls and the loops over it would expect questions twice.
        run.clear();
        for (int f = first; f <= first + 1; f++) {
            std::vector<fixture::question> qs;
            int n = f == first ? 10 : count;
            // The second file goes on where the first one stops: its third question is (6 - 5) *
            // 10 + 3 = 13. That is also why run[i] is question i + 1.
            for (int i = 1; i <= n; i++) qs.push_back(exercise(kind, first, (f - first) * 10 + i));
            // The padding lines go into the first file alone, so only that one grows to a wanted
            // length.
            write_file("vorss" + two_digits(f) + ".dat", fixture::question_file(qs, 9, f == first ? padding_lines : 0));
            run.insert(run.end(), qs.begin(), qs.end());
        }
    }
    bool start(const std::vector<std::string> &args, const std::vector<std::string> &environment = {})
    {
        files_before = files();
        launch l;
        l.program = VORSKILL_PROGRAM;
        l.args = args;
        l.directory = dir;
        l.environment = environment;
        return start_session(s, l);
    }
    ::testing::AssertionResult question_shown(int n)
    {
        // The text fills exactly the 14 cells read below: question 1 gives "QUESTION:", three
        // blanks, "1" and a blank.
        char number[16];
        snprintf(number, sizeof number, "QUESTION:  %2d ", n);
        std::string line = fixture::question_line(n);
        // Number, first text line and the X in the first box must hold at the same moment, and
        // then the output must pause. A case that captures the screen right afterwards thus
        // doesn't catch it half drawn.
        if (!wait_until(s,
                        [&](const session &t) {
                            return text_at(t, NUMBER_ROW, NUMBER_COL, 14) == number &&
                                   text_at(t, TEXT_ROW, TEXT_COL, static_cast<int>(line.size())) == line &&
                                   cell_at(t, SELECTOR_ROW, box_col(0)).text == "X";
                        },
                        "question " + std::to_string(n)) ||
            !wait_quiet(s))
            return ::testing::AssertionFailure() << s.error;
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult start_run(const std::vector<std::string> &args,
                                         const std::vector<std::string> &environment = {})
    {
        if (!start(args, environment)) return ::testing::AssertionFailure() << s.error;
        // The program opens on the first help page and waits for the Space bar. The key goes out
        // once the page is there, and the run must then begin with question 1.
        if (!wait_for_text(s, fixture::help_page_text(0))) return ::testing::AssertionFailure() << s.error;
        if (!act({SPACE})) return ::testing::AssertionFailure() << s.error;
        return question_shown(1);
    }
    // The program's end, which leaves the folder as it found it.
    ::testing::AssertionResult ends_with(int status)
    {
        ::testing::AssertionResult ended = program_test::ends_with(status);
        // The folder is compared after the program has ended as expected, so a file written on the
        // way out is noticed too. A wrong ending is reported by itself, without the comparison.
        if (!ended) return ended;
        if (files() != files_before) return ::testing::AssertionFailure() << "the program wrote a file";
        return ::testing::AssertionSuccess();
    }
    // The row is the same for every kind, screen row 20. Its 48 cells are the width of counts_row:
    // 1 + 22 for the name, then 5 + 2, 8 + 2 and 6 + 2 for the three figures with the blanks
    // before them.
    std::string results_row() const { return text_at(s, STATUS_TEXT_ROW + 3, STATUS_TEXT_COL, 48); }
    static std::string counts_row(int kind, int seen, int try1, int try2)
    {
        char line[64];
        snprintf(line, sizeof line, " %s     %2d        %2d      %2d", KIND_NAMES[kind], seen, try1, try2);
        return line;
    }
};

// The arguments stand in the order ARGUMENTS_MESSAGE gives: kind, first file, last file, fields.
// Kind k owns files 2k - 1 and 2k, so kind 3 goes with files 5 and 6.
const std::vector<std::string> OPTION_A = {"1", "1", "2", "09"};
const std::vector<std::string> OPTION_B = {"2", "3", "4", "09"};
const std::vector<std::string> OPTION_C = {"3", "5", "6", "09"};

TEST_F(Vorskill, OptionCRunsItsTwoFiles)
{
    write_pair(3, 5);
    ASSERT_TRUE(start_run(OPTION_C));
    frame f = capture(s);
    EXPECT_EQ(frame_text(f, 0, 23, 32), TITLE);
    EXPECT_EQ(frame_text(f, 1, 1, 47), std::string(47, ' ')) << "no student";
    EXPECT_EQ(frame_text(f, 1, 49, 28), std::string("TOPIC:") + KIND_NAMES[3]);
    EXPECT_EQ(frame_text(f, 3, 4, 20), padded(fixture::passage_line(9, 2), 20));
    EXPECT_EQ(frame_text(f, 24, 0, 41), "  <ESC> EXIT :  <F1> HELP :  <F8> STATUS ");
    EXPECT_EQ(frame_text(f, LETTER_ROW, 1, 24), "  A      B      C      D");

    // F8 during the first question: window 6 from row 16, the one row of the kind.
    ASSERT_TRUE(act({F8}));
    ASSERT_TRUE(shows(" SESSION STATUS "));
    f = capture(s);
    EXPECT_EQ(frame_text(f, STATUS_TOP, 28, 16), " SESSION STATUS ");
    EXPECT_EQ(frame_text(f, STATUS_TEXT_ROW, STATUS_TEXT_COL, 48), "                                         CORRECT");
    EXPECT_EQ(frame_text(f, STATUS_TEXT_ROW + 1, STATUS_TEXT_COL, 51),
              "  TOPIC                  QUESTIONS    try 1   try 2");
    // The question on the screen already counts as seen, although it has no answer yet.
    EXPECT_EQ(results_row(), counts_row(3, 1, 0, 0));
    // Column 2 of the row is the first letter of the name, after the blank of the row and the
    // blank that opens the name.
    EXPECT_EQ(frame_cell(f, STATUS_TEXT_ROW + 3, STATUS_TEXT_COL + 2).fg, LIGHT_MAGENTA);
    EXPECT_EQ(frame_text(f, STATUS_TEXT_ROW + 6, STATUS_TEXT_COL + 14, 20), "<SPACE BAR> CONTINUE");
    ASSERT_TRUE(act({ESC}));  // ignored here
    EXPECT_TRUE(screen_contains(s, " SESSION STATUS "));
    ASSERT_TRUE(act({SPACE}));

    // Question 1 on the second try, question 2 missed twice, the rest at once.
    ASSERT_TRUE(act({typed("b"), SPACE, typed("a"), SPACE}));
    ASSERT_TRUE(question_shown(2));
    // Question 2 has the letters F to J and G is best, so F and H both miss. After the second miss
    // it takes two presses of the Space bar to go on, where a right second try takes one.
    ASSERT_TRUE(act({typed("f"), SPACE, typed("h"), SPACE, SPACE}));
    for (size_t i = 2; i < run.size(); i++) {
        ASSERT_TRUE(question_shown(run[i].number));
        if (run[i].number == 11) {
            EXPECT_EQ(text_at(s, 3, 4, 20), padded(fixture::passage_line(10, 2), 20)) << "the second file's passage";
        }
        ASSERT_TRUE(act({typed(best_key(run[i])), SPACE}));
    }
    ASSERT_TRUE(shows(LAST_QUESTION));
    f = capture(s);
    // All 20 questions were seen. Questions 3 to 20 make the 18 right at the first try, question 1
    // the one at the second, and question 2 counts in neither column.
    EXPECT_EQ(results_row(), counts_row(3, 20, 18, 1));
    EXPECT_EQ(frame_text(f, STATUS_TEXT_ROW + 5, STATUS_TEXT_COL + 17, 16), LAST_QUESTION);
    EXPECT_EQ(frame_cell(f, STATUS_TEXT_ROW + 5, STATUS_TEXT_COL + 17).fg, LIGHT_RED);
    ASSERT_TRUE(act({ESC, ENTER}));  // the end waits for the Space bar alone
    // Ignored keys leave no trace to wait for, so the case gives the program time to end wrongly
    // before it looks whether it is still running.
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS)) << s.error;
    EXPECT_TRUE(is_running(s));
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
}

// kind and first repeat as numbers what args says as text: write_pair and the expected rows need
// them. The two forms must agree, or the program looks for files the case didn't write.
struct kind_case {
    std::vector<std::string> args;
    int kind, first;
};
class EachKind : public Vorskill, public ::testing::WithParamInterface<kind_case> {};

TEST_P(EachKind, ShowsItsOwnName)
{
    const kind_case &c = GetParam();
    // One question in the second file is enough, as the run ends at question 1.
    write_pair(c.kind, c.first, 1);
    ASSERT_TRUE(start_run(c.args));
    EXPECT_EQ(text_at(s, 1, 49, 28), std::string("TOPIC:") + KIND_NAMES[c.kind]);
    ASSERT_TRUE(act({F8}));
    ASSERT_TRUE(shows(" SESSION STATUS "));
    EXPECT_EQ(results_row(), counts_row(c.kind, 1, 0, 0));
    // Esc must do nothing while the status window is open. Further down the Space bar closes the
    // window first, and the same Esc then ends the run from the question.
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS)) << s.error;
    EXPECT_TRUE(is_running(s));
    ASSERT_TRUE(act({SPACE, ESC}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
}

INSTANTIATE_TEST_SUITE_P(Vorskill, EachKind,
                         ::testing::Values(kind_case{OPTION_A, 1, 1}, kind_case{OPTION_B, 2, 3},
                                           kind_case{OPTION_C, 3, 5}));

// Esc in any key loop ends the run at once, without the table.
struct esc_case {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char *what;
    // Pressed from question 1 on, where A is best: "c" and "d" miss and "a" is right. An empty
    // list tries Esc on the untouched question.
    std::vector<step> before;
};
class EscEndsAtOnce : public Vorskill, public ::testing::WithParamInterface<esc_case> {};

TEST_P(EscEndsAtOnce, WithoutTheTable)
{
    write_pair(3, 5);
    ASSERT_TRUE(start_run(OPTION_C));
    ASSERT_TRUE(act(GetParam().before));
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    // The table would have stood on the last picture before the program left, so that picture is
    // searched. The position isn't wanted, hence the two null pointers.
    EXPECT_FALSE(frame_find(s.last_alternate_frame, " SESSION STATUS ", nullptr, nullptr))
        << frame_dump(s.last_alternate_frame);
}

INSTANTIATE_TEST_SUITE_P(
    Vorskill, EscEndsAtOnce,
    ::testing::Values(esc_case{"first_try", {}}, esc_case{"first_miss", {typed("c")}},
                      esc_case{"hint_shown", {typed("c"), F2}},
                      esc_case{"second_try", {typed("c"), SPACE}},
                      esc_case{"second_miss", {typed("c"), SPACE, typed("d")}},
                      esc_case{"best_shown", {typed("a")}},
                      esc_case{"second_question", {typed("a"), SPACE}}),
    [](const ::testing::TestParamInfo<esc_case> &info) { return std::string(info.param.what); });

TEST_F(Vorskill, AFirstMissHasTheLongKeyLineAndTheHintStandsAtColumn31)
{
    write_pair(3, 5);
    ASSERT_TRUE(start_run(OPTION_C));
    ASSERT_TRUE(act({typed("c")}));
    ASSERT_TRUE(shows(" INCORRECT CHOICE C "));
    EXPECT_EQ(text_at(s, SELECTOR_ROW, 1, 75),
              padded(" <SPACE BAR> CONTINUE :  <F5> EXPLANATION :  <F2> HINT", 74) + " ");
    ASSERT_TRUE(act({F2}));
    ASSERT_TRUE(shows(fixture::hint_line(1, 1)));
    // The frame ends on row 21 and grows upwards with the hint. With 3 hint lines the top edge is
    // on row 17, the text on rows 18 to 20 and the bottom edge on row 21.
    int n = run[0].hint;
    EXPECT_EQ(text_at(s, 20 - n, 50, 6), " HINT ");
    EXPECT_EQ(text_at(s, 20 - n, 31, 1), "╓");
    EXPECT_EQ(text_at(s, 21, 31, 1), "╙");
    EXPECT_EQ(text_at(s, 21, 30, 1), "═") << "the explanation's frame beside it";
    EXPECT_EQ(text_at(s, 20 - n + 1, 32, 20), padded(fixture::hint_line(1, 1), 20));
    ASSERT_TRUE(act({SPACE}));
    // The Space bar takes the student back to the same question for the second try, with the X in
    // the first box again and the hint window gone.
    ASSERT_TRUE(question_shown(1));
    EXPECT_FALSE(screen_contains(s, " HINT "));
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
}

TEST_F(Vorskill, AShortSecondFileEndsTheRun)
{
    write_pair(3, 5, 3);  // questions 11 to 13; the count of question 13 is 0
    ASSERT_TRUE(start_run(OPTION_C));
    for (const fixture::question &q : run) {
        ASSERT_TRUE(question_shown(q.number));
        ASSERT_TRUE(act({typed(best_key(q)), SPACE}));
    }
    ASSERT_TRUE(shows(LAST_QUESTION));
    // Ten questions from the first file and three from the second: the zero count ends the run
    // instead of leading to a question 14.
    EXPECT_EQ(results_row(), counts_row(3, 13, 13, 0));
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
}

TEST_F(Vorskill, TheLongestFilesAndPassage)
{
    // 298 lines: the longest exercise file that is read whole.
    write_pair(3, 5, 10, 0);
    // The files were written once without padding just to fill run. The ten blocks of the first
    // file are measured here, and the second call adds what is missing to 298 lines; the 2 are the
    // lines that belong to no block. Blocks of 200 lines in all would get 96 lines of padding.
    int lines = 0;
    for (int i = 0; i < 10; i++) lines += static_cast<int>(fixture::block(run[static_cast<size_t>(i)]).size());
    write_pair(3, 5, 10, 298 - 2 - lines);
    ASSERT_TRUE(start_run(OPTION_C));
    // The passage of 59 lines: its last page holds lines 58 and 59.
    ASSERT_TRUE(act({press(VTERM_KEY_HOME)}));
    ASSERT_TRUE(shows(fixture::passage_line(9, 19)));
    ASSERT_TRUE(act({press(VTERM_KEY_PAGEUP), press(VTERM_KEY_PAGEUP), press(VTERM_KEY_PAGEUP)}));
    ASSERT_TRUE(shows(fixture::passage_line(9, 59)));
    EXPECT_TRUE(screen_contains(s, fixture::passage_line(9, 58)));
    EXPECT_FALSE(screen_contains(s, fixture::passage_line(9, 57)));
    ASSERT_TRUE(act({press(VTERM_KEY_END)}));
    // Eleven questions lead through the whole padded file and one step into the next, so its last
    // blocks are proved to be read as well.
    for (size_t i = 0; i < 11; i++) {
        ASSERT_TRUE(question_shown(run[i].number));
        ASSERT_TRUE(act({typed(best_key(run[i])), SPACE}));
    }
    ASSERT_TRUE(question_shown(12));
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
}

// The five figures of the skill builder, each over the fixture picture.
struct graph_case {
    // Used twice: as the graph number in the question's data and in the name of the picture file,
    // so graph 2 is read from vorss02.g1.
    int graph;
    std::vector<std::pair<int, std::string>> labels;  // (row, text) from the column given
    int col;
};

class Figures : public Vorskill, public ::testing::WithParamInterface<graph_case> {};

bool picture_has(const frame &f, int row, int col, const std::string &text)
{
    return picture_words_shown(f, row, col, text);
}

TEST_P(Figures, F9ShowsThePictureWithItsLabels)
{
    const graph_case &c = GetParam();
    std::vector<fixture::question> qs;
    for (int n = 1; n <= 4; n++) qs.push_back(exercise(3, 5, n));
    // Index 3 is question 4, the one question here that is given a graph. The three before it are
    // answered to reach it.
    qs[3].graph = c.graph;
    write_file("vorss05.dat", fixture::question_file(qs));
    // The run is started for files 5 and 6, so the second file is there too, with a single
    // question that the case never reaches.
    write_file("vorss06.dat", fixture::question_file({exercise(3, 5, 11)}));
    write_file("vorss" + two_digits(c.graph) + ".g1", fixture::graph_file());
    ASSERT_TRUE(start_run(OPTION_C, {"VOR_PICTURES=symbols"}));
    for (int n = 1; n <= 3; n++) ASSERT_TRUE(act({typed(best_key(qs[static_cast<size_t>(n - 1)])), SPACE}));
    ASSERT_TRUE(question_shown(4));
    EXPECT_EQ(text_at(s, NUMBER_ROW, 25, 30), " <F9> for GRAPH or SEE MANUAL ");
    frame was = capture(s);
    ASSERT_TRUE(act({F9}));
    // The number in the title is the question's, so it is 4 whichever graph is shown.
    ASSERT_TRUE(wait_until(s, [](const session &t) { return picture_has(capture(t), 0, 0, "QUESTION #4"); },
                           "the title QUESTION #4 from column 0"))
        << s.error;
    ASSERT_TRUE(wait_quiet(s));
    frame g = capture(s);
    for (const auto &label : c.labels) EXPECT_TRUE(picture_has(g, label.first, c.col, label.second)) << frame_dump(g);
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(question_shown(4));
    frame back = capture(s);
    // Closing the picture must bring back the text of all 25 rows as it was before F9; colours
    // aren't compared here.
    for (int row = 0; row < 25; row++) EXPECT_EQ(frame_row_text(back, row), frame_row_text(was, row)) << row;
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
}

INSTANTIATE_TEST_SUITE_P(
    Vorskill, Figures,
    ::testing::Values(graph_case{1, {{3, "STEM"}, {13, "STEM"}}, 3},
                      graph_case{2, {{6, "RADIOACTIVE DECAY"}, {20, "Days"}}, 20},
                      graph_case{3, {{5, "P  5"}, {15, "P  5"}}, 5}, graph_case{4, {{2, "VELOCITY"}}, 5},
                      graph_case{5, {{21, "REACTION TIME IN MINUTES"}}, 10}));

// Started otherwise than by the menu: a message and exit status 99.
class BadArguments : public Vorskill, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(BadArguments, SayWhatTheProgramTakes)
{
    // The files are in place, so the failure can come from the arguments alone and not from a
    // missing file.
    write_pair(3, 5);
    ASSERT_TRUE(start(GetParam()));
    ASSERT_TRUE(ends_with(FAILED));
    EXPECT_TRUE(screen_contains(s, ARGUMENTS_MESSAGE)) << screen_dump(s);
}

// Each row breaks one rule: too few or too many arguments, kind 0 or 4, first file 0, last file 7,
// last before first, fields 10, and then text that isn't a plain number: a letter, nothing, a
// sign, a digit with a letter after it. The leading zero of "09" is accepted, as the menu's own
// arguments show.
INSTANTIATE_TEST_SUITE_P(
    Vorskill, BadArguments,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"3", "5", "6"},
                      std::vector<std::string>{"3", "5", "6", "09", "1"}, std::vector<std::string>{"0", "5", "6", "09"},
                      std::vector<std::string>{"4", "5", "6", "09"}, std::vector<std::string>{"3", "0", "6", "09"},
                      std::vector<std::string>{"3", "5", "7", "09"}, std::vector<std::string>{"3", "6", "5", "09"},
                      std::vector<std::string>{"3", "5", "6", "10"}, std::vector<std::string>{"x", "5", "6", "09"},
                      std::vector<std::string>{"3", "5", "6", ""}, std::vector<std::string>{"3", "5", "6", "-1"},
                      std::vector<std::string>{"3", "5", "6", "9x"}));

TEST_F(Vorskill, AMissingExerciseFileIsMessageSeven)
{
    // No exercise file is written, while the help file and the passages are there from SetUp. The
    // program must end by itself: no key is pressed for it.
    ASSERT_TRUE(start(OPTION_C));
    ASSERT_TRUE(ends_with(FAILED));
    EXPECT_TRUE(screen_contains(s, "ERROR : can't open file READ_FILE"));
}

}  // namespace
