// vorscore as a student meets it: the real program on a terminal, its help
// pages, the result screen, and the printer. Printing goes to a CUPS spooler
// of the test's own: cupsd on a socket in the case's directory, with
// file-backed queues whose filter passes a text/plain job through unchanged, so
// that the file holds exactly the bytes of the job.
#include "e2e/base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// The colours in use: CYAN (attribute 3) the figures, LIGHT_GREY (attribute
// 7) the text, RED (attribute 4) the printer notices, LIGHT_GREEN (attribute
// 10) P R I N T I N G.

// The result window spans rows 0-24 and columns 0-78; window position (r, c)
// is screen position (r + 1, c + 1). The help window spans rows 1-23 and
// columns 1-77, its text from row 2, column 2. The printer window spans rows
// 19-23 and columns 25-55.
constexpr int PRINTING_ROW = 21, PRINTING_COL = 33;
constexpr int NOTICE_ROW = 21, NOTICE_COL = 28;
constexpr int CONTINUE_ROW = 22;

const char TITLE[] = " VOR SCIENCE - [Score & Analysis] ";
const char KEY_LINE[] = "<ESC> EXIT :  <F9> PRINT";
const char HEADING[] = "     TOPIC                        QUESTIONS   CORRECT   PERCENT  ";
const char PRINTING[] = "P R I N T I N G";
const char NOT_SELECTED[] = " PRINTER NOT SELECTED";
const char BUSY[] = "     PRINTER BUSY";
const char CONTINUE[] = "<Space Bar to Continue>";

// The answer key of the cases: 15 questions of topic 1, 18 of topic 2, 7 of 3.
const std::string KEY = "2113241142313312433124433324133323432133";
const std::string TOPICS = "1112221113332221112223322211122211133222";
const std::string KEY_FILE = "VOR SCIENCE answer key\n" + KEY + TOPICS + "\n";

// The student's answers: all as the key but for questions 1, 6, 11, 16, 21,
// 26 and 31 (topics 1, 2, 3, 2, 2, 2, 2): skipped, unseen and wrong choices.
std::string answers_33()
{
    std::string a = KEY;
    a[0] = '9';
    a[5] = '0';
    a[10] = '9';
    a[15] = static_cast<char>('1' + (KEY[15] - '0') % 4);
    a[20] = '0';
    a[25] = static_cast<char>('1' + (KEY[25] - '0') % 4);
    a[30] = '9';
    return a;
}
std::string score_file(const std::string &answers)
{
    return "Maria Lopez\r\n0000\r\n0000\r\n4\r\n99\r\n" + answers;
}

// The report of answers_33 as the printer is to receive it.
const std::string REPORT =
    "      VOR SCIENCE - [Score & Analysis]\r\n"
    "\r\n"
    "STUDENT: Maria Lopez\r\n"
    "\r\n"
    "\r\n"
    "   Total Questions      = 40\r\n"
    "   Questions Correct    = 33\r\n"
    "   Questions Incorrect  =  7\r\n"
    "   Percent Correct      = 82.5\r\n"
    "\r\n"
    "     TOPIC                         QUESTIONS   CORRECT  PERCENT\r\n"
    "  Data Representation                  15        13      86.7\r\n"
    "  Research Summaries                   18        14      77.8\r\n"
    "  Conflicting Viewpoints                7         6      85.7\r\n"
    "\r\n";

// Help pages: page 0 is lines 2 to 4, page 1 lines 5 and 6.
const std::string HELP_FILE = "  2  5" + std::string(21, ' ') + "  4  6\n"
                              "{ SCORE HELP }\n"
                              "The first page of the help.\n"
                              "F9 shows the keys.\n"
                              "@KEYS}\n"
                              "The second page of the help.\n";
const char HELP_FIRST[] = "The first page of the help.";
const char HELP_SECOND[] = "The second page of the help.";

std::string horizontal_line(int n)
{
    std::string line;
    for (int i = 0; i < n; i++) line += "─";
    return line;
}

void pause_ms(int ms) { usleep(static_cast<useconds_t>(ms) * 1000); }

// The program hands a print job to a detached process of its own, which keeps
// trying for up to a minute. Once its parent has gone it is handed to the
// nearest subreaper, which each case's test process makes itself: so the test
// can wait for all the program left behind, and then know whether it printed.
// The processes of this test process but those kept; true when all have
// ended (and are reaped) within timeout_ms.
bool strays_ended(const std::set<pid_t> &keep, int timeout_ms)
{
    long long until = now_ns() + static_cast<long long>(timeout_ms) * 1000000;
    for (;;) {
        bool running = false;
        for (const auto &entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const std::string stat = read_bytes(entry.path().string() + "/stat");
            size_t close = stat.rfind(')');
            if (close == std::string::npos) continue;
            int ppid = 0;
            char state = 0;
            if (sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2 || ppid != getpid()) continue;
            pid_t pid = static_cast<pid_t>(std::stol(name));
            if (keep.count(pid)) continue;
            if (waitpid(pid, nullptr, WNOHANG) != pid) running = true;
        }
        if (!running) return true;
        if (now_ns() > until) return false;
        pause_ms(20);
    }
}
constexpr int JOB_GIVES_UP_MS = 65000;  // the program's detached job gives up after a minute

