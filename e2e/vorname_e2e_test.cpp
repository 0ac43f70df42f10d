// vorname as a student meets it: the real program on a terminal, keys typed as
// the terminal sends them, the screen read as it is shown, and the score file
// it leaves behind.
#include "e2e/base.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <termios.h>

using namespace e2e;

namespace {

// Where the dialog stands on the screen (the main window's frame is rows 0-24
// and columns 0-78, its text starts one cell inside).
constexpr int QUESTION_ROW = 22;
// The question line starts at column 1 and has 23 characters up to and including the bracket after
// No, which puts the mark at 24. The mark for Yes is twelve cells further on.
constexpr int NO_MARK_COL = 24;
constexpr int YES_MARK_COL = 36;
// The field is on the same row as the question, so the prompt must replace the question
// completely. The prompt's 20 characters fill columns 18 to 37, directly left of the field.
constexpr int FIELD_ROW = 22;  // the name field: 22 cells from column 38
constexpr int FIELD_COL = 38;
constexpr int FIELD_WIDTH = 22;
// The notice shown while the file is being written, 15 cells wide with a blank between the
// letters.
constexpr int PROGRESS_ROW = 14;
constexpr int PROGRESS_COL = 32;

const char TITLE[] = " VOR SCIENCE - [Clear Score File] ";
// Ends at the opening bracket, so it is found whether the mark is on No or on Yes. Its absence
// tells that the dialog has gone.
const char QUESTION[] = " Clear score file : No[";
const char LAST_EXPLANATION[] = "to return to the Menu without changing the score file.";
const char NAME_PROMPT[] = "Enter Student Name: ";

// What must follow the name in a new file: four lines and forty zeros, with plain line feeds and
// no line end after the zeros. A test joins the typed name and this text and compares the whole
// file.
const std::string FRESH_TAIL = "\n2100\n2100\n0\n99\n" + std::string(40, '0');

// A score file from the middle of a test, with DOS line ends: rewriting it in
// any way would show.
const std::string OLD_SCORES = "Maria Lopez\r\n1234\r\n2100\r\n1\r\n99\r\n1234912349000000000000000000000000000000";

// Starts the program in an empty directory of its own, where a test may put an old score file
// first. act() sends the keys, the screen is read from the session s, and the file is examined
// once the program has ended.
class Vorname : public program_test {
protected:
    // Read by start(), so a test must set it before each launch.
    bool terminal_answers = true;  // false: a terminal that answers no query

    void SetUp() override { ASSERT_TRUE(make_dir("vorname-e2e")); }

    // Only launches the program and does not wait for a screen, because on a terminal that is too
    // small no dialog ever comes. On failure the reason is in s.error.
    bool start(int rows = 25, int cols = 80, const std::vector<std::string> &environment = {})
    {
        launch l;
        l.program = VORNAME_PROGRAM;
        l.directory = dir;
        l.rows = rows;
        l.cols = cols;
        l.environment = environment;
        l.answers_queries = terminal_answers;
        return start_session(s, l);
    }

    // Starts the program and waits for the whole dialog.
    ::testing::AssertionResult start_dialog(const std::vector<std::string> &environment = {})
    {
        // The usual way in: a terminal of exactly 25 rows and 80 columns, the smallest on which
        // the dialog appears.
        if (!start(25, 80, environment)) return ::testing::AssertionFailure() << s.error;
        return dialog_shown();
    }

    ::testing::AssertionResult dialog_shown()
    {
        // The mark is the last thing drawn before the program waits.
        if (!wait_until(s, [](const session &t) { return screen_contains(t, LAST_EXPLANATION) &&
                                                         screen_contains(t, QUESTION) &&
                                                         cell_at(t, QUESTION_ROW, NO_MARK_COL).text == "X"; },
                        "the dialog with the mark on No") ||
            !wait_quiet(s))
            return ::testing::AssertionFailure() << s.error;
        return ::testing::AssertionSuccess();
    }

