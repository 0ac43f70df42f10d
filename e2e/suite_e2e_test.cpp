// The whole suite as a student starts it: the launcher prepares a workspace
// and execs the opening program, which is then the session leader of its
// terminal, as under `xterm -e vorscience` or `ssh -t host vorscience`. The
// cases end the terminal in the ways real ones end (the window closed, Ctrl-C,
// a signal to the menu) while another program of the suite runs, and look at
// what is left: the score file, the processes, the terminal.
#include "e2e/base.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/file.h>
#include <fstream>
#include <sys/stat.h>
#include <regex>
#include <sstream>
#include <termios.h>
#include <unistd.h>

using namespace e2e;

namespace {

const char MENU_TITLE[] = " VOR SCIENCE MENU : TEST #2 ";
const char SKILL_TITLE[] = " VOR SCIENCE SKILL BUILDER MENU ";
const char PROMPT[] = " <SPACE BAR> START";
const char INTRO_LAST_LINE[] = "Press the SPACE BAR to continue.";
const char QUESTION[] = "QUESTION: ";
const char NAME_PROMPT[] = "Enter Student Name: ";
const char NEW_SCORES[] = "NEW STUDENT\n2100\n2100\n0\n99\n0000000000000000000000000000000000000000";

// The state of a process: its letter in /proc/PID/stat, or 0 when there is
// no such process.
char process_state(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size()) return 0;
    return text[close + 2];
}
bool process_gone(pid_t pid)
{
    char state = process_state(pid);
    return state == 0 || state == 'Z' || state == 'X';
}

// The children of a process.
std::vector<pid_t> children_of(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> pids;
    pid_t p;
    while (in >> p) pids.push_back(p);
    return pids;
}

// The case's folder is the student's home.
class Suite : public program_test {
protected:
    std::string workspace;  // where the launcher makes the score file
    std::vector<std::string> extra_environment;  // for the launcher and the suite

    void SetUp() override
    {
        ASSERT_TRUE(make_dir("suite_e2e", 60));
        workspace = dir + "/data/vorscience";
    }

