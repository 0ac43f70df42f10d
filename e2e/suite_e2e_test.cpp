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
#include <fstream>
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
    std::string workspace;  // where the launcher puts the content and the score file

    void SetUp() override
    {
        ASSERT_TRUE(make_dir("suite_e2e", 60));
        workspace = dir + "/data/vorscience";
    }

    ::testing::AssertionResult start(const std::string &term = "vt100")
    {
        launch l;
        l.program = LAUNCHER;
        l.args = {PROGRAM_DIR, CONTENT_DIR};
        l.directory = dir;
        l.environment = {"XDG_DATA_HOME=" + dir + "/data", "TERM=" + term};
        if (!start_session(s, l)) return ::testing::AssertionFailure() << s.error;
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

}  // namespace
