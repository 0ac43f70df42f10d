// The three menu programs as a student meets them: the opening program's title
// screen, the main menu for every session status, the skill-builder menu, and
// the programs they start, on a real terminal. The programs started are
// stand-ins (fake_child) that record how they were started and can rewrite the
// score file; each case copies the menus and the stand-ins into a program
// directory of its own and runs them in a working directory of its own.
#include "e2e/base.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sstream>
#include <unistd.h>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// Where things stand on the screen. The menus' window spans rows 0-24 and
// columns 0-78; its text starts one cell inside (window position (r, c) is
// screen position (r + 1, c + 1)).
constexpr int STATUS_ROW = 2;
// framed puts the frame in column 0, so a row's text starts in column 1. "STATUS:  " is nine
// characters long, which puts the status at 1 + 9 = 10; "STUDENT: " is nine as well, hence the
// same value for NAME_COL.
constexpr int STATUS_TEXT_COL = 10;
constexpr int STUDENT_ROW = 4;
constexpr int NAME_COL = 10;
// An option row has 22 blanks in columns 1 to 22, then a mark of four characters in columns 23 to
// 26. In " [X]" the bracket therefore falls on 24 and the X on 25, and the option's letter follows
// on 27.
constexpr int MARK_COL = 25;  // the X, between the brackets
constexpr int BRACKET_COL = 24;
// The letter must be lower case: 'c' gives 6 + 2 * 2 = 10, but 'C' would give a negative row.
int option_row(char letter) { return 6 + 2 * (letter - 'a'); }  // A to F: rows 6 to 16
int skill_row(char letter) { return 4 + 2 * (letter - 'a'); }   // A to C: rows 4 to 8
// The help pop-up: rows 3-23, columns 7-73, its text from row 4, column 8.
constexpr int HELP_TOP = 3, HELP_BOTTOM = 23, HELP_LEFT = 7, HELP_RIGHT = 73;

// Rows of the terminal for the cases that end with a message printed many
// times: more rows than lines, so that every line stays in sight.
constexpr int TALL = 30;

// The title's length decides the dashes around it in menu_rows: 24 + 28 + 25 = 77, the width
// inside the frame. A longer or shorter title needs other counts there. The skill-builder title
// has 32 characters and goes with 22 and 23 dashes in skill_rows.
const char MENU_TITLE[] = " VOR SCIENCE MENU : TEST #2 ";
const char SKILL_TITLE[] = " VOR SCIENCE SKILL BUILDER MENU ";
// The two help lines differ in the blanks before HELP, one here and two in the skill-builder menu.
// Rows are compared character by character, so the difference must be kept.
const char MENU_HELP_LINE[] = " <ESC> EXIT :  <F1> HELP";
const char SKILL_HELP_LINE[] = " <ESC> EXIT :  <F1>  HELP";
// The leading blank belongs to the text. title_rows puts one more blank before it, so the "<"
// stands in column 2, where the title-screen test looks at its boldness.
const char PROMPT[] = " <SPACE BAR> START";
// The C library's text for ENOENT, which exec reports when the program file is not there.
const char NO_SUCH_FILE[] = "No such file or directory";

// Indexed by letter - 'a', as are the rows from option_row, so the order here is the order A to F
// on the screen.
const char *const OPTION_TEXTS[6] = {"Test Mode",        "Explanation Mode",
                                     "Tutorial Mode",    "Score & Analysis",
                                     "Enter Name \\ Clear Score File", "Skill Builder Exercises"};
const char *const SKILL_TEXTS[3] = {"Conflicting Viewpoint", "Research Summary", "Data Representation"};

// The title screen: row, column, text, and whether it is in a bright colour
// (bold on a terminal without colours).
struct title_line {
    // Counted from 0 in the 25 by 80 screen. The title screen has no frame, so nothing is added to
    // the column as it is for the menus.
    int row, col;
    const char *text;
    bool bright;
};
// Rows that are not in this table must be blank, apart from the prompt's: title_rows starts from
// an empty screen and fills in these nine.
const title_line TITLE_LINES[9] = {
    {6, 37, "VOR LEARNING", true},
    {8, 30, "VOR SCIENCE  -  TEST #2", false},
    {10, 17, "Science Reasoning Practice for College Entrance", false},
    {12, 30, "Copyright (c) 2026", true},
    {14, 28, "All rights reserved.", false},
    {16, 14, "Produced by the VOR SCIENCE development team for", false},
    {17, 14, "students preparing for college-entrance examinations.", false},
    {19, 14, "No part of this program may be reproduced or copied", false},
    {20, 14, "without the written permission of VOR LEARNING.", false},
};
constexpr int PROMPT_ROW = 23;

// The menus' help file: page 0 is lines 2 to 4, page 1 line 5.
const char *const HELP_PAGE[3] = {
    "Type the letter of an option, or move the X and press Enter.",
    "Only the options marked [ ] can be chosen now.",
    "Press the Space bar to return to the menu.",
};
const char OTHER_PAGE[] = "This line belongs to the second page.";
// The first line is a table of 18 numbers, three characters wide. The first and the tenth are 2
// and 4, the first and last line of page 0; the second and the eleventh are both 5, for page 1
// with its single line. Adding a line to a page means changing these numbers too.
const std::string HELP_FILE = std::string("  2  5  0  0  0  0  0  0  0  4  5  0  0  0  0  0  0  0\n") + HELP_PAGE[0] +
                              "\n" + HELP_PAGE[1] + "\n" + HELP_PAGE[2] + "\n" + OTHER_PAGE + "\n";

const char NAME[] = "Dana Whitfield";

// Writes the layout name, time twice, status, 99 and 40 answer codes (ten given here and 30
// zeros), with no line end after the codes. The status is text and goes in unchecked; eol lets a
// case write the file with DOS line ends.
std::string score_file(const std::string &name, const std::string &status, const std::string &eol = "\n")
{
    return name + eol + "1234" + eol + "1234" + eol + status + eol + "99" + eol + "1234912349" + std::string(30, '0');
}

// What the menu shows for a status, and the letters it offers.
struct status_view {
    // For a status without a text of its own this is one blank, which leaves the row looking like
    // the bare label once it is padded.
    std::string text;
    // In the order of the menu. The first one is where the X stands when the menu appears, so the
    // tests use letters[0] as the starting position; letters left out here are marked ** on the
    // screen.
    std::string letters;
};
// The tests' own statement of what the menus should do, written out apart from the programs.
// Expected screens, starting positions and the moves of the X rest on it, so a change to the
// options of a status starts here.
status_view view_of(int status)
{
    switch (status) {
    case 0: return {"No options in progress", "acef"};
    case 1: return {"Test Mode in progress", "aef"};
    case 4: return {"Test Mode completed", "bdef"};
    case 5: return {"Tutorial Mode in progress", "cef"};
    case 8: return {"Tutorial Mode completed", "bdef"};
    default: return {" ", "acef"};  // no text of its own: the options of a fresh start
    }
}

// The frame characters take several bytes in UTF-8, so std::string(n, c), which repeats one byte,
// cannot draw them. With n at 0 or below the result is empty.
std::string repeated(const std::string &s, int n)
{
    std::string out;
    for (int i = 0; i < n; i++) out += s;
    return out;
}
// A row inside the frame of window 0 (column 79 is outside it).
std::string framed(const std::string &text) { return "│" + padded(text, 77) + "│ "; }

// Gives 25 rows of 80 columns: the frame in columns 0 and 78, 77 columns of text between them, and
// column 79 blank. The top row adds up as 1 + 24 + 28 + 25 + 1 + 1 = 80. Rows that are not filled
// in below stay an empty frame, so stray text there makes the comparison fail.
std::vector<std::string> menu_rows(const std::string &status_text, const std::string &name, const std::string &letters,
                                   char highlighted)
{
    std::vector<std::string> rows(25, framed(""));
    rows[0] = "┌" + repeated("─", 24) + MENU_TITLE + repeated("─", 25) + "┐ ";
    rows[24] = "└" + repeated("─", 77) + "┘ ";
    rows[STATUS_ROW] = framed("STATUS:  " + status_text);
    rows[STUDENT_ROW] = framed("STUDENT: " + name);
    for (int i = 0; i < 6; i++) {
        char letter = static_cast<char>('a' + i);
        // Whether the option is offered is asked first, so a highlighted letter that is not
        // offered would still come out as **. With the letters "bdef" and b highlighted, A gets "
        // ** ", B gets " [X]" and D gets " [ ]". The marks are four characters wide, which keeps
        // the letters in one column.
        std::string mark = letters.find(letter) == std::string::npos ? " ** "
                           : letter == highlighted                   ? " [X]"
                                                                     : " [ ]";
        rows[option_row(letter)] =
            framed(std::string(22, ' ') + mark + static_cast<char>(toupper(letter)) + ".  " + OPTION_TEXTS[i]);
    }
    rows[23] = framed(MENU_HELP_LINE);
    return rows;
}
// For a known status with the X moved: text and letters come from view_of, the position from the
// caller.
std::vector<std::string> menu_rows(int status, const std::string &name, char highlighted)
{
    status_view v = view_of(status);
    return menu_rows(v.text, name, v.letters, highlighted);
}
// The menu as it first appears, with the X on the first option offered: on A for status 0, on B
// for status 4, on C for status 5.
std::vector<std::string> menu_rows(int status, const std::string &name)
{
    return menu_rows(status, name, view_of(status).letters[0]);
}

// The mark here has a blank after its closing bracket, so the letter stands in column 28, one
// further right than in the main menu. The X is in column 25 in both, so MARK_COL serves for the
// two menus.
std::vector<std::string> skill_rows(char highlighted)
{
    std::vector<std::string> rows(25, framed(""));
    rows[0] = "┌" + repeated("─", 22) + SKILL_TITLE + repeated("─", 23) + "┐ ";
    rows[24] = "└" + repeated("─", 77) + "┘ ";
    for (int i = 0; i < 3; i++) {
        char letter = static_cast<char>('a' + i);
        rows[skill_row(letter)] = framed(std::string(22, ' ') + " [" + (letter == highlighted ? "X" : " ") + "] " +
                                         static_cast<char>(toupper(letter)) + ".  " + SKILL_TEXTS[i]);
    }
    rows[23] = framed(SKILL_HELP_LINE);
    return rows;
}

// Starts from 25 blank rows of 80 columns and lays the title lines over them by row number, so the
// order of TITLE_LINES does not matter. Boldness is not part of the rows; the title-screen test
// checks it cell by cell.
std::vector<std::string> title_rows()
{
    std::vector<std::string> rows(25, std::string(80, ' '));
    for (const title_line &l : TITLE_LINES) rows[l.row] = padded(std::string(l.col, ' ') + l.text, 80);
    rows[PROMPT_ROW] = padded(std::string(1, ' ') + PROMPT, 80);
    return rows;
}

::testing::AssertionResult screen_is(const frame &f, const std::vector<std::string> &rows)
{
    // the screen centred in the terminal, blank around it
    int top = text_screen_top(f), left = text_screen_left(f);
    // The loop also visits the terminal rows outside the expected screen, which must be blank. On
    // a terminal of TALL rows, a 25-row screen leaves five such rows, and text in one of them is a
    // failure.
    for (int row = 0; row < top + static_cast<int>(rows.size()) || row < f.rows; row++) {
        int r = row - top;
        // For a row inside the screen, the left margin goes before the expected text and blanks
        // fill it up to the terminal's width; for a row above or below it, r is outside 0 to 24
        // and the whole width must be blank.
        std::string expected = r >= 0 && r < static_cast<int>(rows.size())
                                   ? padded(std::string(static_cast<size_t>(left), ' ') + rows[static_cast<size_t>(r)],
                                            static_cast<size_t>(f.cols))
                                   : std::string(static_cast<size_t>(f.cols), ' ');
        // Stops at the first row that differs and shows the whole frame with it. Only text is
        // compared here; colours have checks of their own.
        if (frame_row_text(f, row) != expected)
            return ::testing::AssertionFailure() << "row " << row << " should be\n  |" << expected << "|\nshown:\n"
                                                 << frame_dump(f);
    }
    return ::testing::AssertionSuccess();
}