    // The launcher on a terminal of that size, not yet waited for.
    ::testing::AssertionResult launch_suite(const std::string &term = "vt100", int rows = 25, int cols = 80)
    {
        launch l;
        l.program = LAUNCHER;
        l.args = {PROGRAM_DIR, CONTENT_DIR};
        l.directory = dir;
        l.environment = {"XDG_DATA_HOME=" + dir + "/data", "TERM=" + term};
        for (const std::string &e : extra_environment) l.environment.push_back(e);
        l.rows = rows;
        l.cols = cols;
        if (!start_session(s, l)) return ::testing::AssertionFailure() << s.error;
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult start(const std::string &term = "vt100")
    {
        ::testing::AssertionResult r = launch_suite(term);
        if (!r) return r;
        return shows(PROMPT, 15000);
    }
    // From the title screen to the main menu.
    ::testing::AssertionResult to_menu()
    {
        send_text(s, " ");
        return shows(MENU_HELP());
    }
    static std::string MENU_HELP() { return " <ESC> EXIT :  <F1> HELP"; }

    // The program the opening program has started, once it has.
    pid_t started_child()
    {
        for (int i = 0; i < 200; i++) {
            std::vector<pid_t> kids = children_of(s.pid);
            if (!kids.empty()) return kids[0];
            usleep(10000);
        }
        return -1;
    }
    ::testing::AssertionResult all_gone(const std::vector<pid_t> &pids, int timeout_ms)
    {
        for (int waited = 0;; waited += 20) {
            bool any = false;
            for (pid_t p : pids) any = any || !process_gone(p);
            if (!any) return ::testing::AssertionSuccess();
            if (waited >= timeout_ms) break;
            usleep(20000);
        }
        ::testing::AssertionResult r = ::testing::AssertionFailure();
        for (pid_t p : pids)
            if (!process_gone(p)) r << "process " << p << " still runs (state " << process_state(p) << ")\n";
        return r;
    }
    std::string score_file() { return read_bytes(workspace + "/ss_vor.dat"); }
    // The requests to change the window's size (CSI 8 ; rows ; cols t) the
    // terminal has received.
    std::vector<std::string> size_requests() const
    {
        static const std::regex request("\x1b\\[8;[0-9]+;[0-9]+t");
        std::vector<std::string> found;
        for (std::sregex_iterator i(s.output.begin(), s.output.end(), request), end; i != end; ++i)
            found.push_back(i->str());
        return found;
    }
    std::vector<std::string> score_lines()
    {
        std::vector<std::string> lines;
        std::istringstream in(score_file());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Into Test Mode, past its introduction, question 1 answered with b.
    ::testing::AssertionResult answer_question_1()
    {
        ::testing::AssertionResult r = to_menu();
        if (!r) return r;
        send_text(s, "a");
        if (!(r = shows(INTRO_LAST_LINE))) return r;
        send_text(s, " ");
        if (!(r = shows(QUESTION))) return r;
        send_text(s, "b");
        if (!(r = shows("QUESTION:  2"))) return r;
        return shows("34:59", 3000);  // a second of the test's time used
    }
};

// The window closed during a test: the kernel hangs up the terminal and sends
// SIGHUP to the session leader only, the menu. The answer and the time are
// saved as Esc would save them, and no program of the suite is left running.
TEST_F(Suite, ClosingTheWindowDuringATestSavesItAndLeavesNothingRunning)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(answer_question_1());
    pid_t menu = s.pid, test = started_child();
    ASSERT_GT(test, 0) << "Test Mode runs as the menu's child";
    long long closed = now_ns();
    close(s.master);
    s.master = -1;
    EXPECT_TRUE(all_gone({menu, test}, 3000));
    long long ended_ms = (now_ns() - closed) / 1000000;
    RecordProperty("hang_up_to_exit_ms", static_cast<int>(ended_ms));
    printf("hang-up to the end of both programs: %lld ms\n", ended_ms);
    std::vector<std::string> lines = score_lines();
    ASSERT_EQ(lines.size(), 6u) << score_file();
    EXPECT_EQ(lines[0], "NEW STUDENT");
    int time_left = std::stoi(lines[1]);
    EXPECT_LT(time_left, 2100) << "the time used is kept";
    EXPECT_GT(time_left, 2000);
    EXPECT_EQ(lines[3], "1") << "Test Mode in progress";
    EXPECT_EQ(lines[5].substr(0, 2), "20") << "question 1 answered B, question 2 seen";
}

// The same in Tutorial Mode: the first try at question 1 is kept.
TEST_F(Suite, ClosingTheWindowDuringTheTutorialSavesItAndLeavesNothingRunning)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(to_menu());
    send_text(s, "c");
    ASSERT_TRUE(shows("SPACE BAR"));
    send_text(s, " ");
    ASSERT_TRUE(shows(QUESTION));
    send_text(s, "a");
    wait_quiet(s, 300);
    pid_t menu = s.pid, tutorial = started_child();
    ASSERT_GT(tutorial, 0) << "Tutorial Mode runs as the menu's child";
    close(s.master);
    s.master = -1;
    EXPECT_TRUE(all_gone({menu, tutorial}, 3000));
    std::vector<std::string> lines = score_lines();
    ASSERT_EQ(lines.size(), 6u) << score_file();
    EXPECT_EQ(lines[3], "5") << "Tutorial Mode in progress";
    EXPECT_EQ(lines[5][0], '1') << "question 1 tried with A";
}

// A terminating signal to the menu while a program of the suite runs: the
// menu passes it on and waits for it; the program saves, both end, and the
// terminal is given back.
struct passed_on_case {
    const char *name;
    int sig;
};
void PrintTo(const passed_on_case &c, std::ostream *os) { *os << c.name; }
class SignalToTheMenu : public Suite, public ::testing::WithParamInterface<passed_on_case> {};

TEST_P(SignalToTheMenu, IsPassedOnToTheTestWhichSaves)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(answer_question_1());
    pid_t menu = s.pid, test = started_child();
    ASSERT_GT(test, 0);
    kill(menu, GetParam().sig);
    ASSERT_TRUE(wait_exit(s, 4000)) << s.error;
    EXPECT_TRUE(s.end.signalled && s.end.status == GetParam().sig)
        << "ended " << (s.end.exited ? "with exit status " : "by signal ") << s.end.status;
    EXPECT_TRUE(all_gone({test}, 3000));
    std::vector<std::string> lines = score_lines();
    ASSERT_EQ(lines.size(), 6u) << score_file();
    EXPECT_EQ(lines[3], "1") << "Test Mode in progress";
    EXPECT_LT(std::stoi(lines[1]), 2100);
    EXPECT_EQ(lines[5].substr(0, 2), "20");
    expect_terminal_given_back();
}