    // The name field as shown: its 22 cells.
    std::string field() const { return text_at(s, FIELD_ROW, FIELD_COL, FIELD_WIDTH); }
};


// Rows first to first + count - 1 hold exactly text (then blanks).
::testing::AssertionResult rows_show(const frame &f, int first, int count, const std::string &text)
{
    // Each row is compared over the full width of the terminal, so anything after the text fails.
    // An empty text asks for blank rows, and a count of 0 is always true.
    for (int row = first; row < first + count; row++)
        if (frame_row_text(f, row) != padded(text, static_cast<size_t>(f.cols)))
            return ::testing::AssertionFailure() << "row " << row << " is not \"" << text << "\"\n" << frame_dump(f);
    return ::testing::AssertionSuccess();
}

// Tells an untouched file from one rewritten with the same bytes. A file put in its place has
// another inode, and a write into the old file changes the time, kept here to the nanosecond.
struct file_identity {
    ino_t inode;
    struct timespec modified;
};
file_identity identity(const std::string &path)
{
    struct stat st;
    // A file that does not exist gives zeros, so the function can also be called where no score
    // file was made.
    if (stat(path.c_str(), &st) != 0) return {0, {0, 0}};
    return {st.st_ino, st.st_mtim};
}

// ---- choosing Yes -------------------------------------------------------------

struct yes_case {
    const char *name;
    // The keys that lead from the fresh dialog, where the mark is on No, to the name prompt.
    std::vector<step> choose;
};
void PrintTo(const yes_case &c, std::ostream *os) { *os << c.name; }

class ChoosingYes : public Vorname, public ::testing::WithParamInterface<yes_case> {};

TEST_P(ChoosingYes, NameAbcWritesAFreshScoreFile)
{
    write_file("ss_vor.dat", OLD_SCORES);
    ASSERT_TRUE(start_dialog());
    // The cursor is hidden while only a choice is open and must appear with the field. Both states
    // are checked on either side of the keys.
    EXPECT_FALSE(s.cursor_visible) << "a cursor on the dialog, where nothing is typed";
    ASSERT_TRUE(act(GetParam().choose));
    ASSERT_TRUE(shows(NAME_PROMPT));
    EXPECT_TRUE(s.cursor_visible) << "no cursor in the name field";
    int row = -1, col = -1;
    ASSERT_TRUE(frame_find(capture(s), NAME_PROMPT, &row, &col));
    EXPECT_EQ(row, FIELD_ROW);
    // The prompt was found at its first character, so adding its 20 characters must give the
    // field's first column: 18 + 20 = 38.
    EXPECT_EQ(col + static_cast<int>(strlen(NAME_PROMPT)), FIELD_COL) << "the prompt ends just left of the field";
    EXPECT_FALSE(screen_contains(s, QUESTION)) << screen_dump(s);
    EXPECT_FALSE(screen_contains(s, LAST_EXPLANATION)) << screen_dump(s);
    // Choosing Yes does not yet touch the file. The student can still leave with Esc, and the old
    // scores must then be there.
    EXPECT_EQ(read_file("ss_vor.dat"), OLD_SCORES) << "nothing is written before the name is complete";

    ASSERT_TRUE(act({typed("abc")}));
    ASSERT_TRUE(shows(NAME_PROMPT + std::string("abc")));
    EXPECT_EQ(field(), padded("abc", FIELD_WIDTH));
    ASSERT_TRUE(act({ENTER}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));

    // The comparison takes in the whole file, so nothing of the longer old content, such as its
    // DOS line ends, may remain.
    EXPECT_EQ(read_file("ss_vor.dat"), "abc" + FRESH_TAIL);
    EXPECT_EQ(files(), std::set<std::string>{"ss_vor.dat"}) << "no temporary file is left behind";
    ASSERT_TRUE(s.left_alternate_screen);
    // The notice goes when the program leaves the alternate screen, so it cannot be read from the
    // screen after the end. The session keeps the last frame from before that, and the notice and
    // the vanished prompt are checked there.
    const frame &last = s.last_alternate_frame;
    EXPECT_EQ(frame_text(last, PROGRESS_ROW, PROGRESS_COL, 15), "U P D A T I N G") << frame_dump(last);
    EXPECT_EQ(frame_cell(last, PROGRESS_ROW, PROGRESS_COL).fg, LIGHT_RED);
    EXPECT_FALSE(frame_find(last, NAME_PROMPT, nullptr, nullptr)) << frame_dump(last);
}

// With two positions that wrap, an odd number of moves ends on Yes, in either direction. The
// letter y chooses at once wherever the mark is and needs no Enter.
INSTANTIATE_TEST_SUITE_P(
    Vorname, ChoosingYes,
    ::testing::Values(yes_case{"y", {typed("y")}}, yes_case{"capital_Y", {typed("Y")}},
                      yes_case{"Right_then_Enter", {RIGHT, ENTER}}, yes_case{"Space_then_Enter", {typed(" "), ENTER}},
                      yes_case{"Left_wraps_to_Yes", {LEFT, ENTER}},
                      yes_case{"Right_three_times_then_Enter", {RIGHT, RIGHT, RIGHT, ENTER}},
                      yes_case{"y_after_moving_to_Yes_and_back", {RIGHT, LEFT, typed("y")}}),
    [](const ::testing::TestParamInfo<yes_case> &info) { return std::string(info.param.name); });

// The same file must come out when there is no old one to replace, so writing may not depend on
// its presence.
TEST_F(Vorname, WritesAScoreFileWhereThereWasNone)
{
    ASSERT_TRUE(start_dialog());
    ASSERT_TRUE(act({typed("y")}));
    ASSERT_TRUE(shows(NAME_PROMPT));
    ASSERT_TRUE(act({typed("abc"), ENTER}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), "abc" + FRESH_TAIL);
    EXPECT_EQ(files(), std::set<std::string>{"ss_vor.dat"});
}

// A program that shows no picture asks the terminal nothing, whether or not the
// terminal would answer: it never waits for an answer.
TEST_F(Vorname, AsksTheTerminalNothing)
{
    for (bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "a terminal that answers" : "a terminal that never answers");
        // Set before each of the two launches. The program ends through No in both rounds, so the
        // directory stays as it was for the second.
        terminal_answers = answers;
        ASSERT_TRUE(start_dialog());
        ASSERT_TRUE(act({typed("n")}));
        ASSERT_TRUE(ends_with(LEFT_NORMALLY));
        // Requests for the terminal's attributes, for the size of a character cell and for the
        // kitty graphics protocol. The failure text leaves out the first byte, the escape, so that
        // printing it does not send the query to the terminal that runs the tests.
        for (const char *query : {"\033[c", "\033[16t", "\033_G"})
            EXPECT_EQ(s.output.find(query), std::string::npos) << "sent " << query + 1;
    }
}

