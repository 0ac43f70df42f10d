// Benchmark of Test Mode's saving after every answer:
//   - the cost of one save (write_scores: a temporary file, fsync, rename,
//     fsync of the folder) in a folder of the chosen file system;
//   - the time from an answer's key to the next question on the screen,
//     through a pseudo-terminal, with the save in between;
//   - a long walk of SIGKILLs at random moments just after an answer: answers
//     lost, torn files, runs that did not resume where they should.
// Nothing is asserted.
//
// bench_autosave [--dir FOLDER] [--saves N] [--kills N] [--seed N]
#include "data/score.h"
#include "e2e/harness.h"
#include "e2e/kill_walk.h"
#include "testing/temp_dir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

struct spread {
    double median = 0, p90 = 0, max = 0;
};
spread spread_of(std::vector<double> v)
{
    spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.p90 = v[v.size() * 9 / 10];
    s.max = v.back();
    return s;
}

double ms_since(long long start_ns) { return static_cast<double>(now_ns() - start_ns) / 1e6; }

spread save_cost(const std::string &folder, int saves)
{
    std::string old = fs::current_path();
    fs::current_path(folder);
    fresh_scores("Kim Park");
    std::vector<double> times;
    for (int i = 0; i < saves; i++) {
        scores.answer_codes[i % QUESTION_COUNT] = static_cast<short>(1 + i % 4);
        long long t = now_ns();
        write_scores();
        times.push_back(ms_since(t));
    }
    fs::remove(SCORE_FILE_NAME);
    fs::current_path(old);
    return spread_of(times);
}

// Answers questions 1 to 39 and measures each key to the next question drawn.
spread answer_latency(const std::string &folder, bool *ok)
{
    write_bytes(folder + "/ss_vor.dat", "Kim Park\n2100\n2100\n1\n99\n" + std::string(40, '0'));
    session s;
    launch l;
    l.program = VORTEST_PROGRAM;
    l.directory = folder;
    std::vector<double> times;
    *ok = start_session(s, l) && wait_for_text(s, "Press the SPACE BAR to continue.");
    if (!*ok) return {};
    send_text(s, " ");
    for (int q = 1; q < QUESTION_COUNT && *ok; q++) {
        *ok = wait_until(s, [&](const session &t) { return walk_question_shown(t, q); }, "question") && wait_quiet(s);
        if (!*ok) break;
        long long t = now_ns();
        send_text(s, q % 2 ? "b" : "g");
        *ok = wait_until(s, [&](const session &u) { return walk_question_shown(u, q + 1); }, "the next question");
        times.push_back(ms_since(t));
    }
    send_key(s, VTERM_KEY_ESCAPE);
    wait_exit(s);
    return spread_of(times);
}

}  // namespace

int main(int argc, char **argv)
{
    std::string dir = temp_base();
    int saves = 200, kills = 500;
    unsigned seed = 1;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--dir" && i + 1 < argc) dir = argv[++i];
        else if (a == "--saves" && i + 1 < argc) saves = atoi(argv[++i]);
        else if (a == "--kills" && i + 1 < argc) kills = atoi(argv[++i]);
        else if (a == "--seed" && i + 1 < argc) seed = static_cast<unsigned>(atoi(argv[++i]));
        else {
            fprintf(stderr, "usage: %s [--dir FOLDER] [--saves N] [--kills N] [--seed N]\n", argv[0]);
            return 2;
        }
    }
    std::string folder = make_temp_dir(dir + "/bench-autosave-XXXXXX");
    if (folder.empty()) {
        fprintf(stderr, "cannot make a folder under %s\n", dir.c_str());
        return 1;
    }
    for (const auto &entry : fs::directory_iterator(VOR_CONTENT_DIR))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), folder + "/" + entry.path().filename().string());

    spread save = save_cost(folder, saves);
    printf("save after an answer (%d saves in %s)\n", saves, dir.c_str());
    printf("  median %.2f ms   p90 %.2f ms   max %.2f ms\n", save.median, save.p90, save.max);

    bool ok = false;
    spread latency = answer_latency(folder, &ok);
    printf("answer key to the next question on the screen (39 answers, the save included)\n");
    if (ok)
        printf("  median %.2f ms   p90 %.2f ms   max %.2f ms\n", latency.median, latency.p90, latency.max);
    else
        printf("  failed\n");

    launch l;
    l.program = VORTEST_PROGRAM;
    l.directory = folder;
    long long t = now_ns();
    kill_walk_result r = kill_walk(l, kills, seed);
    printf("SIGKILL at random moments just after an answer (seed %u, %.1f s)\n", seed, ms_since(t) / 1000);
    printf("  kills %d   answers recorded %d   answers lost %d   torn files %d   wrong resumes %d\n", r.kills,
           r.answers_recorded, r.answers_lost, r.torn_files, r.wrong_resumes);
    printf("  most temporary files left beside the score file after a kill: %d\n", r.most_temporary_files);
    if (!r.first_failure.empty()) printf("  first failure: %s\n", r.first_failure.c_str());
    fs::remove_all(folder);
    return 0;
}