// A program of the CUPS packages, wherever the system keeps it.
std::string tool(const std::string &name)
{
    std::string dirs = "/usr/sbin:/usr/bin:/sbin:/bin";
    if (const char *path = getenv("PATH")) dirs = std::string(path) + ":" + dirs;
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

struct command_result {
    int status = -1;
    std::string output;
};
command_result run_command(const std::string &command)
{
    command_result r;
    FILE *p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// ---- the test's own spooler -----------------------------------------------------

// cupsd with a private configuration in dir: a socket there, every path in
// there, and queues that write each job to a file ("printed-NAME") through a
// pass-through filter that also keeps a copy of every job ("jobs/job-N") and
// the job's document format ("jobs/type-N").
struct spooler {
    std::string dir;
    pid_t pid = -1;
    std::string error;

    std::string socket() const { return dir + "/cups.sock"; }
    std::string printed(const std::string &queue) const { return dir + "/printed-" + queue; }

    ~spooler() { stop(); }

    bool fail(const std::string &what)
    {
        error = what + "\n--- cupsd error log:\n" + read_bytes(dir + "/log/error_log") + "\n--- cupsd output:\n" +
                read_bytes(dir + "/log/cupsd.out");
        return false;
    }

    bool start(const std::string &where)
    {
        dir = where;
        std::string cupsd = tool("cupsd");
        if (cupsd.empty() || tool("lpadmin").empty() || tool("lpstat").empty())
            return fail("cupsd, lpadmin or lpstat not found: install cups-daemon and cups-client");
        for (const char *sub : {"spool", "tmp", "state", "cache", "log", "jobs"}) fs::create_directories(dir + "/" + sub);
        // As root, cupsd runs the filter as its own user and wants the
        // filter and the directories on its way owned by root and writable by
        // nobody else; the filter's copies go into a directory anyone may write.
        chmod(dir.c_str(), 0755);
        chmod((dir + "/jobs").c_str(), 01777);
        const struct group *g = getgrgid(getgid());
        std::string group = g ? g->gr_name : std::to_string(getgid());
        write_bytes(dir + "/cups-files.conf", "ServerRoot " + dir + "\nRequestRoot " + dir + "/spool\nTempDir " + dir +
                                                  "/tmp\nStateDir " + dir + "/state\nCacheDir " + dir +
                                                  "/cache\nErrorLog " + dir + "/log/error_log\nAccessLog " + dir +
                                                  "/log/access_log\nPageLog " + dir + "/log/page_log\nPrintcap " +
                                                  dir + "/printcap\nSystemGroup " + group + "\nFileDevice Yes\n");
        write_bytes(dir + "/cupsd.conf", "Listen " + socket() +
                                             "\nLogLevel info\nBrowsing Off\nWebInterface No\n"
                                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
        write_bytes(dir + "/passthru", "#!/bin/sh\n"
                                       "# The job's bytes unchanged, and a copy of them for the test.\n"
                                       "printf '%s' \"$CONTENT_TYPE\" >\"" +
                                           dir + "/jobs/type-$1\"\n"
                                                 "if [ -n \"$6\" ]; then exec <\"$6\"; fi\n"
                                                 "exec tee \"" +
                                           dir + "/jobs/job-$1\"\n");
        chmod((dir + "/passthru").c_str(), 0755);
        write_bytes(dir + "/file.ppd", "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                                       "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
                                       "*PCFileName: \"FILE.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(File)\"\n"
                                       "*ModelName: \"File\"\n*ShortNickName: \"File\"\n*NickName: \"File\"\n"
                                       "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
                                       "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
                                       "*TTRasterizer: Type42\n*cupsVersion: 2.4\n"
                                       "*cupsFilter: \"text/plain 0 " +
                                           dir +
                                           "/passthru\"\n"
                                           "*OpenUI *PageSize: PickOne\n*DefaultPageSize: Letter\n"
                                           "*PageSize Letter: \"\"\n*CloseUI: *PageSize\n"
                                           "*DefaultImageableArea: Letter\n*ImageableArea Letter: \"0 0 612 792\"\n"
                                           "*DefaultPaperDimension: Letter\n*PaperDimension Letter: \"612 792\"\n");

        // The commands of this test talk to this spooler, as the program does.
        setenv("CUPS_SERVER", socket().c_str(), 1);

        std::string conf = dir + "/cupsd.conf", files = dir + "/cups-files.conf", out = dir + "/log/cupsd.out";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const char *argv[] = {cupsd.c_str(), "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
        int rc = posix_spawn(&pid, cupsd.c_str(), &actions, nullptr, const_cast<char *const *>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            pid = -1;
            return fail(std::string("cannot start cupsd: ") + strerror(rc));
        }
        // Ready once the scheduler answers (lpstat's exit status does not tell)
        // while the process is still there.
        for (int tries = 0; tries < 300; tries++) {
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return fail("cupsd ended at start");
            }
            if (run_command(tool("lpstat") + " -r").output.find("scheduler is running") != std::string::npos)
                return true;
            pause_ms(50);
        }
        return fail("cupsd does not answer");
    }

    bool add_queue(const std::string &name)
    {
        command_result r = run_command(tool("lpadmin") + " -p " + name + " -E -v file:" + printed(name) + " -P " +
                                       dir + "/file.ppd");
        if (r.status != 0) return fail("lpadmin -p " + name + ": " + r.output);
        return true;
    }

    bool admin(const std::string &command)
    {
        std::string program = command.substr(0, command.find(' '));
        command_result r = run_command(tool(program) + command.substr(program.size()));
        if (r.status != 0) return fail(command + ": " + r.output);
        return true;
    }

    // Jobs the spooler has finished, and all it knows of.
    int jobs(const char *which) const
    {
        std::string out = run_command(tool("lpstat") + " -W " + which + " -o").output;
        return static_cast<int>(std::count(out.begin(), out.end(), '\n'));
    }

    bool wait_for_completed_jobs(int n)
    {
        for (int tries = 0; tries < 500; tries++) {
            if (jobs("completed") >= n) return true;
            pause_ms(20);
        }
        return fail("expected " + std::to_string(n) + " completed jobs; lpstat -W all -o:\n" +
                    run_command(tool("lpstat") + " -W all -o").output);
    }

    std::string job_copy(int n) const { return read_bytes(dir + "/jobs/job-" + std::to_string(n)); }
    std::string job_type(int n) const { return read_bytes(dir + "/jobs/type-" + std::to_string(n)); }

    void signal(int sig) const
    {
        if (pid > 0) kill(pid, sig);
    }

    // Stops cupsd by its PID and waits for it.
    void stop()
    {
        if (pid <= 0) return;
        kill(pid, SIGCONT);
        kill(pid, SIGTERM);
        for (int tries = 0; tries < 250; tries++) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return;
            }
            pause_ms(20);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

// ---- the cases -----------------------------------------------------------------------

class Vorscore : public program_test {
protected:
    spooler cups;
    std::string program = VORSCORE_PROGRAM;  // what start() runs

    void SetUp() override
    {
        // A short directory name: the spooler's socket lives in it.
        ASSERT_TRUE(make_dir("vorscore-e2e", 60));
        chmod(dir.c_str(), 0755);
        write_file("as_vor.dat", KEY_FILE);
        write_file("vor_ss.hlp", HELP_FILE);
        write_file("ss_vor.dat", score_file(answers_33()));
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        // lpstat and lpadmin of the test see what the program sees
        setenv("HOME", dir.c_str(), 1);
        unsetenv("PRINTER");
        unsetenv("LPDEST");
        unsetenv("CUPS_SERVER");
    }

    void TearDown() override
    {
        stop_session(s);
        cups.stop();
        program_test::TearDown();
    }

    ::testing::AssertionResult start_spooler(const std::vector<std::string> &queues = {"vorprint"},
                                             const std::string &default_queue = "vorprint")
    {
        if (!cups.start(dir + "/cups")) return ::testing::AssertionFailure() << cups.error;
        for (const std::string &q : queues)
            if (!cups.add_queue(q)) return ::testing::AssertionFailure() << cups.error;
        if (!default_queue.empty() && !cups.admin("lpadmin -d " + default_queue))
            return ::testing::AssertionFailure() << cups.error;
        return ::testing::AssertionSuccess();
    }

    // Starts the program; the spooler, when there is one, is the program's.
    ::testing::AssertionResult start(std::vector<std::string> environment = {}, int rows = 25)
    {
        launch l;
        l.program = program;
        l.directory = dir;
        l.rows = rows;
        if (cups.pid > 0) environment.insert(environment.begin(), "CUPS_SERVER=" + cups.socket());
        l.environment = environment;
        if (!start_session(s, l)) return ::testing::AssertionFailure() << s.error;
        return ::testing::AssertionSuccess();
    }

    // Starts the program and leaves the help for the results.
    ::testing::AssertionResult start_results(const std::vector<std::string> &environment = {})
    {
        ::testing::AssertionResult started = start(environment);
        if (!started) return started;
        if (!shows(HELP_FIRST)) return ::testing::AssertionFailure() << s.error;
        send_text(s, " ");
        if (!shows(KEY_LINE)) return ::testing::AssertionFailure() << s.error;
        return ::testing::AssertionSuccess();
    }

    void press_f9() { send_key(s, static_cast<VTermKey>(VTERM_KEY_FUNCTION(9))); }

    // F9 on the result screen: the notice of printer_ready instead of
    // P R I N T I N G, keys other than Space doing nothing, and after Space the
    // results as they were.
    void expect_notice(const std::string &notice)
    {
        frame before = capture(s);
        press_f9();
        ASSERT_TRUE(shows(notice)) << "expected the notice \"" << notice << "\"";
        ASSERT_TRUE(shows(CONTINUE));
        frame f = capture(s);
        EXPECT_EQ(frame_text(f, NOTICE_ROW, NOTICE_COL, static_cast<int>(notice.size())), notice) << frame_dump(f);
        EXPECT_EQ(frame_text(f, CONTINUE_ROW, NOTICE_COL, 23), CONTINUE) << frame_dump(f);
        EXPECT_EQ(frame_cell(f, NOTICE_ROW, NOTICE_COL + 9).fg, RED);
        EXPECT_EQ(frame_cell(f, CONTINUE_ROW, NOTICE_COL).fg, RED);
        EXPECT_FALSE(frame_find(f, PRINTING, nullptr, nullptr)) << "the notice takes P R I N T I N G's place";
        EXPECT_EQ(frame_text(f, 19, 25, 31), "┌" + horizontal_line(29) + "┐") << "the printer window's frame";

        // Only Space goes on: Esc does not leave here, F9 does not print.
        send_key(s, VTERM_KEY_ENTER);
        send_key(s, VTERM_KEY_ESCAPE);
        send_text(s, "x");
        press_f9();
        ASSERT_TRUE(wait_quiet(s, 300)) << s.error;
        EXPECT_TRUE(is_running(s));
        EXPECT_EQ(frame_row_text(capture(s), NOTICE_ROW), frame_row_text(f, NOTICE_ROW));
        send_text(s, " ");
        ASSERT_TRUE(gone(CONTINUE));
        frame after = capture(s);
        for (int row = 0; row < after.rows; row++)
            EXPECT_EQ(frame_row_text(after, row), frame_row_text(before, row)) << "row " << row << "\n" << frame_dump(after);
    }
};

// ---- the help and the results --------------------------------------------------------------

TEST_F(Vorscore, HelpComesFirstAndF9ShowsItsSecondPage)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(shows(HELP_FIRST));
    frame f = capture(s);
    EXPECT_EQ(frame_text(f, 1, 1, 1), "┌") << frame_dump(f);
    EXPECT_EQ(frame_text(f, 23, 77, 1), "┘") << frame_dump(f);
    EXPECT_EQ(frame_text(f, 2, 2, 12), " SCORE HELP ") << frame_dump(f);
    EXPECT_EQ(frame_cell(f, 2, 3).bg, LIGHT_GREY) << "'{' shows the heading in reverse video";
    EXPECT_EQ(frame_text(f, 3, 2, 27), HELP_FIRST);
    EXPECT_EQ(frame_text(f, 4, 2, 18), "F9 shows the keys.");
    EXPECT_FALSE(frame_find(f, KEY_LINE, nullptr, nullptr)) << "the results come after the help";
    EXPECT_FALSE(frame_find(f, HELP_SECOND, nullptr, nullptr));

    // Keys other than Space and F9 leave the first page as it is; Esc does not leave.
    send_key(s, VTERM_KEY_ENTER);
    send_key(s, VTERM_KEY_ESCAPE);
    send_text(s, "q");
    send_key(s, static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));
    ASSERT_TRUE(wait_quiet(s, 300));
    EXPECT_TRUE(is_running(s));
    EXPECT_EQ(frame_row_text(capture(s), 3), frame_row_text(f, 3));

    press_f9();
    ASSERT_TRUE(shows(HELP_SECOND));
    frame second = capture(s);
    EXPECT_EQ(frame_text(second, 2, 2, 4), "KEYS");
    EXPECT_EQ(frame_cell(second, 2, 2).fg, 11) << "'@' shows yellow";
    EXPECT_FALSE(frame_find(second, HELP_FIRST, nullptr, nullptr)) << frame_dump(second);
    // F9 again, and other keys, keep the second page
    press_f9();
    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(wait_quiet(s, 300));
    EXPECT_TRUE(screen_contains(s, HELP_SECOND));

    send_text(s, " ");  // back to the first page
    ASSERT_TRUE(shows(HELP_FIRST));
    EXPECT_FALSE(screen_contains(s, HELP_SECOND));
    EXPECT_FALSE(screen_contains(s, KEY_LINE));
    send_text(s, " ");  // leaves the help
    ASSERT_TRUE(shows(KEY_LINE));
    EXPECT_FALSE(screen_contains(s, HELP_FIRST));
}

TEST_F(Vorscore, ResultScreen)
{
    ASSERT_TRUE(start_results());
    frame f = capture(s);
    const std::string dump = frame_dump(f);
    int row = -1, col = -1;
    ASSERT_TRUE(frame_find(f, TITLE, &row, &col)) << dump;
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 22);
    EXPECT_EQ(frame_text(f, 0, 0, 1), "┌");
    EXPECT_EQ(frame_text(f, 24, 78, 1), "┘");

    struct text_case {
        int row, col;
        std::string text;
        int colour;
    };
    const text_case texts[] = {
        {1, 2, "STUDENT: ", LIGHT_GREY},
        {1, 12, "Maria Lopez", CYAN},
        {3, 12, "Total Questions     = ", LIGHT_GREY},
        {3, 36, "40", CYAN},
        {4, 12, "Questions Correct   = ", LIGHT_GREY},
        {4, 36, "33", CYAN},
        {5, 12, "Questions Incorrect = ", LIGHT_GREY},
        {5, 36, " 7", CYAN},
        {6, 12, "Percent Correct     = ", LIGHT_GREY},
        {6, 36, "82.5", CYAN},
        {8, 1, HEADING, LIGHT_GREY},
        {9, 1, "  Data Representation                 15        13       86.7     ", CYAN},
        {10, 1, "  Research Summaries                  18        14       77.8     ", CYAN},
        {11, 1, "  Conflicting Viewpoints               7         6       85.7     ", CYAN},
        {23, 1, KEY_LINE, LIGHT_GREY},
    };
    for (const text_case &t : texts) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(frame_text(f, t.row, t.col, static_cast<int>(t.text.size())), t.text) << dump;
        size_t first = t.text.find_first_not_of(' ');
        EXPECT_EQ(frame_cell(f, t.row, t.col + static_cast<int>(first)).fg, t.colour);
    }
    // Counting from the window's first column (screen column 1).
    EXPECT_EQ(frame_text(f, 8, 1 + 34, 9), "QUESTIONS");
    EXPECT_EQ(frame_text(f, 8, 1 + 46, 7), "CORRECT");
    EXPECT_EQ(frame_text(f, 8, 1 + 56, 7), "PERCENT");
    for (int r = 12; r <= 22; r++) EXPECT_EQ(frame_row_text(f, r), "│" + std::string(77, ' ') + "│ ") << dump;

    // Keys without meaning here change nothing.
    send_text(s, " ");
    send_key(s, VTERM_KEY_ENTER);
    send_text(s, "d");
    send_key(s, VTERM_KEY_DOWN);
    send_key(s, static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));
    send_key(s, static_cast<VTermKey>(VTERM_KEY_FUNCTION(8)));
    ASSERT_TRUE(wait_quiet(s, 300));
    EXPECT_TRUE(is_running(s));
    frame after = capture(s);
    for (int r = 0; r < after.rows; r++) EXPECT_EQ(frame_row_text(after, r), frame_row_text(f, r)) << "row " << r;

    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
}