// ---- choosing No, or leaving the name entry --------------------------------------

struct no_case {
    const char *name;
    // Every list of keys ends the program without a completed name, at the question or in the name
    // field.
    std::vector<step> keys;
    bool old_file;  // a score file is there before
};
void PrintTo(const no_case &c, std::ostream *os) { *os << c.name; }

class LeavingWithoutWriting : public Vorname, public ::testing::WithParamInterface<no_case> {};

TEST_P(LeavingWithoutWriting, LeavesTheScoreFileAsItWas)
{
    if (GetParam().old_file) write_file("ss_vor.dat", OLD_SCORES);
    // Taken after the old file is written and before the program starts, so any difference
    // afterwards comes from the run.
    file_identity before = identity(path("ss_vor.dat"));
    std::set<std::string> files_before = files();
    ASSERT_TRUE(start_dialog());
    ASSERT_TRUE(act(GetParam().keys));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));

    // The list of names is compared in every case. Where there was no score file before, this is
    // what shows that none was made.
    EXPECT_EQ(files(), files_before);
    if (GetParam().old_file) {
        EXPECT_EQ(read_file("ss_vor.dat"), OLD_SCORES);
        file_identity after = identity(path("ss_vor.dat"));
        EXPECT_EQ(after.inode, before.inode) << "the file was replaced";
        EXPECT_EQ(after.modified.tv_sec, before.modified.tv_sec);
        EXPECT_EQ(after.modified.tv_nsec, before.modified.tv_nsec) << "the file was written";
    }
}

// Enter with nothing moved means No, and so does any even number of moves. Esc does nothing at the
// question, which still needs its n afterwards, but in the name field it leaves the program and
// drops what was typed.
INSTANTIATE_TEST_SUITE_P(
    Vorname, LeavingWithoutWriting,
    ::testing::Values(no_case{"n", {typed("n")}, true}, no_case{"capital_N", {typed("N")}, true},
                      no_case{"Enter_with_nothing_moved", {ENTER}, true},
                      no_case{"Right_twice_then_Enter", {RIGHT, RIGHT, ENTER}, true},
                      no_case{"Left_twice_then_Enter", {LEFT, LEFT, ENTER}, true},
                      no_case{"Right_then_Space_then_Enter", {RIGHT, typed(" "), ENTER}, true},
                      no_case{"n_after_moving_to_Yes", {RIGHT, typed("n")}, true},
                      no_case{"Esc_ignored_then_n", {ESC, typed("n")}, true},
                      no_case{"Esc_at_name_entry", {typed("y"), ESC}, true},
                      no_case{"Esc_after_typing_part_of_a_name", {typed("y"), typed("Bob"), ESC}, true},
                      no_case{"n_with_no_score_file", {typed("n")}, false},
                      no_case{"Esc_at_name_entry_with_no_score_file", {typed("y"), typed("ab"), ESC}, false}),
    [](const ::testing::TestParamInfo<no_case> &info) { return std::string(info.param.name); });

TEST_F(Vorname, KeysWithoutMeaningAtTheQuestionChangeNothing)
{
    ASSERT_TRUE(start_dialog());
    frame before = capture(s);
    // Esc, other letters and digits, arrows up and down, F1, Home and Tab. The left and right
    // arrows and Space are left out because they move the mark.
    ASSERT_TRUE(act({ESC, typed("q"), typed("1"), press(VTERM_KEY_UP), press(VTERM_KEY_DOWN),
                     press(static_cast<VTermKey>(VTERM_KEY_FUNCTION(1))), press(VTERM_KEY_HOME), typed("\t")}));
    // A reaction might come late, so the test waits before it compares. A comparison made at once
    // could see the old screen and pass.
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS)) << s.error;
    EXPECT_TRUE(is_running(s)) << screen_dump(s);
    frame after = capture(s);
    EXPECT_TRUE(same_text(before, after));
    EXPECT_EQ(frame_cell(after, QUESTION_ROW, NO_MARK_COL).text, "X");
    // Shows that the program still reads keys after those it ignored, and that none of them is
    // left waiting to disturb the next.
    ASSERT_TRUE(act({typed("y")}));
    EXPECT_TRUE(shows(NAME_PROMPT));
}

// ---- the name -------------------------------------------------------------------

TEST_F(Vorname, TheTwentySecondCharacterEndsTheName)
{
    const std::string name = "Zz 0123456789 !?@[]^_`";  // 22 characters, from 32 to 122
    // The test depends on the name filling the field exactly, so a change to the text above that
    // alters its length is caught here.
    ASSERT_EQ(name.size(), 22u);
    ASSERT_TRUE(start_dialog());
    ASSERT_TRUE(act({typed("y")}));
    ASSERT_TRUE(shows(NAME_PROMPT));
    // With 21 characters the field has one cell free and the program must still be waiting. Only
    // the next character ends the entry.
    ASSERT_TRUE(act({typed(name.substr(0, 21))}));
    ASSERT_TRUE(shows(name.substr(0, 21)));
    EXPECT_EQ(field(), padded(name.substr(0, 21), FIELD_WIDTH));
    EXPECT_TRUE(is_running(s));
    // The 22nd character and a 23rd together: the name is complete with the
    // 22nd, the 23rd is never read.
    send_text(s, name.substr(21) + "Q");
    // No Enter was sent: the full field alone completes the name. The file must hold the 22
    // characters without the Q.
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), name + FRESH_TAIL);
}

