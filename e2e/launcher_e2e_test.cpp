// The vorscience launcher (scripts/launch.sh) on a real terminal: what it says
// before the suite starts when the terminal will not do, that it starts the
// suite in the student's workspace when it will, and its command line. The
// suite's first program is stood in for by fake_child, which records how it
// was started and waits for a line typed on the terminal.
#include "e2e/fixture.h"
#include "e2e/harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// A folder of the case's own: programs/ (the stand-in as each of the nine
// programs, the real vorreport) and home/, the HOME of the launcher.
class Launcher : public ::testing::Test {
protected:
    std::string dir, programs, home;
    void SetUp() override
    {
        dir = make_temp_dir(temp_base() + "/launcher_e2e." + std::to_string(getpid()) + ".XXXXXX");
        ASSERT_FALSE(dir.empty());
        programs = dir + "/programs";
        home = dir + "/home";
        fs::create_directories(programs);
        fs::create_directories(home);
        for (const char *program :
             {"vorstart", "vormenu", "vorskmnu", "vortest", "vorexpl", "vortutor", "vorskill", "vorscore", "vorname"})
            fs::copy_file(FAKE_CHILD_PROGRAM, programs + "/" + program);
        fs::copy_file(VORREPORT_PROGRAM, programs + "/vorreport");
    }
    void TearDown() override { remove_dir(dir); }

    launch on_terminal(int rows, int cols, const std::string &term = "TERM=xterm-256color")
    {
        launch l;
        l.program = LAUNCHER;
        l.args = {programs, CONTENT_DIR};
        l.directory = home;
        l.environment = {term, "FAKE_CHILD_LOG=" + dir + "/started.log"};
        l.rows = rows;
        l.cols = cols;
        return l;
    }
    bool suite_started() const { return fs::exists(dir + "/started.log"); }
    std::string started_log() const { return read_bytes(dir + "/started.log"); }
    std::string workspace() const { return home + "/.local/share/vorscience"; }