struct figures_case {
    const char *name;
    std::string key_file;
    std::string answers;
    const char *correct, *incorrect, *percent;  // as shown from window column 34
    const char *topic_lines[3];
};
void PrintTo(const figures_case &c, std::ostream *os) { *os << c.name; }

class Figures : public Vorscore, public ::testing::WithParamInterface<figures_case> {};

TEST_P(Figures, AsShown)
{
    const figures_case &c = GetParam();
    write_file("as_vor.dat", c.key_file);
    write_file("ss_vor.dat", score_file(c.answers));
    ASSERT_TRUE(start_results());
    frame f = capture(s);
    EXPECT_EQ(frame_text(f, 4, 36, 3), c.correct) << frame_dump(f);
    EXPECT_EQ(frame_text(f, 5, 36, 3), c.incorrect) << frame_dump(f);
    EXPECT_EQ(frame_text(f, 6, 36, 6), c.percent) << frame_dump(f);
    for (int t = 0; t < 3; t++) EXPECT_EQ(frame_text(f, 9 + t, 1, 66), c.topic_lines[t]) << frame_dump(f);
    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
}

INSTANTIATE_TEST_SUITE_P(
    Vorscore, Figures,
    ::testing::Values(
        figures_case{"all_correct",
                     KEY_FILE,
                     KEY,
                     "40 ",
                     " 0 ",
                     "100.0 ",
                     {"  Data Representation                 15        15      100.0     ",
                      "  Research Summaries                  18        18      100.0     ",
                      "  Conflicting Viewpoints               7         7      100.0     "}},
        figures_case{"none_correct",
                     KEY_FILE,
                     std::string(20, '9') + std::string(20, '0'),
                     " 0 ",
                     "40 ",
                     " 0.0  ",
                     {"  Data Representation                 15         0        0.0     ",
                      "  Research Summaries                  18         0        0.0     ",
                      "  Conflicting Viewpoints               7         0        0.0     "}},
        figures_case{"one_correct", KEY_FILE, KEY.substr(0, 1) + std::string(39, '9'), " 1 ", "39 ", " 2.5  ",
                     {"  Data Representation                 15         1        6.7     ",
                      "  Research Summaries                  18         0        0.0     ",
                      "  Conflicting Viewpoints               7         0        0.0     "}},
        // no question of topic 3 in the key: its percentage is 0.0
        figures_case{"a_topic_without_questions",
                     "key\n" + KEY + std::string(20, '1') + std::string(20, '2') + "\n",
                     KEY,
                     "40 ",
                     " 0 ",
                     "100.0 ",
                     {"  Data Representation                 20        20      100.0     ",
                      "  Research Summaries                  20        20      100.0     ",
                      "  Conflicting Viewpoints               0         0        0.0     "}}),
    [](const ::testing::TestParamInfo<figures_case> &info) { return std::string(info.param.name); });