struct editing_case {
    const char *name;
    std::vector<step> keys;
    // Expected twice, on the screen and, after Enter, as the first line of the file.
    std::string shown;  // the field after the keys
};
void PrintTo(const editing_case &c, std::ostream *os) { *os << c.name; }

class EditingTheName : public Vorname, public ::testing::WithParamInterface<editing_case> {};

TEST_P(EditingTheName, FieldAndFileAgree)
{
    ASSERT_TRUE(start_dialog());
    ASSERT_TRUE(act({typed("y")}));
    ASSERT_TRUE(shows(NAME_PROMPT));
    ASSERT_TRUE(act(GetParam().keys));
    const std::string &expected = GetParam().shown;
    // The comparison covers all 22 cells, so a character that was erased must also have gone from
    // the screen.
    ASSERT_TRUE(wait_until(s, [&](const session &t) { return text_at(t, FIELD_ROW, FIELD_COL, FIELD_WIDTH) ==
                                                             padded(expected, FIELD_WIDTH); },
                           "the name field to show \"" + expected + "\""))
        << s.error;
    frame f = capture(s);
    EXPECT_EQ(f.cursor_row, FIELD_ROW);
    // After "ab" the cursor stands at 38 + 2 = 40, where the next character will appear.
    EXPECT_EQ(f.cursor_col, FIELD_COL + static_cast<int>(expected.size())) << "the cursor stands after the name";
    EXPECT_TRUE(f.cursor_visible);
    ASSERT_TRUE(act({ENTER}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), expected + FRESH_TAIL);
}

// The left arrow and Delete erase the last character just as Backspace does; they do not move
// within the name. On an empty name they have no effect. The characters { | } ~ come after z and
// are passed over, so "a{b|c}~" leaves "abc".
INSTANTIATE_TEST_SUITE_P(
    Vorname, EditingTheName,
    ::testing::Values(
        editing_case{"Backspace_after_abc", {typed("abc"), BACKSPACE}, "ab"},
        editing_case{"Left_arrow_after_abc", {typed("abc"), LEFT}, "ab"},
        editing_case{"Delete_after_abc", {typed("abc"), press(VTERM_KEY_DEL)}, "ab"},
        editing_case{"Backspace_typed_between", {typed("ab"), BACKSPACE, typed("c")}, "ac"},
        editing_case{"Backspace_on_an_empty_name", {BACKSPACE, typed("abc")}, "abc"},
        editing_case{"Left_arrow_on_an_empty_name", {LEFT, LEFT, typed("abc")}, "abc"},
        editing_case{"more_Backspaces_than_characters", {typed("abc"), BACKSPACE, BACKSPACE, BACKSPACE, BACKSPACE,
                                                         typed("d")},
                     "d"},
        editing_case{"characters_above_z_are_not_taken", {typed("a{b|c}~")}, "abc"},
        editing_case{"Tab_is_not_taken", {typed("a"), typed("\t"), typed("b")}, "ab"}),
    [](const ::testing::TestParamInfo<editing_case> &info) { return std::string(info.param.name); });

// An empty name is not accepted, and the program goes back to the question without writing.
struct empty_name_case {
    const char *name;
    std::vector<step> keys;  // ending with Enter on an empty name
};
void PrintTo(const empty_name_case &c, std::ostream *os) { *os << c.name; }

class EmptyName : public Vorname, public ::testing::WithParamInterface<empty_name_case> {};

TEST_P(EmptyName, ShowsTheWholeDialogAgain)
{
    write_file("ss_vor.dat", OLD_SCORES);
    ASSERT_TRUE(start_dialog());
    // The first dialog is kept whole, to be compared with the one that comes back.
    frame first = capture(s);
    ASSERT_TRUE(act({typed("y")}));
    ASSERT_TRUE(shows(NAME_PROMPT));
    ASSERT_TRUE(act(GetParam().keys));
    // Waits for the explanation, the question and the mark on No, so it also proves that the name
    // prompt has given way to the complete dialog.
    ASSERT_TRUE(dialog_shown());
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS)) << s.error;
    EXPECT_TRUE(same_text(first, capture(s)));
    EXPECT_TRUE(is_running(s));
    EXPECT_EQ(read_file("ss_vor.dat"), OLD_SCORES);

    // The second round works like the first.
    ASSERT_TRUE(act({RIGHT, ENTER}));
    ASSERT_TRUE(shows(NAME_PROMPT));
    ASSERT_TRUE(act({typed("abc"), ENTER}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), "abc" + FRESH_TAIL);
}

// The field is empty either because nothing was typed or because everything was erased. Both must
// count as no name.
INSTANTIATE_TEST_SUITE_P(Vorname, EmptyName,
                         ::testing::Values(empty_name_case{"Enter_first", {ENTER}},
                                           empty_name_case{"Enter_after_erasing", {typed("a"), BACKSPACE, ENTER}}),
                         [](const ::testing::TestParamInfo<empty_name_case> &info) { return std::string(info.param.name); });

// ---- what the dialog looks like ------------------------------------------------------