// A frame without rows counts as blank too. The tests therefore assert left_alternate_screen
// before they pass last_alternate_frame, so that they do not accept a frame that was not taken.
bool blank(const frame &f)
{
    for (int row = 0; row < f.rows; row++)
        if (frame_row_text(f, row) != std::string(f.cols, ' ')) return false;
    return true;
}

// The screen holds line on exactly times consecutive rows and nothing else.
::testing::AssertionResult shows_lines(const frame &f, const std::string &line, int times)
{
    // Padding the line to the full width makes the comparison cover the whole row: the message
    // with anything else before or after it falls into the "something else" case.
    const std::string full = padded(line, static_cast<size_t>(f.cols)), empty(f.cols, ' ');
    int first = -1, count = 0;
    for (int row = 0; row < f.rows; row++) {
        std::string text = frame_row_text(f, row);
        if (text == full) {
            if (first < 0) first = row;
            // The next copy must stand at first + count. With copies on rows 0 and 1 the next is
            // due on row 2; if row 2 is blank and the copy comes on row 3, the check fails.
            if (row != first + count)
                return ::testing::AssertionFailure() << "the lines \"" << line << "\" are not together\n" << frame_dump(f);
            count++;
        } else if (text != empty) {
            return ::testing::AssertionFailure() << "row " << row << " holds something else\n" << frame_dump(f);
        }
    }
    // Reached when the copies found are together and the other rows are blank. This also catches a
    // message that was not printed at all, with count still 0.
    if (count != times)
        return ::testing::AssertionFailure() << "\"" << line << "\" shown " << count << " times, not " << times << "\n"
                                             << frame_dump(f);
    return ::testing::AssertionSuccess();
}

// The help pop-up over the screen before.
frame with_help(frame f)
{
    // Changes the text of a cell and leaves its colours as they were, so the result is meant for
    // same_text. Positions count from the terminal's corner without the centring offsets: the
    // frame must come from a terminal where the suite's screen begins at row 0, column 0.
    auto set = [&f](int row, int col, const std::string &text) {
        f.cells[static_cast<size_t>(row * f.cols + col)].text = text;
    };
    for (int row = HELP_TOP; row <= HELP_BOTTOM; row++) {
        bool edge = row == HELP_TOP || row == HELP_BOTTOM;
        set(row, HELP_LEFT, row == HELP_TOP ? "┌" : row == HELP_BOTTOM ? "└" : "│");
        set(row, HELP_RIGHT, row == HELP_TOP ? "┐" : row == HELP_BOTTOM ? "┘" : "│");
        int line = row - HELP_TOP - 1;
        std::string text = !edge && line < 3 ? HELP_PAGE[line] : "";
        for (int col = HELP_LEFT + 1; col < HELP_RIGHT; col++) {
            // Column 8 holds the first character. Past the end of the text a blank is written
            // instead of leaving the cell alone, because the pop-up covers the menu behind it.
            size_t i = static_cast<size_t>(col - HELP_LEFT - 1);
            set(row, col, edge ? "─" : i < text.size() ? std::string(1, text[i]) : " ");
        }
    }
    return f;
}

// One program started by a menu, as the stand-in recorded it.
struct run {
    std::string program;
    // Compared as text with the case's work folder by ran, so a program started in another folder
    // is noticed.
    std::string cwd;
    std::vector<std::string> args;
    std::string learnt;  // what the terminal was found to show pictures as, handed down
};

// Without a slash rfind returns npos, and npos + 1 wraps round to 0, so a bare name comes back
// whole.
std::string basename_of(const std::string &path) { return path.substr(path.rfind('/') + 1); }

// What the process runs now, and with which argument list.
std::string running_program(pid_t pid)
{
    // With an error code the call does not throw when the process has gone or the link cannot be
    // read; the answer is then "", which matches no program name. An exec keeps the process number
    // but changes this link, which is how the tests tell a menu that was replaced from one that
    // started a child.
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    return ec ? "" : basename_of(p.string());
}
std::vector<std::string> argument_list(pid_t pid)
{
    // The kernel ends an argument with a zero byte, so the zero closes one and empty arguments are
    // kept. "vorskmnu.exe\0execl\0two\0" gives three entries.
    const std::string all = read_bytes("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> args;
    std::string arg;
    for (char c : all) {
        if (c) {
            arg += c;
        } else {
            args.push_back(arg);
            arg.clear();
        }
    }
    return args;
}

// The case's folder holds bin/ (the menus and the stand-ins), work/ (the
// student's folder, where the programs run) and the stand-ins' log.
class Menus : public program_test {
protected:
    // The log lies beside work and not in it, so that writing it does not change what work_files
    // returns.
    std::string root, bin, work, log;

    void SetUp() override
    {
        // ASSERT_TRUE returns from SetUp when the folder could not be made, before the paths below
        // are built from it.
        ASSERT_TRUE(make_dir("menus-e2e"));
        root = fs::canonical(dir).string();
        bin = root + "/bin";
        work = root + "/work";
        log = root + "/children.log";
        fs::create_directory(bin);
        fs::create_directory(work);
        install(VORSTART_PROGRAM, "vorstart");
        install(VORMENU_PROGRAM, "vormenu");
        install(VORSKMNU_PROGRAM, "vorskmnu");
        for (const char *child : {"vortest", "vorexpl", "vortutor", "vorscore", "vorname", "vorskill"})
            install(FAKE_CHILD_PROGRAM, child);
        // The help file goes into the student's folder, where the menus look for it. The score
        // file is left to the cases, because its contents, or its absence, are what many of them
        // are about.
        write_file("menu1.hlp", HELP_FILE);
    }

    // A copy, not a link: the menus find their programs beside the file they
    // were started from.
    static void copy_program(const std::string &from, const std::string &to)
    {
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        // The permissions are replaced, not added to, so the copy can be run by its owner whatever
        // the mode of the source file.
        fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }
    void install(const std::string &from, const std::string &name) const { copy_program(from, bin + "/" + name); }
    // Called before the menu is started, so that the menu finds the program missing when the
    // option is chosen.
    void uninstall(const std::string &name) const { fs::remove(bin + "/" + name); }

    // The files of the student's folder.
    void write_file(const std::string &name, const std::string &bytes) const { write_bytes(work + "/" + name, bytes); }
    std::string read_file(const std::string &name) const { return read_bytes(work + "/" + name); }
    // Taken before and after a run to show that a program which stops early leaves no file behind
    // or takes one away.
    std::set<std::string> work_files() const { return student_files(work); }

    // The runs of the stand-ins, in order.
    std::vector<run> runs() const
    {
        std::vector<run> out;
        // When nothing was started there is no log; the stream then fails to open, the loop does
        // not run and the list is empty. ran({}) thus passes for a missing log and for an empty
        // one.
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line)) {
            // A "program" line opens a new run and the lines after it fill in that run, so the
            // record "program vortest", "cwd DIR", "arg exec" becomes one entry with one argument.
            // The numbers given to substr are the lengths of the prefixes, including the blank.
            if (line.rfind("program ", 0) == 0) out.push_back({line.substr(8), "", {}, ""});
            else if (out.empty()) continue;
            else if (line.rfind("cwd ", 0) == 0) out.back().cwd = line.substr(4);
            else if (line.rfind("arg ", 0) == 0) out.back().args.push_back(line.substr(4));
            else if (line.rfind("learnt ", 0) == 0) out.back().learnt = line.substr(7);
        }
        return out;
    }

    ::testing::AssertionResult ran(const std::vector<std::pair<std::string, std::vector<std::string>>> &expected) const
    {
        std::vector<run> r = runs();
        std::ostringstream all;
        for (const run &x : r) {
            all << "  " << x.program << " in " << x.cwd << ":";
            for (const std::string &a : x.args) all << " \"" << a << "\"";
            all << "\n";
        }
        // The counts are compared first, so the loop below can use one index for both lists. The
        // log is not cleared between steps: the expected list holds what was started since the
        // beginning of the case, in order, which also shows that nothing extra ran.
        if (r.size() != expected.size())
            return ::testing::AssertionFailure() << r.size() << " programs ran, not " << expected.size() << ":\n"
                                                 << all.str();
        for (size_t i = 0; i < r.size(); i++)
            if (r[i].program != expected[i].first || r[i].args != expected[i].second || r[i].cwd != work)
                return ::testing::AssertionFailure() << "run " << i + 1 << " should be " << expected[i].first << " in "
                                                     << work << "; the runs were:\n" << all.str();
        return ::testing::AssertionSuccess();
    }

    // Starts a program of the program directory in the working directory.
    ::testing::AssertionResult start(const std::string &program, const std::string &term,
                                     const std::vector<std::string> &environment = {}, int rows = 25)
    {
        launch l;
        l.program = bin + "/" + program;
        l.directory = work;
        l.rows = rows;
        l.environment = {"TERM=" + term, "FAKE_CHILD_LOG=" + log};
        for (const std::string &e : environment) l.environment.push_back(e);
        // Returns as soon as the program is started, with nothing on the screen yet. A case must
        // wait for a screen before it sends keys or captures a frame.
        if (!start_session(s, l)) return ::testing::AssertionFailure() << s.error;
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult settled(bool ok)
    {
        // If the wait before it failed, the quiet wait is skipped and the message is that of the
        // first failure. Otherwise the output must come to rest, since the awaited text can be on
        // the screen while the rest is still being painted; frames captured earlier would differ
        // from run to run.
        if (!ok || !wait_quiet(s)) return ::testing::AssertionFailure() << s.error;
        return ::testing::AssertionSuccess();
    }

    // The main menu, waiting with the X on the option of letter.
    ::testing::AssertionResult main_menu_shown(char highlighted)
    {
        return settled(wait_until(
            s,
            [highlighted](const session &t) {
                // The condition is tried on a fresh capture until it holds or the time is up.
                // Title, help line and X must be there together, so a half-painted menu does not
                // pass, nor does one whose X is still on the option it is leaving.
                frame f = capture(t);
                return frame_find(f, MENU_TITLE, nullptr, nullptr) && frame_find(f, MENU_HELP_LINE, nullptr, nullptr) &&
                       frame_cell(f, text_screen_top(f) + option_row(highlighted), text_screen_left(f) + MARK_COL).text ==
                           "X";
            },
            std::string("the main menu with the X on ") + static_cast<char>(toupper(highlighted))));
    }

    ::testing::AssertionResult skill_menu_shown(char highlighted = 'a')
    {
        return settled(wait_until(
            s,
            [highlighted](const session &t) {
                // The same three signs as for the main menu. The titles differ, so while one menu
                // is replacing the other this does not take the old one for the new.
                frame f = capture(t);
                return frame_find(f, SKILL_TITLE, nullptr, nullptr) &&
                       frame_find(f, SKILL_HELP_LINE, nullptr, nullptr) &&
                       frame_cell(f, text_screen_top(f) + skill_row(highlighted), text_screen_left(f) + MARK_COL).text ==
                           "X";
            },
            std::string("the skill-builder menu with the X on ") + static_cast<char>(toupper(highlighted))));
    }

    ::testing::AssertionResult title_screen_shown(int timeout_ms = DEFAULT_TIMEOUT_MS)
    {
        // The prompt stands for the whole screen here, and the quiet wait lets the other lines
        // arrive. The time limit is a parameter because the logo, where it is shown, delays the
        // prompt by several seconds.
        return settled(wait_for_text(s, PROMPT, timeout_ms));
    }

    static std::string running_text(const std::string &program) { return "stand-in " + program + " is running"; }

    // The stand-in for program is on the screen, waiting.
    ::testing::AssertionResult child_running(const std::string &program)
    {
        return settled(wait_for_text(s, running_text(program)));
    }

    // Lets the waiting stand-in end; the menu then repaints the whole screen.
    ::testing::AssertionResult end_child(const std::string &program)
    {
        send_text(s, "\n");
        // Waits for the child's text to go, not for a menu to come. Callers follow it with
        // main_menu_shown or skill_menu_shown before they look at the screen or type again.
        return settled(wait_for_text_gone(s, running_text(program)));
    }

    // The colours of the main menu: labels and options light grey, the status,
    // the name and the X cyan, all on black.
    void expect_menu_colours(const frame &f, const std::string &status_text, const std::string &name,
                             char highlighted)
    {
        const std::string dump = frame_dump(f);
        // Column 1 is the first letter of the label. Positions in this check carry no centring
        // offset, so it fits terminals where the suite's screen starts in the corner.
        EXPECT_EQ(frame_cell(f, STATUS_ROW, 1).fg, LIGHT_GREY) << "\"STATUS:\"\n" << dump;
        EXPECT_EQ(frame_cell(f, STUDENT_ROW, 1).fg, LIGHT_GREY) << "\"STUDENT:\"\n" << dump;
        auto expect_cyan = [&](int row, int col, const std::string &text, const char *what) {
            for (size_t i = 0; i < text.size(); i++) {
                // The foreground of a blank cannot be seen, so blanks are passed over. For a
                // status whose text is one blank nothing is left to check.
                if (text[i] == ' ') continue;
                const cell &c = frame_cell(f, row, col + static_cast<int>(i));
                EXPECT_EQ(c.fg, CYAN) << what << ", column " << col + i << "\n" << dump;
                EXPECT_EQ(c.bg, BLACK) << what << ", column " << col + i;
            }
        };
        expect_cyan(STATUS_ROW, STATUS_TEXT_COL, status_text, "the status");
        expect_cyan(STUDENT_ROW, NAME_COL, name, "the name");
        const cell &x = frame_cell(f, option_row(highlighted), MARK_COL);
        EXPECT_EQ(x.fg, CYAN) << "the X\n" << dump;
        EXPECT_EQ(x.bg, BLACK) << "the X";
        for (char letter : std::string("abcdef")) {
            // Column 27 is the option's letter. The next check falls on the "[" of an offered
            // option or the first "*" of one that is not offered; both must be light grey, so only
            // the X stands out.
            EXPECT_EQ(frame_cell(f, option_row(letter), 27).fg, LIGHT_GREY) << "option " << letter;
            EXPECT_EQ(frame_cell(f, option_row(letter), BRACKET_COL).fg, LIGHT_GREY) << "option " << letter;
        }
        // The help line begins with a blank in column 1, so column 2 is its "<". In the title row,
        // the corner and 24 dashes fill columns 0 to 24 and the title's own blank column 25, which
        // leaves the V of VOR in column 26.
        EXPECT_EQ(frame_cell(f, 23, 2).fg, LIGHT_GREY) << "the help line";
        EXPECT_EQ(frame_cell(f, 0, 26).fg, LIGHT_GREY) << "the title";
    }
};

