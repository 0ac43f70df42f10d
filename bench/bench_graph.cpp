// Benchmark of the graph on screen: Test Mode on the shipped content under a
// pseudo-terminal read by a terminal emulator, as the end-to-end tests see it.
// From F9 on question 4 to the last byte of the picture (the output quiet
// after it), and the bytes it took, in each set of symbols at 80x25, 120x40
// and 200x60. Medians of several runs. Nothing is asserted.
//
// bench_graph CONTENT_DIR [--runs N] [--vortest PATH]
#include "e2e/harness.h"
#include "testing/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

struct figures {
    bool ok = false;
    double ms = 0;
    double bytes = 0;
};

figures one_run(const std::string &vortest, const std::string &dir, const char *pictures, int rows, int cols)
{
    figures f;
    {
        // questions 1-3 answered: the test resumes on question 4, which has the graph
        std::ofstream scores(dir + "/ss_vor.dat", std::ios::binary);
        scores << "BENCH STUDENT\n2100\n2100\n1\n99\n123" << std::string(37, '0');
    }
    session s;
    launch l;
    l.program = vortest;
    l.directory = dir;
    l.rows = rows;
    l.cols = cols;
    l.environment = {std::string("VOR_PICTURES=") + pictures};
    if (!start_session(s, l)) return f;
    if (!wait_for_text(s, "SPACE") || !wait_quiet(s)) return f;
    send_text(s, " ");
    if (!wait_for_text(s, "<F9> for GRAPH") || !wait_quiet(s, 100)) return f;
    unsigned long long before = s.bytes_received;
    long long start = now_ns();
    send_key(s, static_cast<VTermKey>(VTERM_KEY_FUNCTION(9)));
    if (!wait_for_text(s, "hours") || !wait_quiet(s, 100)) return f;
    f.ms = static_cast<double>(s.last_output_ns - start) / 1e6;
    f.bytes = static_cast<double>(s.bytes_received - before);
    f.ok = true;
    send_text(s, " ");
    wait_quiet(s);
    send_key(s, VTERM_KEY_ESCAPE);
    wait_exit(s);
    return f;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: bench_graph CONTENT_DIR [--runs N] [--vortest PATH]\n");
        return 2;
    }
    std::string content = argv[1], vortest = VORTEST_PROGRAM;
    int runs = 7;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--runs") == 0) runs = atoi(argv[i + 1]);
        if (strcmp(argv[i], "--vortest") == 0) vortest = argv[i + 1];
    }
    std::string dir_template = temp_path("bench_graph_XXXXXX");
    if (!mkdtemp(dir_template.data())) return 1;
    std::string dir = dir_template;
    for (const auto &entry : fs::directory_iterator(content))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), dir + "/" + entry.path().filename().string());

    printf("F9 to the whole picture on screen (Test Mode, question 4), median of %d runs\n\n", runs);
    printf("%-9s %-9s %10s %10s\n", "terminal", "symbols", "ms", "bytes");
    const struct {
        int rows, cols;
    } sizes[] = {{25, 80}, {40, 120}, {60, 200}};
    for (const auto &size : sizes)
        for (const char *set : {"braille", "blocks"}) {
            std::vector<double> ms, bytes;
            for (int r = 0; r < runs; r++) {
                figures f = one_run(vortest, dir, set, size.rows, size.cols);
                if (!f.ok) continue;
                ms.push_back(f.ms);
                bytes.push_back(f.bytes);
            }
            char term[16];
            snprintf(term, sizeof term, "%dx%d", size.cols, size.rows);
            if (ms.empty())
                printf("%-9s %-9s %10s %10s\n", term, set, "failed", "-");
            else
                printf("%-9s %-9s %10.1f %10.0f\n", term, set, median(ms), median(bytes));
        }
    fs::remove_all(dir);
    return 0;
}