TEST_F(Vorname, DialogLayoutAndColours)
{
    ASSERT_TRUE(start_dialog());
    frame f = capture(s);
    const std::string dump = frame_dump(f);

    // The frame, with the title over its top line.
    EXPECT_EQ(frame_cell(f, 0, 0).text, "┌") << dump;
    EXPECT_EQ(frame_cell(f, 0, 1).text, "─") << dump;
    EXPECT_EQ(frame_cell(f, 0, 78).text, "┐") << dump;
    EXPECT_EQ(frame_cell(f, 12, 0).text, "│") << dump;
    EXPECT_EQ(frame_cell(f, 12, 78).text, "│") << dump;
    EXPECT_EQ(frame_cell(f, 24, 0).text, "└") << dump;
    EXPECT_EQ(frame_cell(f, 24, 78).text, "┘") << dump;
    // The terminal is 80 columns wide and the frame ends at column 78, so the last column must
    // stay blank.
    EXPECT_EQ(frame_cell(f, 0, 79).text, " ") << "column 79 is outside the frame\n" << dump;
    int row = -1, col = -1;
    ASSERT_TRUE(frame_find(f, TITLE, &row, &col)) << dump;
    EXPECT_EQ(row, 0);
    // The title has 34 cells with its blanks and the frame 79, so (79 - 34) / 2 gives 22 after
    // rounding down.
    EXPECT_EQ(col, 22) << "the title is centred on the top line";
    // The title's first cell is a blank, so the colour is read from the letter after it.
    EXPECT_EQ(frame_cell(f, 0, col + 1).fg, LIGHT_GREY);

    // The explanation, in cyan.
    struct line {
        int row;
        std::string text;
    };
    const line explanation[] = {
        {6, "This function allows the user to clear the score file of any"},
        {8, "previously entered data."},
        {10, "It will also reset the timer to 35 minutes."},
        {13, "Enter 'Y' to clear score file and enter your name, or enter 'N'"},
        {15, "to return to the Menu without changing the score file."},
    };
    for (const line &l : explanation) {
        // The row adds up to 80 cells: the border, 8 blanks, 69 for the text with its padding, the
        // other border and the blank last column. The text therefore starts at column 9, as the
        // loop below counts it.
        EXPECT_EQ(frame_row_text(f, l.row), "│" + std::string(8, ' ') + padded(l.text, 69) + "│ ") << dump;
        for (size_t i = 0; i < l.text.size(); i++) {
            const cell &c = frame_cell(f, l.row, 9 + static_cast<int>(i));
            // Blanks between the words show no foreground colour and are left out of the check.
            if (c.text == " ") continue;
            EXPECT_EQ(c.fg, CYAN) << "row " << l.row << " column " << 9 + i;
            EXPECT_EQ(c.bg, BLACK) << "row " << l.row << " column " << 9 + i;
            EXPECT_FALSE(c.reverse);
        }
    }
    // Rows without text must be blank from border to border, the 77 cells of columns 1 to 77.
    for (int empty_row : {1, 2, 3, 4, 5, 7, 9, 11, 12, 14, 16, 21, 23})
        EXPECT_EQ(frame_row_text(f, empty_row), "│" + std::string(77, ' ') + "│ ") << "row " << empty_row << "\n" << dump;

    // The question, with the mark on No.
    EXPECT_EQ(frame_row_text(f, QUESTION_ROW),
              "│" + padded(" Clear score file : No[X]  or  Yes[ ] ", 77) + "│ ")
        << dump;
    // Column 2 holds the C of "Clear", since the line begins with a blank. The question is grey
    // and only the mark is cyan.
    EXPECT_EQ(frame_cell(f, QUESTION_ROW, 2).fg, LIGHT_GREY);
    EXPECT_EQ(frame_cell(f, QUESTION_ROW, NO_MARK_COL).fg, CYAN);
    EXPECT_EQ(frame_cell(f, QUESTION_ROW, NO_MARK_COL).bg, BLACK);
}

struct mark_case {
    const char *name;
    std::vector<step> keys;
    // Where the mark must stand after the keys; the other position is then expected to be empty.
    int mark_col;
};
void PrintTo(const mark_case &c, std::ostream *os) { *os << c.name; }

class MovingTheMark : public Vorname, public ::testing::WithParamInterface<mark_case> {};

TEST_P(MovingTheMark, OneMarkInCyan)
{
    ASSERT_TRUE(start_dialog());
    ASSERT_TRUE(act(GetParam().keys));
    const int mark = GetParam().mark_col, other = mark == NO_MARK_COL ? YES_MARK_COL : NO_MARK_COL;
    // A case with two moves passes through the other position first. The wait is for the final
    // one, and only then is the frame taken.
    ASSERT_TRUE(wait_until(s, [&](const session &t) { return cell_at(t, QUESTION_ROW, mark).text == "X"; },
                           "the mark at column " + std::to_string(mark)))
        << s.error;
    frame f = capture(s);
    EXPECT_EQ(frame_cell(f, QUESTION_ROW, mark).fg, CYAN) << frame_dump(f);
    // Together with the wait above this makes sure that there is exactly one mark. The brackets
    // are looked at too, because writing the mark must not touch its neighbours.
    EXPECT_EQ(frame_cell(f, QUESTION_ROW, other).text, " ") << frame_dump(f);
    EXPECT_EQ(frame_cell(f, QUESTION_ROW, mark - 1).text, "[");
    EXPECT_EQ(frame_cell(f, QUESTION_ROW, mark + 1).text, "]");
    EXPECT_TRUE(is_running(s));
}

