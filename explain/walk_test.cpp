// The walk of the explanation session: one step forward or back across the
// four question files, with the messages at the first and the last question,
// and the two option lists.
#include "explain/review.h"
#include "explain/test_content.h"
#include "explain/walk.h"
#include "kit/test_support.h"
#include "platform/keys.h"
#include "testing/temp_dir.h"

#include <deque>
#include <filesystem>

namespace {

namespace tc = test_content;

// Stands in for the work buffer that the program passes to start_question_program; SetUp points
// question_lines here.
char walk_question_lines[TEST_QUESTION_LINES][QUESTION_LINE_BYTES];

std::vector<std::string> screens;  // the screen at each wait for a key
std::vector<std::string> wait_cells;   // and its cells, character and attribute
// Keys still to be given, one for each wait.
std::deque<uint16_t> presses;
// Runs when the code under test wants a key and none is queued. It records the screen first and
// then supplies at most one key, so the size of screens equals the number of waits, and entry i
// shows what was visible before key i was pressed.
void look_and_press()
{
    screens.push_back(headless_screen_text());
    // 25 rows of 80 cells at two bytes each make 4000. The explicit length keeps zero bytes in the
    // copy, and a copy is needed because the screen changes after the key.
    wait_cells.emplace_back(reinterpret_cast<const char *>(screen_base), 4000);
    if (!presses.empty()) {
        headless_push_key(presses.front());
        presses.pop_front();
    }
}

const uint16_t ESC = 27, SPACE = 32, NO_KEY = 0;
// Function key scan codes run in sequence, so fkey(3) is SCAN_F1 + 2 with character 0, the form
// option_key recognises.
uint16_t fkey(int n) { return KEY_CODE(SCAN_F1 + n - 1, 0); }
// A marker that shows whether a step wrote search_direction at all.
constexpr int UNTOUCHED = 1234;  // search_direction before the step

// Gives each test a fresh directory of question files as the current directory, the session's
// windows with the frame shown, and the key hook with empty records.
class Walk : public KitTest {
protected:
    std::string dir, old_dir;
    void SetUp() override
    {
        KitTest::SetUp();
        old_dir = std::filesystem::current_path();
        std::string pattern = temp_path("vorexpl-walk-XXXXXX");
        // mkdtemp replaces the X characters in place, so it needs a writable string, which then
        // holds the real path.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        tc::write_test_content(dir);
        std::filesystem::current_path(dir);
        question_lines = walk_question_lines;
        make_explain_windows();
        show_window(FRAME_WINDOW, 1);
        // These records are globals and outlive a test, so leftovers would upset the counts of
        // waits.
        screens.clear();
        wait_cells.clear();
        presses.clear();
        headless_when_keys_run_out(look_and_press);
    }
    void TearDown() override
    {
        headless_when_keys_run_out(nullptr);
        // The old directory is restored first, so that the process is not standing in the
        // directory being deleted.
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
    }
    // Puts the walk on a block as a finished step would. The load comes first because
    // question_start must describe the new file when it is read.
    static void stand_at(int file, int index)
    {
        load_explain_file(file);
        current_index = index;
        current_line = question_start[index];
    }
    // Character and attribute of a cell at wait i.
    static unsigned char char_at(size_t i, int row, int col) { return wait_cells.at(i)[(row * 80 + col) * 2]; }
    // The attribute is the second byte of a cell: row 19, column 28 is at (19 * 80 + 28) * 2 + 1 =
    // 3097. The cast keeps values above 127 from turning negative.
    static int attr_at(size_t i, int row, int col) { return static_cast<unsigned char>(wait_cells.at(i)[(row * 80 + col) * 2 + 1]); }
    static std::string text_at(size_t i, int row, int col, int count)
    {
        std::string t;
        for (int c = col; c < col + count; c++) t += static_cast<char>(char_at(i, row, c));
        return t;
    }
    // Reads the number from the header itself, so a current_line that points into the middle of a
    // block is noticed.
    static int question_at_current_line()
    {
        return read_question_header(question_lines[current_line]).question_number;
    }
};

// ---- steps ---------------------------------------------------------------------------

struct step_case {
    const char *name;
    int filter;
    int file, index;  // where the walk stands
    bool forward;
    // Below 10, the test writes a shorter file 4 before it is loaded.
    int last_file_blocks;  // blocks in question file 4
    uint16_t answer;       // the key for the message, NO_KEY when none may come
    // after the step
    const char *message;  // shown, or nullptr
    bool goes_on;
    // Not looked at when goes_on is false, so the Esc cases fill these with 0.
    int file_after, index_after, question_after;
    int direction_after;
};
// GoogleTest finds this by the argument's type and prints the case name instead of the struct's
// bytes.
void PrintTo(const step_case &c, std::ostream *os) { *os << c.name; }

class Step : public Walk, public testing::WithParamInterface<step_case> {};

TEST_P(Step, MovesToTheNextQuestionOrShowsTheEnd)
{
    const step_case &c = GetParam();
    // The bare file name lands in the temporary directory, and the write must precede stand_at,
    // which may load this very file.
    if (c.last_file_blocks != 10) tc::write(tc::QUESTION_FILE_NAMES[4], tc::question_file(tc::file_questions(4, c.last_file_blocks)));
    filter = c.filter;
    search_direction = UNTOUCHED;
    stand_at(c.file, c.index);
    if (c.answer != NO_KEY) presses.push_back(c.answer);
    // Taken before the step, so that comparing afterwards proves the message window restored what
    // it covered.
    std::string before = headless_screen_text();
    bool goes_on = c.forward ? step_forward() : step_back();

    if (c.message) {
        ASSERT_EQ(screens.size(), 1u) << "the message waits for its key once";
        EXPECT_NE(screens[0].find(c.message), std::string::npos) << screens[0];
        EXPECT_NE(screens[0].find("<SPACE BAR> CONTINUE  :  <ESC> EXIT"), std::string::npos) << screens[0];
        EXPECT_NE(screens[0].find(" SESSION STATUS "), std::string::npos) << screens[0];
        EXPECT_EQ(headless_screen_text(), before) << "the message is taken down";
    } else {
        // The streamed screens[0] is evaluated only when the check fails, and then the list has an
        // entry.
        EXPECT_TRUE(screens.empty()) << screens[0];
    }
    EXPECT_EQ(goes_on, c.goes_on);
    // After Esc the walk is over and its position has no further use.
    if (!c.goes_on) return;
    EXPECT_EQ(current_file, c.file_after);
    EXPECT_EQ(current_index, c.index_after);
    EXPECT_EQ(current_line, question_start[c.index_after]);
    EXPECT_EQ(question_at_current_line(), c.question_after);
    EXPECT_EQ(search_direction, c.direction_after);
    EXPECT_STREQ(question_lines[2], "skipped\n") << "line 2 of every file loaded";
}

const char *const LAST = "-LAST QUESTION-";
const char *const FIRST = "-FIRST QUESTION-";
constexpr bool FORWARD = true, BACK = false;

// The expected question is 10 * (file - 1) + index + 1: file 4 with index 4 gives 35. The cases
// cover steps inside a file, across a file boundary and past both ends, with and without a filter,
// since only a filtered walk changes direction after Space.
INSTANTIATE_TEST_SUITE_P(
    Walk, Step,
    testing::Values(
        step_case{"forward_within_a_file", FILTER_ALL, 2, 3, FORWARD, 10, NO_KEY, nullptr, true, 2, 4, 15, UNTOUCHED},
        step_case{"forward_from_10_loads_the_next_file", FILTER_ALL, 1, 9, FORWARD, 10, NO_KEY, nullptr, true, 2, 0, 11,
                  UNTOUCHED},
        step_case{"forward_from_30_to_31", FILTER_CORRECT, 3, 9, FORWARD, 10, NO_KEY, nullptr, true, 4, 0, 31, UNTOUCHED},
        step_case{"forward_from_40", FILTER_ALL, 4, 9, FORWARD, 10, SPACE, LAST, true, 4, 9, 40, UNTOUCHED},
        step_case{"forward_from_40_turns_a_search_back", FILTER_CORRECT, 4, 9, FORWARD, 10, SPACE, LAST, true, 4, 9, 40,
                  RESULT_PREVIOUS},
        step_case{"forward_from_40_then_Esc", FILTER_INCORRECT, 4, 9, FORWARD, 10, ESC, LAST, false, 0, 0, 0, 0},
        step_case{"forward_past_a_short_last_file", FILTER_ALL, 4, 4, FORWARD, 5, SPACE, LAST, true, 4, 4, 35,
                  UNTOUCHED},
        step_case{"forward_past_a_short_last_file_turns_a_search_back", FILTER_INCORRECT, 4, 4, FORWARD, 5, SPACE, LAST,
                  true, 4, 4, 35, RESULT_PREVIOUS},
        step_case{"forward_past_a_short_last_file_then_Esc", FILTER_ALL, 4, 4, FORWARD, 5, ESC, LAST, false, 0, 0, 0, 0},
        step_case{"forward_within_a_short_last_file", FILTER_ALL, 4, 3, FORWARD, 5, NO_KEY, nullptr, true, 4, 4, 35,
                  UNTOUCHED},
        step_case{"back_within_a_file", FILTER_ALL, 3, 5, BACK, 10, NO_KEY, nullptr, true, 3, 4, 25, UNTOUCHED},
        step_case{"back_from_11_loads_the_previous_file", FILTER_ALL, 2, 0, BACK, 10, NO_KEY, nullptr, true, 1, 9, 10,
                  UNTOUCHED},
        step_case{"back_from_31", FILTER_INCORRECT, 4, 0, BACK, 5, NO_KEY, nullptr, true, 3, 9, 30, UNTOUCHED},
        step_case{"back_from_1", FILTER_ALL, 1, 0, BACK, 10, SPACE, FIRST, true, 1, 0, 1, UNTOUCHED},
        step_case{"back_from_1_turns_a_search_forward", FILTER_INCORRECT, 1, 0, BACK, 10, SPACE, FIRST, true, 1, 0, 1,
                  RESULT_NEXT},
        step_case{"back_from_1_then_Esc", FILTER_CORRECT, 1, 0, BACK, 10, ESC, FIRST, false, 0, 0, 0, 0}),
    [](const testing::TestParamInfo<step_case> &info) { return std::string(info.param.name); });

TEST_F(Walk, TheEndMessageWaitsForSpaceOrEsc)
{
    // Four keys that must be ignored come before Esc, so five waits are expected.
    presses = {key_code_for_character('\r'), fkey(1), key_code_for_character('x'), KEY_CODE(SCAN_DOWN, 0), ESC};
    EXPECT_EQ(show_end_message(END_LAST_QUESTION), 27);
    EXPECT_EQ(screens.size(), 5u);
    screens.clear();
    wait_cells.clear();
    presses = {SPACE};
    EXPECT_EQ(show_end_message(END_FIRST_QUESTION), 32);
    ASSERT_EQ(screens.size(), 1u);
    // Window 3: rows 17 to 24, columns 10 to 62; the message on its row 1 in
    // red, the keys on its row 5.
    EXPECT_EQ(text_at(0, 17, 10, 53), "\xda" + std::string(17, '\xc4') + " SESSION STATUS " + std::string(18, '\xc4') + "\xbf");
    // The border takes one cell, so the window's row 1, column 0 is screen row 17 + 1 + 1 = 19,
    // column 10 + 1 = 11. Seventeen leading spaces put the first dash in column 28, where the
    // colour is checked.
    EXPECT_EQ(text_at(0, 19, 11, 34), "                 -FIRST QUESTION- ");
    EXPECT_EQ(attr_at(0, 19, 28), 12);
    EXPECT_EQ(text_at(0, 23, 20, 35), "<SPACE BAR> CONTINUE  :  <ESC> EXIT");
    EXPECT_EQ(attr_at(0, 23, 20), 7);
    presses = {SPACE};
    show_end_message(END_LAST_QUESTION);
    // Entry 1, because the records were not cleared after the previous message.
    EXPECT_EQ(text_at(1, 19, 11, 34), "                  -LAST QUESTION- ");
}

// ---- the option lists ------------------------------------------------------------------

TEST_F(Walk, FilterListTakesF1F3F5Only)
{
    const struct {
        std::vector<uint16_t> keys;
        int filter;
    } cases[] = {
        {{fkey(1)}, FILTER_ALL},
        {{fkey(3)}, FILTER_CORRECT},
        {{fkey(5)}, FILTER_INCORRECT},
        {{fkey(7), fkey(2), SPACE, key_code_for_character('\r'), key_code_for_character('3'), fkey(5)}, FILTER_INCORRECT},
    };
    for (const auto &c : cases) {
        // No filter has this value, so a choice that is never stored cannot pass by luck.
        filter = -1;
        search_direction = 0;
        screens.clear();
        presses.assign(c.keys.begin(), c.keys.end());
        choose_filter();
        EXPECT_EQ(filter, c.filter);
        // Each ignored key costs one more wait; the last case needs six. Its '3' is a character,
        // not F3, and must choose nothing.
        EXPECT_EQ(screens.size(), c.keys.size());
        EXPECT_TRUE(window_table[OPTIONS_WINDOW].active) << "the window stays for the start list";
        // choose_filter leaves the window up, so each round takes it down itself.
        remove_window(OPTIONS_WINDOW, 0);
    }
}

TEST_F(Walk, NoMatchesFoundIsReportedOnce)
{
    search_direction = RESULT_NONE_INCORRECT;
    presses = {fkey(3)};
    choose_filter();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(screens[0].find("           NO MATCHES FOUND"), std::string::npos) << screens[0];
    EXPECT_EQ(search_direction, 0);
    // Window row 11 is screen row 10 + 1 + 11 = 22, and eleven leading spaces after the border at
    // column 18 give column 30.
    EXPECT_EQ(text_at(0, 22, 30, 16), "NO MATCHES FOUND");
    EXPECT_EQ(attr_at(0, 22, 30), 13);
    remove_window(OPTIONS_WINDOW, 0);

    // The second call gets no new search result, so the notice must be gone.
    screens.clear();
    presses = {fkey(3)};
    choose_filter();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].find("NO MATCHES FOUND"), std::string::npos) << screens[0];
    remove_window(OPTIONS_WINDOW, 0);
}

