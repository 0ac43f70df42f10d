// vorreport: the score reports outside the suite's screen, for `vorscience
// report`. Reads each workspace's score file as the programs do, grades it
// against the answer key as Score & Analysis does, and writes the printed
// page's text, or one CSV row per workspace under a header line, or the item
// analysis of the whole class; on standard output or on the printer. It
// never writes a score file it reports on; --fresh-score-file makes a
// workspace's first one, for the launcher.
//
//   vorreport --version
//   vorreport --fresh-score-file      (in the workspace)
//   vorreport KEY-DIR DEFAULT-WORKSPACE [OPTION]...    (--help lists them)
//
// KEY-DIR holds the answer key "as_vor.dat" (the shipped content); without
// --workspace or --class-folder the report is of DEFAULT-WORKSPACE. A
// workspace whose score file is missing or damaged gets one line on standard
// error and the others are still reported; the exit status is then 1 (2 for a
// wrong command line).
//
// The report streams: each score file is read, reported or tallied, and
// forgotten before the next, so its memory does not grow with the class (but
// for the folders' names of a class folder, which are put in order first).
// A score file costs four system calls: open, fstat, one read, close.
#include "data/score.h"
#include "kit/kit.h"
#include "kit/printer_notices.h"
#include "platform/module.h"
#include "platform/platform.h"
#include "platform/printer_module.h"
#include "score/analysis.h"
#include "score/item_analysis.h"
#include "score/report.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef VOR_VERSION
#define VOR_VERSION "unknown"
#endif