// ---- the opening program's title screen (on a terminal without colours) -------------

TEST_F(Menus, TitleScreenShowsItsNineLinesAndThePrompt)
{
    write_file("ss_vor.dat", score_file(NAME, "0"));
    // A vt100 has no colours: the logo is left out, which saves its seconds, and bright text shows
    // as bold.
    ASSERT_TRUE(start("vorstart", "vt100"));
    ASSERT_TRUE(title_screen_shown());
    frame f = capture(s);
    EXPECT_TRUE(screen_is(f, title_rows()));
    // Bright lines are bold on this terminal, the others are not.
    for (const title_line &l : TITLE_LINES)
        for (int i = 0; l.text[i]; i++) {
            // Boldness is checked on the visible characters; a blank may carry either attribute
            // without a difference on the screen.
            if (l.text[i] == ' ') continue;
            EXPECT_EQ(frame_cell(f, l.row, l.col + i).bold, l.bright) << "row " << l.row << " column " << l.col + i;
        }
    EXPECT_FALSE(frame_cell(f, PROMPT_ROW, 2).bold);
    EXPECT_TRUE(is_running(s));
    EXPECT_TRUE(ran({}));
}

TEST_F(Menus, TitleScreenIgnoresEveryKeyButSpaceAndEsc)
{
    write_file("ss_vor.dat", score_file(NAME, "0"));
    ASSERT_TRUE(start("vorstart", "vt100"));
    ASSERT_TRUE(title_screen_shown());
    // Several of these keys mean something in the main menu: a and f choose options, Enter takes
    // the one with the X, and F1 opens the help. Here they must neither act nor lead on to the
    // menu.
    ASSERT_TRUE(act({ENTER, typed("a"), typed("f"), typed("Q"), typed("1"), DOWN, UP, F1, TAB, BACKSPACE, HOME}));
    // That nothing happens can be shown only by waiting for a while; looking at the screen at once
    // would pass before the program had read the keys.
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS)) << s.error;
    EXPECT_TRUE(is_running(s)) << screen_dump(s);
    EXPECT_TRUE(screen_is(capture(s), title_rows()));
    EXPECT_TRUE(ran({}));
    // Space still works, so the program was reading its keys throughout. The menu then stands
    // untouched with the X on A, which shows that the ignored keys were not kept and handed on to
    // it.
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(main_menu_shown('a'));
    EXPECT_TRUE(screen_is(capture(s), menu_rows(0, NAME)));
}

TEST_F(Menus, SpaceOnTheTitleScreenGoesOnToTheMenu)
{
    // Status 4 makes the first option B, so the X on B shows that the menu went by the score file
    // and not by a fixed start.
    write_file("ss_vor.dat", score_file(NAME, "4"));
    ASSERT_TRUE(start("vorstart", "vt100"));
    ASSERT_TRUE(title_screen_shown());
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(main_menu_shown('b'));
    EXPECT_TRUE(screen_is(capture(s), menu_rows(4, NAME)));
    ASSERT_TRUE(act({ESC}));
    EXPECT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_TRUE(ran({}));
}

// On a colour terminal the opening program shows the logo, and so asks the
// terminal how it shows pictures, once; the menu it hands over to and the
// programs the menu starts take the answer with them and ask nothing.
TEST_F(Menus, TheLogoAsksTheTerminalOnceForTheWholeSuite)
{
    // SetUp installs neither of these. The module belongs beside the programs and the picture in
    // the student's folder; the logo needs both.
    copy_program(PICTURE_MODULE, bin + "/vorpictures.so");
    fs::copy_file(LOGO_FILE, work + "/vorlogo.pic");
    write_file("ss_vor.dat", score_file(NAME, "0"));
    ASSERT_TRUE(start("vorstart", "xterm-256color"));
    ASSERT_TRUE(title_screen_shown(10000));  // after the logo's five to six seconds
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(main_menu_shown('a'));
    ASSERT_TRUE(act({ENTER}));
    ASSERT_TRUE(child_running("vortest"));
    ASSERT_TRUE(act({ENTER}));
    ASSERT_TRUE(main_menu_shown('a'));
    ASSERT_TRUE(act({ESC}));
    EXPECT_TRUE(ends_with(LEFT_NORMALLY));
    size_t queries = 0;
    for (size_t at = s.output.find("\033[c"); at != std::string::npos; at = s.output.find("\033[c", at + 1)) queries++;
    EXPECT_EQ(queries, 1u);
    std::vector<run> r = runs();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].learnt, "symbols 0x0") << "the terminal answers without sixel and tells no cell size";
}

struct title_esc_case {
    const char *name;
    bool score_file;  // the menu would need one; the title screen does not
};
// GoogleTest finds this function through the parameter's type and uses it in its messages; without
// it the parameter would be printed as raw bytes. It must stay in the namespace of the struct. The
// PrintTo functions below serve the same purpose.
void PrintTo(const title_esc_case &c, std::ostream *os) { *os << c.name; }

// A parameterized fixture on top of Menus: SetUp runs for each parameter, so the cases do not
// share a folder, a log or a score file.
class EscOnTheTitleScreen : public Menus, public ::testing::WithParamInterface<title_esc_case> {};

TEST_P(EscOnTheTitleScreen, EndsWithStatus168)
{
    // Without a score file the menu would stop with an error, as MissingFile shows. Esc has to end
    // the program before it gets that far, so the screen must show neither the menu's title nor an
    // ERROR line.
    if (GetParam().score_file) write_file("ss_vor.dat", score_file(NAME, "0"));
    ASSERT_TRUE(start("vorstart", "vt100"));
    ASSERT_TRUE(title_screen_shown());
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(ends_with(LEFT_TITLE_SCREEN));
    EXPECT_FALSE(screen_contains(s, MENU_TITLE)) << screen_dump(s);
    EXPECT_FALSE(screen_contains(s, "ERROR")) << screen_dump(s);
    EXPECT_TRUE(ran({}));
}

// The function at the end makes the test's name from the parameter. GoogleTest accepts letters,
// digits and underscores there and wants the names to differ within the suite, so keep to that
// when adding a case.
INSTANTIATE_TEST_SUITE_P(Menus, EscOnTheTitleScreen,
                         ::testing::Values(title_esc_case{"with_a_score_file", true},
                                           title_esc_case{"without_a_score_file", false}),
                         [](const ::testing::TestParamInfo<title_esc_case> &info) { return std::string(info.param.name); });

// ---- the main menu for each status ----------------------------------------------------

struct status_case {
    const char *name;
    int status;
};
void PrintTo(const status_case &c, std::ostream *os) { *os << c.name; }

class MenuForStatus : public Menus, public ::testing::WithParamInterface<status_case> {};

TEST_P(MenuForStatus, ShowsTheStatusTheNameAndTheAllowedOptions)
{
    // Text, letters and the place of the X are taken from one view_of answer, so the screen and
    // the colour check are judged by the same expectation.
    const int status = GetParam().status;
    const status_view v = view_of(status);
    write_file("ss_vor.dat", score_file(NAME, std::to_string(status)));
    ASSERT_TRUE(start("vormenu", "xterm-256color"));
    ASSERT_TRUE(main_menu_shown(v.letters[0]));
    frame f = capture(s);
    EXPECT_TRUE(screen_is(f, menu_rows(status, NAME)));
    expect_menu_colours(f, v.text, NAME, v.letters[0]);
    EXPECT_TRUE(s.alternate_screen);
    EXPECT_TRUE(ran({}));
}

INSTANTIATE_TEST_SUITE_P(
    Menus, MenuForStatus,
    ::testing::Values(status_case{"status_0_no_options_in_progress", 0}, status_case{"status_1_test_in_progress", 1},
                      status_case{"status_4_test_completed", 4}, status_case{"status_5_tutorial_in_progress", 5},
                      status_case{"status_8_tutorial_completed", 8}),
    [](const ::testing::TestParamInfo<status_case> &info) { return std::string(info.param.name); });

struct name_case {
    const char *name;
    // The complete contents, not just the name, so that a case can choose the line ends as well.
    std::string file;   // the score file
    std::string shown;  // the name on the menu
};
void PrintTo(const name_case &c, std::ostream *os) { *os << c.name; }

class StudentName : public Menus, public ::testing::WithParamInterface<name_case> {};

TEST_P(StudentName, IsShownExactlyAsTheScoreFileHoldsIt)
{
    // The status in these files is 0, so the menu starts on A and the name is the one thing that
    // varies.
    write_file("ss_vor.dat", GetParam().file);
    ASSERT_TRUE(start("vormenu", "xterm-256color"));
    ASSERT_TRUE(main_menu_shown('a'));
    frame f = capture(s);
    EXPECT_TRUE(screen_is(f, menu_rows(0, GetParam().shown)));
    expect_menu_colours(f, view_of(0).text, GetParam().shown, 'a');
}

