// A stand-in for the programs that the menus start (the mode programs, the
// exercise program), for the end-to-end tests of the menus. A test copies it
// under the name of the program it stands for into the menus' program
// directory. When started it
//   1. appends a record of the run to the file named by FAKE_CHILD_LOG (else
//      "fake_child.log" in its working directory):
//          program <name of its executable file>
//          cwd <working directory>
//          arg <argument>          one line per argument, argument zero first
//          pid <its process number>
//          content <folder>        VOR_CONTENT, when set
//          end
//   2. rewrites "ss_vor.dat" in its working directory when told to: line 1
//      (the name) becomes FAKE_CHILD_NAME and line 4 (the session status)
//      FAKE_CHILD_STATUS, each when set;
//   3. writes "stand-in <name> is running" on its terminal and, when its
//      standard input is a terminal, waits for a line typed there, so that a
//      test can see it running and decide when it ends; with FAKE_CHILD_UNTIL
//      it reads nothing and waits instead until the file of that name is in
//      its working directory (20 seconds at most), as a program that does not
//      read the keys typed meanwhile;
//   4. ends with exit status FAKE_CHILD_EXIT (0 when unset).
// With FAKE_CHILD_IGNORE_TERM set it ignores SIGTERM, as a program that does
// not end when asked to.
// Each FAKE_CHILD_<X> may be given for one program only as
// FAKE_CHILD_<X>_<name> (FAKE_CHILD_STATUS_vortest=4), which takes precedence.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/auxv.h>
#include <unistd.h>
#include <vector>

namespace {

std::string program_name(const char *argv0)
{
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    // without /proc, the file it was started from
    const char *started = reinterpret_cast<const char *>(getauxval(AT_EXECFN));
    std::string path = n > 0 ? std::string(self, static_cast<size_t>(n)) : started ? started : argv0 ? argv0 : "";
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// FAKE_CHILD_<what>_<program>, else FAKE_CHILD_<what>, else nullptr.
const char *setting(const std::string &what, const std::string &program)
{
    const char *v = getenv(("FAKE_CHILD_" + what + "_" + program).c_str());
    return v ? v : getenv(("FAKE_CHILD_" + what).c_str());
}

void record_run(const std::string &program, int argc, char **argv)
{
    const char *log = getenv("FAKE_CHILD_LOG");
    std::ofstream out(log && *log ? log : "fake_child.log", std::ios::app | std::ios::binary);
    char cwd[4096];
    out << "program " << program << "\n";
    out << "cwd " << (getcwd(cwd, sizeof cwd) ? cwd : "?") << "\n";
    for (int i = 0; i < argc; i++) out << "arg " << argv[i] << "\n";
    if (const char *learnt = getenv("VOR_PICTURES_LEARNT")) out << "learnt " << learnt << "\n";
    out << "pid " << getpid() << "\n";
    if (const char *content = getenv("VOR_CONTENT")) out << "content " << content << "\n";
    out << "end\n";
}

void rewrite_scores(const char *name, const char *status)
{
    if (!name && !status) return;
    std::string text;
    {
        std::ifstream in("ss_vor.dat", std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Lines with their line ends; the answer codes (no line end) are the last.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        size_t end = nl == std::string::npos ? text.size() : nl + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    while (lines.size() < 5) lines.push_back("\n");
    auto replace = [&lines](size_t index, const char *value) {
        std::string &line = lines[index];
        size_t body = line.find_first_of("\r\n");
        line = value + (body == std::string::npos ? std::string("\n") : line.substr(body));
    };
    if (name) replace(0, name);
    if (status) replace(3, status);
    std::ofstream out("ss_vor.dat", std::ios::binary | std::ios::trunc);
    for (const std::string &line : lines) out << line;
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string program = program_name(argc > 0 ? argv[0] : nullptr);
    if (setting("IGNORE_TERM", program)) signal(SIGTERM, SIG_IGN);
    record_run(program, argc, argv);
    rewrite_scores(setting("NAME", program), setting("STATUS", program));
    printf("\r\nstand-in %s is running\r\n", program.c_str());
    fflush(stdout);
    if (const char *until = setting("UNTIL", program)) {
        for (int i = 0; i < 2000 && access(until, F_OK) != 0; i++) usleep(10000);
    } else if (isatty(STDIN_FILENO)) {
        char c;
        while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n' && c != '\r') {
        }
    }
    const char *status = setting("EXIT", program);
    return status ? atoi(status) : 0;
}