INSTANTIATE_TEST_SUITE_P(Suite, SignalToTheMenu,
                         ::testing::Values(passed_on_case{"SIGHUP", SIGHUP}, passed_on_case{"SIGTERM", SIGTERM},
                                           passed_on_case{"SIGINT", SIGINT}),
                         [](const ::testing::TestParamInfo<passed_on_case> &info) { return std::string(info.param.name); });

// Ctrl-C in a drill reaches the drill and both menus above it (the whole
// foreground group): every program ends and the terminal is as before, the
// keypad back in normal mode.
TEST_F(Suite, CtrlCInADrillGivesTheTerminalBack)
{
    ASSERT_TRUE(start("xterm-256color"));
    ASSERT_TRUE(to_menu());
    send_text(s, "f");
    ASSERT_TRUE(shows(SKILL_TITLE));
    send_text(s, "a");
    ASSERT_TRUE(gone(SKILL_TITLE));
    pid_t drill = started_child();
    ASSERT_GT(drill, 0);
    wait_quiet(s, 200);
    send_char(s, 'c', VTERM_MOD_CTRL);
    ASSERT_TRUE(wait_exit(s, 4000)) << s.error;
    EXPECT_TRUE(all_gone({drill}, 3000));
    expect_terminal_given_back();
}

// A name typed past its end: the field takes 22 characters and ends; the two
// typed after it were meant for nothing on the screen and must not choose in
// the menu that comes back.
TEST_F(Suite, KeysTypedAheadOfTheMenuAreDropped)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(to_menu());
    send_text(s, "e");
    ASSERT_TRUE(shows("Clear score file"));
    send_key(s, VTERM_KEY_RIGHT);
    send_key(s, VTERM_KEY_ENTER);
    ASSERT_TRUE(shows(NAME_PROMPT));
    // 22 letters of a name, then f (the Skill Builder) and a (a drill)
    send_text(s, "Abcdefghijklmnopqrstuvfa");
    ASSERT_TRUE(shows(MENU_TITLE));
    wait_quiet(s, 500);
    EXPECT_TRUE(screen_contains(s, "Abcdefghijklmnopqrstuv")) << screen_dump(s);
    EXPECT_FALSE(screen_contains(s, SKILL_TITLE)) << screen_dump(s);
    EXPECT_TRUE(screen_contains(s, MENU_TITLE)) << screen_dump(s);
    EXPECT_TRUE(children_of(s.pid).empty()) << "the menu has started a program";
}

// ---- a terminal smaller than the screen at the start ------------------------------------

// The default window of most terminals is 80x24. The suite asks the terminal
// once to grow to what it needs (the window-size control, here ignored), then
// says on the normal screen how large the window must be and how large it is,
// and starts by itself once it has been made large enough.
struct small_start_case {
    const char *name;
    int rows, cols;
    const char *request;  // the size asked for: never smaller than the window was
    const char *size;     // as the notice names it
};
void PrintTo(const small_start_case &c, std::ostream *os) { *os << c.name; }
class SmallTerminal : public Suite, public ::testing::WithParamInterface<small_start_case> {};

const char ENLARGE[] = "Please enlarge the terminal to 80 x 25.";

TEST_P(SmallTerminal, AsksToGrowWaitsWithTheNoticeAndStartsOnceLargeEnough)
{
    const small_start_case &c = GetParam();
    ASSERT_TRUE(launch_suite("xterm-256color", c.rows, c.cols));
    ASSERT_TRUE(shows(ENLARGE, 15000));
    EXPECT_TRUE(screen_contains(s, std::string("This one is ") + c.size)) << screen_dump(s);
    EXPECT_FALSE(s.alternate_screen) << "the notice stands on the normal screen";
    EXPECT_EQ(size_requests(), std::vector<std::string>{c.request}) << "asked once to grow";
    send_text(s, "q");  // typed at the notice: neither echoed nor taken for the title screen
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS));
    EXPECT_FALSE(screen_contains(s, "q")) << screen_dump(s);
    resize_session(s, 24, 79);  // not yet large enough: the notice tells the new size
    ASSERT_TRUE(shows("This one is 79 x 24"));
    EXPECT_TRUE(screen_contains(s, ENLARGE)) << screen_dump(s);
    resize_session(s, 25, 80);
    ASSERT_TRUE(shows(PROMPT, 15000));
    EXPECT_TRUE(s.alternate_screen);
    ASSERT_TRUE(to_menu());
    EXPECT_EQ(size_requests(), std::vector<std::string>{c.request}) << "never asked again";
}