// Both long names have 22 characters, the longest tried here. With DOS line ends the longer name
// is followed by a carriage return as a 23rd byte before the newline, which must not reach the
// screen; leading and repeated blanks must.
INSTANTIATE_TEST_SUITE_P(
    Menus, StudentName,
    ::testing::Values(name_case{"twenty_two_characters", score_file("Ana-Maria O'Neil 2nd.X", "0"), "Ana-Maria O'Neil 2nd.X"},
                      name_case{"blanks_kept", score_file("  Lee   Kim", "0"), "  Lee   Kim"},
                      name_case{"one_character", score_file("Q", "0"), "Q"},
                      name_case{"DOS_line_ends", score_file("Maria Lopez", "0", "\r\n"), "Maria Lopez"},
                      name_case{"DOS_line_ends_twenty_two_characters",
                                score_file("Bartholomew Q. Ngata-R", "0", "\r\n"), "Bartholomew Q. Ngata-R"}),
    [](const ::testing::TestParamInfo<name_case> &info) { return std::string(info.param.name); });

// ---- moving the X -----------------------------------------------------------------------

struct move_case {
    const char *name;
    // Decides which letters the X can stand on, and so where a given number of key presses takes
    // it.
    int status;
    std::vector<step> keys;
    char highlighted;
};
void PrintTo(const move_case &c, std::ostream *os) { *os << c.name; }

class MovingTheX : public Menus, public ::testing::WithParamInterface<move_case> {};

TEST_P(MovingTheX, StandsOnTheRightOptionInCyan)
{
    const move_case &c = GetParam();
    write_file("ss_vor.dat", score_file(NAME, std::to_string(c.status)));
    ASSERT_TRUE(start("vormenu", "xterm-256color"));
    ASSERT_TRUE(main_menu_shown(view_of(c.status).letters[0]));
    ASSERT_TRUE(act(c.keys));
    ASSERT_TRUE(main_menu_shown(c.highlighted));
    frame f = capture(s);
    EXPECT_TRUE(screen_is(f, menu_rows(c.status, NAME, c.highlighted)));
    expect_menu_colours(f, view_of(c.status).text, NAME, c.highlighted);
    EXPECT_EQ(std::make_pair(f.cursor_row, f.cursor_col), std::make_pair(option_row(c.highlighted), MARK_COL))
        << "the hidden cursor stands on the X\n" << frame_dump(f);
    EXPECT_TRUE(is_running(s));
    EXPECT_TRUE(ran({}));
}

// The X goes round the offered letters and skips the others. With status 0 these are a, c, e, f:
// three times Down reaches f and a fourth returns to a. With status 1 they are a, e, f, so three
// presses already come back to a. Space moves like Down, and Up from the first letter goes to the
// last.
INSTANTIATE_TEST_SUITE_P(
    Menus, MovingTheX,
    ::testing::Values(move_case{"Down_from_A_to_C", 0, {DOWN}, 'c'}, move_case{"Down_twice_to_E", 0, {DOWN, DOWN}, 'e'},
                      move_case{"Down_three_times_to_F", 0, {DOWN, DOWN, DOWN}, 'f'},
                      move_case{"Down_past_F_wraps_to_A", 0, {DOWN, DOWN, DOWN, DOWN}, 'a'},
                      move_case{"Space_like_Down", 0, {SPACE}, 'c'},
                      move_case{"Space_and_Down_mixed", 0, {SPACE, DOWN, SPACE}, 'f'},
                      move_case{"Up_from_A_wraps_to_F", 0, {UP}, 'f'}, move_case{"Up_twice_to_E", 0, {UP, UP}, 'e'},
                      move_case{"Down_then_Up_back_to_A", 0, {DOWN, UP}, 'a'},
                      move_case{"status_1_Up_wraps_to_F", 1, {UP}, 'f'},
                      move_case{"status_1_Down_to_E", 1, {DOWN}, 'e'},
                      move_case{"status_1_Down_past_F_wraps_to_A", 1, {DOWN, DOWN, DOWN}, 'a'},
                      move_case{"status_4_Down_from_B_to_D", 4, {DOWN}, 'd'},
                      move_case{"status_4_Up_wraps_to_F", 4, {UP}, 'f'},
                      move_case{"status_5_Space_to_E", 5, {SPACE}, 'e'},
                      move_case{"status_5_Up_wraps_to_F", 5, {UP}, 'f'},
                      move_case{"status_8_Space_twice_to_E", 8, {SPACE, SPACE}, 'e'}),
    [](const ::testing::TestParamInfo<move_case> &info) { return std::string(info.param.name); });

// ---- keys that start nothing ------------------------------------------------------------

struct idle_case {
    const char *name;
    int status;
    std::vector<step> keys;  // none of them starts anything
    std::string letter;      // an allowed letter typed afterwards
    const char *program;     // the program that letter starts
};
void PrintTo(const idle_case &c, std::ostream *os) { *os << c.name; }

class KeysWithoutAnOption : public Menus, public ::testing::WithParamInterface<idle_case> {};

TEST_P(KeysWithoutAnOption, ChangeNothing)
{
    const idle_case &c = GetParam();
    write_file("ss_vor.dat", score_file(NAME, std::to_string(c.status)));
    ASSERT_TRUE(start("vormenu", "xterm-256color"));
    ASSERT_TRUE(main_menu_shown(view_of(c.status).letters[0]));
    ASSERT_TRUE(act(c.keys));
    // The pause gives an unwanted program time to show itself; only then do the unchanged screen
    // and the empty log mean something.
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS)) << s.error;
    EXPECT_TRUE(is_running(s)) << screen_dump(s);
    EXPECT_TRUE(screen_is(capture(s), menu_rows(c.status, NAME)));
    EXPECT_TRUE(ran({}));
    // The allowed letter still works, and it is the only program started.
    ASSERT_TRUE(act({typed(c.letter)}));
    ASSERT_TRUE(child_running(c.program));
    ASSERT_TRUE(end_child(c.program));
    ASSERT_TRUE(main_menu_shown(view_of(c.status).letters[0]));
    // The log runs from the start of the case, so a single entry shows both that this letter
    // worked and that none of the keys before it started a program late.
    EXPECT_TRUE(ran({{c.program, {"exec"}}}));
}

INSTANTIATE_TEST_SUITE_P(
    Menus, KeysWithoutAnOption,
    ::testing::Values(
        idle_case{"status_4_a_and_c", 4, {typed("a"), typed("A"), typed("c"), typed("C")}, "b", "vorexpl"},
        idle_case{"status_0_b_and_d", 0, {typed("b"), typed("B"), typed("d"), typed("D")}, "e", "vorname"},
        idle_case{"status_1_b_c_d", 1, {typed("b"), typed("c"), typed("d"), typed("C")}, "a", "vortest"},
        idle_case{"status_5_a_b_d", 5, {typed("a"), typed("b"), typed("d")}, "c", "vortutor"},
        idle_case{"status_8_a_c", 8, {typed("a"), typed("c"), typed("A")}, "d", "vorscore"},
        idle_case{"letters_beyond_f_and_digits", 0, {typed("g"), typed("x"), typed("z"), typed("1"), typed("-")}, "a",
                  "vortest"},
        idle_case{"other_keys", 0, {TAB, LEFT, RIGHT, HOME, END, PGUP, PGDN, F2, BACKSPACE}, "a", "vortest"}),
    [](const ::testing::TestParamInfo<idle_case> &info) { return std::string(info.param.name); });

// ---- starting a mode program --------------------------------------------------------

struct start_case {
    const char *name;
    int status;
    std::vector<step> keys;
    const char *program;
    const char *child_status;  // what the child writes into the score file, or nullptr
    const char *child_name;    // the name it writes, or nullptr
    int child_exit;
};
void PrintTo(const start_case &c, std::ostream *os) { *os << c.name; }

class StartingAnOption : public Menus, public ::testing::WithParamInterface<start_case> {};

TEST_P(StartingAnOption, StartsTheProgramAndShowsTheStatusItLeaves)
{
    const start_case &c = GetParam();
    write_file("ss_vor.dat", score_file(NAME, std::to_string(c.status)));
    std::vector<std::string> environment = {"FAKE_CHILD_EXIT=" + std::to_string(c.child_exit)};
    if (c.child_status) environment.push_back(std::string("FAKE_CHILD_STATUS=") + c.child_status);
    if (c.child_name) environment.push_back(std::string("FAKE_CHILD_NAME=") + c.child_name);
    ASSERT_TRUE(start("vormenu", "xterm-256color", environment));
    // Noted so that the end of the case can show that the menu waited for its child and goes on in
    // the same process.
    const pid_t menu = s.pid;
    ASSERT_TRUE(main_menu_shown(view_of(c.status).letters[0]));
    ASSERT_TRUE(act(c.keys));
    ASSERT_TRUE(child_running(c.program));
    EXPECT_FALSE(screen_contains(s, MENU_TITLE)) << "the menu is taken off the screen first\n" << screen_dump(s);
    EXPECT_TRUE(ran({{c.program, {"exec"}}}));
    ASSERT_TRUE(end_child(c.program));

    // What the menu has to show after reading the file again: what the child wrote, or the old
    // value where it wrote nothing. When e is chosen with status 4 and the child writes 0 and
    // "Priya Raman", the new menu offers a, c, e and f under that name.
    const int after = c.child_status ? atoi(c.child_status) : c.status;
    const std::string name = c.child_name ? c.child_name : NAME;
    // The X starts again on the first option of the new status and not on the one just used: after
    // e with status 4 and a child that writes 0, it stands on A.
    ASSERT_TRUE(main_menu_shown(view_of(after).letters[0]));
    frame f = capture(s);
    EXPECT_TRUE(screen_is(f, menu_rows(after, name)));
    expect_menu_colours(f, view_of(after).text, name, view_of(after).letters[0]);
    EXPECT_EQ(s.pid, menu);
    EXPECT_EQ(running_program(menu), "vormenu");
    ASSERT_TRUE(act({ESC}));
    EXPECT_TRUE(ends_with(LEFT_NORMALLY));
    // Asked a second time after the end, to show that leaving the menu did not start another
    // program.
    EXPECT_TRUE(ran({{c.program, {"exec"}}}));
}

INSTANTIATE_TEST_SUITE_P(
    Menus, StartingAnOption,
    ::testing::Values(
        start_case{"a_starts_Test_Mode", 0, {typed("a")}, "vortest", "1", nullptr, 0},
        start_case{"capital_A", 0, {typed("A")}, "vortest", "4", nullptr, 99},
        start_case{"status_1_a", 1, {typed("a")}, "vortest", "4", nullptr, 157},
        start_case{"status_4_b_starts_Explanation_Mode", 4, {typed("b")}, "vorexpl", nullptr, nullptr, 157},
        start_case{"status_4_capital_B", 4, {typed("B")}, "vorexpl", "8", nullptr, 0},
        start_case{"status_8_b", 8, {typed("b")}, "vorexpl", nullptr, nullptr, 1},
        start_case{"c_starts_Tutorial_Mode", 0, {typed("c")}, "vortutor", "5", nullptr, 0},
        start_case{"capital_C", 0, {typed("C")}, "vortutor", "8", nullptr, 168},
        start_case{"status_5_c", 5, {typed("c")}, "vortutor", "8", nullptr, 0},
        start_case{"status_4_d_starts_Score_and_Analysis", 4, {typed("d")}, "vorscore", nullptr, nullptr, 0},
        start_case{"status_8_capital_D", 8, {typed("D")}, "vorscore", nullptr, nullptr, 99},
        start_case{"e_starts_name_entry", 4, {typed("e")}, "vorname", "0", "Priya Raman", 157},
        start_case{"capital_E", 1, {typed("E")}, "vorname", "0", "Tomas Eriksen", 0},
        start_case{"status_5_e_name_entry_left_without_change", 5, {typed("e")}, "vorname", nullptr, nullptr, 157},
        start_case{"Enter_on_A", 0, {ENTER}, "vortest", "1", nullptr, 0},
        start_case{"Down_Enter_on_C", 0, {DOWN, ENTER}, "vortutor", "5", nullptr, 0},
        start_case{"Space_Space_Enter_on_E", 0, {SPACE, SPACE, ENTER}, "vorname", "0", "Ola Nordmann", 0},
        start_case{"Up_Up_Enter_on_E", 0, {UP, UP, ENTER}, "vorname", nullptr, nullptr, 0},
        start_case{"Down_Down_Down_Down_Enter_wraps_to_A", 0, {DOWN, DOWN, DOWN, DOWN, ENTER}, "vortest", "1", nullptr, 0},
        start_case{"status_4_Enter_on_B", 4, {ENTER}, "vorexpl", nullptr, nullptr, 0},
        start_case{"status_4_Down_Enter_on_D", 4, {DOWN, ENTER}, "vorscore", nullptr, nullptr, 0},
        start_case{"status_1_Down_Enter_on_E", 1, {DOWN, ENTER}, "vorname", "0", nullptr, 0},
        start_case{"letter_wins_over_the_X", 0, {DOWN, DOWN, typed("a")}, "vortest", "1", nullptr, 0}),
    [](const ::testing::TestParamInfo<start_case> &info) { return std::string(info.param.name); });