namespace {

const char *PROGRAM = "vorscience report";

const char USAGE[] =
    "Usage: vorscience report [--workspace DIR]... [--class-folder DIR]... [--csv] [--class] [--print]\n"
    "\n"
    "Reports the score files of VOR SCIENCE workspaces (the student's own when\n"
    "no folder is named), graded with the shipped answer key. Score files are\n"
    "read, never written.\n"
    "\n"
    "  --workspace DIR     report DIR's score file ss_vor.dat; may be repeated\n"
    "  --class-folder DIR  report every folder in DIR that holds a score file,\n"
    "                      in name order (numbers by value); may be repeated\n"
    "  --csv               one CSV row per workspace under a header line:\n"
    "                      folder, name, status, time left (seconds; empty for a\n"
    "                      tutorial), correct, per passage kind its questions,\n"
    "                      correct and percent, percent, wrong, skipped, unseen,\n"
    "                      q1-q40 the choice (A-D or F-J, skip, empty if unseen),\n"
    "                      q1 right-q40 right (1 or 0); CR LF line ends\n"
    "  --class             the item analysis of the class (the workspaces with a\n"
    "                      test in progress or completed): the spread of the\n"
    "                      scores, percent correct per passage kind, and per\n"
    "                      question its facility, discrimination (upper against\n"
    "                      lower 27%), skipped and unseen answers, most chosen\n"
    "                      wrong choice, and a flag where it deserves a look\n"
    "  --class --csv       the class's question table as CSV: question, passage\n"
    "                      kind, key, right, percent right, discrimination,\n"
    "                      skipped, not reached, most chosen wrong and its count,\n"
    "                      look at (HARD under 20% right, EASY over 95%,\n"
    "                      NEGATIVE where the lower group did better)\n"
    "  --print             send the pages (a student's, or the class's) to the\n"
    "                      default printer instead of standard output\n"
    "  --help              show this text\n"
    "\n"
    "Several students' pages are separated by a form feed in a file or on the\n"
    "printer. Names show as the suite's screens show them: a control character\n"
    "becomes its screen symbol. Exit status: 0 all reported, 1 a score file\n"
    "missing or damaged or the printer not ready, 2 a wrong command line.\n"
    "More in the manual: man vorscience\n";

enum class output { pages, csv, class_page, class_csv };

struct settings {
    output kind = output::pages;
    bool print = false;
    bool page_breaks = false;  // a form feed between pages: in a file, on the printer
    // the folders, as given (in the command line itself, which stays):
    // workspaces, and class folders (their second true)
    std::vector<std::pair<const char *, bool>> folders;
};

std::string reading;  // the file being read, for the message of a failure
settings given;
class_tally whole_class;
int pages_written = 0;
bool failed = false;

// The suite's printer module, as Score & Analysis loads it (but for the
// screen, which the report has none of); without it there is no printer to
// select.
const printer_module *printer()
{
    static const printer_module *module = static_cast<const printer_module *>(
        load_module_table(PRINTER_MODULE_FILE, PRINTER_MODULE_ENTRY, PRINTER_MODULE_VERSION));
    return module;
}

void say(const std::string &what) { fprintf(stderr, "%s: %s\n", PROGRAM, what.c_str()); }

[[noreturn]] void usage(const std::string &what)
{
    say(what + " (see vorscience report --help)");
    exit(2);
}

// The report's text to standard output, or to the printer with every line
// ending in carriage return and line feed.
void put(const std::string &text)
{
    if (!given.print) {
        fwrite(text.data(), 1, text.size(), stdout);
        return;
    }
    std::string bytes;
    for (char c : text) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    printer()->write(bytes.data(), bytes.size());
}

void put_page(const std::string &page)
{
    if (pages_written++ > 0 && given.page_breaks) put("\f");
    put(page);
}

settings read_command_line(int argc, char **argv)
{
    settings s;
    bool csv = false, whole = false;
    for (int i = 3; i < argc; i++) {
        std::string arg = argv[i];
        bool workspace = arg == "--workspace" || arg.rfind("--workspace=", 0) == 0;
        bool class_folder = arg == "--class-folder" || arg.rfind("--class-folder=", 0) == 0;
        if (arg == "--help") {
            fputs(USAGE, stdout);
            exit(fflush(stdout) == 0 ? 0 : 1);
        } else if (arg == "--csv") {
            csv = true;
        } else if (arg == "--class") {
            whole = true;
        } else if (arg == "--print") {
            s.print = true;
        } else if (workspace || class_folder) {
            std::string name = workspace ? "--workspace" : "--class-folder";
            if (arg == name && (i + 1 == argc || argv[i + 1][0] == 0)) usage(name + " needs a folder");
            const char *dir = arg == name ? argv[++i] : argv[i] + name.size() + 1;
            if (!*dir) usage(name + " needs a folder");
            s.folders.push_back({dir, class_folder});
        } else {
            usage("unknown option '" + printable(arg) + "'");
        }
    }
    s.kind = whole ? (csv ? output::class_csv : output::class_page) : (csv ? output::csv : output::pages);
    if (s.print && csv) usage("--print prints pages, not CSV");
    if (s.folders.empty()) s.folders.push_back({argv[2], false});
    return s;
}

enum read_result { READ_WHOLE, READ_FAILED, PASSED_OVER };

// Why the score file of the workspace at (folder relative to at) could not be
// opened, in one line; a class folder's entry that is no folder at all (a
// dangling link) is passed over in silence.
read_result say_not_opened(int at, const std::string &folder, const std::string &shown, int error, bool in_class)
{
    std::string path = printable(shown) + "/" + SCORE_FILE_NAME;
    struct stat st;
    bool is_folder = fstatat(at, folder.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
    if (in_class && !is_folder) return PASSED_OVER;
    if (!is_folder)
        say("no workspace " + printable(shown) + " (" + strerror(error == ENOENT || error == ENOTDIR ? error : ENOENT) + ")");
    else if (error == ENOENT)
        say("no score file " + path + " (the suite makes it on its first start there)");
    else
        say(path + " can't be read (" + strerror(error) + ")");
    return READ_FAILED;
}

// Reads the score file of the workspace at (folder relative to at) into
// scores; READ_FAILED after saying what is wrong with it.
read_result read_workspace(int at, const std::string &folder, const std::string &shown, bool in_class)
{
    std::string file = folder + "/" + SCORE_FILE_NAME;
    std::string path = printable(shown) + "/" + SCORE_FILE_NAME;
    // O_NONBLOCK: a FIFO in the file's place must not hold the report up
    int fd = openat(at, file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return say_not_opened(at, folder, shown, errno, in_class);
    struct stat st;
    char bytes[SCORE_FILE_MOST_BYTES];
    ssize_t n = -1;
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular) n = read(fd, bytes, sizeof bytes);
    int error = errno;
    close(fd);
    if (!regular) {
        say(path + " is not a file");
        return READ_FAILED;
    }
    if (n < 0) {
        say(path + " can't be read (" + strerror(error) + ")");
        return READ_FAILED;
    }
    if (n == 0) {
        say(path + " is damaged: it is empty");
        return READ_FAILED;
    }
    // judged as the programs judge it: what they refuse is no report
    std::string damage = score_file_damage(std::string(bytes, static_cast<size_t>(n)));
    if (!damage.empty()) {
        say(path + " is damaged: " + damage);
        return READ_FAILED;
    }
    FILE *f = fmemopen(bytes, static_cast<size_t>(n), "r");
    if (!f) {
        say(path + " can't be read (" + strerror(errno) + ")");
        return READ_FAILED;
    }
    reading = path;
    scores = {};  // as a program starts: nothing of the last file stays
    read_score_stream(f, KEEP_ALL);
    fclose(f);
    return READ_WHOLE;
}

// The score file of a workspace's first start, made in the current folder
// when there is none or it is empty: a new regular file (written whole beside
// it and renamed into place, as the programs write it), never through a link
// and never by opening what is there. A score file, or a link to one, is the
// student's and stays; anything else in its place is named, and 1 returned.
int make_fresh_score_file()
{
    PROGRAM = "vorscience";
    char here[4096];
    std::string folder = getcwd(here, sizeof here) ? here : ".";
    std::string path = folder + "/" + SCORE_FILE_NAME;
    struct stat st;
    if (lstat(SCORE_FILE_NAME, &st) != 0) {
        if (errno != ENOENT) {
            say(path + " can't be looked at (" + strerror(errno) + ")");
            return 1;
        }
        st.st_size = 0;  // none there: a fresh one is made
    } else if (S_ISLNK(st.st_mode)) {
        if (stat(SCORE_FILE_NAME, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
            say(path + " is a link to no score file: remove the link, or point it at one, and start again");
            return 1;
        }
    } else if (!S_ISREG(st.st_mode)) {
        say(path + " is not a score file (a folder, a FIFO or a device has its name): move it away and start again");
        return 1;
    }
    if (st.st_size > 0) {
        // a student's file stays as it is; one no program of the suite would
        // read is named, with what is wrong, before the suite could refuse it
        if (read_workspace(AT_FDCWD, ".", folder, false) == READ_WHOLE) return 0;
        say("the suite can't start on it: move it away (it is kept as it is) to begin with a fresh score file");
        return 1;
    }
    reading = path;
    fresh_scores(NEW_STUDENT_NAME);
    write_scores();  // fatal_error below says what stopped it
    return 0;
}

void report_workspace(int at, const std::string &folder, const std::string &shown, bool in_class)
{
    read_result r = read_workspace(at, folder, shown, in_class);
    if (r == READ_FAILED) failed = true;
    if (r != READ_WHOLE) return;
    clear_tallies();
    tally_answers(scores.answer_codes);
    switch (given.kind) {
    case output::pages: put_page(report_page()); break;
    case output::csv: put(csv_row(shown)); break;
    case output::class_page:
    case output::class_csv:
        if (status_analysed(scores.session_status))
            tally_student(whole_class, scores.answer_codes);
        else
            whole_class.left_out++;
        break;
    }
}

// The folders in a class folder, in name order with numbers in them by value
// (pupil2 before pupil10). Hidden ones and what is plainly no folder (a file)
// are passed over.
void report_class_folder(const std::string &dir)
{
    DIR *d = opendir(dir.c_str());
    if (!d) {
        say("no class folder " + printable(dir) + " (" + strerror(errno) + ")");
        failed = true;
        return;
    }
    std::vector<std::string> names;
    while (dirent *e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        if (e->d_type == DT_DIR || e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) names.push_back(e->d_name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string &a, const std::string &b) { return strverscmp(a.c_str(), b.c_str()) < 0; });
    std::string prefix = dir.back() == '/' ? dir : dir + "/";
    for (const std::string &name : names) report_workspace(dirfd(d), name, prefix + name, true);
    closedir(d);
}

void read_key(const std::string &key_dir)
{
    int start = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int key = open(key_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (key < 0 || fchdir(key) != 0) {
        say("no answer key folder " + printable(key_dir) + " (" + strerror(errno) + ")");
        exit(1);
    }
    reading = printable(key_dir) + "/" + KEY_FILE_NAME;
    read_key_file();
    close(key);
    if (start < 0 || fchdir(start) != 0) {
        say(std::string("the folder the report started in is gone (") + strerror(errno) + ")");
        exit(1);
    }
    close(start);
}

// The printer is asked before anything is read, so that a teacher who finds
// it not ready has waited a second at most.
void check_printer()
{
    const char *notice = printer_status_notice(printer() ? printer()->status_byte() : PRINTER_NOT_BUSY);
    if (!notice) return;
    say(notice + strspn(notice, " "));
    exit(1);
}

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
    if (argc == 2 && strcmp(argv[1], "--fresh-score-file") == 0) return make_fresh_score_file();
    if (argc < 3) usage("the answer key's folder and the workspace are missing");
    given = read_command_line(argc, argv);
    bool terminal = isatty(STDOUT_FILENO);
    given.page_breaks = given.print || !terminal;
    static char buffer[1 << 16];
    if (!terminal) setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    if (given.print) check_printer();
    read_key(argv[1]);

    if (given.print) printer()->open();
    if (given.kind == output::csv) put(csv_header());
    for (const auto &folder : given.folders) {
        if (folder.second)
            report_class_folder(folder.first);
        else
            report_workspace(AT_FDCWD, folder.first, folder.first, false);
    }
    if (given.kind == output::class_page) put_page(class_page(whole_class));
    if (given.kind == output::class_csv) put(class_csv(whole_class));

    if (given.print) {
        if (pages_written > 0 && !printer()->close()) {
            say(PRINTING_FAILED_NOTICE + strspn(PRINTING_FAILED_NOTICE, " ") + std::string(": the spooler would not take the job"));
            return 1;
        }
        return failed ? 1 : 0;
    }
    if (fflush(stdout) != 0 || ferror(stdout)) {
        say(std::string("the report could not be written (") + strerror(errno) + ")");
        return 1;
    }
    return failed ? 1 : 0;
}