INSTANTIATE_TEST_SUITE_P(Suite, SmallTerminal,
                         ::testing::Values(small_start_case{"80x24", 24, 80, "\x1b[8;25;80t", "80 x 24"},
                                           small_start_case{"79x25", 25, 79, "\x1b[8;25;80t", "79 x 25"},
                                           small_start_case{"40x20", 20, 40, "\x1b[8;25;80t", "40 x 20"},
                                           small_start_case{"70x30", 30, 70, "\x1b[8;30;80t", "70 x 30"}),
                         [](const ::testing::TestParamInfo<small_start_case> &info) { return std::string(info.param.name); });

// A terminal already large enough is never asked to change.
TEST_F(Suite, ATerminalLargeEnoughIsNotAskedToGrow)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(to_menu());
    EXPECT_EQ(size_requests(), std::vector<std::string>{});
}

// Esc or Ctrl-C at the notice: the suite ends at once and the terminal is as
// it was; nothing of the suite was begun.
struct leave_notice_case {
    const char *name;
    step key;
    bool signalled;  // ended by SIGINT, as Ctrl-C ends a program; else exit status 0
};
void PrintTo(const leave_notice_case &c, std::ostream *os) { *os << c.name; }
class LeavingTheNotice : public Suite, public ::testing::WithParamInterface<leave_notice_case> {};

TEST_P(LeavingTheNotice, EndsCleanly)
{
    ASSERT_TRUE(launch_suite("xterm-256color", 24, 80));
    ASSERT_TRUE(shows(ENLARGE, 15000));
    send_step(s, GetParam().key);
    ASSERT_TRUE(wait_exit(s, 3000)) << s.error;
    if (GetParam().signalled)
        EXPECT_TRUE(s.end.signalled && s.end.status == SIGINT) << s.end.status;
    else
        EXPECT_TRUE(s.end.exited && s.end.status == 0) << s.end.status;
    EXPECT_FALSE(screen_contains(s, ENLARGE)) << screen_dump(s);
    EXPECT_FALSE(s.entered_alternate_screen);
    expect_terminal_given_back();
}

INSTANTIATE_TEST_SUITE_P(Suite, LeavingTheNotice,
                         ::testing::Values(leave_notice_case{"Esc", ESC, false},
                                           leave_notice_case{"Ctrl_C", with_ctrl('c'), true}),
                         [](const ::testing::TestParamInfo<leave_notice_case> &info) { return std::string(info.param.name); });

// ---- Ctrl-Z -------------------------------------------------------------------------------

const char LEAVE_ALTERNATE[] = "\x1b[?1049l";  // xterm-256color's rmcup, in part

// With the suite as the session's leader nothing could ever continue a
// stopped suite: Ctrl-Z does nothing. The test goes on, keys work, the
// screen stays, and the terminal is given back whole at the end.
TEST_F(Suite, CtrlZDoesNothingWhereNoShellCouldResumeTheSuite)
{
    ASSERT_TRUE(launch_suite("xterm-256color"));
    ASSERT_TRUE(shows(PROMPT, 15000));
    ASSERT_TRUE(answer_question_1());
    pid_t menu = s.pid, test = started_child();
    ASSERT_GT(test, 0);
    size_t before = s.output.size();
    for (int i = 0; i < 5; i++) {
        send_char(s, 'z', VTERM_MOD_CTRL);
        wait_quiet(s, 50);
    }
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS));
    EXPECT_EQ(s.output.find(LEAVE_ALTERNATE, before), std::string::npos) << "the screen was given up";
    EXPECT_TRUE(s.alternate_screen);
    EXPECT_NE(process_state(menu), 'T');
    EXPECT_NE(process_state(test), 'T');
    send_text(s, "f");  // question 2's first choice
    ASSERT_TRUE(shows("QUESTION:  3"));
    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(shows(MENU_TITLE));
    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(wait_exit(s, 4000)) << s.error;
    EXPECT_TRUE(s.end.exited) << "ended by signal " << s.end.status;
    expect_terminal_given_back();
    std::vector<std::string> lines = score_lines();
    ASSERT_EQ(lines.size(), 6u) << score_file();
    EXPECT_EQ(lines[5].substr(0, 3), "210") << "both answers kept";
}