// Follows one score file through four children. The status goes 4, stays 4 after vorscore, becomes
// 0 with a new name after vorname, then 5 after vortutor and stays 5. The X follows it from B to A
// to C, so a menu that kept its first reading of the file would fail here.
TEST_F(Menus, OpeningProgramRunsOneChildAfterAnotherAndReadsTheFileEachPass)
{
    write_file("ss_vor.dat", score_file("Old Name", "4"));
    ASSERT_TRUE(start("vorstart", "vt100",
                      {"FAKE_CHILD_STATUS_vorname=0", "FAKE_CHILD_NAME_vorname=Sam Okafor", "FAKE_CHILD_STATUS_vortutor=5"}));
    ASSERT_TRUE(title_screen_shown());
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(main_menu_shown('b'));
    EXPECT_TRUE(screen_is(capture(s), menu_rows(4, "Old Name")));

    ASSERT_TRUE(act({typed("d")}));
    ASSERT_TRUE(child_running("vorscore"));
    ASSERT_TRUE(end_child("vorscore"));
    ASSERT_TRUE(main_menu_shown('b'));
    EXPECT_TRUE(screen_is(capture(s), menu_rows(4, "Old Name"))) << "the menu comes back, not the title screen";

    ASSERT_TRUE(act({typed("e")}));
    ASSERT_TRUE(child_running("vorname"));
    ASSERT_TRUE(end_child("vorname"));
    ASSERT_TRUE(main_menu_shown('a'));
    EXPECT_TRUE(screen_is(capture(s), menu_rows(0, "Sam Okafor")));

    ASSERT_TRUE(act({typed("c")}));
    ASSERT_TRUE(child_running("vortutor"));
    ASSERT_TRUE(end_child("vortutor"));
    ASSERT_TRUE(main_menu_shown('c'));
    EXPECT_TRUE(screen_is(capture(s), menu_rows(5, "Sam Okafor")));

    ASSERT_TRUE(act({typed("a"), ENTER}));  // A is not offered now; Enter takes C
    ASSERT_TRUE(child_running("vortutor"));
    ASSERT_TRUE(end_child("vortutor"));
    ASSERT_TRUE(main_menu_shown('c'));
    EXPECT_TRUE(screen_is(capture(s), menu_rows(5, "Sam Okafor")));

    ASSERT_TRUE(act({ESC}));
    EXPECT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_TRUE(ran({{"vorscore", {"exec"}}, {"vorname", {"exec"}}, {"vortutor", {"exec"}}, {"vortutor", {"exec"}}}));
}

// ---- help --------------------------------------------------------------------------------

struct help_case {
    const char *name;
    // Chooses the menu under test; the help page and the way out of it are the same for the two.
    bool skill;                  // in the skill-builder menu, else the main menu
    int status;
    std::vector<step> before;    // moves before F1
    char highlighted;            // where they leave the X
    std::vector<step> in_help;   // keys that leave the help page open
};
void PrintTo(const help_case &c, std::ostream *os) { *os << c.name; }

class MenuHelp : public Menus, public ::testing::WithParamInterface<help_case> {};

TEST_P(MenuHelp, F1ShowsPageZeroUntilSpaceAndTheMenuComesBackAsItWas)
{
    const help_case &c = GetParam();
    write_file("ss_vor.dat", score_file(NAME, std::to_string(c.status)));
    ASSERT_TRUE(start("vormenu", "xterm-256color"));
    ASSERT_TRUE(main_menu_shown(view_of(c.status).letters[0]));
    if (c.skill) {
        ASSERT_TRUE(act({typed("f")}));
        ASSERT_TRUE(skill_menu_shown());
    }
    // Used before and after the help page. The menu must come back with the X where the moves had
    // left it, not on the first option.
    auto menu_back = [&]() { return c.skill ? skill_menu_shown(c.highlighted) : main_menu_shown(c.highlighted); };
    ASSERT_TRUE(act(c.before));
    ASSERT_TRUE(menu_back());
    // Taken after the moves. The expected help page is drawn over this frame and the menu that
    // returns is compared with it.
    const frame before = capture(s);

    // Opened twice, because a page that works once may leave something behind, such as a wrong
    // background or a help file read to its end. Both rounds are held against the same first
    // frame.
    for (int round = 1; round <= 2; round++) {
        SCOPED_TRACE("F1 number " + std::to_string(round));
        ASSERT_TRUE(act({F1}));
        ASSERT_TRUE(settled(wait_for_text(s, HELP_PAGE[0])));
        frame help = capture(s);
        EXPECT_TRUE(same_text(with_help(before), help));
        EXPECT_FALSE(frame_find(help, OTHER_PAGE, nullptr, nullptr)) << "a line of another page is shown";
        EXPECT_EQ(frame_cell(help, HELP_TOP + 1, HELP_LEFT + 1).fg, LIGHT_GREY);

        // Among these keys are ones that would start a program or leave the menu if they reached
        // it, such as Enter, Esc and an option's letter.
        ASSERT_TRUE(act(c.in_help));
        ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS)) << s.error;
        EXPECT_TRUE(is_running(s)) << screen_dump(s);
        EXPECT_TRUE(same_text(help, capture(s)));

        // In the menu Space moves the X on by one. The key that closes the page must be used up
        // there, so the X has to be where it was before.
        ASSERT_TRUE(act({SPACE}));
        ASSERT_TRUE(menu_back());
        frame after = capture(s);
        EXPECT_TRUE(same_text(before, after));
        EXPECT_EQ(frame_cell(after, c.skill ? skill_row(c.highlighted) : option_row(c.highlighted), MARK_COL).fg, CYAN);
    }
    EXPECT_TRUE(ran({}));
}

// In these cases the X is also moved before F1: with status 4, Up from B wraps to F. The keys
// pressed inside the page include F1 itself, which must not open a second page.
INSTANTIATE_TEST_SUITE_P(
    Menus, MenuHelp,
    ::testing::Values(
        help_case{"main_menu_at_once", false, 0, {}, 'a', {}},
        help_case{"main_menu_other_keys_leave_the_page_open", false, 0, {DOWN}, 'c',
                  {ENTER, ESC, typed("a"), typed("e"), DOWN, UP, F1, BACKSPACE}},
        help_case{"main_menu_status_4_X_on_F", false, 4, {UP}, 'f', {typed("q"), ESC}},
        help_case{"skill_menu_at_once", true, 0, {}, 'a', {}},
        help_case{"skill_menu_other_keys_leave_the_page_open", true, 0, {DOWN, DOWN}, 'c',
                  {ESC, ENTER, typed("b"), typed("C"), UP, F1}}),
    [](const ::testing::TestParamInfo<help_case> &info) { return std::string(info.param.name); });

// ---- leaving ---------------------------------------------------------------------------------

struct leave_case {
    const char *name;
    int status;
    std::vector<step> before;
};
void PrintTo(const leave_case &c, std::ostream *os) { *os << c.name; }

class EscInTheMenu : public Menus, public ::testing::WithParamInterface<leave_case> {};

TEST_P(EscInTheMenu, EndsWith157AndGivesTheTerminalBack)
{
    // Kept to compare with the file at the end: looking at the menu and leaving it must not change
    // a byte.
    const std::string scores = score_file(NAME, std::to_string(GetParam().status));
    write_file("ss_vor.dat", scores);
    ASSERT_TRUE(start("vormenu", "xterm-256color"));
    ASSERT_TRUE(main_menu_shown(view_of(GetParam().status).letters[0]));
    ASSERT_TRUE(act(GetParam().before));
    // Esc must reach the menu and not the help page, where it does nothing; the after_help case
    // therefore closes its page with Space first.
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_TRUE(s.entered_alternate_screen);
    // The last frame of the suite's screen and the shell's screen that comes back are two
    // different screens, and both are checked for being empty below.
    EXPECT_FALSE(s.alternate_screen) << "the alternate screen was not left\n" << screen_dump(s);
    EXPECT_TRUE(s.cursor_visible);
    ASSERT_TRUE(s.left_alternate_screen);
    EXPECT_TRUE(blank(s.last_alternate_frame)) << "the screen is cleared before the end\n"
                                               << frame_dump(s.last_alternate_frame);
    EXPECT_TRUE(blank(capture(s))) << screen_dump(s);
    EXPECT_TRUE(ran({}));
    EXPECT_EQ(read_file("ss_vor.dat"), scores);
}

INSTANTIATE_TEST_SUITE_P(Menus, EscInTheMenu,
                         ::testing::Values(leave_case{"at_once", 0, {}}, leave_case{"after_moving", 4, {DOWN, DOWN}},
                                           leave_case{"after_help", 1, {F1, SPACE, UP}}),
                         [](const ::testing::TestParamInfo<leave_case> &info) { return std::string(info.param.name); });

// ---- programs that cannot be started --------------------------------------------------

struct missing_child_case {
    const char *name;
    const char *missing;     // the program left out of the program directory
    int status;
    bool via_skill_menu;     // F first, then the keys in the skill-builder menu
    std::vector<step> keys;
};
void PrintTo(const missing_child_case &c, std::ostream *os) { *os << c.name; }

class ChildThatCannotStart : public Menus, public ::testing::WithParamInterface<missing_child_case> {};

TEST_P(ChildThatCannotStart, ClearsTheScreenAndPrintsTheReason25Times)
{
    const missing_child_case &c = GetParam();
    // Taken away before the menu starts. The menu still comes up and offers the option; the
    // failure comes when it is chosen.
    uninstall(c.missing);
    write_file("ss_vor.dat", score_file(NAME, std::to_string(c.status)));
    // On a terminal of 25 rows the 25 lines and the line end after them could scroll the first out
    // of sight, and the count would be wrong. TALL leaves five rows to spare.
    ASSERT_TRUE(start("vormenu", "xterm-256color", {}, TALL));
    ASSERT_TRUE(main_menu_shown(view_of(c.status).letters[0]));
    if (c.via_skill_menu) {
        ASSERT_TRUE(act({typed("f")}));
        ASSERT_TRUE(skill_menu_shown());
    }
    ASSERT_TRUE(act(c.keys));
    ASSERT_TRUE(ends_with(FAILED));
    // The reason is printed after the suite's screen was left, so it stays readable in the shell
    // once the program has ended.
    EXPECT_FALSE(s.alternate_screen);
    EXPECT_TRUE(shows_lines(capture(s), NO_SUCH_FILE, 25));
    EXPECT_TRUE(ran({}));
}