TEST_F(Walk, StartListChoosesTheFile)
{
    const struct {
        std::vector<uint16_t> keys;
        int file;
    } cases[] = {
        {{fkey(1)}, 1},
        {{fkey(3)}, 2},
        {{fkey(5)}, 3},
        {{fkey(7)}, 4},
        {{fkey(2), fkey(9), SPACE, key_code_for_character('1'), fkey(5)}, 3},
    };
    for (const auto &c : cases) {
        screens.clear();
        presses.assign(c.keys.begin(), c.keys.end());
        // choose_start does not open the window itself; here the test does what choose_filter does
        // in the program.
        show_window(OPTIONS_WINDOW, 2);
        choose_start();
        EXPECT_EQ(current_file, c.file);
        EXPECT_EQ(screens.size(), c.keys.size());
        EXPECT_NE(screens[0].find(" F7   -  Start at Question 31"), std::string::npos) << screens[0];
        EXPECT_FALSE(window_table[OPTIONS_WINDOW].active);
    }
}

TEST_F(Walk, EscInEitherListLeavesTheProgram)
{
    presses = {fkey(2), ESC};
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test, and the
    // keys used there are not taken from this process's list.
    EXPECT_EXIT(choose_filter(), testing::ExitedWithCode(157), "");
    presses = {ESC};
    // The window that choose_filter opened existed only in the child, so it has to be shown here.
    show_window(OPTIONS_WINDOW, 2);
    EXPECT_EXIT(choose_start(), testing::ExitedWithCode(157), "");
}

}  // namespace