// Under a shell with job control, Ctrl-Z stops the suite as one: the program
// in front gives the terminal back (the shell's prompt on the normal screen),
// every program of the suite stands stopped, and fg brings the screen back
// whole, the keys working.
TEST_F(Suite, CtrlZUnderAShellStopsTheSuiteAndFgBringsItBack)
{
    launch l;
    l.program = "/bin/bash";
    l.args = {"--norc", "--noprofile", "-i"};
    l.directory = dir;
    l.environment = {"XDG_DATA_HOME=" + dir + "/data", "PS1=$ ", "HISTFILE=/dev/null"};
    ASSERT_TRUE(start_session(s, l)) << s.error;
    ASSERT_TRUE(shows("$ "));
    send_text(s, std::string("'") + LAUNCHER + "' '" + PROGRAM_DIR + "' '" + CONTENT_DIR + "'\r");
    ASSERT_TRUE(shows(PROMPT, 15000));
    pid_t menu = started_child();
    ASSERT_GT(menu, 0);
    ASSERT_TRUE(answer_question_1());
    std::vector<pid_t> suite = {menu};
    for (pid_t p : children_of(menu)) suite.push_back(p);
    ASSERT_EQ(suite.size(), 2u) << "the menu runs Test Mode";
    frame question = capture(s);
    for (int round = 0; round < 2; round++) {
        send_char(s, 'z', VTERM_MOD_CTRL);
        ASSERT_TRUE(shows("Stopped")) << "round " << round;
        EXPECT_FALSE(s.alternate_screen) << "the shell's prompt on the normal screen";
        for (pid_t p : suite) EXPECT_EQ(process_state(p), 'T') << "process " << p << " stands stopped";
        send_text(s, "fg\r");
        ASSERT_TRUE(shows("QUESTION:  2"));
        ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS));
        EXPECT_TRUE(s.alternate_screen);
        frame back = capture(s);
        for (int row = 2; row < 25; row++)  // all but the clock's row
            EXPECT_EQ(frame_row_text(back, row), frame_row_text(question, row)) << "row " << row << "\n" << frame_dump(back);
    }
    send_text(s, "f");
    ASSERT_TRUE(shows("QUESTION:  3"));
    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(shows(MENU_TITLE));
    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(all_gone(suite, 4000));
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS));
    EXPECT_FALSE(s.alternate_screen);
    EXPECT_TRUE(s.cursor_visible);
    std::vector<std::string> lines = score_lines();
    ASSERT_EQ(lines.size(), 6u) << score_file();
    EXPECT_EQ(lines[5].substr(0, 3), "210") << "both answers kept";
    send_text(s, "exit\r");
    ASSERT_TRUE(wait_exit(s, 4000)) << s.error;
}

// ---- a program of the suite that stops on a fatal message -----------------------------

// Started from the menu, a program that stops on a fatal message leaves it on
// the screen, saying how to go on, until a key is pressed; then the menu
// comes back. The score file stays whole as it was.
struct fatal_case {
    const char *name;
    const char *message;
    bool full_disk;  // else the score file is made read-only
};
void PrintTo(const fatal_case &c, std::ostream *os) { *os << c.name; }
class FatalInTestMode : public Suite, public ::testing::WithParamInterface<fatal_case> {};

TEST_P(FatalInTestMode, StaysOnTheScreenUntilAKeyThenTheMenuComesBack)
{
    const fatal_case &c = GetParam();
    const std::string full = dir + "/disk-full";
    const char *asan = getenv("ASAN_OPTIONS");
    if (c.full_disk)
        extra_environment = {std::string("LD_PRELOAD=") + FULL_DISK_LIBRARY, "VOR_TEST_DISK_FULL=" + full,
                             std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                                 "verify_asan_link_order=0"};
    ASSERT_TRUE(start());
    ASSERT_TRUE(to_menu());
    if (c.full_disk) {
        send_text(s, "a");
        ASSERT_TRUE(shows(INTRO_LAST_LINE));
        send_text(s, " ");
        ASSERT_TRUE(shows(QUESTION));
        write_bytes(full, "");
    } else {
        ASSERT_EQ(chmod((workspace + "/ss_vor.dat").c_str(), 0444), 0);
    }
    const std::string before = score_file();
    send_text(s, c.full_disk ? "b" : "a");  // the answer that cannot be saved; or Test Mode
    ASSERT_TRUE(shows("Press any key to return to the menu."));
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS));
    frame f = capture(s);
    for (int row = 0; row < 23; row++) EXPECT_EQ(frame_row_text(f, row).find(c.message), 0u) << frame_dump(f);
    EXPECT_EQ(frame_row_text(f, 24).find("Press any key to return to the menu."), 0u) << frame_dump(f);
    EXPECT_FALSE(screen_contains(s, MENU_TITLE));
    send_text(s, " ");
    ASSERT_TRUE(shows(MENU_TITLE));
    EXPECT_FALSE(screen_contains(s, c.message)) << screen_dump(s);
    EXPECT_EQ(score_file(), before) << "the score file stays whole";
    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(wait_exit(s, 4000)) << s.error;
    expect_terminal_given_back();
}