// The last two go through the skill-builder menu, which starts vorskill itself; it must fail in
// the same way as the main menu does.
INSTANTIATE_TEST_SUITE_P(
    Menus, ChildThatCannotStart,
    ::testing::Values(missing_child_case{"vortest", "vortest", 0, false, {typed("a")}},
                      missing_child_case{"vorexpl", "vorexpl", 4, false, {typed("b")}},
                      missing_child_case{"vortutor", "vortutor", 0, false, {typed("c")}},
                      missing_child_case{"vorscore", "vorscore", 8, false, {typed("d")}},
                      missing_child_case{"vorname", "vorname", 1, false, {typed("e")}},
                      missing_child_case{"vortest_by_Enter", "vortest", 0, false, {ENTER}},
                      missing_child_case{"vorskill", "vorskill", 0, true, {typed("c")}},
                      missing_child_case{"vorskill_by_Enter", "vorskill", 0, true, {ENTER}}),
    [](const ::testing::TestParamInfo<missing_child_case> &info) { return std::string(info.param.name); });

struct planted_case {
    const char *name;
    const char *program;  // missing beside the menus, planted in the working directory
    bool via_skill_menu;
    std::vector<step> keys;
    // The three children are started beside a waiting menu, while vorskmnu takes the menu's place,
    // and the two ways end differently when the program is missing.
    bool reason_shown;    // a child: the reason 25 times; a replacement: a blank screen
};
void PrintTo(const planted_case &c, std::ostream *os) { *os << c.name; }

class ProgramInTheWorkingDirectory : public Menus, public ::testing::WithParamInterface<planted_case> {};

TEST_P(ProgramInTheWorkingDirectory, IsNeverRun)
{
    const planted_case &c = GetParam();
    uninstall(c.program);
    const std::string scores = score_file(NAME, "0");
    write_file("ss_vor.dat", scores);
    // The stand-in, which would leave a record if it ran, under both names,
    // and the working directory first in PATH.
    copy_program(FAKE_CHILD_PROGRAM, work + "/" + c.program);
    copy_program(FAKE_CHILD_PROGRAM, work + "/" + c.program + ".exe");
    // Read after the planting, so the two copies belong to the expected contents and what differs
    // at the end was made by the menu.
    const std::set<std::string> files = work_files();
    const char *path = getenv("PATH");
    // PATH may be unset, hence the fallback. With the working directory in front, a menu that
    // looked for its programs through PATH would find the planted copy first.
    ASSERT_TRUE(start("vormenu", "xterm-256color", {"PATH=" + work + ":" + (path ? path : "/usr/bin:/bin")}, TALL));
    ASSERT_TRUE(main_menu_shown('a'));
    if (c.via_skill_menu) {
        ASSERT_TRUE(act({typed("f")}));
        ASSERT_TRUE(skill_menu_shown());
    }
    ASSERT_TRUE(act(c.keys));
    ASSERT_TRUE(ends_with(FAILED));
    if (c.reason_shown) {
        EXPECT_TRUE(shows_lines(capture(s), NO_SUCH_FILE, 25));
    } else {
        EXPECT_TRUE(blank(capture(s))) << screen_dump(s);
    }
    EXPECT_FALSE(screen_contains(s, running_text(c.program))) << screen_dump(s);
    EXPECT_FALSE(fs::exists(log)) << "the planted program ran";
    EXPECT_EQ(work_files(), files);
    EXPECT_EQ(read_file("ss_vor.dat"), scores);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, ProgramInTheWorkingDirectory,
    ::testing::Values(planted_case{"vortest", "vortest", false, {typed("a")}, true},
                      planted_case{"vorname", "vorname", false, {typed("e")}, true},
                      planted_case{"vorskill", "vorskill", true, {typed("a")}, true},
                      planted_case{"vorskmnu", "vorskmnu", false, {typed("f")}, false}),
    [](const ::testing::TestParamInfo<planted_case> &info) { return std::string(info.param.name); });

// F replaces the menu instead of starting a child, and a failure there prints no reason, unlike in
// ChildThatCannotStart. The exit status is what tells of it.
TEST_F(Menus, SkillMenuThatCannotBeStartedEndsWith99AndABlankScreen)
{
    uninstall("vorskmnu");
    write_file("ss_vor.dat", score_file(NAME, "0"));
    ASSERT_TRUE(start("vormenu", "xterm-256color"));
    ASSERT_TRUE(main_menu_shown('a'));
    ASSERT_TRUE(act({typed("f")}));
    ASSERT_TRUE(ends_with(FAILED));
    EXPECT_FALSE(s.alternate_screen);
    ASSERT_TRUE(s.left_alternate_screen);
    EXPECT_TRUE(blank(s.last_alternate_frame)) << frame_dump(s.last_alternate_frame);
    EXPECT_TRUE(blank(capture(s))) << screen_dump(s);
    EXPECT_TRUE(ran({}));
}

// Here the missing program would have replaced the skill-builder menu. That menu still ends with
// the status of a normal exit, in contrast to the main menu that cannot reach the skill builder.
// No score file is written, since the skill-builder menu does not need one.
TEST_F(Menus, MainMenuThatCannotBeStartedFromTheSkillMenuEndsWith157AndABlankScreen)
{
    uninstall("vormenu");
    ASSERT_TRUE(start("vorskmnu", "xterm-256color"));
    ASSERT_TRUE(skill_menu_shown());
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_FALSE(s.alternate_screen);
    ASSERT_TRUE(s.left_alternate_screen);
    EXPECT_TRUE(blank(s.last_alternate_frame)) << frame_dump(s.last_alternate_frame);
    EXPECT_TRUE(blank(capture(s))) << screen_dump(s);
}

// ---- missing or empty files --------------------------------------------------------------

struct missing_file_case {
    const char *name;
    const char *program;
    const char *term;
    // nullptr and "" are different cases: with the first there is no file and opening fails, with
    // the second the file opens but holds nothing to read. The menu has a message for each.
    const char *score_file;  // its contents, or nullptr for none
    bool help_file;
    bool title_first;        // the title screen comes first; Space goes on
    const char *line;
};
void PrintTo(const missing_file_case &c, std::ostream *os) { *os << c.name; }

class MissingFile : public Menus, public ::testing::WithParamInterface<missing_file_case> {};

TEST_P(MissingFile, StopsWithTheMessage23Times)
{
    const missing_file_case &c = GetParam();
    if (c.score_file) write_file("ss_vor.dat", c.score_file);
    if (!c.help_file) fs::remove(work + "/menu1.hlp");
    // Listed after the files were taken away, so a program that creates the missing file on its
    // way out is found by the comparison at the end.
    const std::set<std::string> files = work_files();
    ASSERT_TRUE(start(c.program, c.term, {}, TALL));
    // The opening program reads the score file after the title screen but needs the help file
    // before it. The case without a help file therefore ends with no key pressed.
    if (c.title_first) {
        ASSERT_TRUE(title_screen_shown());
        ASSERT_TRUE(act({SPACE}));
    }
    ASSERT_TRUE(ends_with(FAILED));
    EXPECT_FALSE(s.alternate_screen);
    // These messages are printed 23 times, while the reason for a child that cannot start comes 25
    // times; the two counts are not interchangeable.
    EXPECT_TRUE(shows_lines(capture(s), c.line, 23));
    EXPECT_EQ(work_files(), files);
    EXPECT_TRUE(ran({}));
}

const char CANT_OPEN_SCORES[] = "ERROR : can't open file READ_SCORES";
const char EMPTY_SCORES[] = "ERROR : I/O error READ_SCORES";
const char CANT_OPEN_HELP[] = "ERROR : can't open file HELP_FILE";
const std::string GOOD_SCORES = score_file(NAME, "0");
// Score files the programs could not have written: a status none of them
// writes, noise, a fresh file cut after 20 bytes (in its time lines).
const std::string STATUS_3_SCORES = score_file(NAME, "3"), STATUS_9_SCORES = score_file(NAME, "9");
const std::string NOISE_SCORES = [] {  // passed as text: without zero bytes
    std::string bytes = noise(300, 3);
    for (char &c : bytes) c = c ? c : 1;
    return bytes;
}();
const std::string CUT_SCORES = score_file("NEW STUDENT", "0").substr(0, 20);

INSTANTIATE_TEST_SUITE_P(
    Menus, MissingFile,
    ::testing::Values(
        missing_file_case{"vormenu_without_score_file", "vormenu", "xterm-256color", nullptr, true, false, CANT_OPEN_SCORES},
        missing_file_case{"vormenu_with_empty_score_file", "vormenu", "xterm-256color", "", true, false, EMPTY_SCORES},
        missing_file_case{"vormenu_without_help_file", "vormenu", "xterm-256color", GOOD_SCORES.c_str(), false, false,
                          CANT_OPEN_HELP},
        missing_file_case{"vormenu_without_either_reports_the_help_file", "vormenu", "xterm-256color", nullptr, false,
                          false, CANT_OPEN_HELP},
        missing_file_case{"vorstart_without_score_file_after_the_title", "vorstart", "vt100", nullptr, true, true,
                          CANT_OPEN_SCORES},
        missing_file_case{"vorstart_with_empty_score_file_after_the_title", "vorstart", "vt100", "", true, true,
                          EMPTY_SCORES},
        missing_file_case{"vormenu_with_status_3", "vormenu", "xterm-256color", STATUS_3_SCORES.c_str(), true, false,
                          EMPTY_SCORES},
        missing_file_case{"vormenu_with_a_score_file_of_noise", "vormenu", "xterm-256color", NOISE_SCORES.c_str(), true,
                          false, EMPTY_SCORES},
        missing_file_case{"vorstart_with_status_9_after_the_title", "vorstart", "vt100", STATUS_9_SCORES.c_str(), true,
                          true, EMPTY_SCORES},
        missing_file_case{"vorstart_with_a_score_file_cut_short_after_the_title", "vorstart", "vt100",
                          CUT_SCORES.c_str(), true, true, EMPTY_SCORES},
        missing_file_case{"vorstart_without_help_file", "vorstart", "vt100", GOOD_SCORES.c_str(), false, false,
                          CANT_OPEN_HELP},
        missing_file_case{"vorskmnu_without_help_file", "vorskmnu", "xterm-256color", GOOD_SCORES.c_str(), false, false,
                          CANT_OPEN_HELP}),
    [](const ::testing::TestParamInfo<missing_file_case> &info) { return std::string(info.param.name); });

// ---- the skill-builder menu ------------------------------------------------------------

struct option_f_case {
    const char *name;
    int status;
    std::vector<step> keys;
};
void PrintTo(const option_f_case &c, std::ostream *os) { *os << c.name; }

class OptionF : public Menus, public ::testing::WithParamInterface<option_f_case> {};

TEST_P(OptionF, ReplacesTheMenuWithTheSkillBuilderMenu)
{
    const option_f_case &c = GetParam();
    write_file("ss_vor.dat", score_file(NAME, std::to_string(c.status)));
    ASSERT_TRUE(start("vormenu", "xterm-256color"));
    // Compared after the change: the number must stay the same while the program behind it becomes
    // another.
    const pid_t menu = s.pid;
    ASSERT_TRUE(main_menu_shown(view_of(c.status).letters[0]));
    ASSERT_TRUE(act(c.keys));
    ASSERT_TRUE(skill_menu_shown());
    frame f = capture(s);
    EXPECT_TRUE(screen_is(f, skill_rows('a')));
    EXPECT_EQ(frame_cell(f, skill_row('a'), MARK_COL).fg, CYAN) << frame_dump(f);
    EXPECT_EQ(frame_cell(f, skill_row('a'), MARK_COL).bg, BLACK);
    // In this menu the letters stand in column 28. In the title row below, 22 dashes and a blank
    // put the V of VOR in column 24.
    for (char letter : std::string("abc")) EXPECT_EQ(frame_cell(f, skill_row(letter), 28).fg, LIGHT_GREY);
    EXPECT_EQ(frame_cell(f, 0, 24).fg, LIGHT_GREY);
    // The same process runs the skill-builder menu now.
    EXPECT_TRUE(is_running(s));
    EXPECT_EQ(s.pid, menu);
    EXPECT_EQ(running_program(menu), "vorskmnu");
    // The first entry is the name the new program was given, not its file: the file has no ".exe",
    // as running_program shows.
    EXPECT_EQ(argument_list(menu), (std::vector<std::string>{"vorskmnu.exe", "execl", "two"}));
    EXPECT_TRUE(s.alternate_screen);
    EXPECT_TRUE(ran({}));
}

