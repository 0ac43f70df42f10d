// The suite as it is installed, started as a student starts it, from another
// folder: this build put with `cmake --install` under a home's ~/.local (the
// prefix whose share/vorscience is also the default workspace), or the
// launcher that VOR_INSTALLED_LAUNCHER names (the package check names the
// one of the unpacked package).
#include "e2e/base.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const char TITLE_PROMPT[] = " <SPACE BAR> START";
const char MENU_KEYS[] = " <ESC> EXIT :  <F1> HELP";

class Installed : public program_test {
protected:
    std::string launcher, elsewhere, workspace;

    void SetUp() override
    {
        ASSERT_TRUE(make_dir("installed_e2e", 60));
        const char *named = getenv("VOR_INSTALLED_LAUNCHER");
        if (named && *named) {
            launcher = named;
        } else {
            std::string command = "'" CMAKE_COMMAND "' --install '" BUILD_DIR "' --prefix '" + dir + "/.local' >/dev/null";
            ASSERT_EQ(system(command.c_str()), 0) << command;
            launcher = dir + "/.local/bin/vorscience";
        }
        elsewhere = dir + "/elsewhere";
        workspace = dir + "/.local/share/vorscience";
        fs::create_directories(elsewhere);
    }

    // On a colour terminal the logo comes first, for five seconds; a vt100
    // has no colours, so no pictures, and the title comes at once.
    launch from_elsewhere(const std::string &term, const std::vector<std::string> &environment = {})
    {
        launch l;
        l.program = launcher;
        l.directory = elsewhere;
        l.environment = {"HOME=" + dir, "XDG_DATA_HOME", "TERM=" + term};
        l.environment.insert(l.environment.end(), environment.begin(), environment.end());
        return l;
    }
    ::testing::AssertionResult start(const std::string &term, const std::vector<std::string> &environment = {})
    {
        if (!start_session(s, from_elsewhere(term, environment))) return ::testing::AssertionFailure() << s.error;
        return shows(TITLE_PROMPT, 15000);
    }

    // The workspace's entries but the installed content, which this prefix
    // puts in the folder beside the student's files.
    std::set<std::string> workspace_files() const
    {
        std::set<std::string> names = file_names(workspace);
        names.erase("content");
        return names;
    }
};

// The title comes, and the student's leaving (at the title screen or from the
// menu) ends vorscience with 0; the workspace holds the student's files.
TEST_F(Installed, TheTitleComesAndLeavingEndsWithZero)
{
    for (bool to_the_menu : {false, true}) {
        fs::remove_all(workspace + "/ss_vor.dat");
        ASSERT_TRUE(start(to_the_menu ? "vt100" : "xterm-256color")) << launcher;
        if (to_the_menu) {
            send_text(s, " ");
            ASSERT_TRUE(shows(MENU_KEYS));
            EXPECT_TRUE(screen_contains(s, "STUDENT: NEW STUDENT")) << screen_dump(s);
        }
        send_key(s, VTERM_KEY_ESCAPE);
        EXPECT_TRUE(ends_with(0)) << (to_the_menu ? "from the menu" : "at the title screen");
        EXPECT_EQ(workspace_files(), (std::set<std::string>{"ss_vor.dat", "ss_vor.lck"}));
        stop_session(s);
    }
}

// The tests' switches do nothing to the installed programs: no headless run
// on keys from a file, no screen written to a file it names.
TEST_F(Installed, TheTestSwitchesAreInert)
{
    write_file("keys.txt", "<Space><Space><Space>");
    // the title on the terminal: no headless run
    ASSERT_TRUE(start("vt100", {"VOR_HEADLESS=" + path("keys.txt"), "VOR_HEADLESS_SCREEN=" + path("screen.txt")}));
    send_key(s, VTERM_KEY_ESCAPE);
    EXPECT_TRUE(ends_with(0));
    EXPECT_FALSE(fs::exists(path("screen.txt")));
}

// A fatal stop of the suite ends vorscience with 1 and its reason on one line:
// here a link planted as the lock file.
TEST_F(Installed, AFatalStopEndsWithOne)
{
    fs::create_directories(workspace);
    fs::create_symlink(dir + "/elsewhere/lock", workspace + "/ss_vor.lck");
    ASSERT_TRUE(start_session(s, from_elsewhere("vt100"))) << s.error;
    EXPECT_TRUE(ends_with(1));
    EXPECT_EQ(row_text(s, 0), padded("VOR SCIENCE can't lock this folder: ss_vor.lck is not a plain file; remove it.", 80))
        << screen_dump(s);
    EXPECT_FALSE(fs::exists(dir + "/elsewhere/lock"));
}

}  // namespace
