// The two-try question routine on the headless display: questions loaded from
// small files as the programs load them, keys given one wait at a time, and
// the screen looked at as the student would see it at each wait.
#include "kit/test_support.h"
#include "platform/keys.h"
#include "present/passage.h"
#include "coach/question_fixture.h"
#include "coach/topic_results.h"
#include "coach/two_try.h"
#include "testing/temp_dir.h"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The tables are shared by all the tests; SetUp loads the question and help files again before
// each one.
char question_table[TEST_QUESTION_LINES][QUESTION_LINE_BYTES];
char help_table[HELP_LINES][HELP_LINE_BYTES];
char passage_table[TEST_PASSAGE_LINES][PASSAGE_LINE_BYTES];
// One entry for each question number up to highest_question, which the set-up puts at 40; question
// q uses entry q - 1.
short answer_codes[40];

uint16_t key(char c) { return key_code_for_character(static_cast<unsigned char>(c)); }
// The low byte is 0, which is how the key loops tell a function or cursor key from a character.
uint16_t ext(int scan) { return KEY_CODE(scan, 0); }
// A character key carries its character in the low byte and its scan code in the high byte. The
// shift binds tighter than the |, so no parentheses are needed.
const uint16_t ESC = 27 | SCAN_ESC << 8;
const uint16_t SPACE = ' ' | SCAN_SPACE << 8;
const uint16_t ENTER = 13 | SCAN_ENTER << 8;
// The scan codes of the function keys follow one another from F1, so F5 is SCAN_F1 + 4.
const uint16_t F2 = ext(SCAN_F1 + 1), F5 = ext(SCAN_F1 + 4), F8 = ext(SCAN_F1 + 7), F9 = ext(SCAN_F1 + 8);
const uint16_t LEFT = ext(SCAN_LEFT), RIGHT = ext(SCAN_RIGHT);

// One wait of the program: what to look at on the screen, then the keys to give.
struct step {
    // May be empty, as in the steps that keys() makes; take_next_step then goes straight to the
    // keys.
    std::function<void()> look;
    std::vector<uint16_t> keys;
};
// The script of the running test, taken from the front. TearDown expects it to be empty, so a
// routine that returns too early is noticed.
std::deque<step> steps;
// Called by the headless keyboard when its queue has run out, which is the moment the program
// waits for a key and the screen is complete. It looks first and pushes the keys afterwards, so a
// look sees the screen that the student would have before pressing them.
void take_next_step()
{
    if (steps.empty()) {
        ADD_FAILURE() << "the program waits for a key and the test has none left\n" << headless_screen_text();
        // Ends the wait instead of leaving the test hanging: Esc leaves a question, and Space
        // closes the screens that ignore Esc, such as the graph.
        headless_push_key(ESC);
        headless_push_key(SPACE);
        return;
    }
    // A copy, because pop_front destroys the element that front() refers to.
    step s = steps.front();
    steps.pop_front();
    if (s.look) s.look();
    for (uint16_t k : s.keys) headless_push_key(k);
}
// A step without a look. Several keys in one step are all queued at once and are read by as many
// waits as they last for.
step keys(std::vector<uint16_t> k) { return {nullptr, std::move(k)}; }
step look_then(std::function<void()> look, std::vector<uint16_t> k) { return {std::move(look), std::move(k)}; }