// Reaches F by its letter and by moving. Up from A wraps to F with status 0; with status 1 two
// steps go over E to F, and with status 5 they go from C over E to F.
INSTANTIATE_TEST_SUITE_P(Menus, OptionF,
                         ::testing::Values(option_f_case{"f", 0, {typed("f")}}, option_f_case{"capital_F", 4, {typed("F")}},
                                           option_f_case{"Up_Enter", 0, {UP, ENTER}},
                                           option_f_case{"status_1_Down_Down_Enter", 1, {DOWN, DOWN, ENTER}},
                                           option_f_case{"status_5_Space_Space_Enter", 5, {SPACE, SPACE, ENTER}},
                                           option_f_case{"status_8_f", 8, {typed("f")}}),
                         [](const ::testing::TestParamInfo<option_f_case> &info) { return std::string(info.param.name); });

struct exercise_case {
    const char *name;
    std::vector<step> keys;
    // Compared as text, so "09" keeps its leading zero.
    std::vector<std::string> args;  // after "exec"
    int child_exit;
};
void PrintTo(const exercise_case &c, std::ostream *os) { *os << c.name; }

class SkillExercise : public Menus, public ::testing::WithParamInterface<exercise_case> {};

TEST_P(SkillExercise, StartsTheExerciseProgramWithTheNumbersOfTheKind)
{
    const exercise_case &c = GetParam();
    // Status 1 puts the X of the main menu on A, which is where it is looked for after the way
    // back from the exercises.
    write_file("ss_vor.dat", score_file(NAME, "1"));
    ASSERT_TRUE(start("vormenu", "xterm-256color", {"FAKE_CHILD_EXIT=" + std::to_string(c.child_exit)}));
    const pid_t menu = s.pid;
    ASSERT_TRUE(main_menu_shown('a'));
    ASSERT_TRUE(act({typed("f")}));
    ASSERT_TRUE(skill_menu_shown());
    ASSERT_TRUE(act(c.keys));
    ASSERT_TRUE(child_running("vorskill"));
    EXPECT_FALSE(screen_contains(s, SKILL_TITLE)) << "the menu is taken off the screen first\n" << screen_dump(s);
    std::vector<std::string> args = {"exec"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_TRUE(ran({{"vorskill", args}}));
    ASSERT_TRUE(end_child("vorskill"));

    // The skill-builder menu again, with the X on A.
    ASSERT_TRUE(skill_menu_shown('a'));
    frame f = capture(s);
    EXPECT_TRUE(screen_is(f, skill_rows('a')));
    EXPECT_EQ(frame_cell(f, skill_row('a'), MARK_COL).fg, CYAN);
    EXPECT_EQ(running_program(menu), "vorskmnu");

    // Esc there leads to the main menu, Esc there ends the suite.
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(main_menu_shown('a'));
    EXPECT_TRUE(screen_is(capture(s), menu_rows(1, NAME)));
    ASSERT_TRUE(act({ESC}));
    EXPECT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_TRUE(ran({{"vorskill", args}}));
}

// The first number is the place of the kind in the menu, n, and the next two are 2n - 1 and 2n: 1
// and 2 for A, 3 and 4 for B, 5 and 6 for C. The last argument is the same for the three.
INSTANTIATE_TEST_SUITE_P(
    Menus, SkillExercise,
    ::testing::Values(exercise_case{"a_Conflicting_Viewpoint", {typed("a")}, {"1", "1", "2", "09"}, 0},
                      exercise_case{"capital_A", {typed("A")}, {"1", "1", "2", "09"}, 99},
                      exercise_case{"b_Research_Summary", {typed("b")}, {"2", "3", "4", "09"}, 0},
                      exercise_case{"capital_B", {typed("B")}, {"2", "3", "4", "09"}, 157},
                      exercise_case{"c_Data_Representation", {typed("c")}, {"3", "5", "6", "09"}, 0},
                      exercise_case{"capital_C", {typed("C")}, {"3", "5", "6", "09"}, 1},
                      exercise_case{"Enter_on_A", {ENTER}, {"1", "1", "2", "09"}, 0},
                      exercise_case{"Down_Enter_on_B", {DOWN, ENTER}, {"2", "3", "4", "09"}, 0},
                      exercise_case{"Space_Space_Enter_on_C", {SPACE, SPACE, ENTER}, {"3", "5", "6", "09"}, 0},
                      exercise_case{"Up_from_A_wraps_to_C", {UP, ENTER}, {"3", "5", "6", "09"}, 0},
                      exercise_case{"Down_past_C_wraps_to_A", {DOWN, DOWN, DOWN, ENTER}, {"1", "1", "2", "09"}, 0},
                      exercise_case{"Up_Up_Enter_on_B", {UP, UP, ENTER}, {"2", "3", "4", "09"}, 0},
                      exercise_case{"letter_wins_over_the_X", {DOWN, DOWN, typed("a")}, {"1", "1", "2", "09"}, 0}),
    [](const ::testing::TestParamInfo<exercise_case> &info) { return std::string(info.param.name); });

TEST_F(Menus, SkillMenuMovesTheXAndIgnoresOtherKeys)
{
    write_file("ss_vor.dat", score_file(NAME, "0"));
    ASSERT_TRUE(start("vormenu", "xterm-256color"));
    ASSERT_TRUE(main_menu_shown('a'));
    ASSERT_TRUE(act({typed("f")}));
    ASSERT_TRUE(skill_menu_shown());
    // d, e and f are options of the main menu but not of this one, so they show that the old
    // menu's letters no longer count.
    ASSERT_TRUE(act({typed("d"), typed("D"), typed("e"), typed("f"), typed("z"), typed("1"), TAB, LEFT, RIGHT, HOME,
                     END, PGDN, F2, BACKSPACE}));
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS)) << s.error;
    EXPECT_TRUE(is_running(s)) << screen_dump(s);
    EXPECT_TRUE(screen_is(capture(s), skill_rows('a')));
    EXPECT_EQ(running_program(s.pid), "vorskmnu");
    // The X is not reset between the steps; each one goes on from the last. It runs a to b, b to
    // c, c round to a, a back round to c, and then with Up twice over b to a.
    for (const auto &[keys, highlighted] : std::vector<std::pair<std::vector<step>, char>>{
             {{DOWN}, 'b'}, {{SPACE}, 'c'}, {{DOWN}, 'a'}, {{UP}, 'c'}, {{UP, UP}, 'a'}}) {
        ASSERT_TRUE(act(keys));
        ASSERT_TRUE(skill_menu_shown(highlighted));
        frame f = capture(s);
        EXPECT_TRUE(screen_is(f, skill_rows(highlighted)));
        EXPECT_EQ(frame_cell(f, skill_row(highlighted), MARK_COL).fg, CYAN);
    }
    EXPECT_TRUE(ran({}));
    // Two exercises one after the other.
    ASSERT_TRUE(act({typed("b")}));
    ASSERT_TRUE(child_running("vorskill"));
    ASSERT_TRUE(end_child("vorskill"));
    ASSERT_TRUE(skill_menu_shown('a'));
    // The X was put back on A when the first exercise ended, so two steps down reach C and not a
    // place counted from B.
    ASSERT_TRUE(act({DOWN, DOWN, ENTER}));
    ASSERT_TRUE(child_running("vorskill"));
    ASSERT_TRUE(end_child("vorskill"));
    ASSERT_TRUE(skill_menu_shown('a'));
    EXPECT_TRUE(ran({{"vorskill", {"exec", "2", "3", "4", "09"}}, {"vorskill", {"exec", "3", "5", "6", "09"}}}));
}

TEST_F(Menus, EscInTheSkillMenuReplacesItWithTheMainMenu)
{
    write_file("ss_vor.dat", score_file(NAME, "4"));
    ASSERT_TRUE(start("vormenu", "xterm-256color"));
    const pid_t menu = s.pid;
    ASSERT_TRUE(main_menu_shown('b'));
    ASSERT_TRUE(act({typed("f")}));
    ASSERT_TRUE(skill_menu_shown());
    // The X is moved first to show that its place does not carry over: the main menu comes up on
    // its own first option, which is B for status 4.
    ASSERT_TRUE(act({DOWN, ESC}));
    ASSERT_TRUE(main_menu_shown('b'));
    frame f = capture(s);
    EXPECT_TRUE(screen_is(f, menu_rows(4, NAME)));
    expect_menu_colours(f, view_of(4).text, NAME, 'b');
    EXPECT_TRUE(is_running(s));
    EXPECT_EQ(s.pid, menu);
    EXPECT_EQ(running_program(menu), "vormenu");
    // The main menu is started in the same manner, with its own name first and the same two words
    // after it.
    EXPECT_EQ(argument_list(menu), (std::vector<std::string>{"vormenu.exe", "execl", "two"}));
    // The main menu works as before: on to the skill builder and back again,
    // then Esc ends the suite.
    ASSERT_TRUE(act({typed("f")}));
    ASSERT_TRUE(skill_menu_shown());
    EXPECT_EQ(running_program(menu), "vorskmnu");
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(main_menu_shown('b'));
    ASSERT_TRUE(act({ESC}));
    EXPECT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_FALSE(s.alternate_screen) << "the alternate screen was not left\n" << screen_dump(s);
    EXPECT_TRUE(s.cursor_visible);
    EXPECT_TRUE(ran({}));
}

// Starts from the opening program, since a way back that ran vorstart again would bring the
// student to the title screen. After the return the process must be running vormenu, and the
// prompt of the title screen must not be there.
TEST_F(Menus, SkillMenuLeadsBackToTheMainMenuNotToTheTitleScreen)
{
    write_file("ss_vor.dat", score_file(NAME, "0"));
    ASSERT_TRUE(start("vorstart", "vt100"));
    const pid_t menu = s.pid;
    ASSERT_TRUE(title_screen_shown());
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(main_menu_shown('a'));
    ASSERT_TRUE(act({typed("f")}));
    ASSERT_TRUE(skill_menu_shown());
    EXPECT_TRUE(screen_is(capture(s), skill_rows('a')));
    EXPECT_EQ(running_program(menu), "vorskmnu");
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(main_menu_shown('a'));
    EXPECT_TRUE(screen_is(capture(s), menu_rows(0, NAME)));
    EXPECT_FALSE(screen_contains(s, PROMPT));
    EXPECT_EQ(running_program(menu), "vormenu");
    ASSERT_TRUE(act({ESC}));
    EXPECT_TRUE(ends_with(LEFT_NORMALLY));
}

TEST_F(Menus, SkillMenuNeedsNoScoreFileButTheMainMenuDoes)
{
    // No score file is written in this case. The skill-builder menu comes up without one; Esc then
    // brings in the main menu, which reads the file and stops with its message 23 times.
    ASSERT_TRUE(start("vorskmnu", "xterm-256color", {}, TALL));
    ASSERT_TRUE(skill_menu_shown());
    EXPECT_TRUE(screen_is(capture(s), skill_rows('a')));
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(ends_with(FAILED));
    EXPECT_TRUE(shows_lines(capture(s), CANT_OPEN_SCORES, 23));
}

// ---- the suite keeps its own screen ---------------------------------------------------------
// From the first menu to the end of the suite the terminal stays on the
// suite's (alternate) screen: the shell's screen does not come back between
// two programs, and nothing a program writes lands in it.