INSTANTIATE_TEST_SUITE_P(Suite, FatalInTestMode,
                         ::testing::Values(fatal_case{"read_only_score_file", "ERROR : can't open file WRITE_SCORES", false},
                                           fatal_case{"full_disk_at_a_save", "ERROR : I/O error WRITE_SCORES", true}),
                         [](const ::testing::TestParamInfo<fatal_case> &info) { return std::string(info.param.name); });

// The student leaves, at the title screen or from the menu: vorscience ends
// with 0, as a command that did its work, and the workspace holds the
// student's files alone, the score file and the lock.
TEST_F(Suite, LeavingEndsWithZeroAndTheWorkspaceHoldsTheStudentsFilesAlone)
{
    const struct {
        const char *where;
        bool to_the_menu;
    } cases[] = {{"at the title screen", false}, {"from the menu", true}};
    for (const auto &c : cases) {
        std::filesystem::remove_all(workspace);
        ASSERT_TRUE(start()) << c.where;
        if (c.to_the_menu) {
            ASSERT_TRUE(to_menu()) << c.where;
        }
        send_key(s, VTERM_KEY_ESCAPE);
        EXPECT_TRUE(ends_with(0)) << c.where;
        expect_terminal_given_back();
        EXPECT_EQ(file_names(workspace), (std::set<std::string>{"ss_vor.dat", "ss_vor.lck"})) << c.where;
        EXPECT_EQ(score_file(), NEW_SCORES) << c.where;
        stop_session(s);
    }
}

// A workspace from the days when the launcher copied the content into it:
// the student's score file is kept and read, the old copies are left alone
// and never read (a copy changed since shows nowhere).
TEST_F(Suite, AnOldWorkspaceWithCopiesOfTheContentKeepsWorking)
{
    std::filesystem::create_directories(workspace);
    copy_regular_files(CONTENT_DIR, workspace);
    std::string help = read_bytes(workspace + "/menu1.hlp");
    size_t options = help.find("The options:");
    ASSERT_NE(options, std::string::npos);
    write_bytes(workspace + "/menu1.hlp", help.replace(options, 12, "OLD COPY    "));
    const std::string scores = "Priya Raman\n1500\n1500\n1\n99\n" + std::string(40, '0');
    write_bytes(workspace + "/ss_vor.dat", scores);
    ASSERT_TRUE(start());
    ASSERT_TRUE(to_menu());
    EXPECT_TRUE(screen_contains(s, "Priya Raman")) << screen_dump(s);
    EXPECT_TRUE(screen_contains(s, "Test Mode in progress")) << screen_dump(s);
    send_key(s, static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));
    ASSERT_TRUE(shows("The options:"));
    EXPECT_FALSE(screen_contains(s, "OLD COPY")) << screen_dump(s);
    send_text(s, " ");
    ASSERT_TRUE(shows(MENU_HELP()));
    send_key(s, VTERM_KEY_ESCAPE);
    EXPECT_TRUE(ends_with(0));
    EXPECT_EQ(score_file(), scores);
}

// A copy of the suite already running in the workspace: the second start says
// so on one line of the normal screen and ends with 1.
TEST_F(Suite, AlreadyRunningThereEndsWithOne)
{
    std::filesystem::create_directories(workspace);
    int held = open((workspace + "/ss_vor.lck").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(write(held, "4321\n", 5), 5);
    launch l;
    l.program = LAUNCHER;
    l.args = {PROGRAM_DIR, CONTENT_DIR};
    l.directory = dir;
    l.environment = {"XDG_DATA_HOME=" + dir + "/data", "TERM=vt100"};
    ASSERT_TRUE(start_session(s, l)) << s.error;
    EXPECT_TRUE(ends_with(1));
    EXPECT_EQ(row_text(s, 0).find("VOR SCIENCE is already running in this folder (process 4321)."), 0u)
        << screen_dump(s);
    EXPECT_FALSE(s.entered_alternate_screen);
    close(held);
}

}  // namespace