    // The launcher with its output to files, not to a terminal.
    int run_plain(const std::string &args, std::string *out, std::string *err)
    {
        std::string command = "cd '" + home + "' && HOME='" + home + "' '" LAUNCHER "' '" + programs + "' '" +
                              CONTENT_DIR + "' " + args + " </dev/null >'" + dir + "/out' 2>'" + dir + "/err'";
        int raw = system(command.c_str());
        *out = read_bytes(dir + "/out");
        *err = read_bytes(dir + "/err");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
};

const std::string FRESH_SCORES = "NEW STUDENT\n2100\n2100\n0\n99\n" + std::string(40, '0');

// The screen's first rows as one text: a message longer than a row wraps.
std::string top_text(const session &s, int rows)
{
    std::string text;
    for (int r = 0; r < rows; r++) text += row_text(s, r);
    return text;
}

TEST_F(Launcher, ATerminalThatWillNotDoIsNamedBeforeTheSuiteStarts)
{
    const struct {
        int rows, cols;
        std::string term;
        std::string message;
    } cases[] = {
        {25, 80, "TERM=dumb",
         "vorscience: this terminal (TERM=dumb) cannot show a full screen: start VOR SCIENCE in a terminal window"},
        {25, 80, "TERM",
         "vorscience: TERM is not set, so the terminal's type is unknown: set it (for example "
         "TERM=xterm-256color) and start again"},
    };
    for (const auto &c : cases) {
        session s;
        ASSERT_TRUE(start_session(s, on_terminal(c.rows, c.cols, c.term))) << s.error;
        ASSERT_TRUE(wait_exit(s)) << s.error;
        EXPECT_EQ(s.end.status, 1) << c.message;
        EXPECT_EQ(top_text(s, 3).find(c.message), 0u) << screen_dump(s);
        EXPECT_FALSE(suite_started()) << c.message;
        EXPECT_FALSE(fs::exists(workspace())) << c.message;
    }
}

// A terminal smaller than 80x25 is the suite's own to wait for: the
// launcher starts it all the same.
TEST_F(Launcher, AGoodTerminalStartsTheSuiteInTheWorkspace)
{
    for (auto size : {std::pair<int, int>{25, 80}, {40, 132}, {24, 80}, {20, 40}}) {
        session s;
        ASSERT_TRUE(start_session(s, on_terminal(size.first, size.second))) << s.error;
        ASSERT_TRUE(wait_for_text(s, "stand-in vorstart is running")) << s.error;
        EXPECT_EQ(row_text(s, 0).find("vorscience:"), std::string::npos) << screen_dump(s);
        send_text(s, "\r");
        ASSERT_TRUE(wait_exit(s)) << s.error;
        EXPECT_EQ(s.end.status, 0);
        std::string log = started_log();
        EXPECT_NE(log.find("cwd " + fs::canonical(workspace()).string() + "\n"), std::string::npos) << log;
        // the programs are told where the shipped content is; none of it is copied
        EXPECT_NE(log.find("content " + fs::canonical(CONTENT_DIR).string() + "\n"), std::string::npos) << log;
        EXPECT_EQ(read_bytes(workspace() + "/ss_vor.dat"), FRESH_SCORES);
        EXPECT_EQ(file_names(workspace()), std::set<std::string>{"ss_vor.dat"});
        fs::remove(dir + "/started.log");
    }
}

// Started from the desktop entry, the message waits for Enter: the window
// closes when the launcher ends.
TEST_F(Launcher, WithPauseTheMessageWaitsForEnter)
{
    session s;
    launch l = on_terminal(25, 80, "TERM=dumb");
    l.args.push_back("--pause");
    ASSERT_TRUE(start_session(s, l)) << s.error;
    ASSERT_TRUE(wait_for_text(s, "Press Enter to close this window.")) << s.error;
    EXPECT_EQ(top_text(s, 2).find("vorscience: this terminal (TERM=dumb) cannot show a full screen"), 0u)
        << screen_dump(s);
    EXPECT_TRUE(is_running(s));
    send_text(s, "\r");
    ASSERT_TRUE(wait_exit(s)) << s.error;
    EXPECT_EQ(s.end.status, 1);
    EXPECT_FALSE(suite_started());
}

// Without a description of the terminal the suite goes on as on an xterm, as
// it always has; the launcher says so first, where it stays in sight after
// the suite's own screen has gone.
TEST_F(Launcher, AnUnknownTerminalTypeIsNamedAndTheSuiteStartsAllTheSame)
{
    session s;
    ASSERT_TRUE(start_session(s, on_terminal(25, 80, "TERM=no-such-terminal"))) << s.error;
    ASSERT_TRUE(wait_for_text(s, "stand-in vorstart is running")) << s.error;
    EXPECT_EQ(top_text(s, 3).find("vorscience: this system has no description of the terminal type "
                                  "'no-such-terminal' (TERM); going on as on an xterm."),
              0u)
        << screen_dump(s);
    send_text(s, "\r");
    ASSERT_TRUE(wait_exit(s)) << s.error;
    EXPECT_EQ(s.end.status, 0);
    EXPECT_TRUE(suite_started());
}

TEST_F(Launcher, WithoutATerminalItSaysSoAndStartsNothing)
{
    std::string out, err;
    EXPECT_EQ(run_plain("", &out, &err), 1);
    EXPECT_EQ(err, "vorscience: VOR SCIENCE is a full-screen program: start it in a terminal window (here its "
                   "input or output is not a terminal)\n");
    EXPECT_FALSE(suite_started());
}

TEST_F(Launcher, ItsCommandLine)
{
    std::string out, err;
    EXPECT_EQ(run_plain("--help", &out, &err), 0);
    EXPECT_EQ(out.rfind("Usage: vorscience [--workspace DIR] [--pause]\n", 0), 0u) << out;
    EXPECT_NE(out.find("man vorscience"), std::string::npos);
    EXPECT_EQ(run_plain("--version", &out, &err), 0);
    EXPECT_EQ(out.rfind("vorscience 1.", 0), 0u) << out;
    // a command line it cannot take ends with 2, whatever the terminal
    const struct {
        const char *args;
        const char *message;
    } wrong[] = {
        {"--fullscreen", "unknown option '--fullscreen'"},
        {"--workspace", "--workspace needs a folder"},
        {"--workspace ''", "--workspace needs a folder"},
        {"--workspace=", "--workspace needs a folder"},
        {"--version extra", "--version takes nothing after it"},
        {"--pause --workspace", "--workspace needs a folder"},
    };
    for (const auto &c : wrong) {
        EXPECT_EQ(run_plain(c.args, &out, &err), 2) << c.args;
        EXPECT_EQ(err, std::string("vorscience: ") + c.message + " (see vorscience --help)\n") << c.args;
    }
    // report: of the usual workspace, which is not there yet
    EXPECT_EQ(run_plain("report", &out, &err), 1);
    EXPECT_EQ(err, "vorscience report: no workspace " + workspace() + " (No such file or directory)\n");
    EXPECT_FALSE(suite_started());
}

TEST_F(Launcher, AnotherWorkspaceIsUsedAndReported)
{
    session s;
    launch l = on_terminal(25, 80);
    l.args.insert(l.args.end(), {"--workspace", dir + "/lab"});
    ASSERT_TRUE(start_session(s, l)) << s.error;
    ASSERT_TRUE(wait_for_text(s, "stand-in vorstart is running")) << s.error;
    send_text(s, "\r");
    ASSERT_TRUE(wait_exit(s)) << s.error;
    EXPECT_TRUE(fs::exists(dir + "/lab/ss_vor.dat"));
    EXPECT_FALSE(fs::exists(workspace()));
    std::string out, err;
    EXPECT_EQ(run_plain("report --workspace '" + dir + "/lab'", &out, &err), 0) << err;
    EXPECT_EQ(out.rfind("      VOR SCIENCE - [Score & Analysis]\n\nSTUDENT: NEW STUDENT\n", 0), 0u) << out;
}

// The workspace named with or without "=", and a folder whose name looks like
// an option: each is the folder the suite starts in.
TEST_F(Launcher, TheWorkspaceIsNamedEitherWay)
{
    const struct {
        std::vector<std::string> args;
        std::string folder;  // under home
    } cases[] = {
        {{"--workspace", "lab"}, "lab"},
        {{"--workspace=lab2"}, "lab2"},
        {{"--workspace", "-x"}, "-x"},
        {{"--workspace=--pause"}, "--pause"},
    };
    for (const auto &c : cases) {
        session s;
        launch l = on_terminal(25, 80);
        l.args.insert(l.args.end(), c.args.begin(), c.args.end());
        ASSERT_TRUE(start_session(s, l)) << s.error;
        ASSERT_TRUE(wait_for_text(s, "stand-in vorstart is running")) << s.error << c.folder;
        send_text(s, "\r");
        ASSERT_TRUE(wait_exit(s)) << s.error;
        EXPECT_EQ(s.end.status, 0) << c.folder;
        std::string log = started_log();
        EXPECT_NE(log.find("cwd " + home + "/" + c.folder + "\n"), std::string::npos) << log;
        EXPECT_EQ(read_bytes(home + "/" + c.folder + "/ss_vor.dat"), FRESH_SCORES) << c.folder;
        EXPECT_FALSE(fs::exists(workspace())) << c.folder;
        fs::remove(dir + "/started.log");
    }
}

// What stands in the score file's place: a first start (nothing, or an empty
// file) gets a fresh one, made as a new file; a student's file stays, through
// a link too; a damaged one is named with what is wrong and kept; anything
// else is named in one line and nothing starts, and no link is followed to
// make a file.
TEST_F(Launcher, AFreshScoreFileIsMadeOnlyWhereThereIsNone)
{
    const std::string kept = "Priya Raman\n1500\n1500\n1\n99\n" + std::string(40, '1');
    const std::string elsewhere = dir + "/elsewhere.dat";
    const struct {
        const char *name;
        std::function<void(const std::string &)> plant;  // given the score file's path
        bool starts;
        std::string scores;   // then the score file's bytes
        std::string message;  // else the line said, after "vorscience: " and the path
    } cases[] = {
        {"nothing", [](const std::string &) {}, true, FRESH_SCORES, ""},
        {"an empty file", [](const std::string &p) { write_bytes(p, ""); }, true, FRESH_SCORES, ""},
        {"a student's file", [&](const std::string &p) { write_bytes(p, kept); }, true, kept, ""},
        {"a link to a student's file",
         [&](const std::string &p) {
             write_bytes(elsewhere, kept);
             fs::create_symlink(elsewhere, p);
         },
         true, kept, ""},
        {"a link to nothing", [&](const std::string &p) { fs::create_symlink(dir + "/nothing.dat", p); }, false, "",
         " is a link to no score file: remove the link, or point it at one, and start again"},
        {"a link to an empty file",
         [&](const std::string &p) {
             write_bytes(elsewhere, "");
             fs::create_symlink(elsewhere, p);
         },
         false, "", " is a link to no score file: remove the link, or point it at one, and start again"},
        {"a FIFO", [](const std::string &p) { mkfifo(p.c_str(), 0644); }, false, "",
         " is not a score file (a folder, a FIFO or a device has its name): move it away and start again"},
        {"a folder", [](const std::string &p) { fs::create_directory(p); }, false, "",
         " is not a score file (a folder, a FIFO or a device has its name): move it away and start again"},
        // cut short by a failing disk: named with what is wrong, and kept
        {"a damaged file", [&](const std::string &p) { write_bytes(p, kept.substr(0, 20)); }, false,
         kept.substr(0, 20), " is damaged: "},
    };
    for (const auto &c : cases) {
        fs::remove_all(workspace());
        fs::remove(elsewhere);
        fs::create_directories(workspace());
        const std::string score_file = workspace() + "/ss_vor.dat";
        c.plant(score_file);
        session s;
        ASSERT_TRUE(start_session(s, on_terminal(25, 80))) << s.error;
        if (c.starts) {
            ASSERT_TRUE(wait_for_text(s, "stand-in vorstart is running")) << s.error << c.name;
            send_text(s, "\r");
        }
        ASSERT_TRUE(wait_exit(s)) << s.error;
        EXPECT_EQ(s.end.status, c.starts ? 0 : 1) << c.name;
        EXPECT_EQ(suite_started(), c.starts) << c.name;
        if (c.starts) {
            EXPECT_EQ(read_bytes(score_file), c.scores) << c.name;
        } else {
            EXPECT_EQ(top_text(s, 3).find("vorscience: " + score_file + c.message), 0u) << c.name << screen_dump(s);
            if (!c.scores.empty()) EXPECT_EQ(read_bytes(score_file), c.scores) << c.name << ": not kept as it was";
            EXPECT_FALSE(fs::exists(dir + "/nothing.dat")) << c.name << ": a link was followed";
            if (fs::exists(elsewhere)) {
                EXPECT_EQ(read_bytes(elsewhere), "") << c.name << ": a link was followed";
            }
        }
        fs::remove(dir + "/started.log");
    }
}

// The content folder is never a workspace, by default or by name.
TEST_F(Launcher, TheContentFolderIsNoWorkspace)
{
    session s;
    launch l = on_terminal(25, 80);
    l.args.push_back(std::string("--workspace=") + CONTENT_DIR + "/.");
    ASSERT_TRUE(start_session(s, l)) << s.error;
    ASSERT_TRUE(wait_exit(s)) << s.error;
    EXPECT_EQ(s.end.status, 1);
    EXPECT_NE(top_text(s, 3).find("is the suite's content folder: name another with --workspace DIR"),
              std::string::npos)
        << screen_dump(s);
    EXPECT_FALSE(suite_started());
    EXPECT_FALSE(fs::exists(std::string(CONTENT_DIR) + "/ss_vor.dat"));
}

}  // namespace