TEST_F(Menus, ShellScreenStaysHiddenWhileAChildRuns)
{
    write_file("ss_vor.dat", score_file(NAME, "0"));
    ASSERT_TRUE(start("vormenu", "xterm-256color"));
    ASSERT_TRUE(main_menu_shown('a'));
    ASSERT_TRUE(act({typed("a")}));
    ASSERT_TRUE(child_running("vortest"));
    // Looked at while the child is waiting, because by the time the menu is back its own screen
    // would be showing again.
    EXPECT_TRUE(s.alternate_screen) << "the shell's screen is shown while the child runs\n" << screen_dump(s);
    ASSERT_TRUE(end_child("vortest"));
    ASSERT_TRUE(main_menu_shown('a'));
    // This asks about the whole way so far and not about the present moment, so a short return to
    // the shell's screen between the programs is noticed as well.
    EXPECT_FALSE(s.left_alternate_screen) << "the shell's screen came back on the way to the child";
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_FALSE(screen_contains(s, running_text("vortest"))) << "what the child wrote is left on the shell's screen\n"
                                                               << screen_dump(s);
}

TEST_F(Menus, ShellScreenStaysHiddenWhenOneMenuReplacesTheOther)
{
    write_file("ss_vor.dat", score_file(NAME, "0"));
    ASSERT_TRUE(start("vormenu", "xterm-256color"));
    ASSERT_TRUE(main_menu_shown('a'));
    ASSERT_TRUE(act({typed("f")}));
    ASSERT_TRUE(skill_menu_shown());
    // One menu replaces the other without a pause in which to look, so the record of having left
    // the screen is the evidence here.
    EXPECT_FALSE(s.left_alternate_screen) << "the shell's screen came back on the way to the skill-builder menu";
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(main_menu_shown('a'));
    EXPECT_FALSE(s.left_alternate_screen) << "the shell's screen came back on the way to the main menu";
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    // At the end the screen must be given back. This also shows that the flag checked above does
    // get set when the screen is left.
    EXPECT_TRUE(s.left_alternate_screen);
}

// ---- a program that does not read its keys, or will not end ------------------------------

// Keys typed while a program of the suite runs that does not read them were
// for that program: they never reach the menu when it comes back (E would
// start the name entry).
TEST_F(Menus, KeysTypedWhileAChildRunsDoNotReachTheMenu)
{
    write_file("ss_vor.dat", score_file(NAME, "0"));
    ASSERT_TRUE(start("vormenu", "xterm-256color", {"FAKE_CHILD_UNTIL=child.go"}));
    ASSERT_TRUE(main_menu_shown('a'));
    ASSERT_TRUE(act({typed("a")}));
    ASSERT_TRUE(child_running("vortest"));
    send_text(s, "e");
    send_text(s, "\r");
    wait_quiet(s, 100);
    write_bytes(work + "/child.go", "");
    ASSERT_TRUE(main_menu_shown('a'));
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS)) << s.error;
    EXPECT_TRUE(ran({{"vortest", {"exec"}}})) << "a key typed at the program reached the menu";
    fs::remove(work + "/child.go");
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
}

// A program that ignores the SIGTERM its menu passes on is ended by the menu
// once its time to end has passed: the menu ends by the signal, and nothing
// of the suite is left running.
TEST_F(Menus, AChildThatIgnoresSigtermIsEndedAfterItsGraceTime)
{
    write_file("ss_vor.dat", score_file(NAME, "0"));
    ASSERT_TRUE(start("vormenu", "xterm-256color", {"FAKE_CHILD_IGNORE_TERM=1"}));
    ASSERT_TRUE(main_menu_shown('a'));
    ASSERT_TRUE(act({typed("a")}));
    ASSERT_TRUE(child_running("vortest"));
    const std::string record = read_bytes(log);
    size_t at = record.rfind("\npid ");
    ASSERT_NE(at, std::string::npos) << record;
    const pid_t child = static_cast<pid_t>(std::atoi(record.c_str() + at + 5));
    ASSERT_GT(child, 0);
    send_signal(s, SIGTERM);
    bool menu_ended = wait_exit(s, 6000);
    bool gone = false;
    for (int i = 0; i < 100 && !gone; i++) {
        gone = kill(child, 0) != 0;
        if (!gone) usleep(10000);
    }
    if (!gone) kill(child, SIGKILL);  // nothing is left behind, whatever happened
    ASSERT_TRUE(menu_ended) << "the menu waits on for a program that will not end\n" << s.error;
    EXPECT_TRUE(s.end.signalled && s.end.status == SIGTERM)
        << "ended " << (s.end.exited ? "with exit status " : "by signal ") << s.end.status;
    EXPECT_TRUE(gone) << "the program that ignored SIGTERM is left running";
    expect_terminal_given_back();
}

}  // namespace

// ---- one copy of the suite per folder ----------------------------------------------

namespace {

// Starts program in the folder beside the running session and waits for it to
// end: the second copy that finds the folder taken.
struct second_start {
    ending end;
    std::string screen;
    // Whether the second copy entered the alternate screen at all. Its message has to be written
    // on the normal one, where it stays after the program ends.
    bool took_the_screen = false;
};
second_start start_second(const std::string &program, const std::string &folder)
{
    session other;
    launch l;
    l.program = program;
    l.directory = folder;
    second_start r;
    // When the start or the wait fails, the reason is returned in place of the screen, so the
    // caller's check for the message fails and prints it.
    if (!start_session(other, l) || !wait_exit(other)) {
        r.screen = other.error;
        return r;
    }
    r.end = other.end;
    r.screen = screen_dump(other);
    r.took_the_screen = other.entered_alternate_screen;
    return r;
}

std::string already_running(pid_t holder)
{
    // The number is that of the first copy, so the message can be checked against the right holder
    // and not just for its wording.
    return "VOR SCIENCE is already running in this folder (process " + std::to_string(holder) + ").";
}

}  // namespace

TEST_F(Menus, ASecondCopyInTheSameFolderSaysSoAndTouchesNothing)
{
    const std::string scores = score_file(NAME, "1");
    write_file("ss_vor.dat", scores);
    // A time far in the past makes any later write visible, even one that puts the same bytes
    // back. utimensat sets it for access and modification alike.
    struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (work + "/ss_vor.dat").c_str(), old_times, 0), 0);
    ASSERT_TRUE(start("vorstart", "vt100"));  // no colours: no logo
    // Stays valid for the whole case: the menus replace one another by exec, which keeps the
    // process number, so later messages must name this same number.
    const pid_t holder = s.pid;
    ASSERT_TRUE(title_screen_shown());
    ASSERT_TRUE(act({SPACE}));
    ASSERT_TRUE(main_menu_shown('a'));
    // The three programs are tried in turn while the first copy waits in its menu; each must
    // refuse with the same message and the FAILED status.
    for (const char *program : {"vorstart", "vormenu", "vorskmnu"}) {
        second_start second = start_second(bin + "/" + program, work);
        EXPECT_TRUE(second.end.exited && second.end.status == FAILED) << program << " ended with " << second.end.status;
        EXPECT_NE(second.screen.find(already_running(holder)), std::string::npos) << program << "\n" << second.screen;
        EXPECT_FALSE(second.took_the_screen) << program << ": the message belongs on the normal screen";
    }
    EXPECT_FALSE(fs::exists(log)) << "a second copy started a program";
    EXPECT_EQ(read_file("ss_vor.dat"), scores);
    struct stat st;
    ASSERT_EQ(stat((work + "/ss_vor.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000) << "the score file was written";

    // the first copy goes on as before; the skill-builder menu that replaces
    // it keeps the lock
    ASSERT_TRUE(act({typed("f")}));
    ASSERT_TRUE(skill_menu_shown());
    // The holder is now running another program than the one that took the lock. The lock must
    // have passed through the exec, and the message must still give the old number.
    second_start second = start_second(bin + "/vormenu", work);
    EXPECT_NE(second.screen.find(already_running(holder)), std::string::npos) << second.screen;
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(main_menu_shown('a'));
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));

    // a lock whose holder has gone never stands in the way
    stop_session(s);
    ASSERT_TRUE(start("vormenu", "xterm-256color"));
    ASSERT_TRUE(main_menu_shown('a'));
}

TEST_F(Menus, TheProgramsTheMenuStartsShareItsLock)
{
    write_file("ss_vor.dat", score_file(NAME, "1"));
    install(VORNAME_PROGRAM, "vorname");  // the real one, which takes the lock
    ASSERT_TRUE(start("vormenu", "xterm-256color"));
    const pid_t holder = s.pid;
    ASSERT_TRUE(main_menu_shown('a'));
    ASSERT_TRUE(act({typed("e")}));
    // The question on the screen shows that the child got past the lock and is waiting for an
    // answer, so the folder can be tried from outside while it runs.
    ASSERT_TRUE(settled(wait_for_text(s, " Clear score file : No[X]  or  Yes[ ] "))) << screen_dump(s);
    // while the child runs, the folder is still taken
    second_start second = start_second(bin + "/vormenu", work);
    // The message must name the menu and not its child.
    EXPECT_NE(second.screen.find(already_running(holder)), std::string::npos) << second.screen;
    ASSERT_TRUE(act({typed("n")}));
    ASSERT_TRUE(main_menu_shown('a'));
    ASSERT_TRUE(act({ESC}));
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
}

// Where /proc is not mounted (a container, a sandbox) the menus still find
// their programs beside themselves, and never take one from the student's
// folder instead.
class WithoutProc : public Menus {
protected:
    void SetUp() override
    {
        // The folders are set up first; the checks after it may skip the case, in which event its
        // body does not run.
        Menus::SetUp();
#if defined(__SANITIZE_ADDRESS__)
        // the sanitizers' run-time reads its options and the leak check's
        // threads from /proc: a sanitizer build cannot run without it
        GTEST_SKIP() << "a sanitizer build needs /proc";
#endif
        // Tries the same unshare options the case needs on a command that does nothing. A result
        // other than 0 means that this user may not make a mount namespace, so the case is skipped
        // instead of failed.
        if (system("unshare -m --propagation private true >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no mount namespace for this user: /proc cannot be hidden";
    }
    ::testing::AssertionResult start_without_proc(const std::string &program)
    {
        launch l;
        l.program = "/usr/bin/unshare";
        // Hides /proc by mounting an empty file system over it, inside a mount namespace of its
        // own so that the rest of the system keeps its /proc. The program's path is handed to sh
        // as $0, which spares it any quoting in the command text, and exec lets the program take
        // the shell's place.
        l.args = {"-m", "--propagation", "private", "sh", "-c",
                  "mount -t tmpfs none /proc && exec \"$0\"", bin + "/" + program};
        l.directory = work;
        l.rows = TALL;
        l.environment = {"TERM=xterm-256color", "FAKE_CHILD_LOG=" + log};
        if (!start_session(s, l)) return ::testing::AssertionFailure() << s.error;
        return ::testing::AssertionSuccess();
    }
};

TEST_F(WithoutProc, TheMenuStartsItsOwnPrograms)
{
    write_file("ss_vor.dat", score_file(NAME, "0"));
    ASSERT_TRUE(start_without_proc("vormenu"));
    ASSERT_TRUE(main_menu_shown('a'));
    ASSERT_TRUE(act({typed("a")}));
    ASSERT_TRUE(child_running("vortest"));
    // The recorded folder and argument must be the same as with /proc in place. The log is read by
    // the test itself, which is outside the namespace.
    EXPECT_TRUE(ran({{"vortest", {"exec"}}}));
}

TEST_F(WithoutProc, AProgramPlantedInTheWorkingDirectoryIsNeverRun)
{
    // With its own copy gone, the menu must report the reason as it does with /proc present, and
    // must not fall back on the copies in the working directory.
    uninstall("vortest");
    write_file("ss_vor.dat", score_file(NAME, "0"));
    copy_program(FAKE_CHILD_PROGRAM, work + "/vortest");
    copy_program(FAKE_CHILD_PROGRAM, work + "/vortest.exe");
    ASSERT_TRUE(start_without_proc("vormenu"));
    ASSERT_TRUE(main_menu_shown('a'));
    ASSERT_TRUE(act({typed("a")}));
    ASSERT_TRUE(ends_with(FAILED));
    EXPECT_TRUE(shows_lines(capture(s), NO_SUCH_FILE, 25)) << screen_dump(s);
    EXPECT_FALSE(fs::exists(log)) << "the planted program ran";
}
