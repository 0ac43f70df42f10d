// The report command over a class: a class folder of many workspaces, each
// with a score file of its own, reported as CSV, as the class's item analysis
// and (a long command line) as CSV of --workspace folders, beside `cat` of the
// same score files. All on one core, runs alternated; medians and spreads.
//
//   bench_report [--students N] [--runs N] [--program PATH]
//
// --program measures another vorreport (an older build: the modes it does not
// have are left out). Also: the peak memory at a tenth of the class and at the
// whole (flat when the report streams; through bench_peak), and, where strace
// is installed, the
// system calls per workspace (the calls of the whole class less those of a
// tenth of it, divided by the difference in workspaces).
#include "testing/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

struct run_result {
    int status = -1;
    double wall_ms = 0, cpu_ms = 0, user_ms = 0;
};

double now_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Runs argv with standard output (and error) to out, from the folder dir.
run_result run(const std::vector<std::string> &argv, const std::string &dir, const std::string &out = "/dev/null")
{
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    run_result r;
    double start = now_ms();
    pid_t pid;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) return r;
    posix_spawn_file_actions_destroy(&actions);
    int status;
    struct rusage use;
    wait4(pid, &status, 0, &use);
    r.wall_ms = now_ms() - start;
    r.cpu_ms = (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000.0 + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000.0;
    r.user_ms = use.ru_utime.tv_sec * 1000.0 + use.ru_utime.tv_usec / 1000.0;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A class of n workspaces s00000 ... with answers of their own: a test in
// progress or completed, choices, skips and unseen questions.
void make_class(const std::string &dir, int n)
{
    fs::create_directories(dir);
    unsigned seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
    for (int i = 0; i < n; i++) {
        char name[16];
        snprintf(name, sizeof name, "s%05d", i);
        fs::create_directory(dir + "/" + name);
        std::string answers;
        int reached = 25 + static_cast<int>(next() % 16);
        for (int q = 0; q < 40; q++) answers += q >= reached ? '0' : "123491234"[next() % 9];
        std::ofstream(dir + "/" + name + "/ss_vor.dat", std::ios::binary)
            << "Student " << i << "\n0754\n0754\n" << (reached == 40 ? 4 : 1) << "\n99\n" << answers;
    }
}

// The peak resident memory of a run, in KB, through bench_peak; -1 when it fails.
long peak_kb(const std::vector<std::string> &argv, const std::string &dir, const std::string &scratch)
{
    std::vector<std::string> measured = {BENCH_PEAK, scratch + "/peak.txt"};
    measured.insert(measured.end(), argv.begin(), argv.end());
    if (run(measured, dir).status != 0) return -1;
    long kb = -1;
    std::ifstream(scratch + "/peak.txt") >> kb;
    return kb;
}

struct mode {
    const char *label;
    std::vector<std::string> argv;
    std::vector<double> wall, cpu, user;
    bool works = true;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
double spread(const std::vector<double> &v)
{
    if (v.empty()) return 0;
    auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return *hi - *lo;
}

// The system calls of a run, as strace counts them (all processes), or -1.
long system_calls(const std::vector<std::string> &argv, const std::string &dir, const std::string &scratch)
{
    std::vector<std::string> traced = {"strace", "-f", "-c", "-o", scratch + "/strace.txt"};
    traced.insert(traced.end(), argv.begin(), argv.end());
    if (run(traced, dir).status < 0) return -1;
    std::ifstream in(scratch + "/strace.txt");
    std::string line, last;
    while (std::getline(in, line))
        if (line.find(" total") != std::string::npos) last = line;
    // "% time  seconds  usecs/call  calls  errors  total"
    double seconds = 0, usecs = 0;
    long calls = -1;
    if (sscanf(last.c_str(), " %*s %lf %lf %ld", &seconds, &usecs, &calls) != 3) return -1;
    return calls;
}

bool have(const char *program)
{
    std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return system(command.c_str()) == 0;
}

}  // namespace

int main(int argc, char **argv)
{
    int students = 10000, runs = 11;
    std::string program = VORREPORT_PROGRAM;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--students") students = atoi(argv[i + 1]);
        else if (a == "--runs") runs = atoi(argv[i + 1]);
        else if (a == "--program") program = argv[i + 1];
        else {
            fprintf(stderr, "usage: bench_report [--students N] [--runs N] [--program PATH]\n");
            return 2;
        }
    }
    if (students < 10) students = 10;

    // one core: the report and cat alike run where the bench runs
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);

    std::string scratch = make_temp_dir(temp_path("bench_report.XXXXXX"));
    printf("making a class of %d workspaces in %s ...\n", students, scratch.c_str());
    make_class(scratch + "/class", students);
    make_class(scratch + "/tenth", students / 10);
    std::vector<std::string> names, files, tenth_names;
    for (int i = 0; i < students; i++) {
        char name[16];
        snprintf(name, sizeof name, "s%05d", i);
        names.push_back(name);
        files.push_back(std::string(name) + "/ss_vor.dat");
        if (i < students / 10) tenth_names.push_back(name);
    }
    const std::string content = VOR_CONTENT_DIR;
    auto report = [&](std::vector<std::string> options) {
        std::vector<std::string> a = {program, content, "."};
        a.insert(a.end(), options.begin(), options.end());
        return a;
    };
    auto workspaces = [](const std::vector<std::string> &of) {
        std::vector<std::string> a = {"--csv"};
        for (const std::string &n : of) {
            a.push_back("--workspace");
            a.push_back(n);
        }
        return a;
    };
    std::vector<std::string> cat = {"cat"};
    cat.insert(cat.end(), files.begin(), files.end());

    std::vector<mode> modes = {
        {"cat of the score files", cat, {}, {}, {}},
        {"report --csv --class-folder", report({"--csv", "--class-folder", "."}), {}, {}, {}},
        {"report --class --class-folder", report({"--class", "--class-folder", "."}), {}, {}, {}},
        {"report --csv --workspace x N", report(workspaces(names)), {}, {}, {}},
    };
    std::string class_dir = scratch + "/class";
    for (mode &m : modes) m.works = run(m.argv, class_dir).status == 0;
    for (int r = 0; r < runs; r++)
        for (mode &m : modes) {
            if (!m.works) continue;
            run_result x = run(m.argv, class_dir);
            m.wall.push_back(x.wall_ms);
            m.cpu.push_back(x.cpu_ms);
            m.user.push_back(x.user_ms);
        }

    printf("\n%d workspaces, one core, median of %d runs (spread max-min)\n\n", students, runs);
    printf("%-32s %10s %8s %10s %10s %8s\n", "", "wall ms", "spread", "cpu ms", "of it user", "x cat");
    double cat_ms = median(modes[0].wall);
    for (const mode &m : modes) {
        if (!m.works) {
            printf("%-32s   (not in this program)\n", m.label);
            continue;
        }
        printf("%-32s %10.1f %8.1f %10.1f %10.1f %8.2f\n", m.label, median(m.wall), spread(m.wall), median(m.cpu),
               median(m.user), median(m.wall) / cat_ms);
    }

    // memory against the class's size
    std::string tenth_dir = scratch + "/tenth";
    printf("\npeak memory, a tenth of the class against the whole (KB)\n");
    const struct {
        const char *label;
        std::vector<std::string> whole, part;
    } sized[] = {
        {"report --csv --class-folder", report({"--csv", "--class-folder", "."}), report({"--csv", "--class-folder", "."})},
        {"report --class --class-folder", report({"--class", "--class-folder", "."}),
         report({"--class", "--class-folder", "."})},
        {"report --csv --workspace x N", report(workspaces(names)), report(workspaces(tenth_names))},
    };
    for (const auto &s : sized) {
        long whole = peak_kb(s.whole, class_dir, scratch), part = peak_kb(s.part, tenth_dir, scratch);
        if (whole < 0 || part < 0) continue;
        printf("%-32s %8ld at %5d %8ld at %5d\n", s.label, part, students / 10, whole, students);
    }

    if (!have("strace")) {
        printf("\nsystem calls: strace is not installed\n");
    } else {
        printf("\nsystem calls per workspace (the whole class less a tenth of it)\n");
        std::vector<std::string> tenth_cat = {"cat"};
        for (const std::string &n : tenth_names) tenth_cat.push_back(n + "/ss_vor.dat");
        const struct {
            const char *label;
            std::vector<std::string> whole, part;
        } counted[] = {
            {"cat of the score files", cat, tenth_cat},
            {"report --csv --class-folder", report({"--csv", "--class-folder", "."}),
             report({"--csv", "--class-folder", "."})},
            {"report --class --class-folder", report({"--class", "--class-folder", "."}),
             report({"--class", "--class-folder", "."})},
            {"report --csv --workspace x N", report(workspaces(names)), report(workspaces(tenth_names))},
        };
        for (const auto &c : counted) {
            if (run(c.whole, class_dir).status != 0) continue;
            long whole = system_calls(c.whole, class_dir, scratch), part = system_calls(c.part, tenth_dir, scratch);
            if (whole < 0 || part < 0) continue;
            printf("%-32s %8.2f\n", c.label, static_cast<double>(whole - part) / (students - students / 10));
        }
    }
    fs::remove_all(scratch);
    return 0;
}