// The report on the teacher's terminal: a planted name that would set the
// window's title and clear the screen shows as the suite's screens show it,
// and the page above it stays; several pages stand without a form feed
// between them.
TEST_F(Launcher, TheReportShowsANamesControlCharactersAsSymbols)
{
    fs::create_directories(dir + "/class/eve");
    fs::create_directories(dir + "/class/max");
    write_bytes(dir + "/class/eve/ss_vor.dat", "Eve\x1b]0;owned\x07\x1b[2J\x9b" "1m\n2100\n2100\n1\n99\n" +
                                                   std::string(40, '0'));
    write_bytes(dir + "/class/max/ss_vor.dat", "Max\n2100\n2100\n1\n99\n" + std::string(40, '0'));
    session s;
    launch l = on_terminal(40, 80);
    l.args.insert(l.args.end(), {"report", "--class-folder", dir + "/class"});
    ASSERT_TRUE(start_session(s, l)) << s.error;
    ASSERT_TRUE(wait_exit(s)) << s.error;
    ASSERT_TRUE(wait_for_text(s, "STUDENT: Max")) << screen_dump(s);
    EXPECT_EQ(row_text(s, 0).rfind("      VOR SCIENCE - [Score & Analysis]", 0), 0u) << screen_dump(s);
    EXPECT_EQ(row_text(s, 2).rfind("STUDENT: Eve←]0;owned•←[2J¢1m", 0), 0u) << screen_dump(s);
    EXPECT_EQ(row_text(s, 15).rfind("      VOR SCIENCE - [Score & Analysis]", 0), 0u)
        << "the second page right after the first\n" << screen_dump(s);
}