struct fatal_case {
    const char *name;
    const char *missing;  // a file taken away, or
    const char *written;  // a file written with these bytes
    std::string bytes;
    const char *message;
};
void PrintTo(const fatal_case &c, std::ostream *os) { *os << c.name; }

class Fatal : public Vorscore, public ::testing::WithParamInterface<fatal_case> {};

TEST_P(Fatal, StopsWithTheMessage)
{
    const fatal_case &c = GetParam();
    if (c.missing) fs::remove(dir + "/" + c.missing);
    if (c.written) write_file(c.written, c.bytes);
    ASSERT_TRUE(start({}, 30));
    ASSERT_TRUE(ends_with(FAILED));
    frame f = capture(s);
    std::string line = std::string("ERROR : ") + c.message;
    for (int r = 0; r < 23; r++) EXPECT_EQ(frame_row_text(f, r), line + std::string(80 - line.size(), ' ')) << frame_dump(f);
    EXPECT_EQ(frame_row_text(f, 23), std::string(80, ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Vorscore, Fatal,
    ::testing::Values(fatal_case{"no_key_file", "as_vor.dat", nullptr, "", "can't open file KEY_FILE"},
                      fatal_case{"empty_key_file", nullptr, "as_vor.dat", "", "I/O error KEY_FILE"},
                      // damaged keys would grade silently: 0 of 40, or a few
                      fatal_case{"a_key_of_noise", nullptr, "as_vor.dat", noise(300, 7), "I/O error KEY_FILE"},
                      fatal_case{"a_key_cut_among_the_answers", nullptr, "as_vor.dat", "key\n" + KEY.substr(0, 30),
                                 "I/O error KEY_FILE"},
                      fatal_case{"a_line_end_between_the_answers_and_the_topics", nullptr, "as_vor.dat",
                                 "key\n" + KEY + "\n" + TOPICS + "\n", "I/O error KEY_FILE"},
                      fatal_case{"no_score_file", "ss_vor.dat", nullptr, "", "can't open file READ_SCORES"},
                      fatal_case{"a_score_file_of_noise", nullptr, "ss_vor.dat", noise(300, 11), "I/O error READ_SCORES"},
                      fatal_case{"no_help_file", "vor_ss.hlp", nullptr, "", "can't open file HELP_FILE"}),
    [](const ::testing::TestParamInfo<fatal_case> &info) { return std::string(info.param.name); });

// ---- printing ----------------------------------------------------------------------------

TEST_F(Vorscore, F9PrintsTheReportAsOneTextJobAndTwiceAsTwoIdenticalJobs)
{
    ASSERT_TRUE(start_spooler());
    // No program to run on the PATH: the job goes through the library.
    fs::create_directory(dir + "/no-programs");
    ASSERT_TRUE(start_results({"PATH=" + dir + "/no-programs"}));
    frame table = capture(s);

    for (int job = 1; job <= 2; job++) {
        SCOPED_TRACE(job);
        press_f9();
        ASSERT_TRUE(shows(PRINTING));
        frame f = capture(s);
        EXPECT_EQ(frame_text(f, PRINTING_ROW, PRINTING_COL, 15), PRINTING) << frame_dump(f);
        EXPECT_EQ(frame_cell(f, PRINTING_ROW, PRINTING_COL).fg, LIGHT_GREEN);
        EXPECT_EQ(frame_text(f, 19, 25, 1), "┌");
        EXPECT_EQ(frame_text(f, 23, 55, 1), "┘");
        ASSERT_TRUE(gone(PRINTING));
        // the table again, the results as they were
        frame after = capture(s);
        for (int r = 0; r < after.rows; r++)
            EXPECT_EQ(frame_row_text(after, r), frame_row_text(table, r)) << "row " << r << "\n" << frame_dump(after);
        ASSERT_TRUE(cups.wait_for_completed_jobs(job)) << cups.error;
        EXPECT_EQ(cups.job_copy(job), REPORT);
        EXPECT_EQ(cups.job_type(job), "text/plain");
        EXPECT_EQ(read_bytes(cups.printed("vorprint")), REPORT) << "the queue's file holds exactly the report";
    }
    EXPECT_EQ(cups.job_copy(1), cups.job_copy(2));
    EXPECT_EQ(cups.jobs("all"), 2) << "one job for each F9";
    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
}

// The report command prints through the same printer module and spooler: the
// class's item analysis as one text job with CR LF line ends, exactly the page
// it writes on standard output; several students' pages as one job, each
// exactly the page F9 prints, a form feed between them.
TEST_F(Vorscore, TheReportCommandPrintsTheClassAndTheStudentsPages)
{
    ASSERT_TRUE(start_spooler());
    for (const char *student : {"a", "b"}) {
        fs::create_directories(dir + "/class/" + student);
        write_file(std::string("class/") + student + "/ss_vor.dat", score_file(answers_33()));
    }
    const std::string report = "CUPS_SERVER=" + cups.socket() + " " VORREPORT_PROGRAM " " + dir + " " + dir +
                               " --class-folder " + dir + "/class";
    command_result page = run_command(report + " --class");
    ASSERT_EQ(page.status, 0) << page.output;
    std::string page_crlf;
    for (char c : page.output) page_crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);

    command_result printed = run_command(report + " --class --print");
    EXPECT_EQ(printed.status, 0) << printed.output;
    EXPECT_EQ(printed.output, "") << "nothing on the terminal";
    ASSERT_TRUE(cups.wait_for_completed_jobs(1)) << cups.error;
    EXPECT_EQ(cups.job_copy(1), page_crlf);
    EXPECT_EQ(cups.job_type(1), "text/plain");
    EXPECT_NE(page.output.find("   Students             =  2\n"), std::string::npos) << page.output;

    printed = run_command(report + " --print");
    EXPECT_EQ(printed.status, 0) << printed.output;
    ASSERT_TRUE(cups.wait_for_completed_jobs(2)) << cups.error;
    EXPECT_EQ(cups.job_copy(2), REPORT + "\f" + REPORT);
    EXPECT_EQ(cups.jobs("all"), 2) << "one job for each command";
}

struct not_selected_case {
    const char *name;
    std::vector<std::string> queues;
    std::string default_queue;
    std::string make_not_ready;  // an administration command, or ""
    std::vector<std::string> environment;
    std::string make_ready;      // after the notice: then F9 prints, or ""
};
void PrintTo(const not_selected_case &c, std::ostream *os) { *os << c.name; }

class NotSelected : public Vorscore, public ::testing::WithParamInterface<not_selected_case> {};

TEST_P(NotSelected, ShowsTheNoticeAndPrintsNothing)
{
    const not_selected_case &c = GetParam();
    ASSERT_TRUE(start_spooler(c.queues, c.default_queue));
    if (!c.make_not_ready.empty()) {
        ASSERT_TRUE(cups.admin(c.make_not_ready)) << cups.error;
    }
    ASSERT_TRUE(start_results(c.environment));
    expect_notice(NOT_SELECTED);
    ASSERT_TRUE(strays_ended({s.pid, cups.pid}, JOB_GIVES_UP_MS)) << "a process of the program lives on";
    EXPECT_EQ(cups.jobs("all"), 0) << "nothing is printed";
    EXPECT_FALSE(fs::exists(cups.dir + "/jobs/job-1"));
    if (!c.make_ready.empty()) {
        // no retry of its own: a new F9 starts over
        ASSERT_TRUE(cups.admin(c.make_ready)) << cups.error;
        press_f9();
        ASSERT_TRUE(shows(PRINTING));
        ASSERT_TRUE(gone(PRINTING));
        ASSERT_TRUE(cups.wait_for_completed_jobs(1)) << cups.error;
        EXPECT_EQ(cups.job_copy(1), REPORT);
    }
    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
}

INSTANTIATE_TEST_SUITE_P(
    Vorscore, NotSelected,
    ::testing::Values(
        not_selected_case{"rejecting_jobs", {"vorprint"}, "vorprint", "cupsreject vorprint", {}, "cupsaccept vorprint"},
        not_selected_case{"stopped", {"vorprint"}, "vorprint", "cupsdisable vorprint", {}, "cupsenable vorprint"},
        not_selected_case{"no_destination", {}, "", "", {}, ""},
        not_selected_case{"queues_but_no_default", {"vorprint"}, "", "", {}, "lpadmin -d vorprint"},
        not_selected_case{"LPDEST_names_no_queue", {"vorprint"}, "vorprint", "", {"LPDEST=nosuch"}, ""}),
    [](const ::testing::TestParamInfo<not_selected_case> &info) { return std::string(info.param.name); });

// A spooler that takes the connection but never answers (stopped): libcups'
// own calls would wait a minute or more on it; the notice must come within
// about a second, and the keys work after it. The wait
// for the notice is the hang check: it allows a few times the second.
TEST_F(Vorscore, BusyWhenTheSpoolerDoesNotAnswer)
{
    ASSERT_TRUE(start_spooler());
    ASSERT_TRUE(start_results());
    cups.signal(SIGSTOP);
    long long pressed = now_ns();
    press_f9();
    ASSERT_TRUE(shows(BUSY, 3000)) << "the screen hangs on a spooler that does not answer";
    long long notice_ms = (now_ns() - pressed) / 1000000;
    RecordProperty("busy_notice_ms", static_cast<int>(notice_ms));
    printf("the notice came %lld ms after F9\n", notice_ms);
    ASSERT_TRUE(shows(CONTINUE));
    EXPECT_EQ(text_at(s, NOTICE_ROW, NOTICE_COL, 17), BUSY);
    EXPECT_EQ(cell_at(s, NOTICE_ROW, NOTICE_COL + 5).fg, RED);
    send_text(s, " ");
    ASSERT_TRUE(gone(CONTINUE));
    // the next F9 asks again, and is as quick
    pressed = now_ns();
    press_f9();
    ASSERT_TRUE(shows(BUSY, 3000));
    printf("again %lld ms\n", (now_ns() - pressed) / 1000000);
    send_text(s, " ");
    ASSERT_TRUE(gone(CONTINUE));
    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    cups.signal(SIGCONT);
    ASSERT_TRUE(strays_ended({cups.pid}, JOB_GIVES_UP_MS)) << "a process of the program lives on";
    EXPECT_EQ(cups.jobs("all"), 0) << "nothing is printed";
}

// The printer backend missing at run time (a library it needs is not there):
// no printer to select, even with a spooler ready to print; nothing crashes.
TEST_F(Vorscore, WithoutThePrinterBackendThePrinterIsNotSelected)
{
    ASSERT_TRUE(start_spooler());
    const std::string bin = dir + "/bin";
    fs::create_directory(bin);
    program = bin + "/vorscore";
    fs::copy_file(VORSCORE_PROGRAM, program);
    ASSERT_TRUE(start_results());
    expect_notice(NOT_SELECTED);
    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(cups.jobs("all"), 0);
}

// A spooler that has ended leaves nothing to wait for: no printer is selected.
TEST_F(Vorscore, NotSelectedWhenTheSpoolerIsGone)
{
    ASSERT_TRUE(start_spooler());
    ASSERT_TRUE(start_results());
    cups.stop();
    expect_notice(NOT_SELECTED);
    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
}

// ---- which destination -----------------------------------------------------------------

// The destination `lp` would print on: LPDEST, then PRINTER (but not "lp"),
// then the Default line of the user's lpoptions, then the spooler's default.
struct destination_case {
    const char *name;
    std::vector<std::string> environment;
    std::string lpoptions;      // the user's ~/.cups/lpoptions, or ""
    std::string default_queue;  // the spooler's, or ""
    std::string printed_on;
};
void PrintTo(const destination_case &c, std::ostream *os) { *os << c.name; }

class Destination : public Vorscore, public ::testing::WithParamInterface<destination_case> {};

TEST_P(Destination, IsChosenAsLpChoosesIt)
{
    const destination_case &c = GetParam();
    ASSERT_TRUE(start_spooler({"vorprint", "other"}, c.default_queue));
    if (!c.lpoptions.empty()) {
        fs::create_directories(dir + "/.cups");
        write_file(".cups/lpoptions", c.lpoptions);
    }
    ASSERT_TRUE(start_results(c.environment));
    press_f9();
    ASSERT_TRUE(shows(PRINTING));
    ASSERT_TRUE(gone(PRINTING));
    ASSERT_TRUE(cups.wait_for_completed_jobs(1)) << cups.error;
    const std::string unused = c.printed_on == "vorprint" ? "other" : "vorprint";
    EXPECT_EQ(read_bytes(cups.printed(c.printed_on)), REPORT);
    EXPECT_FALSE(fs::exists(cups.printed(unused))) << "printed on " << unused;
}

INSTANTIATE_TEST_SUITE_P(
    Vorscore, Destination,
    ::testing::Values(
        destination_case{"the_spoolers_default", {}, "", "other", "other"},
        destination_case{"LPDEST", {"LPDEST=vorprint"}, "", "other", "vorprint"},
        destination_case{"PRINTER", {"PRINTER=vorprint"}, "", "other", "vorprint"},
        destination_case{"LPDEST_before_PRINTER", {"LPDEST=vorprint", "PRINTER=other"}, "", "", "vorprint"},
        destination_case{"PRINTER_lp_is_no_choice", {"PRINTER=lp"}, "", "other", "other"},
        destination_case{"the_users_lpoptions", {}, "Default vorprint\n", "other", "vorprint"},
        destination_case{"the_environment_before_lpoptions", {"PRINTER=other"}, "Default vorprint\n", "", "other"}),
    [](const ::testing::TestParamInfo<destination_case> &info) { return std::string(info.param.name); });

// A printer that says it is ready but whose spooler will not take the job: the
// student is told, not left to think the report was printed. Run on the
// headless display, whose printer reports the status it is given.
TEST_F(Vorscore, AJobTheSpoolerWillNotTakeIsReported)
{
    write_file("keys", "<Space><F9>");
    std::string command = "cd " + dir + " && VOR_HEADLESS=keys VOR_HEADLESS_SCREEN=screen VOR_HEADLESS_PRINTER=144" +
                          " CUPS_SERVER=" + dir + "/nobody-listens.sock " + VORSCORE_PROGRAM + " >/dev/null 2>&1";
    int status = system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 75) << "waits for the Space bar under the notice";
    const std::string screen = read_bytes(dir + "/screen");
    EXPECT_NE(screen.find("PRINTING FAILED"), std::string::npos) << screen;
    EXPECT_NE(screen.find("<Space Bar to Continue>"), std::string::npos) << screen;
}

}  // namespace
