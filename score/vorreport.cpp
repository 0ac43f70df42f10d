// vorreport: the student's score report without the suite's screen, for
// `vorscience report`. Reads each workspace's score file as the programs do,
// grades it against the answer key as Score & Analysis does, and prints the
// printed page's text, or with --csv one CSV row per workspace under a header
// line. It never writes a file.
//
//   vorreport --version
//   vorreport --fresh-score-file
//   vorreport KEY-DIR DEFAULT-WORKSPACE [--csv] [--workspace DIR]...
//
// KEY-DIR holds the answer key "as_vor.dat" (the shipped content); without
// --workspace the report is of DEFAULT-WORKSPACE. A workspace whose score file
// is missing or damaged gets one line on standard error and the others are
// still reported; the exit status is then 1 (2 for a wrong command line).
#include "data/score.h"
#include "kit/kit.h"
#include "score/analysis.h"
#include "score/report.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef VOR_VERSION
#define VOR_VERSION "unknown"
#endif

namespace {

const char *const PROGRAM = "vorscience report";
std::string reading;  // the file being read, for the message of a failure

void say(const std::string &what) { fprintf(stderr, "%s: %s\n", PROGRAM, what.c_str()); }

[[noreturn]] void usage(const std::string &what)
{
    say(what + " (see vorscience --help)");
    exit(2);
}

// Opens a folder the command line names; -1 after saying why it can't be.
int open_folder(const std::string &dir, const char *what)
{
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) say(std::string("no ") + what + " " + dir + " (" + strerror(errno) + ")");
    return fd;
}

// Whether the score file of the workspace can be read as the programs read
// it; says what is wrong when it can't. The programs would stop on these with
// "can't open file" or "I/O error", or wait on a file that never ends.
bool score_file_readable(int workspace, const std::string &path)
{
    int fd = openat(workspace, SCORE_FILE_NAME, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            say("no score file " + path + " (the suite makes it on its first start there)");
        else
            say(path + " can't be read (" + strerror(errno) + ")");
        return false;
    }
    struct stat st;
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    if (!regular) say(path + " is not a file");
    else if (st.st_size == 0) say(path + " is damaged: it is empty");
    return regular && st.st_size > 0;
}

void put(const std::string &text) { fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace

// The readers of the score file and the key stop here when a file fails them
// after all: one line that names the file, and the exit status of a failure.
[[noreturn]] void fatal_error(int message, const char *)
{
    fflush(stdout);
    say(reading + ": " + (message == MSG_CANT_OPEN ? "can't open file" : "I/O error"));
    exit(1);
}

int main(int argc, char **argv)
{
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        printf("vorscience %s\n", VOR_VERSION);
        return 0;
    }
    if (argc == 2 && strcmp(argv[1], "--fresh-score-file") == 0) {  // a new workspace's score file, for the launcher
        fresh_scores(NEW_STUDENT_NAME);
        std::string bytes = score_bytes();
        return fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc < 3) usage("the answer key's folder and the workspace are missing");
    std::string key_dir = argv[1];
    bool csv = false;
    std::vector<std::string> workspaces;
    for (int i = 3; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--csv") {
            csv = true;
        } else if (arg == "--workspace" || arg.rfind("--workspace=", 0) == 0) {
            if (arg == "--workspace" && i + 1 == argc) usage("--workspace needs a folder");
            workspaces.push_back(arg == "--workspace" ? argv[++i] : arg.substr(strlen("--workspace=")));
        } else {
            usage("unknown option '" + arg + "'");
        }
    }
    if (workspaces.empty()) workspaces.push_back(argv[2]);

    int start = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int key = open_folder(key_dir, "answer key folder");
    if (key < 0 || fchdir(key) != 0) return 1;
    reading = key_dir + "/" + KEY_FILE_NAME;
    read_key_file();
    close(key);

    bool failed = false;
    if (csv) put(csv_header());
    for (const std::string &dir : workspaces) {
        std::string path = dir + "/" + SCORE_FILE_NAME;
        int workspace = start >= 0 && fchdir(start) == 0 ? open_folder(dir, "workspace") : -1;
        bool whole = workspace >= 0 && score_file_readable(workspace, path) && fchdir(workspace) == 0;
        if (workspace >= 0) close(workspace);
        if (whole) {
            reading = path;
            scores = {};  // as a program starts: nothing of the last file stays
            read_scores(KEEP_ALL);
            std::string damage = score_file_damage();
            if (!damage.empty()) {
                say(path + " is damaged: " + damage);
                whole = false;
            }
        }
        if (!whole) {
            failed = true;
            continue;
        }
        clear_tallies();
        tally_answers(scores.answer_codes);
        put(csv ? csv_row() : report_page());
    }
    if (fflush(stdout) != 0 || ferror(stdout)) {
        say(std::string("the report could not be written (") + strerror(errno) + ")");
        return 1;
    }
    return failed ? 1 : 0;
}
