// The review of one question: the filter's decision and counts, the labels,
// the explanation window, the keys of the review screen and the search overlay.
#include "explain/review.h"
#include "explain/test_content.h"
#include "explain/walk.h"
#include "data/score.h"
#include "kit/test_support.h"
#include "platform/keys.h"
#include "present/passage.h"
#include "testing/temp_dir.h"

#include <deque>
#include <filesystem>
#include <vector>

namespace {

namespace tc = test_content;

// ---- the filter's decision ----------------------------------------------------

struct filter_case {
    // The name serves as the gtest parameter name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char *name;
    int filter;
    // Question q is at index q-1. '1' to '4' are choices, '9' is skipped and '0' is unseen.
    std::string codes;          // the student's forty answer codes
    // A question may be listed twice, as it is when a search turns round at question 40 or
    // question 1.
    std::vector<int> examined;  // the questions examined, in order
    // One letter per question examined, so the string is as long as the examined list.
    std::string verdicts;       // S shown, P passed over, C none correct, I none incorrect
};
// gtest finds this by argument-dependent lookup, so a failure prints the case's name instead of
// the raw bytes of the struct.
void PrintTo(const filter_case &c, std::ostream *os) { *os << c.name; }

// Both ends are included, and the list counts down when from is the larger: range(40, 1) gives 40
// numbers from 40 to 1, and range(1, 1) gives the single 1.
std::vector<int> range(int from, int to)
{
    std::vector<int> qs;
    for (int q = from; from <= to ? q <= to : q >= to; q += from <= to ? 1 : -1) qs.push_back(q);
    return qs;
}
// Joins two legs of a walk without dropping the turning point: range(11, 40) + range(40, 1) has 30
// + 40 = 70 entries with 40 twice in a row, which is what a search sees when it turns.
std::vector<int> operator+(std::vector<int> a, const std::vector<int> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Takes the codes by value and returns the changed copy, so calls can be nested to alter several
// questions and the shared base string stays as it was. q counts from 1.
std::string with(std::string codes, int q, char code)
{
    codes[q - 1] = code;
    return codes;
}

class FilterDecision : public testing::TestWithParam<filter_case> {};

// Feeds the questions to filter_question one at a time, without a screen, and keeps its own model
// of the counters beside the real ones. The verdict letters are gathered and compared at the end,
// so a failure shows the whole search at once.
TEST_P(FilterDecision, ShowsPassesOverOrReportsNothingFound)
{
    const filter_case &c = GetParam();
    filter = c.filter;
    // The counters are globals that outlive a test case; without this a case would start with the
    // questions the one before it passed over.
    reset_search_counts();
    std::string verdicts;
    // No question has number 0, so the first one examined is expected to count.
    int previous = 0;
    for (int q : c.examined) {
        int student = c.codes[q - 1] - '0';
        int correct_before = matched_correct, incorrect_before = matched_incorrect;
        filter_verdict v = filter_question(q, tc::best_of(q), student);
        // The verdict is used as an index, so the letters must stand in the order of the
        // enumerators of filter_verdict: 0 S, 1 P, 2 C, 3 I.
        verdicts += "SPCI"[v];
        // Showing a question ends the search, so both counters must be back at 0 whatever was
        // passed over before it.
        if (v == VERDICT_SHOW) {
            EXPECT_EQ(matched_correct, 0) << "question " << q;
            EXPECT_EQ(matched_incorrect, 0) << "question " << q;
        } else {
            int counted = q == previous ? 0 : 1;  // a second look in a row is not counted
            bool correct = student == tc::best_of(q);
            // These checks also hold for the verdicts C and I, so the question that completes the
            // search is counted too. The counters can pass 40: from 11 up to 40 and back to 1 they
            // reach 30 + 39 = 69, so the report must depend on which questions were seen and not
            // on this sum.
            EXPECT_EQ(matched_correct, correct_before + (correct ? counted : 0)) << "question " << q;
            EXPECT_EQ(matched_incorrect, incorrect_before + (correct ? 0 : counted)) << "question " << q;
        }
        // After a question is shown the model forgets it, so the same question examined next would
        // be expected to count again.
        previous = v == VERDICT_SHOW ? 0 : q;
    }
    EXPECT_EQ(verdicts, c.verdicts);
}

// Neither '0' nor '9' can equal a best answer, which lies in 1 to 4, so under the CORRECT filter
// both strings fail on all forty questions.
const std::string NONE_ANSWERED(40, '0');
const std::string ALL_SKIPPED(40, '9');

// The lengths of the P runs are the point of the turning cases. From 11, the 30 questions up to
// 40, the second look at 40 and the 38 from 39 down to 2 make 69 passed over; question 1 is the
// fortieth different one and brings the C.
INSTANTIATE_TEST_SUITE_P(
    Review, FilterDecision,
    testing::Values(
        filter_case{"all_shows_every_question", FILTER_ALL, tc::all_wrong(), range(1, 40), std::string(40, 'S')},
        filter_case{"correct_from_1_with_no_correct_answer", FILTER_CORRECT, tc::all_wrong(), range(1, 40),
                    std::string(39, 'P') + "C"},
        filter_case{"skipped_answers_are_not_correct", FILTER_CORRECT, ALL_SKIPPED, range(1, 40),
                    std::string(39, 'P') + "C"},
        filter_case{"unseen_answers_are_not_correct", FILTER_CORRECT, NONE_ANSWERED, range(1, 40),
                    std::string(39, 'P') + "C"},
        filter_case{"incorrect_from_1_with_every_answer_correct", FILTER_INCORRECT, tc::all_correct(), range(1, 40),
                    std::string(39, 'P') + "I"},
        filter_case{"incorrect_shows_skipped_and_unseen", FILTER_INCORRECT,
                    with(with(tc::all_correct(), 5, '9'), 6, '0'), range(1, 8), "PPPPSSPP"},
        filter_case{"correct_shows_correct_answers", FILTER_CORRECT, with(tc::all_wrong(), 3, '0' + tc::best_of(3)),
                    range(1, 4), "PPSP"},
        // A search from question 11, 21 or 31 turns back at 40 and reports
        // that nothing matches on the question that completes all 40, before
        // it would turn again at question 1.
        filter_case{"from_11_reports_when_back_at_1", FILTER_CORRECT, tc::all_wrong(), range(11, 40) + range(40, 1),
                    std::string(69, 'P') + "C"},
        filter_case{"from_21_reports_when_back_at_1", FILTER_CORRECT, tc::all_wrong(), range(21, 40) + range(40, 1),
                    std::string(59, 'P') + "C"},
        filter_case{"from_31_reports_when_back_at_1", FILTER_INCORRECT, tc::all_correct(),
                    range(31, 40) + range(40, 1), std::string(49, 'P') + "I"},
        // A backward search from 31 that turns at 1 completes the 40 at 40.
        filter_case{"from_31_backward_reports_at_40", FILTER_CORRECT, tc::all_wrong(), range(31, 1) + range(1, 40),
                    std::string(31 + 1 + 29 + 1 + 8, 'P') + "C"},
        // One question that matches, met after the turn, is shown.
        filter_case{"from_11_finds_question_5_after_the_turn", FILTER_CORRECT,
                    with(tc::all_wrong(), 5, '0' + tc::best_of(5)), range(11, 40) + range(40, 5),
                    std::string(30 + 1 + 29 + 5, 'P') + "S"},
        // A walk from 1 whose first step goes backward looks at question 1
        // twice; counted once, the search reports that nothing matches.
        filter_case{"from_1_backward_first_reports_nothing_found", FILTER_CORRECT, tc::all_wrong(),
                    range(1, 1) + range(1, 40), std::string(40, 'P') + "C"},
        // A question shown starts the count afresh: 39 passed over on
        // reaching 40.
        filter_case{"a_shown_question_resets_the_counts", FILTER_CORRECT, with(tc::all_wrong(), 1, '0' + tc::best_of(1)),
                    range(1, 40), "S" + std::string(39, 'P')},
        // Question 40 looked at again after -LAST QUESTION- is not counted
        // again: the search goes on back to question 1, which matches.
        filter_case{"question_40_looked_at_twice_counts_once", FILTER_CORRECT,
                    with(tc::all_wrong(), 1, '0' + tc::best_of(1)), range(1, 40) + range(40, 1),
                    "S" + std::string(39 + 39, 'P') + "S"},
        // Question 40 passing does not report nothing found.
        filter_case{"question_40_passing_is_shown", FILTER_CORRECT, with(tc::all_wrong(), 40, '0' + tc::best_of(40)),
                    range(1, 40), std::string(39, 'P') + "S"}),
    [](const testing::TestParamInfo<filter_case> &info) { return std::string(info.param.name); });

// ---- labels -------------------------------------------------------------------------

struct label_case {
    // The code is the student's answer code; choice_set 0 letters the choices A to D and 1 letters
    // them F to J.
    int code, choice_set, index;
    const char *label;
};

// The label index is the code itself in set 0 and the code plus 4 in set 1, so code 3 gives 3 or
// 7. Codes outside 1 to 4 must fall back to index 0 in both sets, or they would pick a letter or
// run past the nine labels.
TEST(Review, LabelIndexes)
{
    const label_case cases[] = {
        {1, 0, 1, " A "}, {2, 0, 2, " B "}, {3, 0, 3, " C "}, {4, 0, 4, " D "},  // A B C D
        {1, 1, 5, " F "}, {2, 1, 6, " G "}, {3, 1, 7, " H "}, {4, 1, 8, " J "},  // F G H J
        {0, 0, 0, "skipped"}, {0, 1, 0, "skipped"},                              // unseen
        {9, 0, 0, "skipped"}, {9, 1, 0, "skipped"},                              // skipped
        {5, 0, 0, "skipped"}, {8, 1, 0, "skipped"},                              // no choice at all
    };
    for (const label_case &c : cases) {
        int index = answer_label_index(c.code, c.choice_set);
        EXPECT_EQ(index, c.index) << "code " << c.code << " set " << c.choice_set;
        EXPECT_STREQ(answer_labels[index], c.label) << "code " << c.code << " set " << c.choice_set;
    }
    // letter_marks is read with the same index as answer_labels, so the two tables must keep the
    // same order. Code 3 in set 1 gives index 7, an H in both.
    EXPECT_STREQ(letter_marks[answer_label_index(3, 1)], "H ");
    EXPECT_STREQ(letter_marks[answer_label_index(1, 0)], "A ");
}

// ---- the explanation window's lines and height ------------------------------------------

struct plan_case {
    // For the best answer taken, the choice part is {0, 0}: it has no lines and adds no heading
    // row to the height.
    const char *name;
    int best, student;
    line_range choice, best_part;
    int height;
};

// Checks the arithmetic alone, on a header built by hand. The height is the lines of both parts
// plus one heading row for each part present: the wrong choice 4 against best 2 gives 5 + 4 + 2 =
// 11, and the best answer 2 taken gives 4 + 1 = 5.
TEST(Review, ExplanationParts)
{
    // Header on line 3, seven text lines, explanations of 3, 4, 2 and 5 lines:
    // choice 1 from line 11, 2 from 14, 3 from 18, 4 from 20.
    question_header h = {};
    h.text_lines = 7;
    // Index 0 stays at zero, because choices are numbered from 1. The four counts differ, so a
    // part taken from the wrong choice shows up in the count as well as in the first line.
    h.explain_lines[1] = 3, h.explain_lines[2] = 4, h.explain_lines[3] = 2, h.explain_lines[4] = 5;
    const plan_case cases[] = {
        {"best answer taken", 2, 2, {0, 0}, {14, 4}, 5},
        {"first choice best", 1, 1, {0, 0}, {11, 3}, 4},
        {"wrong choice", 2, 4, {20, 5}, {14, 4}, 11},
        {"wrong first choice", 3, 1, {11, 3}, {18, 2}, 7},
        {"skipped", 4, 9, {2, 1}, {20, 5}, 8},
        {"unseen", 4, 0, {2, 1}, {20, 5}, 8},
    };
    for (const plan_case &c : cases) {
        // The header is shared by the cases and only its best answer changes, so the line
        // positions are the same throughout.
        h.best_answer = c.best;
        explanation_plan p = plan_explanation(h, 3, c.student);
        EXPECT_EQ(p.choice.first, c.choice.first) << c.name;
        EXPECT_EQ(p.choice.count, c.choice.count) << c.name;
        EXPECT_EQ(p.best.first, c.best_part.first) << c.name;
        EXPECT_EQ(p.best.count, c.best_part.count) << c.name;
        EXPECT_EQ(p.height, c.height) << c.name;
    }
}

// ---- the review screen ------------------------------------------------------------------

// The screen at one wait for a key.
struct shot {
    // 80 columns by 25 rows, two bytes a cell: the character first, then its attribute.
    std::string cells;  // 4000 bytes of the text page
    // Copied in text mode too, where it says nothing about what is on screen; look at mode before
    // relying on it.
    std::string grid;   // the 40x25 text grid of the graphics mode
    int mode;
    std::string text(int row, int col, int count) const
    {
        std::string s;
        for (int c = col; c < col + count; c++) s += cells[(row * 80 + c) * 2];
        return s;
    }
    // The cast keeps an attribute above 127 from coming out negative where char is signed.
    int attr(int row, int col) const { return static_cast<unsigned char>(cells[(row * 80 + col) * 2 + 1]); }
    // Row r of the passage strip, without its trailing blanks.
    std::string strip_row(int r) const
    {
        std::string t = text(3 + r, 4, 71);
        // On a row that is all blank find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // result is an empty string.
        return t.substr(0, t.find_last_not_of(' ') + 1);
    }
    // Looks within one row at a time, so text that runs on from one row to the next is not found.
    bool shows(const std::string &what) const
    {
        for (int row = 0; row < 25; row++)
            if (text(row, 0, 80).find(what) != std::string::npos) return true;
        return false;
    }
};

// One entry per wait for a key. Within one review, shots[i] is the screen after i keys have been
// handled, and the last shot shows the screen on which the final key was pressed, not the screen
// it left behind.
std::vector<shot> shots;
// The keys still to be pressed, handed out one per wait by look_and_press.
std::deque<uint16_t> presses;

// Copies the pages instead of pointing at them, since the program goes on drawing over the same
// memory.
shot screen_now()
{
    shot s;
    s.cells.assign(reinterpret_cast<const char *>(screen_base), 4000);
    s.grid.assign(reinterpret_cast<const char *>(graphics_text_grid()), 1000);
    s.mode = bios_get_mode();
    return s;
}

// Installed as the hook that runs when the program waits and no key is queued. The picture is
// taken before the key is pushed, so it shows what the student would see at that moment. Pushing a
// single key makes every key have its own wait and its own shot.
void look_and_press()
{
    shots.push_back(screen_now());
    if (!presses.empty()) {
        headless_push_key(presses.front());
        presses.pop_front();
    }
}

// Keys with a character are given by their character code alone; keys without one need KEY_CODE
// with their scan code and character 0.
const uint16_t ESC = 27, SPACE = 32;
// Counts on the scan codes of F1 to F10 following one another, so n must stay within 1 to 10.
uint16_t fkey(int n) { return KEY_CODE(SCAN_F1 + n - 1, 0); }
const uint16_t F1 = fkey(1), F3 = fkey(3), F5 = fkey(5), F6 = fkey(6), F9 = fkey(9);
const uint16_t UP = KEY_CODE(SCAN_UP, 0), DOWN = KEY_CODE(SCAN_DOWN, 0), HOME = KEY_CODE(SCAN_HOME, 0),
               END = KEY_CODE(SCAN_END, 0);

// Storage behind the program's global table pointers, which SetUp sets for each test. The arrays
// are static, so text from an earlier test stays until a file is loaded over it.
char table_question_lines[TEST_QUESTION_LINES][QUESTION_LINE_BYTES];
char table_passage_lines[TEST_PASSAGE_LINES][PASSAGE_LINE_BYTES];
char table_help_lines[HELP_LINES][HELP_LINE_BYTES];

// Screen positions of the review screen.
constexpr int CHOICES_ROW = 21;   // the interior row of window 5
constexpr int CHOICES_COL = 25;   // its first interior column
constexpr int TEXT_ROW = 11;      // the first row of the question text
constexpr int TEXT_COL = 3;
constexpr int STRIP_ROW = 3, STRIP_COL = 4;
// The blanks beside the word matter to the compiler as well: a hex escape takes in every hex digit
// that follows, so \xcd directly before the E would swallow it.
const std::string EXPLANATION_TITLE = "\xcd EXPLANATION \xcd";  // over the double frame

// Runs review_question on real files in a temporary directory with a scripted keyboard. A test
// sets the student's answers, calls review with the keys, and then looks at the shots for what was
// on screen at each wait, or at the live screen for what was left after the return.
class ReviewScreen : public KitTest {
protected:
    std::string dir, old_dir;

    void SetUp() override
    {
        KitTest::SetUp();
        old_dir = std::filesystem::current_path();
        std::string pattern = temp_path("vorexpl-review-XXXXXX");
        // mkdtemp writes the final name into the buffer, so the pattern must be a writable string,
        // and dir is taken from it only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        tc::write_test_content(dir);
        // The content files are opened by bare name, so the directory must be changed after they
        // are written and before the first load.
        std::filesystem::current_path(dir);
        question_lines = table_question_lines;
        passage_lines = table_passage_lines;
        help_lines = table_help_lines;
        load_help_file("vor_sx.hlp", help_lines);
        // The passage strip is 6 rows by 71 columns: rows 3 to 8, columns 4 to 74. strip_row and
        // STRIP_ROW use the same numbers and must change with these.
        scroll_top = 3, scroll_left = 4, scroll_bottom = 8, scroll_right = 74;
        // The windows have to be made before any of them can be shown. The three shown here are
        // the standing background on which review_question draws.
        make_explain_windows();
        show_window(FRAME_WINDOW, 1);
        show_window(QUESTION_WINDOW, 1);
        show_window(7, 1);
        filter = FILTER_ALL;
        // No file has number 0, so the first call of review loads its file from this test's
        // directory, even if the test before used the same file number.
        current_file = 0;
        // Zero is none of the moves the tests compare with, so a question passed over before any
        // move returns 0, and several tests expect that value.
        search_direction = 0;
        matched_correct = matched_incorrect = 0;
        loaded_passage = 0;
        snprintf(scores.student_name, sizeof scores.student_name, "Robin\n");
        // Code 0 is an unseen answer, so a question a test leaves unanswered counts as incorrect.
        for (short &code : scores.answer_codes) code = 0;
        shots.clear();
        presses.clear();
        // Installed last, so no wait is recorded before the lists are emptied.
        headless_when_keys_run_out(look_and_press);
    }
    void TearDown() override
    {
        // A test that ends on a question passed over leaves the overlay up; it is taken down here
        // so that the next test does not start with it.
        close_search_overlay(passage_lines);
        headless_when_keys_run_out(nullptr);
        // Steps out of the temporary directory before removing it, so the process is not left with
        // a working directory that no longer exists.
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
    }
    static void answer(int q, int code) { scores.answer_codes[q - 1] = static_cast<short>(code); }
    // Reviews question q (of the file loaded for it) with the keys given, one
    // at each wait; returns the review code.
    static int review(int q, std::vector<uint16_t> keys)
    {
        // Ten questions a file: question 11 is in file 2 at index 0, and question 40 in file 4 at
        // index 9.
        int file = (q - 1) / 10 + 1;
        // Loads only when the file changes or nothing is loaded, so edits a test makes to the
        // loaded lines survive, while a rewritten file needs current_file set to 0 to be read
        // again.
        if (current_file != file || question_start[0] == 0) load_explain_file(file);
        // Replaces what an earlier review left unpressed. The shots are not cleared here: they add
        // up over several reviews unless the test clears them.
        presses.assign(keys.begin(), keys.end());
        return review_question(question_lines, question_start[(q - 1) % 10], help_lines, passage_lines);
    }
    static void replace_file(int file, const std::vector<tc::question> &qs)
    {
        tc::write(tc::QUESTION_FILE_NAMES[file], tc::question_file(qs));
        // Makes the next review read the new file; otherwise it would go on with the lines already
        // in memory.
        current_file = 0;
    }
    // The rows between the two frame rows. With top at 18 - n and bottom at 19 this is 19 - (18 -
    // n) - 1 = n. The table keeps both edges after the window closes, so it can be asked after the
    // review has returned.
    static int height_of_window_2() { return window_table[EXPLANATION_WINDOW].bottom - window_table[EXPLANATION_WINDOW].top - 1; }
};

struct choices_case {
    const char *name;
    int question;
    int code;
    const char *student_label;
    // A three-character letter label starts at 5 and the longer "skipped" at 3, which centres both
    // on the same column.
    int student_col;  // within the window
    const char *best_label;
    // 10 when the student took the best answer and 12 otherwise; the same colour is expected on
    // both labels.
    int colour;
    const char *mark;
};
void PrintTo(const choices_case &c, std::ostream *os) { *os << c.name; }

class ChoicesWindow : public ReviewScreen, public testing::WithParamInterface<choices_case> {};

// One review with Esc as its only key, so the single shot is the screen as the question first
// appears.
TEST_P(ChoicesWindow, ShowsTheChoiceBesideTheBestAnswer)
{
    const choices_case &c = GetParam();
    answer(c.question, c.code);
    EXPECT_EQ(review(c.question, {ESC}), RESULT_LEAVE);
    ASSERT_EQ(shots.size(), 1u);
    const shot &s = shots[0];
    EXPECT_EQ(s.text(CHOICES_ROW, CHOICES_COL + c.student_col, strlen(c.student_label)), c.student_label);
    // The second character of the label is looked at, because in " A " that is the letter and not
    // the blank before it.
    EXPECT_EQ(s.attr(CHOICES_ROW, CHOICES_COL + c.student_col + 1), c.colour);
    EXPECT_EQ(s.text(CHOICES_ROW, CHOICES_COL + 12, 1), "|");
    EXPECT_EQ(s.attr(CHOICES_ROW, CHOICES_COL + 12), 7);
    EXPECT_EQ(s.text(CHOICES_ROW, CHOICES_COL + 17, 3), c.best_label);
    EXPECT_EQ(s.attr(CHOICES_ROW, CHOICES_COL + 18), c.colour);
    // The bar in the title is the fourteenth character from column 24, at column 37, and so stands
    // right above the bar at CHOICES_COL + 12.
    EXPECT_EQ(s.text(20, 24, 30), "\xd6\xc4 MY CHOICE | BEST ANSWER \xc4\xc4\xb7") << "style 4, titled";
    // The best choice's letter in reverse video, the other choices as they were.
    int best = tc::best_of(c.question);
    // These questions have one text row before the choices, so choice n stands on row 11 + n.
    EXPECT_EQ(s.text(TEXT_ROW + best, TEXT_COL, 2), c.mark);
    EXPECT_EQ(s.attr(TEXT_ROW + best, TEXT_COL), 112);
    EXPECT_EQ(s.attr(TEXT_ROW + best, TEXT_COL + 1), 112);
    // The cell after the two-character mark keeps its colour, which shows that the highlight stops
    // there.
    EXPECT_EQ(s.attr(TEXT_ROW + best, TEXT_COL + 2), 3);
    for (int choice = 1; choice <= 4; choice++) {
        if (choice == best) continue;
        EXPECT_EQ(s.attr(TEXT_ROW + choice, TEXT_COL), 3) << choice;
    }
    // The frame: question number, topic, student.
    EXPECT_EQ(s.text(10, 3, 14), "QUESTION:  " + std::string(c.question < 10 ? " " : "") + std::to_string(c.question) + " ");
    // The number is two columns wide from column 14, right-aligned, so for questions 1 to 9 this
    // cell is a blank in the number's colour.
    EXPECT_EQ(s.attr(10, 14), 14);
    // The topic's leading blank stands on the last cell of "TOPIC: ".
    EXPECT_EQ(s.text(1, 47, 30), "TOPIC: DATA REPRESENTATION    ");
    EXPECT_EQ(s.attr(1, 53), 3);
    EXPECT_EQ(s.text(1, 3, 14), "STUDENT: Robin");
    // Esc took the choices window down.
    EXPECT_EQ(ch(CHOICES_ROW, CHOICES_COL + 12), ' ');
}

INSTANTIATE_TEST_SUITE_P(
    Review, ChoicesWindow,
    testing::Values(choices_case{"best_answer_taken", 1, tc::best_of(1), " A ", 5, " A ", 10, "A "},
                    choices_case{"wrong_answer", 2, tc::wrong_of(2), " H ", 5, " G ", 12, "G "},
                    choices_case{"best_answer_F_to_J", 6, tc::best_of(6), " G ", 5, " G ", 10, "G "},
                    choices_case{"skipped", 3, 9, "skipped", 3, " C ", 12, "C "},
                    choices_case{"unseen", 4, 0, "skipped", 3, " J ", 12, "J "}),
    [](const testing::TestParamInfo<choices_case> &info) { return std::string(info.param.name); });

struct explanation_case {
    const char *name;
    int question;
    int code;
    // From the top interior row down, headings included, so the size of this list is also the
    // expected height of the window.
    std::vector<std::pair<std::string, int>> lines;  // the window's rows and their colours
};
void PrintTo(const explanation_case &c, std::ostream *os) { *os << c.name; }

class ExplanationWindow : public ReviewScreen, public testing::WithParamInterface<explanation_case> {};

// F5 opens the window and Esc leaves, so shots[1] is the screen with the explanation open.
TEST_P(ExplanationWindow, HoldsTheChoiceAndTheBestAnswer)
{
    const explanation_case &c = GetParam();
    answer(c.question, c.code);
    review(c.question, {F5, ESC});
    ASSERT_EQ(shots.size(), 2u);
    const shot &s = shots[1];
    int n = static_cast<int>(c.lines.size());
    // The bottom frame stays on row 19 and the window grows upwards: four rows inside put the top
    // frame on row 14.
    int top = 18 - n;
    EXPECT_EQ(s.text(top, 3, 1), "\xc9") << "double frame from row 18 - n";
    EXPECT_EQ(s.text(19, 3, 1), "\xc8") << "down to row 19";
    EXPECT_EQ(s.text(top, 32, 15), EXPLANATION_TITLE);
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(s.text(top + 1 + i, 4, c.lines[i].first.size()), c.lines[i].first) << "row " << i;
        EXPECT_EQ(s.attr(top + 1 + i, 5), c.lines[i].second) << "row " << i;
    }
    EXPECT_EQ(height_of_window_2(), n);
}

// With one explanation line per choice, the best answer taken gives two rows and any other answer
// four. The skipped and unseen cases expect the same text, as both draw on the one "skipped" line
// of the question table.
INSTANTIATE_TEST_SUITE_P(
    Review, ExplanationWindow,
    testing::Values(explanation_case{"best_answer_taken", 5, tc::best_of(5),
                                     {{" BEST ANSWER:  A ", 7}, {"Q5 choice A line 1", 10}}},
                    explanation_case{"wrong_answer", 2, tc::wrong_of(2),
                                     {{" MY CHOICE:    H ", 7},
                                      {"Q2 choice H line 1", 12},
                                      {" BEST ANSWER:  G ", 7},
                                      {"Q2 choice G line 1", 10}}},
                    explanation_case{"skipped", 3, 9,
                                     {{" MY CHOICE:   skipped", 7},
                                      {"skipped", 12},
                                      {" BEST ANSWER:  C ", 7},
                                      {"Q3 choice C line 1", 10}}},
                    explanation_case{"unseen", 7, 0,
                                     {{" MY CHOICE:   skipped", 7},
                                      {"skipped", 12},
                                      {" BEST ANSWER:  C ", 7},
                                      {"Q7 choice C line 1", 10}}}),
    [](const testing::TestParamInfo<explanation_case> &info) { return std::string(info.param.name); });

// The third F6 leaves the choices window hidden when Esc comes, so leaving is also tried with that
// window already down.
TEST_F(ReviewScreen, F5AndF6ToggleTheirWindows)
{
    answer(2, tc::wrong_of(2));
    review(2, {F5, F5, F6, F6, F6, ESC});
    ASSERT_EQ(shots.size(), 6u);
    const shot &first = shots[0];
    EXPECT_TRUE(shots[1].shows(EXPLANATION_TITLE));
    // Whole pages are compared, attributes included, so a colour left behind would fail as well as
    // a character.
    EXPECT_EQ(shots[2].cells, first.cells) << "the second F5 gives back the screen under the explanation";
    EXPECT_FALSE(shots[3].shows("MY CHOICE | BEST ANSWER"));
    EXPECT_EQ(shots[3].text(CHOICES_ROW, CHOICES_COL, 28), std::string(28, ' '));
    EXPECT_EQ(shots[4].cells, first.cells) << "the second F6 shows the choices window again";
    EXPECT_FALSE(shots[5].shows("MY CHOICE | BEST ANSWER"));
}

// Moves on with the explanation still open, so the review itself has to close it. The checks read
// the live screen after the return.
TEST_F(ReviewScreen, LeavingTakesBothWindowsDown)
{
    answer(2, tc::wrong_of(2));
    review(2, {F5, SPACE});
    EXPECT_EQ(headless_row(CHOICES_ROW).find("|"), std::string::npos) << headless_screen_text();
    EXPECT_EQ(std::string(reinterpret_cast<char *>(screen_base), 4000).find("EXPLANATION"), std::string::npos);
    EXPECT_EQ(window_table[EXPLANATION_WINDOW].save_buffer, nullptr) << "its save buffer is released";
}

TEST_F(ReviewScreen, MovesAndTheDirectionTheyLeave)
{
    // The first three reviews press one key each and so add shots 0 to 2; the seven keys of the
    // last review add shots 3 to 9.
    EXPECT_EQ(review(1, {SPACE}), RESULT_NEXT);
    EXPECT_EQ(search_direction, RESULT_NEXT);
    EXPECT_EQ(review(1, {F3}), RESULT_PREVIOUS);
    EXPECT_EQ(search_direction, RESULT_PREVIOUS);
    EXPECT_EQ(review(1, {ESC}), RESULT_LEAVE);
    EXPECT_EQ(search_direction, RESULT_PREVIOUS) << "Esc leaves the direction";
    // Keys without a meaning here change nothing.
    EXPECT_EQ(review(1, {key_code_for_character('a'), key_code_for_character('\r'), fkey(2), fkey(7),
                         KEY_CODE(SCAN_LEFT, 0), KEY_CODE(SCAN_PGUP, 0), SPACE}),
              RESULT_NEXT);
    ASSERT_EQ(shots.size(), 10u);
    // shots[3] is the screen before the first of the keys without a meaning; the later ones must
    // match it byte for byte.
    for (size_t i = 4; i < shots.size(); i++) EXPECT_EQ(shots[i].cells, shots[3].cells) << i;
}

TEST_F(ReviewScreen, HelpPageOneOnF1)
{
    review(1, {F1, SPACE, ESC});
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_TRUE(shots[1].shows(tc::HELP_PAGE_1));
    EXPECT_FALSE(shots[1].shows(tc::HELP_PAGE_0));
    EXPECT_EQ(shots[2].cells, shots[0].cells);
}

// Explanation heights around the passage strip: a window whose top row is
// above row 10 covers the strip and the first Up or Down takes it away.
struct covering_case {
    const char *name;
    // The top row comes to 18 - (best_lines + 1): 7 lines give row 10, 8 lines row 9 and 17 lines
    // row 0. The first two lie on either side of the limit.
    int best_lines;  // the best answer is taken: n = best_lines + 1
    uint16_t arrow;
    bool stays_open;
};
void PrintTo(const covering_case &c, std::ostream *os) { *os << c.name; }

class CoveringExplanation : public ReviewScreen, public testing::WithParamInterface<covering_case> {};

// The arrow is pressed twice: the first press shows whether the window closes and the strip moves,
// the second that the review goes on taking keys in either state.
TEST_P(CoveringExplanation, ArrowsScrollTheStripAroundIt)
{
    const covering_case &c = GetParam();
    tc::question q = tc::test_question(1);
    q.explain[q.best] = c.best_lines;
    replace_file(1, {q, tc::test_question(2)});
    // With the best answer taken the window has a single part, so its height depends on best_lines
    // alone.
    answer(1, q.best);
    review(1, {F5, c.arrow, c.arrow, ESC});
    ASSERT_EQ(shots.size(), 4u);
    int top = 18 - (c.best_lines + 1);
    EXPECT_EQ(shots[1].text(top, 33, 13), " EXPLANATION ");
    EXPECT_EQ(shots[2].shows(EXPLANATION_TITLE), c.stays_open);
    // One line on: Up shows lines 3 to 8, Down the title line 1 to line 6.
    const std::string top_line = c.arrow == UP ? "P1 line 3" : std::to_string(tc::PASSAGE_LENGTH) + "  PASSA";
    EXPECT_EQ(shots[2].text(STRIP_ROW, STRIP_COL, 9), top_line);
    if (c.stays_open) {
        EXPECT_TRUE(shots[3].shows(EXPLANATION_TITLE));
        // The top frame row is enough to show that the window did not move; the whole screens
        // differ because the strip has scrolled.
        EXPECT_EQ(shots[2].text(top, 0, 80), shots[1].text(top, 0, 80));
    } else {
        // The screen below the strip is the one before F5.
        for (int row = 10; row < 25; row++) EXPECT_EQ(shots[2].text(row, 0, 80), shots[0].text(row, 0, 80)) << row;
        EXPECT_EQ(window_table[EXPLANATION_WINDOW].save_buffer, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Review, CoveringExplanation,
                         testing::Values(covering_case{"top_row_10_stays_open_up", 7, UP, true},
                                         covering_case{"top_row_10_stays_open_down", 7, DOWN, true},
                                         covering_case{"top_row_9_closes_on_up", 8, UP, false},
                                         covering_case{"top_row_9_closes_on_down", 8, DOWN, false},
                                         covering_case{"top_row_0_closes", 17, UP, false}),
                         [](const testing::TestParamInfo<covering_case> &info) { return std::string(info.param.name); });

TEST_F(ReviewScreen, TheLargestExplanationReachesTheTopRow)
{
    tc::question q = tc::test_question(1);
    q.explain[q.best] = 8;
    q.explain[tc::wrong_of(1)] = 8;  // 9 + 9 rows
    replace_file(1, {q, tc::test_question(2)});
    answer(1, tc::wrong_of(1));
    review(1, {F5, ESC});
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[1].text(0, 3, 1), "\xc9");
    EXPECT_EQ(shots[1].text(0, 33, 13), " EXPLANATION ");
    EXPECT_EQ(height_of_window_2(), 18);
    EXPECT_EQ(shots[1].text(18, 4, 18), "Q1 choice A line 8");
}

// One line more than the largest that fits: 10 + 9 = 19 rows would put the top frame on row -1.
TEST_F(ReviewScreen, AnExplanationTallerThanTheScreenIsFatal)
{
    tc::question q = tc::test_question(1);
    q.explain[q.best] = 9;
    q.explain[tc::wrong_of(1)] = 8;  // 10 + 9 rows
    replace_file(1, {q, tc::test_question(2)});
    answer(1, tc::wrong_of(1));
    EXPECT_FATAL(review(1, {F5, ESC}), MSG_RANGE_ERROR, "MAKE_WINDOW");
}

TEST_F(ReviewScreen, ABlockWhoseExplanationsRunPastTheTableIsADamagedFile)
{
    load_explain_file(1);
    // The header of block 0 claims far more explanation lines than the file has.
    snprintf(question_lines[3] + 3, 4, "%3d", 240);
    // snprintf ends its three digits with a zero byte at index 6; the blank is put back so that
    // the header line does not end there.
    question_lines[3][6] = ' ';
    EXPECT_FATAL(review_question(question_lines, 3, help_lines, passage_lines), MSG_IO_ERROR, "READ_FILE");
}

TEST_F(ReviewScreen, GraphOnF9KeepsTheScreenInWindowNine)
{
    tc::question q = tc::test_question(1);
    q.graph = 2;
    replace_file(1, {q, tc::test_question(2)});
    tc::write("vors02.g2", "");
    ASSERT_TRUE(graphics_available);
    review(1, {F9, key_code_for_character('x'), ESC, SPACE, ESC});
    ASSERT_EQ(shots.size(), 5u);
    EXPECT_EQ(shots[0].text(10, 25, 30), " <F9> for GRAPH or SEE MANUAL ");
    EXPECT_EQ(shots[0].attr(10, 26), 13);
    for (int i = 1; i <= 3; i++) {
        EXPECT_EQ(shots[i].mode, 4) << "keys other than Space leave the graph up";
        EXPECT_EQ(shots[i].grid.substr(0, 12), std::string(" QUESTION #1"));
        EXPECT_EQ(shots[i].grid.substr(23 * 40, 30), std::string("          <SPACE BAR> CONTINUE"));
    }
    EXPECT_EQ(shots[1].grid.substr(2 * 40 + 6, 22), std::string("UV Visible    Infrared"));
    EXPECT_EQ(shots[4].mode, 3);
    EXPECT_EQ(shots[4].cells, shots[0].cells) << "the text screen comes back as it was";
    EXPECT_FALSE(window_table[OVERLAY_WINDOW].active);
}

TEST_F(ReviewScreen, NoGraphNoF9)
{
    EXPECT_EQ(shots.size(), 0u);
    // The question has no graph, so F9 must be ignored and the row that would offer it must stay
    // blank.
    review(1, {F9, ESC});
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[1].cells, shots[0].cells);
    EXPECT_EQ(shots[0].text(10, 25, 30), std::string(30, ' '));
}

// Home opens the full-page passage and End closes it; the last shot must equal the first, strip
// and choices window included.
TEST_F(ReviewScreen, PagerOnHome)
{
    review(1, {HOME, END, ESC});
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_TRUE(shots[1].shows("PASSAGE 1 TITLE"));
    EXPECT_TRUE(shots[1].shows("<Pg Up> :  <Pg Dn> :  <End>"));
    EXPECT_EQ(shots[2].cells, shots[0].cells);
}

// ---- the search overlay -------------------------------------------------------------------

TEST_F(ReviewScreen, AQuestionPassedOverLeavesTheOverlayUp)
{
    filter = FILTER_CORRECT;
    answer(1, tc::wrong_of(1));
    // Set by hand, because no move comes before this review; the value returned can then be told
    // from the 0 that SetUp leaves.
    search_direction = RESULT_PREVIOUS;
    EXPECT_EQ(review(1, {}), RESULT_PREVIOUS) << "the direction of the last move";
    EXPECT_TRUE(search_overlay_open());
    // A question passed over waits for no key and leaves no shot, so the live screen is read here.
    EXPECT_EQ(cells(16, 30, 17), "S E A R C H I N G");
    EXPECT_EQ(attr(16, 30), 12);
    EXPECT_EQ(cells(STRIP_ROW, STRIP_COL, 10), std::string(10, ' ')) << "the overlay covers the strip";
    EXPECT_TRUE(shots.empty()) << "nothing waits for a key";

    answer(2, tc::best_of(2));
    review(2, {ESC});
    EXPECT_FALSE(search_overlay_open());
    // The one shot was taken at the wait for Esc, so it proves that the overlay was down before
    // the student could press anything.
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_FALSE(shots[0].shows("S E A R C H I N G"));
    EXPECT_EQ(shots[0].text(10, 3, 14), "QUESTION:   2 ");
}

TEST_F(ReviewScreen, FilterAllNeverOpensTheOverlay)
{
    answer(1, tc::wrong_of(1));
    review(1, {ESC});
    EXPECT_FALSE(search_overlay_open());
    EXPECT_FALSE(shots[0].shows("S E A R C H I N G"));
}

TEST_F(ReviewScreen, TheStripBelongsToTheQuestionShownAfterASearch)
{
    // Question 2 (passage 1) on screen with its strip moved on; a search
    // passes over question 3 (passage 1) and question 4 (passage 2) and
    // shows question 5 (passage 2).
    review(2, {UP, UP, F5, ESC});
    EXPECT_EQ(cells(STRIP_ROW, STRIP_COL, 9), "P1 line 4");
    filter = FILTER_INCORRECT;
    answer(3, tc::best_of(3));
    answer(4, tc::best_of(4));
    answer(5, 9);
    // Esc left search_direction at the 0 from SetUp, so a question passed over returns 0.
    EXPECT_EQ(review(3, {}), 0);
    EXPECT_EQ(review(4, {}), 0);
    // Passage 2 was loaded while the overlay hid the strip, so what lies under the overlay still
    // belongs to passage 1.
    EXPECT_EQ(loaded_passage, 2);
    // Lets the shots of the next review be counted from 0.
    shots.clear();
    review(5, {UP, ESC});
    ASSERT_EQ(shots.size(), 2u);
    for (int r = 0; r < 6; r++) EXPECT_EQ(shots[0].strip_row(r), "P2 line " + std::to_string(2 + r)) << r;
    EXPECT_EQ(shots[1].strip_row(0), "P2 line 3") << "and scrolls from there";
    EXPECT_EQ(shots[0].text(10, 3, 14), "QUESTION:   5 ");
}

TEST_F(ReviewScreen, ASearchWithinOnePassageKeepsTheStripWhereItWas)
{
    review(1, {UP, UP, UP, ESC});
    filter = FILTER_CORRECT;
    answer(2, tc::wrong_of(2));
    answer(3, tc::best_of(3));
    review(2, {});
    shots.clear();
    review(3, {ESC});
    for (int r = 0; r < 6; r++) EXPECT_EQ(shots[0].strip_row(r), "P1 line " + std::to_string(5 + r)) << r;
}

TEST_F(ReviewScreen, ASearchThatLeavesAPassageAndComesBackRedrawsTheStrip)
{
    // Passage 1 moved on; a search from question 2 (passage 1) over question 3
    // (passage 2) to question 4 (passage 1 again). The strip was started
    // afresh under the overlay, so it is drawn afresh.
    tc::question q1 = tc::test_question(1), q2 = tc::test_question(2), q3 = tc::test_question(3),
                 q4 = tc::test_question(4);
    q1.passage = q2.passage = q4.passage = 1;
    // The one question on the other passage forces two loads, 1 to 2 and back to 1. Comparing the
    // passage before and after the search would miss this; the strip must start again because a
    // load took place.
    q3.passage = 2;
    replace_file(1, {q1, q2, q3, q4});
    review(1, {UP, UP, UP, ESC});
    filter = FILTER_CORRECT;
    answer(2, tc::wrong_of(2));
    answer(3, tc::wrong_of(3));
    answer(4, tc::best_of(4));
    review(2, {});
    review(3, {});
    shots.clear();
    review(4, {UP, ESC});
    ASSERT_EQ(shots.size(), 2u);
    for (int r = 0; r < 6; r++) EXPECT_EQ(shots[0].strip_row(r), "P1 line " + std::to_string(2 + r)) << r;
    EXPECT_EQ(shots[1].strip_row(0), "P1 line 3");
}

TEST_F(ReviewScreen, NothingFoundReportsAtQuestionFortyOnly)
{
    filter = FILTER_CORRECT;
    for (int q = 1; q <= 40; q++) answer(q, tc::wrong_of(q));
    // Each of the 39 returns the stored direction, still 0 here; a report given too early would
    // fail the comparison at the question that gave it.
    for (int q = 1; q < 40; q++) ASSERT_EQ(review(q, {}), 0) << q;
    EXPECT_EQ(review(40, {}), RESULT_NONE_CORRECT);
    EXPECT_TRUE(search_overlay_open()) << "the walk takes it down when the pass ends";
    EXPECT_TRUE(shots.empty());

    filter = FILTER_INCORRECT;
    // The second search must start from nothing: questions still marked as passed over from the
    // first would let it report before question 40.
    reset_search_counts();
    for (int q = 1; q <= 40; q++) answer(q, tc::best_of(q));
    for (int q = 1; q < 40; q++) ASSERT_EQ(review(q, {}), 0) << q;
    EXPECT_EQ(review(40, {}), RESULT_NONE_INCORRECT);
}

TEST_F(ReviewScreen, ADamagedHeaderLineIsFatal)
{
    load_explain_file(1);
    EXPECT_FATAL(review_question(question_lines, 0, help_lines, passage_lines), MSG_IO_ERROR, "READ_FILE");
    snprintf(question_lines[3] + 21, 4, "%3d", 7);  // best answer 7
    // Puts back the byte overwritten by the zero at the end of the three digits, so the only
    // damage is a best answer outside 1 to 4.
    question_lines[3][24] = ' ';
    EXPECT_FATAL(review_question(question_lines, 3, help_lines, passage_lines), MSG_IO_ERROR, "READ_FILE");
}

}  // namespace