// A move of the mark sends the two changed cells and little else: no colours
// of a pair 0 again after each update. What curses draws in the terminal's own
// colours afterwards (the notice of a terminal made too small) has them.
TEST_F(Vorname, AMoveOfTheMarkSendsAtMost40BytesAndLeavesTheColoursAsTheyWere)
{
    ASSERT_TRUE(start_dialog());
    // The dialog has come to rest at this point, so the bytes counted from here belong to the move
    // alone.
    const unsigned long long before = s.bytes_received;
    ASSERT_TRUE(act({RIGHT}));
    ASSERT_TRUE(wait_quiet(s)) << s.error;
    // If the limit is passed, the message prints just the bytes sent since the count was taken,
    // cut from the end of the output.
    EXPECT_LE(s.bytes_received - before, 40u) << s.output.substr(s.output.size() - (s.bytes_received - before));
    EXPECT_EQ(cell_at(s, QUESTION_ROW, YES_MARK_COL).fg, CYAN);
    EXPECT_EQ(cell_at(s, QUESTION_ROW, NO_MARK_COL).text, " ");
    // Makes the terminal too small while the program runs. The notice that follows is text in the
    // terminal's own colours, and it would show if the move had left others set.
    resize_session(s, 20, 70);
    ASSERT_TRUE(wait_for_text(s, "Please enlarge the terminal to 80 x 25.")) << s.error;
    frame f = capture(s);
    // The notice is 39 characters long and stands at the start of the top row, so these are
    // exactly its cells.
    for (int col = 0; col < 39; col++) {
        EXPECT_EQ(frame_cell(f, 0, col).fg, COLOUR_DEFAULT) << "column " << col << "\n" << frame_dump(f);
        EXPECT_EQ(frame_cell(f, 0, col).bg, COLOUR_DEFAULT) << "column " << col;
    }
}

// No and Yes are the only positions, so a second move in the same direction returns to No, and
// Left from No goes round to Yes. Space moves the mark like Right.
INSTANTIATE_TEST_SUITE_P(
    Vorname, MovingTheMark,
    ::testing::Values(mark_case{"Right_to_Yes", {RIGHT}, YES_MARK_COL}, mark_case{"Right_twice_back_to_No", {RIGHT, RIGHT}, NO_MARK_COL},
                      mark_case{"Left_wraps_to_Yes", {LEFT}, YES_MARK_COL},
                      mark_case{"Right_then_Left_back_to_No", {RIGHT, LEFT}, NO_MARK_COL},
                      mark_case{"Space_to_Yes", {typed(" ")}, YES_MARK_COL},
                      mark_case{"Space_twice_back_to_No", {typed(" "), typed(" ")}, NO_MARK_COL}),
    [](const ::testing::TestParamInfo<mark_case> &info) { return std::string(info.param.name); });

// ---- a terminal that is too small -------------------------------------------------------

struct size_case {
    const char *name;
    int rows, cols;
};
void PrintTo(const size_case &c, std::ostream *os) { *os << c.name; }

class TooSmall : public Vorname, public ::testing::WithParamInterface<size_case> {};

// Started by hand on a terminal too small: it is asked once to grow, the
// notice waits on the normal screen, and the dialog comes once the window is
// large enough; keys typed at the notice are not for the dialog.
TEST_P(TooSmall, WaitsWithTheNoticeAndShowsTheDialogOnceLargeEnough)
{
    write_file("ss_vor.dat", OLD_SCORES);
    ASSERT_TRUE(start(GetParam().rows, GetParam().cols)) << s.error;
    ASSERT_TRUE(shows("Please enlarge the terminal to 80 x 25."));
    EXPECT_FALSE(s.entered_alternate_screen);
    EXPECT_NE(s.output.find("\x1b[8;25;80t"), std::string::npos) << "asked to grow";
    ASSERT_TRUE(act({typed("y")}));
    EXPECT_TRUE(is_running(s));
    resize_session(s, 25, 80);
    ASSERT_TRUE(dialog_shown());
    EXPECT_EQ(cell_at(s, QUESTION_ROW, NO_MARK_COL).text, "X") << "the y typed at the notice chose nothing";
    EXPECT_EQ(read_file("ss_vor.dat"), OLD_SCORES);
}

// Where there is no terminal to wait on, the program refuses at once with
// the video-mode message.
TEST_F(Vorname, WithoutATerminalRefusesWithTheVideoModeMessage)
{
    write_file("ss_vor.dat", OLD_SCORES);
    std::string command = "cd '" + dir + "' && '" VORNAME_PROGRAM "' </dev/null >out 2>&1";
    int raw = system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 99) << raw;
    std::string expected;
    for (int i = 0; i < 23; i++) expected += "ERROR : video must be in 80 column text mode MAIN\n";
    EXPECT_EQ(read_file("out"), expected);
    EXPECT_EQ(read_file("ss_vor.dat"), OLD_SCORES);
}

// Each case is one short of the 80 columns, of the 25 rows, or of both, which puts the limit
// exactly at 25 x 80.
INSTANTIATE_TEST_SUITE_P(Vorname, TooSmall,
                         ::testing::Values(size_case{"79_columns", 25, 79}, size_case{"24_rows", 24, 80},
                                           size_case{"79_columns_24_rows", 24, 79}),
                         [](const ::testing::TestParamInfo<size_case> &info) { return std::string(info.param.name); });