// 25 rows of 80 columns with 2 bytes a cell, character and attribute, make 4000 bytes. Comparing
// two of these strings therefore notices a changed colour as well as a changed letter.
std::string screen_cells() { return std::string(reinterpret_cast<char *>(screen_base), 4000); }
// Reads characters alone; attributes are checked one cell at a time with headless_attribute.
std::string text(int row, int col, int count)
{
    std::string s;
    for (int c = col; c < col + count; c++) s += static_cast<char>(headless_char(row, c));
    return s;
}
// Fills up with blanks to the width; a longer string comes back uncut.
std::string padded(const std::string &s, size_t width)
{
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// Screen positions: window 0 row r, column c is screen (r + 1, c + 1); the
// question window's row r is screen row 11 + r, column 3.
int selector_col(int box) { return 1 + box_columns[box]; }
constexpr int SELECTOR_SCREEN_ROW = 23, LETTER_SCREEN_ROW = 22;
int question_row(int r) { return 11 + r; }

// The tests name a question by its block, counted from 0, while its number counts from 1: block 2
// is question 3.
std::vector<fixture::question> file_questions()
{
    // Topics 1, 2, 3, 1; letter sets alternate; the best answers differ.
    std::vector<fixture::question> qs(4);
    const int best[4] = {1, 2, 3, 4};
    for (int i = 0; i < 4; i++) {
        qs[i].number = i + 1;
        qs[i].best = best[i];
        // Blocks 0 and 2 answer with A B C D, blocks 1 and 3 with F G H J.
        qs[i].choice_set = i % 2;
        qs[i].topic = i % 3 + 1;
        qs[i].passage = 1;
    }
    qs[1].passage = 0;  // keeps the passage loaded
    // The one question with a graph. It also has a passage of its own, so that a change of passage
    // can be tested.
    qs[2].graph = 1;
    qs[2].passage = 2;
    // The one question without a hint, for the cases where F2 must do nothing.
    qs[3].hint = 0;
    return qs;
}

// Fills two_try as Tutorial Mode would. answer_recorded is not set and so stays null: the first
// choices go to answer_codes and nothing is called afterwards.
void set_up_for_tutorial()
{
    two_try.topic_names = test_topic_names;
    two_try.highest_topic = 3;
    two_try.topic_column = 46;
    two_try.student_name = "Ada Fixture\n";
    two_try.answer_codes = answer_codes;
    two_try.first_miss_key_width = FIRST_MISS_KEY_WIDTH;
    two_try.passage_file_names = passage_file_names;
    two_try.passages = 14;
    two_try.passage_table_lines = TEST_PASSAGE_LINES;
    two_try.question_table_lines = TEST_QUESTION_LINES;
    two_try.highest_question = 40;
    two_try.graph_file_names = graph_file_names;
    two_try.graphs = 3;
    two_try.graph_labels = test_graph_labels;
    two_try.graph_title = GRAPH_TITLE_INDENTED;
    two_try.hint_left = 1;
    two_try.show_topic_results = show_tutorial_results;
}

// The Skill Builder's differences that the routine itself sees.
void set_up_for_skill_builder()
{
    // Starting from the full tutorial set-up means that the lines below name only what differs,
    // and nothing is left over from an earlier call.
    set_up_for_tutorial();
    two_try.student_name = nullptr;
    // With no table to write to, ask_question skips the recording of first choices.
    two_try.answer_codes = nullptr;
    two_try.first_miss_key_width = ANSWER_KEY_WIDTH;
    two_try.topic_column = 48;
    two_try.graph_labels = skill_graph_labels;
    two_try.graph_title = GRAPH_TITLE;
    two_try.hint_left = 31;
}

class TwoTry : public KitTest {
protected:
    // Kept for the whole suite, since TearDownTestSuite needs the name that mkdtemp made up.
    static std::string directory;
    static void SetUpTestSuite()
    {
        KitTest::SetUpTestSuite();
        std::string pattern = temp_path("two-try-test-XXXXXX");
        // mkdtemp writes the name it chose over the X's, so it needs the string's own writable
        // characters, and pattern holds the real name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
        // The files are opened by bare name, so the directory has to be the current one before
        // they are written and while the tests run.
        ASSERT_EQ(chdir(pattern.c_str()), 0);
        fixture::write_file("vors05.dat", fixture::question_file(file_questions()));
        // The passage and graph files must have the names that passage_file_names and
        // graph_file_names give, because ask_question opens them through those tables.
        fixture::write_file("vors01.p1", fixture::passage_file(1, 30));
        fixture::write_file("vors02.p1", fixture::passage_file(2, 12));
        fixture::write_file("vors01.g2", fixture::graph_file());
        fixture::write_file("vor_st.hlp", fixture::help_file());
    }
    static void TearDownTestSuite()
    {
        // Steps out of the directory before deleting it. If that fails, the directory is left
        // where it is.
        if (chdir(temp_base().c_str()) == 0) std::filesystem::remove_all(directory);
    }
    void SetUp() override
    {
        KitTest::SetUp();
        steps.clear();
        // The counts and flags are globals that ask_question adds to or reads, so without this a
        // test would start from the numbers of the one before.
        memset(questions_seen, 0, sizeof questions_seen);
        memset(correct_on_try, 0, sizeof correct_on_try);
        memset(answer_codes, 0, sizeof answer_codes);
        memset(passage_table, 0, sizeof passage_table);
        // No passage counts as loaded, so the first question that names one reads its file into
        // the table just cleared.
        loaded_passage = 0;
        previous_choice = -1;
        explanation_shown = false;
        hint_shown = false;
        set_up_for_tutorial();
        // The windows that the routine expects its program to have made. Windows 2 and 3, the
        // explanation and the hint, are missing from the list because open_explanation and
        // open_hint make them.
        make_window(0, " VOR SCIENCE - [Tutorial Mode] ", 0, 0, 24, 78, 0);
        make_window(1, "", 10, 2, 22, 76, 0);
        make_window(7, "", 2, 3, 9, 75, 1);
        make_window(4, "", 3, 4, 24, 77, 1);
        make_window(6, " SESSION STATUS ", 14, 10, 24, 62, 1);
        make_window(8, "", 0, 0, 24, 78, 0);
        show_window(0, 1);
        show_window(1, 1);
        show_window(7, 1);
        // On the first try ask_question relies on a selector row that is already there, as
        // make_two_try_screen would have left it.
        window_xy(0, SELECTOR_ROW, 0);
        window_puts(0, selector_row, 7);
        // The inside of window 7: its frame on rows 2 and 9 and columns 3 and 75 leaves rows 3 to
        // 8 and columns 4 to 74.
        scroll_top = 3, scroll_left = 4, scroll_bottom = 8, scroll_right = 74;
        load_help_file("vor_st.hlp", help_table);
        load_question_file(question_table, "vors05.dat");
        headless_when_keys_run_out(take_next_step);
    }
    void TearDown() override
    {
        // Taken off first, so that no later wait can run a step of this test.
        headless_when_keys_run_out(nullptr);
        EXPECT_TRUE(steps.empty()) << steps.size() << " steps were not taken";
    }
    static int ask(int block)
    {
        // question_start turns the block into the line of its header in question_table.
        return ask_question(question_table, question_start[block], help_table, passage_table);
    }
    // Makes the question of a block the one in hand, without showing it.
    static void hold(int block) { take_question(question_table, question_start[block], help_table, passage_table); }
    // The boxes as a string: "X", "*" or " " in each.
    static std::string boxes()
    {
        std::string s;
        for (int b = 0; b < 4; b++) s += static_cast<char>(headless_char(SELECTOR_SCREEN_ROW, selector_col(b)));
        return s;
    }
};
std::string TwoTry::directory;

// ---- counts ------------------------------------------------------------------

struct counted_question {
    int block;
    std::vector<uint16_t> keys;  // the whole question, one key per wait
};
struct counts_case {
    const char *what;
    std::vector<counted_question> questions;
    // Indexed by topic number, so entry 0 is a filler; codes below is indexed by question number
    // less 1.
    short seen[4], try1[4], try2[4];
    short codes[4];  // the first choices recorded
};

class Counts : public TwoTry, public testing::WithParamInterface<counts_case> {};

TEST_P(Counts, ByTopicAndTry)
{
    const counts_case &c = GetParam();
    for (const counted_question &q : c.questions) {
        // One step for each key, so a key is given only when the program asks for the next one.
        for (uint16_t k : q.keys) steps.push_back(keys({k}));
        // QUESTION_DONE means that the last key of the list has to be the Space bar that closes
        // the best answer.
        EXPECT_EQ(ask(q.block), QUESTION_DONE);
    }
    for (int t = 1; t <= 3; t++) {
        EXPECT_EQ(questions_seen[t], c.seen[t]) << "topic " << t;
        EXPECT_EQ(correct_on_try[t][1], c.try1[t]) << "topic " << t;
        EXPECT_EQ(correct_on_try[t][2], c.try2[t]) << "topic " << t;
    }
    // A question that was not asked must still have code 0.
    for (int q = 0; q < 4; q++) EXPECT_EQ(answer_codes[q], c.codes[q]) << "question " << q + 1;

    // The table shows the same numbers under QUESTIONS, try 1 and try 2.
    steps.push_back(look_then(
        [&c] {
            for (int t = 1; t <= 3; t++) {
                char line[64];
                snprintf(line, sizeof line, " %s   %2d        %2d      %2d", test_topic_names[t], c.seen[t],
                         c.try1[t], c.try2[t]);
                // The table's row 3 + t - 1 is screen row 15 + 3 + t - 1, so topic 1 stands on row
                // 18. The row is 1 + 23 + 3 + 2 + 8 + 2 + 6 + 2 = 47 characters long.
                EXPECT_EQ(text(15 + t + 2, 11, 47), line);
                // Column 28 of the row is the last digit of the QUESTIONS count; 13 is light
                // magenta.
                EXPECT_EQ(headless_attribute(15 + t + 2, 11 + 28), 13);
            }
        },
        {SPACE}));
    show_tutorial_results(RESULTS_DURING_QUESTION, help_table);
}

// Letters with their keyboard scan codes in the high byte. H is left out because no test types it.
const uint16_t A = 'a' | 30 << 8, B = 'b' | 48 << 8, C = 'c' | 46 << 8, D = 'd' | 32 << 8;
const uint16_t F = 'f' | 33 << 8, G = 'g' | 34 << 8, J = 'j' | 36 << 8;

// Block 1 has G as its best answer: F misses, Space goes on to the second try, G is found and
// Space ends it, so topic 2 gets one in try 2 and the code stays 1. Two misses need one Space
// more, because the second miss is explained before the best answer. In the last case Right and
// Enter take B; the second try then starts on A, so a bare Enter finds the best answer.
INSTANTIATE_TEST_SUITE_P(
    TwoTry, Counts,
    testing::Values(
        counts_case{"best on the first try counts in try 1", {{0, {A, SPACE}}}, {0, 1, 0, 0}, {0, 1, 0, 0},
                    {0, 0, 0, 0}, {1, 0, 0, 0}},
        counts_case{"best on the second try counts in try 2", {{1, {F, SPACE, G, SPACE}}}, {0, 0, 1, 0},
                    {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}},
        counts_case{"missed twice counts only as shown", {{2, {A, SPACE, B, SPACE, SPACE}}}, {0, 0, 0, 1},
                    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}},
        counts_case{"four questions over three topics",
                    {{0, {A, SPACE}}, {1, {F, SPACE, G, SPACE}}, {2, {A, SPACE, B, SPACE, SPACE}}, {3, {J, SPACE}}},
                    {0, 2, 1, 1},
                    {0, 2, 0, 0},
                    {0, 0, 1, 0},
                    {1, 1, 1, 4}},
        counts_case{"Enter takes the box of the X", {{0, {RIGHT, ENTER, SPACE, ENTER, SPACE}}}, {0, 1, 0, 0},
                    {0, 0, 0, 0}, {0, 1, 0, 0}, {2, 0, 0, 0}}),
    [](const testing::TestParamInfo<counts_case> &info) {
        std::string name = info.param.what;
        // The test library accepts only letters, digits and underscores in a parameter's name, so
        // blanks and other signs are replaced.
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(TwoTry, TheQuestionCountsWhenShownAndTryOneWhenFound)
{
    // -1 can't come from a count, so a step that failed to run would show.
    short seen_during_first_try = -1, try1_during = -1, try1_after = -1;
    // Looks while the first try is still open: the question must be counted by then.
    steps.push_back(look_then([&] { seen_during_first_try = questions_seen[1]; }, {F8}));
    // This wait belongs to the table that F8 has opened. Column 37 of a row is where the try 1
    // count starts: 1 + 23 + 3 + 2 + 8.
    steps.push_back(look_then([&] { try1_during = static_cast<short>(atoi(text(18, 11 + 37, 2).c_str())); }, {SPACE}));
    steps.push_back(keys({A}));
    // A has been found and its explanation is up, so the same table must now show one best answer
    // on try 1.
    steps.push_back(keys({F8}));
    steps.push_back(look_then([&] { try1_after = static_cast<short>(atoi(text(18, 11 + 37, 2).c_str())); }, {SPACE}));
    steps.push_back(keys({SPACE}));
    EXPECT_EQ(ask(0), QUESTION_DONE);
    EXPECT_EQ(seen_during_first_try, 1);
    EXPECT_EQ(try1_during, 0);
    EXPECT_EQ(try1_after, 1);
}

// ---- the second try ------------------------------------------------------------

struct second_try_case {
    int block;
    uint16_t first_miss;
    int miss_box;
    // The box where the X must stand when the second try begins.
    int start_box;
};
class SecondTry : public TwoTry, public testing::WithParamInterface<second_try_case> {};

// Misses once, then tries to take the missed choice again in two ways, by its letter and by moving
// onto its box and pressing Enter. Both times the selector must come back in its starting state.
TEST_P(SecondTry, RefusesTheFirstMissAndStartsBesideIt)
{
    const second_try_case &c = GetParam();
    std::string expected(4, ' ');
    expected[c.miss_box] = '*';
    expected[c.start_box] = 'X';
    auto on_second_try = [&] {
        EXPECT_EQ(previous_choice, c.miss_box);
        EXPECT_EQ(boxes(), expected);
        EXPECT_EQ(headless_attribute(SELECTOR_SCREEN_ROW, selector_col(c.miss_box)), ATTR_LIGHT_RED);
        EXPECT_EQ(headless_attribute(SELECTOR_SCREEN_ROW, selector_col(c.start_box)), 3);
    };
    // Moving onto the box of the miss shows no X there; its letter or Enter
    // there is refused and the X starts again beside it.
    int steps_to_miss = (c.miss_box - c.start_box + 4) % 4;
    // Right wraps round, so the distance is taken modulo 4: from box 1 to a miss in box 0 it is (0
    // - 1 + 4) % 4 = 3 moves.
    std::vector<uint16_t> moves(static_cast<size_t>(steps_to_miss), RIGHT);
    steps.push_back(keys({c.first_miss}));
    steps.push_back(keys({SPACE}));
    // The letter of the miss is refused, so the next step runs the same look once more and must
    // find the boxes unchanged.
    steps.push_back(look_then(on_second_try, {c.first_miss}));
    steps.push_back(look_then(on_second_try, moves));
    steps.push_back(look_then(
        [&] {
            // On the missed box the red star stays and no X is drawn, so the row shows the star
            // alone.
            std::string on_miss(4, ' ');
            on_miss[c.miss_box] = '*';
            EXPECT_EQ(boxes(), on_miss);
        },
        {ENTER}));
    // Esc ends the question here with RESULT_LEAVE, after both refusals have been seen.
    steps.push_back(look_then(on_second_try, {ESC}));
    EXPECT_EQ(ask(c.block), RESULT_LEAVE);
    const fixture::question q = file_questions()[c.block];
    EXPECT_EQ(answer_codes[q.number - 1], c.miss_box + 1);  // the first choice stays the code
}

// A miss in box 0 is the case that starts in box 1; misses in boxes 2 and 3 start in box 0. The
// first case uses the letters F G H J.
INSTANTIATE_TEST_SUITE_P(TwoTry, SecondTry,
                         testing::Values(second_try_case{1, F, 0, 1}, second_try_case{0, C, 2, 0},
                                         second_try_case{0, D, 3, 0}));

// ---- letters -------------------------------------------------------------------

struct letter_case {
    int block;  // 0: A B C D, 1: F G H J
    char typed;
    int choice;  // index returned, -1 ignored
};
class Letters : public TwoTry, public testing::WithParamInterface<letter_case> {};

// Calls the selector alone, with the question merely in hand, so that nothing but the letter
// decides the result.
TEST_P(Letters, TakeTheirChoiceAtOnceInTheirSetOnly)
{
    const letter_case &c = GetParam();
    hold(c.block);
    previous_choice = -1;
    headless_push_key(key(c.typed));
    // Ends the selector when the letter is ignored, which gives RESULT_LEAVE. When the letter is
    // taken the Esc stays in the queue, and headless_clear_keys removes it before it can reach
    // another wait.
    headless_push_key(ESC);
    EXPECT_EQ(choose_answer(choice_letters[asked.header.choice_set], 0), c.choice < 0 ? RESULT_LEAVE : c.choice);
    headless_clear_keys();
}

// For both sets: small and capital letters, a letter of the other set, and a letter that is in
// neither.
INSTANTIATE_TEST_SUITE_P(TwoTry, Letters,
                         testing::Values(letter_case{0, 'b', 1}, letter_case{0, 'B', 1}, letter_case{0, 'a', 0},
                                         letter_case{0, 'd', 3}, letter_case{0, 'g', -1}, letter_case{0, 's', -1},
                                         letter_case{1, 'g', 1}, letter_case{1, 'G', 1}, letter_case{1, 'f', 0},
                                         letter_case{1, 'J', 3}, letter_case{1, 'b', -1}, letter_case{1, 'x', -1}));

struct move_case {
    std::vector<uint16_t> moves;
    int box;
};
class Moves : public TwoTry, public testing::WithParamInterface<move_case> {};

// Enter returns the box the X stands in, so the result tells where the moves have led.
TEST_P(Moves, TheXWrapsAround)
{
    hold(0);
    previous_choice = -1;
    for (uint16_t k : GetParam().moves) headless_push_key(k);
    headless_push_key(ENTER);
    EXPECT_EQ(choose_answer(choice_letters[0], 0), GetParam().box);
}

// Four Rights come back to box 0 and one Left from there goes to box 3. Space moves like Right:
// five of them end in box 5 % 4 = 1. In the last case Left and Right cancel out, F8 opens the
// results table, the first Space closes it and the second moves the X to box 1.
INSTANTIATE_TEST_SUITE_P(TwoTry, Moves,
                         testing::Values(move_case{{}, 0}, move_case{{RIGHT, RIGHT, RIGHT}, 3},
                                         move_case{{RIGHT, RIGHT, RIGHT, RIGHT}, 0}, move_case{{LEFT}, 3},
                                         move_case{{SPACE, SPACE, SPACE, SPACE, SPACE}, 1},
                                         move_case{{LEFT, RIGHT, F8, SPACE, SPACE}, 1}));

// ---- explanations --------------------------------------------------------------

TEST_F(TwoTry, ExplanationLinesFollowTheTextInChoiceOrder)
{
    question_header h = {};
    h.text_lines = 5;
    const int sizes[5] = {0, 2, 3, 1, 2};
    for (int c = 1; c <= 4; c++) h.explain_lines[c] = sizes[c];
    h.hint_lines = 2;
    const int expected[5][2] = {{0, 0}, {9, 10}, {11, 13}, {14, 14}, {15, 16}};
    for (int c = 1; c <= 4; c++) {
        int first, last;
        explanation_lines(h, 3, c, &first, &last);
        EXPECT_EQ(first, expected[c][0]) << c;
        EXPECT_EQ(last, expected[c][1]) << c;
    }
    int first, last;
    hint_lines_of(h, 3, &first, &last);
    EXPECT_EQ(first, 17);
    EXPECT_EQ(last, 18);
    h.hint_lines = 0;
    hint_lines_of(h, 3, &first, &last);
    // With no hint lines the range is empty, last lying before first, and a loop from first to
    // last does nothing.
    EXPECT_LT(last, first);
}

struct explanation_case {
    int block;
    int choice;
    int attribute;
    const char *title;
};
class Explanation : public TwoTry, public testing::WithParamInterface<explanation_case> {};

TEST_P(Explanation, WindowTwoHoldsExactlyTheChoicesLines)
{
    const explanation_case &c = GetParam();
    // open_explanation reads the lines and their count from asked, so the question must be in
    // hand.
    hold(c.block);
    const fixture::question q = file_questions()[c.block];
    int n = q.explain[c.choice];
    open_explanation(c.choice, c.attribute);
    const window_slot &w = window_table[EXPLANATION_WINDOW];
    // The window grows upwards from a fixed bottom row: 21 - 1 - n = 20 - n, which leaves n rows
    // for the text.
    EXPECT_EQ(w.top, 20 - n);
    EXPECT_EQ(w.bottom, 21);
    EXPECT_EQ(w.left, 3);
    EXPECT_EQ(w.right, 77);
    EXPECT_STREQ(w.title, c.title);
    EXPECT_EQ(headless_char(20 - n, 3), 201);  // double line
    for (int i = 1; i <= n; i++) {
        EXPECT_EQ(text(20 - n + i, 4, 40), padded(fixture::explanation_line(q.number, c.choice, i), 40));
        EXPECT_EQ(headless_attribute(20 - n + i, 4), c.attribute);
    }
    remove_window(EXPLANATION_WINDOW, 1);
}

// The title's letter depends on the question's letter set as well as the choice: choice 2 is B in
// block 0 and G in block 1.
INSTANTIATE_TEST_SUITE_P(TwoTry, Explanation,
                         testing::Values(explanation_case{0, 1, ATTR_LIGHT_GREEN, " BEST ANSWER A "},
                                         explanation_case{0, 2, ATTR_LIGHT_RED, " INCORRECT CHOICE B "},
                                         explanation_case{1, 2, ATTR_LIGHT_GREEN, " BEST ANSWER G "},
                                         explanation_case{1, 4, ATTR_LIGHT_RED, " INCORRECT CHOICE J "},
                                         explanation_case{0, 3, ATTR_LIGHT_RED, " INCORRECT CHOICE C "}));

TEST_F(TwoTry, TheBestLetterTurnsReverseAndAMissGetsARedStar)
{
    steps.push_back(keys({B}));
    steps.push_back(look_then(
        [] {
            // Choice 2 was taken and missed, and the star covers its letter on row 2 of the
            // question window.
            EXPECT_EQ(headless_char(question_row(2), 3), '*');
            EXPECT_EQ(headless_attribute(question_row(2), 3), ATTR_LIGHT_RED);
        },
        {SPACE}));
    steps.push_back(keys({A}));
    steps.push_back(look_then(
        [] {
            EXPECT_EQ(text(question_row(1), 3, 2), "A ");
            // 112 is hexadecimal 70, black on light grey. The mark is the letter and a blank, so
            // both cells are reversed.
            EXPECT_EQ(headless_attribute(question_row(1), 3), 112);
            EXPECT_EQ(headless_attribute(question_row(1), 4), 112);
            // The star of the first miss must still be there while the best answer is shown.
            EXPECT_EQ(headless_char(question_row(2), 3), '*');
        },
        {SPACE}));
    EXPECT_EQ(ask(0), QUESTION_DONE);
}

// ---- the waits -----------------------------------------------------------------

enum wait_kind { AFTER_MISS, AFTER_ANSWER };
struct wait_case {
    const char *what;
    wait_kind wait;
    std::vector<uint16_t> keys;  // given at once; the last one ends the wait
    int result;
    bool shown_after;  // window 2 is on the screen when the wait returns
};
class Waits : public TwoTry, public testing::WithParamInterface<wait_case> {};

// Runs one wait loop by itself on choice 2 of question 1, with the whole key list queued
// beforehand. The screen is saved without and with the explanation, so the end state can be
// compared cell by cell.
TEST_P(Waits, KeyTable)
{
    const wait_case &c = GetParam();
    hold(0);
    std::string before = screen_cells();
    // wait_after_miss goes by this flag, which ask_question would have set before opening the
    // window.
    explanation_shown = true;
    open_explanation(2, ATTR_LIGHT_RED);
    std::string with_window = screen_cells();
    for (uint16_t k : c.keys) headless_push_key(k);
    int r = c.wait == AFTER_MISS ? wait_after_miss(2, ATTR_LIGHT_RED, 0) : wait_after_answer(2, ATTR_LIGHT_RED, 0);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(window_table[EXPLANATION_WINDOW].active != 0, c.shown_after);
    if (c.wait == AFTER_MISS) {
        // The wait after a miss writes nothing of its own.
        EXPECT_EQ(screen_cells(), c.shown_after ? with_window : before);
    } else {
        // The key line is padded to 74 characters; the 75th cell checks that nothing runs on past
        // it.
        EXPECT_EQ(text(SELECTOR_SCREEN_ROW, 1, 75),
                  padded(" <SPACE BAR> CONTINUE :  <F5> EXPLANATION", 74) + " ");
        EXPECT_EQ(text(LETTER_SCREEN_ROW, 1, 63), std::string(63, ' '));
    }
    if (!c.shown_after) {
        // A closed window must have given up the copy of the screen that it covered.
        EXPECT_EQ(window_table[EXPLANATION_WINDOW].save_buffer, nullptr) << "released";
    }
    // Esc returns with the explanation still open, so the test takes the window down itself.
    remove_window(EXPLANATION_WINDOW, 1);
}

const uint16_t F3 = ext(SCAN_F1 + 2), F7 = ext(SCAN_F1 + 6), PGUP = ext(SCAN_PGUP);
// F5 switches the window each time, so twice leaves it shown. F5 and then Space ends the wait with
// the window already gone, and Space must then close nothing more. The lists of ignored keys end
// in Esc and must leave the window up.
INSTANTIATE_TEST_SUITE_P(
    TwoTry, Waits,
    testing::Values(wait_case{"miss_esc", AFTER_MISS, {ESC}, RESULT_LEAVE, true},
                    wait_case{"miss_space", AFTER_MISS, {SPACE}, QUESTION_DONE, false},
                    wait_case{"miss_f5_hides", AFTER_MISS, {F5, ESC}, RESULT_LEAVE, false},
                    wait_case{"miss_f5_twice_shows", AFTER_MISS, {F5, F5, ESC}, RESULT_LEAVE, true},
                    wait_case{"miss_f5_then_space", AFTER_MISS, {F5, SPACE}, QUESTION_DONE, false},
                    wait_case{"miss_others_ignored", AFTER_MISS, {ENTER, A, B, F3, F7, PGUP, LEFT, RIGHT, ESC},
                              RESULT_LEAVE, true},
                    wait_case{"answer_esc", AFTER_ANSWER, {ESC}, RESULT_LEAVE, true},
                    wait_case{"answer_space", AFTER_ANSWER, {SPACE}, QUESTION_DONE, false},
                    wait_case{"answer_f5_hides", AFTER_ANSWER, {F5, ESC}, RESULT_LEAVE, false},
                    wait_case{"answer_f5_twice_shows", AFTER_ANSWER, {F5, F5, ESC}, RESULT_LEAVE, true},
                    wait_case{"answer_f5_then_space", AFTER_ANSWER, {F5, SPACE}, QUESTION_DONE, false},
                    wait_case{"answer_f2_ignored", AFTER_ANSWER, {F2, ENTER, C, F3, ESC}, RESULT_LEAVE, true}),
    [](const testing::TestParamInfo<wait_case> &info) { return std::string(info.param.what); });

// Looks at the key line during the wait after a first miss, for both padding widths and for a
// question whose header has no hint lines.
TEST_F(TwoTry, TheKeyLineAfterAFirstMissNamesTheHintWhenThereIsOne)
{
    struct {
        void (*set_up)();
        int block;
        uint16_t miss;
        const char *line;
        int width;
    } cases[] = {
        {set_up_for_tutorial, 0, B, " <SPACE BAR> CONTINUE :  <F5> EXPLANATION :  <F2> HINT", 61},
        {set_up_for_skill_builder, 0, B, " <SPACE BAR> CONTINUE :  <F5> EXPLANATION :  <F2> HINT", 74},
        {set_up_for_tutorial, 3, F, " <SPACE BAR> CONTINUE :  <F5> EXPLANATION", 61},  // no hint lines
    };
    for (const auto &c : cases) {
        c.set_up();
        steps.push_back(keys({c.miss}));
        steps.push_back(look_then(
            [&c] {
                // Beyond the line's width the 63 blanks of the cleared row remain.
                std::string line = padded(c.line, static_cast<size_t>(c.width));
                // A line padded to 61 is followed by two of the 63 blanks, so 63 cells are
                // compared. At width 74 the line is longer than the blanks and stays as it is.
                if (line.size() < 63) line = padded(line, 63);
                EXPECT_EQ(text(SELECTOR_SCREEN_ROW, 1, static_cast<int>(line.size())), line);
                EXPECT_EQ(text(LETTER_SCREEN_ROW, 1, 63), std::string(63, ' '));
            },
            {ESC}));
        EXPECT_EQ(ask(c.block), RESULT_LEAVE);
    }
}

// ---- the hint ------------------------------------------------------------------

TEST_F(TwoTry, HintWindowGeometry)
{
    // 1 is Tutorial Mode's left column for the hint, 31 the Skill Builder's; all other edges are
    // the same.
    for (int left : {1, 31}) {
        if (left == 31) set_up_for_skill_builder();
        const fixture::question q = file_questions()[0];
        int n = q.hint;
        std::string with_explanation;
        steps.push_back(keys({B}));
        // Saved while the explanation is alone on the screen. Later steps compare with it to see
        // that closing the hint gives back what it covered.
        steps.push_back(look_then([&] { with_explanation = screen_cells(); }, {F2}));
        steps.push_back(look_then(
            [&] {
                const window_slot &w = window_table[HINT_WINDOW];
                EXPECT_TRUE(w.active);
                // The same rule as for the explanation: n lines above bottom row 21 put the
                // frame's top on row 20 - n.
                EXPECT_EQ(w.top, 20 - n);
                EXPECT_EQ(w.left, left);
                EXPECT_EQ(w.bottom, 21);
                EXPECT_EQ(w.right, 75);
                EXPECT_STREQ(w.title, " HINT ");
                // Style 4: double sides, single top and bottom.
                EXPECT_EQ(headless_char(w.top, left), 214);
                EXPECT_EQ(headless_char(w.top, 75), 183);
                EXPECT_EQ(headless_char(21, left), 211);
                EXPECT_EQ(headless_char(21, 75), 189);
                EXPECT_EQ(headless_char(w.top + 1, left), 186);
                EXPECT_EQ(headless_char(21, left + 1), 196);
                // The six characters of the title are centred between the sides: with left 1 it
                // starts at 1 + 68 / 2 = 35, with left 31 at 31 + 38 / 2 = 50.
                int title_col = left + (75 - left - 6) / 2;
                EXPECT_EQ(text(w.top, title_col, 6), " HINT ");
                for (int i = 1; i <= n; i++) {
                    std::string line = fixture::hint_line(q.number, i);
                    EXPECT_EQ(text(w.top + i, left + 1, static_cast<int>(line.size())), line);
                    EXPECT_EQ(headless_attribute(w.top + i, left + 1), ATTR_LIGHT_MAGENTA);
                }
            },
            {F2}));
        // F2 again takes it away and gives back the explanation as it was.
        steps.push_back(look_then(
            [&] {
                EXPECT_EQ(screen_cells(), with_explanation);
                EXPECT_EQ(window_table[HINT_WINDOW].save_buffer, nullptr);
            },
            {F2}));
        // F5 takes the hint away with the explanation; F5 again brings back only the explanation.
        steps.push_back(look_then([] { EXPECT_TRUE(window_table[HINT_WINDOW].active); }, {F5}));
        steps.push_back(look_then(
            [] {
                // Both windows are gone after one F5, and the hint has released its saved screen.
                EXPECT_FALSE(window_table[HINT_WINDOW].active);
                EXPECT_EQ(window_table[HINT_WINDOW].save_buffer, nullptr);
                EXPECT_FALSE(window_table[EXPLANATION_WINDOW].active);
            },
            {F5}));
        steps.push_back(look_then([&] { EXPECT_EQ(screen_cells(), with_explanation); }, {F2}));
        // The Space bar ends the wait without either window.
        steps.push_back(look_then([] { EXPECT_TRUE(window_table[HINT_WINDOW].active); }, {SPACE}));
        steps.push_back(look_then(
            [] {
                EXPECT_FALSE(window_table[HINT_WINDOW].active);
                EXPECT_FALSE(window_table[EXPLANATION_WINDOW].active);
                EXPECT_EQ(window_table[HINT_WINDOW].save_buffer, nullptr);
                // The flag has to be cleared along with the window, or a later F2 would close a
                // hint that isn't there.
                EXPECT_FALSE(hint_shown);
            },
            {ESC}));
        // The final Esc is given on the second try, so the question ends with RESULT_LEAVE.
        EXPECT_EQ(ask(0), RESULT_LEAVE);
    }
}

// Presses F2 in each state where it must do nothing: on the first try, after a first miss without
// hint lines, and while the best answer is shown.
TEST_F(TwoTry, NoHintWindowForAQuestionWithoutHintLinesOrOutsideTheFirstMiss)
{
    // Question 4 has no hint lines; its best answer is J.
    steps.push_back(keys({F2}));  // first try
    steps.push_back(keys({G}));
    steps.push_back(look_then([] { EXPECT_FALSE(window_table[HINT_WINDOW].active); }, {F2}));  // first miss
    steps.push_back(look_then([] { EXPECT_FALSE(window_table[HINT_WINDOW].active); }, {SPACE}));
    // The second try starts again after Space, and J, the best answer, leads to the last wait.
    steps.push_back(keys({J}));
    steps.push_back(look_then([] { EXPECT_FALSE(window_table[HINT_WINDOW].active); }, {F2}));  // best shown
    steps.push_back(look_then([] { EXPECT_FALSE(window_table[HINT_WINDOW].active); }, {SPACE}));
    EXPECT_EQ(ask(3), QUESTION_DONE);
}

// ---- the frame, the passage and the graph ----------------------------------------

TEST_F(TwoTry, FrameOfEachProgram)
{
    steps.push_back(look_then(
        [] {
            EXPECT_EQ(text(10, 3, 14), "QUESTION:   1 ");
            EXPECT_EQ(headless_attribute(10, 14), 14);
            EXPECT_EQ(text(10, 25, 30), std::string(30, ' '));  // no graph
            EXPECT_EQ(text(1, 3, 20), "STUDENT: Ada Fixture");
            // Window column 46 is screen column 47, and the topic's name stands 6 further, at
            // column 53. The blanks at the end show that nothing follows the name.
            EXPECT_EQ(text(1, 47, 29), "TOPIC: DATA REPRESENTATION   ");
            EXPECT_EQ(headless_attribute(1, 53), 3);
            EXPECT_EQ(text(LETTER_SCREEN_ROW, 1, 24), "  A      B      C      D");
            EXPECT_EQ(text(question_row(0), 3, 40), padded(fixture::question_line(1), 40));
            EXPECT_EQ(headless_attribute(question_row(0), 3), 3);
        },
        {ESC}));
    EXPECT_EQ(ask(0), RESULT_LEAVE);
    EXPECT_EQ(answer_codes[0], 0) << "Esc on the first try records nothing";

    set_up_for_skill_builder();
    // The student's name from the first part is still on the screen and would hide whether the
    // second part writes one, so the frame is drawn afresh.
    clear_screen();
    show_window(0, 1);
    steps.push_back(look_then(
        [] {
            EXPECT_EQ(text(1, 3, 20), std::string(20, ' '));
            // The topic column is 48 here, so the text begins at screen column 49.
            EXPECT_EQ(text(1, 49, 29), "TOPIC: RESEARCH SUMMARIES    ");
            EXPECT_EQ(text(LETTER_SCREEN_ROW, 1, 24), "  F      G      H      J");
            EXPECT_EQ(text(10, 3, 14), "QUESTION:   2 ");
        },
        {F}));
    // F was a miss, and Esc in the wait that follows it leaves the question.
    steps.push_back(keys({ESC}));
    EXPECT_EQ(ask(1), RESULT_LEAVE);
}

TEST_F(TwoTry, PassageZeroKeepsTheStripAndAnotherPassageResetsIt)
{
    steps.push_back(keys({ext(SCAN_UP), ESC}));
    EXPECT_EQ(ask(0), RESULT_LEAVE);
    EXPECT_EQ(loaded_passage, 1);
    EXPECT_EQ(text(3, 4, 20), padded(fixture::passage_line(1, 3), 20));
    steps.push_back(keys({ESC}));
    EXPECT_EQ(ask(1), RESULT_LEAVE);  // passage 0
    EXPECT_EQ(loaded_passage, 1);
    // Passage 0 loads nothing and leaves the strip where the student had moved it.
    EXPECT_EQ(text(3, 4, 20), padded(fixture::passage_line(1, 3), 20));
    steps.push_back(keys({ESC}));
    EXPECT_EQ(ask(2), RESULT_LEAVE);
    EXPECT_EQ(loaded_passage, 2);
    EXPECT_EQ(text(3, 4, 20), padded(fixture::passage_line(2, 2), 20));
}

TEST_F(TwoTry, GraphWhileTheBestAnswerIsShown)
{
    // The title over the graph begins with a blank in Tutorial Mode and without one in the Skill
    // Builder; that blank also tells the loop which set-up to use.
    for (const char *title : {" QUESTION #3", "QUESTION #3"}) {
        if (title[0] != ' ') set_up_for_skill_builder();
        std::string before;
        steps.push_back(look_then([] { EXPECT_EQ(text(10, 25, 30), " <F9> for GRAPH or SEE MANUAL "); }, {C}));
        // The best answer's explanation and key line are up at this point, and closing the graph
        // has to bring back all of it.
        steps.push_back(look_then([&] { before = screen_cells(); }, {F9}));
        steps.push_back(look_then(
            [&] {
                // Mode 4 is the graphics mode of 320 by 200 points, and mode 3 further down is the
                // colour text mode.
                EXPECT_EQ(bios_get_mode(), 4);
                // One cell more than the title is copied, so that the next check can see that the
                // row ends there.
                std::string row0(reinterpret_cast<const char *>(graphics_text_grid()), strlen(title) + 1);
                EXPECT_EQ(row0.back(), 0) << "nothing after the title";
                row0.pop_back();
                EXPECT_EQ(row0, title);
            },
            {ESC, ENTER, SPACE}));  // only the Space bar closes the graph
        steps.push_back(look_then(
            [&] {
                EXPECT_EQ(bios_get_mode(), 3);
                EXPECT_EQ(screen_cells(), before);
            },
            {SPACE}));
        EXPECT_EQ(ask(2), QUESTION_DONE);
    }
}

TEST_F(TwoTry, NoGraphNoF9)
{
    std::string before;
    steps.push_back(look_then([&] { before = screen_cells(); }, {F9}));
    // The question has no graph, so F9 must leave the screen exactly as it was.
    steps.push_back(look_then([&] { EXPECT_EQ(screen_cells(), before); }, {ESC}));
    EXPECT_EQ(ask(0), RESULT_LEAVE);
}

// ---- damaged content ---------------------------------------------------------------

struct damaged_case {
    const char *what;
    fixture::question q;
    // The keys that lead to the damaged part; an empty list means that the question must be
    // refused before it is shown.
    std::vector<uint16_t> keys;
    int message;
    const char *context;
    const char *header = nullptr;  // written over the block's header line
};
class Damaged : public TwoTry, public testing::WithParamInterface<damaged_case> {};

// Makes a sound default question with one thing changed, so that each case has a single cause. The
// parameter is a plain function pointer, which a lambda without captures turns into.
fixture::question with(void (*change)(fixture::question &))
{
    fixture::question q;
    change(q);
    return q;
}

TEST_P(Damaged, EndsThroughFatalError)
{
    const damaged_case &c = GetParam();
    std::vector<fixture::question> qs = {c.q};
    EXPECT_FATAL(
        {
            headless_when_keys_run_out(nullptr);
            std::string file = fixture::question_file(qs);
            if (c.header) {
                // Finds the character after the second line end, where the block's header line
                // begins. Only the characters up to its own line end are replaced, so the lines
                // after it keep their places.
                size_t at = file.find('\n', file.find('\n') + 1) + 1;
                file.replace(at, file.find('\n', at) - at, c.header);
            }
            fixture::write_file("damaged.dat", file);
            load_question_file(question_table, "damaged.dat");
            for (uint16_t k : c.keys) headless_push_key(k);
            ask(0);
        },
        c.message, c.context);
}

// With 21 lines the window's top would be 21 - 1 - 21 = -1, so making it fails. With 0 lines the
// frame rows 20 and 21 touch and there is no row inside to place the cursor on. Topic 4 would fit
// the counters but is above highest_topic 3. The two long headers add up to more lines than the
// table has, which the check finds from the hint's last line.
INSTANTIATE_TEST_SUITE_P(
    TwoTry, Damaged,
    testing::Values(
        damaged_case{"explanation_of_21_lines", with([](fixture::question &q) { q.explain[2] = 21; }), {B},
                     MSG_RANGE_ERROR, "MAKE_WINDOW"},
        damaged_case{"explanation_of_no_lines", with([](fixture::question &q) { q.explain[2] = 0; }), {B},
                     MSG_RANGE_ERROR, "WINDOW_XY"},
        damaged_case{"best_explanation_of_21_lines", with([](fixture::question &q) { q.explain[1] = 21; }), {A},
                     MSG_RANGE_ERROR, "MAKE_WINDOW"},
        damaged_case{"hint_of_21_lines", with([](fixture::question &q) { q.hint = 21; }), {B, F2}, MSG_RANGE_ERROR,
                     "MAKE_WINDOW"},
        damaged_case{"topic_without_a_name", with([](fixture::question &q) { q.topic = 4; }), {}, MSG_IO_ERROR,
                     "READ_FILE"},
        damaged_case{"best_answer_0", with([](fixture::question &q) { q.best = 0; }), {}, MSG_IO_ERROR, "READ_FILE"},
        damaged_case{"best_answer_5", with([](fixture::question &q) { q.best = 5; }), {}, MSG_IO_ERROR, "READ_FILE"},
        damaged_case{"question_41", with([](fixture::question &q) { q.number = 41; }), {}, MSG_IO_ERROR, "READ_FILE"},
        damaged_case{"explanations_beyond_the_table", fixture::question{}, {}, MSG_IO_ERROR, "READ_FILE",
                     "  5 99 99 99 99  2  1  1  1  2  3  4  1  0  1  0"},
        damaged_case{"hint_beyond_the_table", fixture::question{}, {}, MSG_IO_ERROR, "READ_FILE",
                     "  5 60 60 60 60 30  1  1  1  2  3  4  1  0  1  0"}),
    [](const testing::TestParamInfo<damaged_case> &info) { return std::string(info.param.what); });

// ---- the SESSION STATUS table ----------------------------------------------------

TEST_F(TwoTry, ResultsTableLayoutAndClosingKeys)
{
    // The counts are set by hand, so no question has to be asked. Topic 2 stays at zero, which
    // must still give a row with zeros.
    questions_seen[1] = 12;
    correct_on_try[1][1] = 7;
    correct_on_try[1][2] = 3;
    questions_seen[3] = 1;
    struct {
        int message;
        std::vector<uint16_t> ignored;
        uint16_t closing;
        const char *message_text;
        int closing_row_col;
        const char *closing_text;
    } cases[] = {
        {RESULTS_DURING_QUESTION, {ESC, ENTER, A}, SPACE, "                ", 15, "<SPACE BAR> CONTINUE"},
        {RESULTS_TEST_COMPLETED, {ESC, ENTER}, SPACE, "-TEST COMPLETED-", 15, "<SPACE BAR> CONTINUE"},
        {RESULTS_LAST_QUESTION, {SPACE, ENTER, F8}, ESC, "-LAST QUESTION- ", 20, "<ESC> EXIT"},
    };
    for (const auto &c : cases) {
        // The table has to give back exactly this screen, checked after each closing key.
        std::string before = screen_cells();
        std::vector<uint16_t> closing_keys = c.ignored;
        // The closing key comes last, behind keys that must all be ignored. If one of them closed
        // the table, the rest would stay unread in the queue.
        closing_keys.push_back(c.closing);
        steps.push_back(look_then(
            [&c] {
                // Window 6: rows 14-24, columns 10-62, its text from row 15, column 11.
                EXPECT_EQ(headless_char(14, 10), 201);
                EXPECT_EQ(text(14, 28, 16), " SESSION STATUS ");
                EXPECT_EQ(text(15, 11, 46), "                                       CORRECT");
                EXPECT_EQ(text(16, 11, 49), "  TOPIC                QUESTIONS    try 1   try 2");
                EXPECT_EQ(text(18, 11, 47), "  DATA REPRESENTATION      12         7       3");
                EXPECT_EQ(text(19, 11, 47), "  RESEARCH SUMMARIES        0         0       0");
                EXPECT_EQ(text(20, 11, 47), "  CONFLICTING VIEWPOINTS    1         0       0");
                // Message row 7 is screen row 15 + 7 = 22 and column 17 is screen column 28. All
                // three texts fill the 16 cells, blanks included.
                EXPECT_EQ(text(22, 28, 16), c.message_text);
                EXPECT_EQ(headless_attribute(22, 28), 12);
                // The key line stands one row below the message. It starts at the layout's
                // continue_col, 15, except after the last question, where "<ESC> EXIT" starts at
                // 20.
                EXPECT_EQ(text(23, 11 + c.closing_row_col, static_cast<int>(strlen(c.closing_text))), c.closing_text);
            },
            closing_keys));
        show_tutorial_results(c.message, help_table);
        EXPECT_EQ(screen_cells(), before);
    }
}

}  // namespace