// ---- the score file cannot be made -----------------------------------------------------

TEST_F(Vorname, ScoreFileThatCannotBeCreatedStopsWithMessage7)
{
    // A directory stands where the score file should go.
    std::filesystem::create_directory(path("ss_vor.dat"));
    // A file inside the directory shows afterwards that the failed write neither emptied the
    // directory nor put something else in its place.
    write_file("ss_vor.dat/keep", "x");
    ASSERT_TRUE(start_dialog());
    ASSERT_TRUE(act({typed("y")}));
    ASSERT_TRUE(shows(NAME_PROMPT));
    ASSERT_TRUE(act({typed("abc"), ENTER}));
    ASSERT_TRUE(ends_with(99));
    // The message is on the screen the student is left with.
    EXPECT_FALSE(s.alternate_screen);
    // Here the screen had already been switched and the cursor may have been hidden, so both must
    // be given back before the message can be read.
    EXPECT_TRUE(s.cursor_visible);
    frame f = capture(s);
    EXPECT_TRUE(rows_show(f, 0, 23, "ERROR : can't open file WRITE_SCORES"));
    EXPECT_TRUE(rows_show(f, 23, 2, ""));
    EXPECT_TRUE(std::filesystem::is_directory(path("ss_vor.dat")));
    EXPECT_EQ(read_file("ss_vor.dat/keep"), "x");
    // The list still holds the directory alone: whatever the program made while trying to write is
    // gone again.
    EXPECT_EQ(files(), std::set<std::string>{"ss_vor.dat"}) << "no temporary file is left behind";
}

// ---- other terminals ------------------------------------------------------------------------

struct terminal_case {
    const char *name;
    // Changes to the program's environment for this launch, passed on through start_dialog().
    std::vector<std::string> environment;
    bool colour;  // the explanation and the mark in cyan; else in shades of grey
};
void PrintTo(const terminal_case &c, std::ostream *os) { *os << c.name; }

// Accepts the terminal's own colour and the black, grey and white entries of the usual sixteen
// colours. Everything else counts as a colour.
bool grey(int colour) { return colour == COLOUR_DEFAULT || colour == 0 || colour == 7 || colour == 8 || colour == 15; }

class OtherTerminals : public Vorname, public ::testing::WithParamInterface<terminal_case> {};

TEST_P(OtherTerminals, DialogAndKeysWork)
{
    ASSERT_TRUE(start_dialog(GetParam().environment));
    frame f = capture(s);
    // The corners must arrive as line-drawing characters on every terminal and in every locale
    // listed, also under LANG=C and LC_ALL=POSIX.
    EXPECT_EQ(frame_cell(f, 0, 0).text, "┌") << frame_dump(f);
    EXPECT_EQ(frame_cell(f, 24, 78).text, "┘") << frame_dump(f);
    EXPECT_TRUE(frame_find(f, TITLE, nullptr, nullptr)) << frame_dump(f);
    const cell &text = frame_cell(f, 6, 9), &mark = frame_cell(f, QUESTION_ROW, NO_MARK_COL);
    if (GetParam().colour) {
        EXPECT_EQ(text.fg, CYAN) << frame_dump(f);
        EXPECT_EQ(mark.fg, CYAN);
    } else {
        EXPECT_TRUE(grey(text.fg) && grey(text.bg)) << "colour " << text.fg << " on " << text.bg;
        EXPECT_TRUE(grey(mark.fg) && grey(mark.bg)) << "colour " << mark.fg << " on " << mark.bg;
    }
    // The arrows arrive in whatever form this terminal sends them.
    ASSERT_TRUE(act({RIGHT}));
    // Enter is sent only when the mark is seen on Yes. Should the arrow not be understood, the
    // test stops here and not later at a missing prompt.
    ASSERT_TRUE(wait_until(s, [](const session &t) { return cell_at(t, QUESTION_ROW, YES_MARK_COL).text == "X"; },
                           "the mark on Yes"))
        << s.error;
    ASSERT_TRUE(act({ENTER}));
    ASSERT_TRUE(shows(NAME_PROMPT));
    // The left arrow is tried in the name field as well, where it erases the c. The file therefore
    // begins with "ab".
    ASSERT_TRUE(act({typed("abc"), LEFT, ENTER}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), "ab" + FRESH_TAIL);
    EXPECT_FALSE(s.alternate_screen);
    EXPECT_TRUE(s.cursor_visible);
}

// Only vt100 and NO_COLOR are expected without colour. A TERM that is not known must still give
// the dialog in cyan.
INSTANTIATE_TEST_SUITE_P(
    Vorname, OtherTerminals,
    ::testing::Values(terminal_case{"xterm_8_colours", {"TERM=xterm"}, true},
                      terminal_case{"screen_256color", {"TERM=screen-256color"}, true},
                      terminal_case{"linux_console", {"TERM=linux"}, true},
                      terminal_case{"unknown_TERM", {"TERM=no-such-terminal"}, true},
                      terminal_case{"vt100_without_colours", {"TERM=vt100"}, false},
                      terminal_case{"NO_COLOR", {"NO_COLOR=1"}, false},
                      terminal_case{"LANG_C", {"LANG=C"}, true},
                      terminal_case{"no_locale_variables", {"LANG"}, true},
                      terminal_case{"LC_ALL_POSIX", {"LC_ALL=POSIX"}, true}),
    [](const ::testing::TestParamInfo<terminal_case> &info) { return std::string(info.param.name); });

// ---- the terminal afterwards --------------------------------------------------------------

struct ending_case {
    const char *name;
    std::vector<step> keys;
    int signal;  // sent after the keys, or 0
};
void PrintTo(const ending_case &c, std::ostream *os) { *os << c.name; }

class TerminalAfterwards : public Vorname, public ::testing::WithParamInterface<ending_case> {};

TEST_P(TerminalAfterwards, IsLeftUsable)
{
    write_file("ss_vor.dat", OLD_SCORES);
    ASSERT_TRUE(start_dialog());
    EXPECT_TRUE(s.alternate_screen);
    // In application mode the Up key is sent as escape, O, A. This proves that the mode was
    // switched on, so that switching it off at the end means something.
    EXPECT_EQ(key_bytes(s, VTERM_KEY_UP), "\x1bOA") << "the program reads the keypad in application mode";
    ASSERT_TRUE(act(GetParam().keys));
    // Sent after the keys have been dealt with. The SIGTERM case has no keys and meets the dialog,
    // and the SIGHUP case meets the name entry.
    if (GetParam().signal) send_signal(s, GetParam().signal);
    // Only the end itself is awaited and no particular status, since the cases differ in how they
    // end.
    ASSERT_TRUE(wait_exit(s)) << s.error;

    EXPECT_TRUE(s.entered_alternate_screen);
    // The checks are in a function of their own, where a fatal failure would only return from that
    // function. The macro carries it over and stops this test.
    ASSERT_NO_FATAL_FAILURE(expect_terminal_given_back());
    // What the shell writes next shows in the terminal's own colours.
    terminal_write(s, "\r\n$ ");
    frame f = capture(s);
    // The line break sent before the prompt has put it at the start of the row where the cursor
    // now stands.
    const cell &prompt = frame_cell(f, f.cursor_row, 0);
    EXPECT_EQ(prompt.text, "$");
    EXPECT_EQ(prompt.fg, COLOUR_DEFAULT);
    EXPECT_EQ(prompt.bg, COLOUR_DEFAULT);
    EXPECT_FALSE(prompt.reverse || prompt.bold || prompt.blink || prompt.underline);
}

// Covers the normal ends, with and without a file written, Ctrl-C in both places, and two signals
// from outside.
INSTANTIATE_TEST_SUITE_P(
    Vorname, TerminalAfterwards,
    ::testing::Values(ending_case{"after_No", {typed("n")}, 0}, ending_case{"after_Esc_at_name_entry", {typed("y"), ESC}, 0},
                      ending_case{"after_writing_the_file", {typed("y"), typed("abc"), ENTER}, 0},
                      ending_case{"after_Ctrl_C", {with_ctrl('c')}, 0},
                      ending_case{"after_Ctrl_C_at_name_entry", {typed("y"), typed("ab"), with_ctrl('c')}, 0},
                      ending_case{"after_SIGTERM", {}, SIGTERM}, ending_case{"after_SIGHUP", {typed("y")}, SIGHUP}),
    [](const ::testing::TestParamInfo<ending_case> &info) { return std::string(info.param.name); });

// The name typed here would have been accepted at Enter. Stopped before that, the program must
// keep the old scores and leave no other file.
TEST_F(Vorname, InterruptedNameEntryWritesNothing)
{
    write_file("ss_vor.dat", OLD_SCORES);
    ASSERT_TRUE(start_dialog());
    ASSERT_TRUE(act({typed("y"), typed("abc"), with_ctrl('c')}));
    ASSERT_TRUE(wait_exit(s)) << s.error;
    EXPECT_EQ(read_file("ss_vor.dat"), OLD_SCORES);
    EXPECT_EQ(files(), std::set<std::string>{"ss_vor.dat"});
}

// ---- the terminal changes size ------------------------------------------------------------

TEST_F(Vorname, ComesBackAsItWasAfterTheTerminalWasTooSmall)
{
    ASSERT_TRUE(start_dialog());
    ASSERT_TRUE(act({RIGHT}));
    ASSERT_TRUE(wait_until(s, [](const session &t) { return cell_at(t, QUESTION_ROW, YES_MARK_COL).text == "X"; },
                           "the mark on Yes"))
        << s.error;
    // Taken with the mark on Yes, so that the dialog which comes back can be told from one drawn
    // afresh with the mark on No.
    frame before = capture(s);
    resize_session(s, 20, 70);
    // A terminal made too small during the run only hides the dialog, and the program goes on. At
    // the start the same size would end it with status 99.
    ASSERT_TRUE(wait_for_text_gone(s, QUESTION)) << s.error;
    EXPECT_TRUE(is_running(s));
    resize_session(s, 25, 80);
    ASSERT_TRUE(wait_for_text(s, QUESTION)) << s.error;
    frame after = capture(s);
    EXPECT_TRUE(same_text(before, after));
    // same_text compares the characters, so the colour of the mark is checked separately.
    EXPECT_EQ(frame_cell(after, QUESTION_ROW, YES_MARK_COL).fg, CYAN);
    // Enter has to act on Yes, which shows that the choice itself was kept and not only its
    // picture.
    ASSERT_TRUE(act({ENTER}));
    EXPECT_TRUE(shows(NAME_PROMPT));
}

}  // namespace
