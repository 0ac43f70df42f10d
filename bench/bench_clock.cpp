// Benchmark of the clocks a student sees, on the real clock, through a
// pseudo-terminal and a terminal emulator as the end-to-end tests see them:
//   - Test Mode's clock over a waiting question: each second shown once, none
//     skipped, and how long after the second's boundary (of the wall clock)
//     each new reading reached the terminal;
//   - the opening logo: how long it stands before the title screen comes.
// Nothing is asserted.
//
// bench_clock [--seconds N] [--logo-runs N] [--vortest PATH] [--vorstart PATH]
#include "e2e/fixture.h"
#include "e2e/harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <time.h>
#include <vector>

using namespace e2e;

namespace {

// Where the clock is read from the screen. The width is the exact length of "TIME LEFT: mm:ss": 11
// characters up to the minutes, then 5.
constexpr int CLOCK_ROW = 1, CLOCK_COL = 56, CLOCK_WIDTH = 16;

// Wall-clock milliseconds rather than a steady count, because test_clock takes the value modulo
// 1000 to see how far into a second a reading arrived.
long long wall_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// "TIME LEFT: mm:ss" as seconds, or -1.
int clock_reading(const session &s)
{
    std::string t = text_at(s, CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH);
    int m, sec;
    // Both numbers must parse, so a missing or half-drawn clock gives -1 and not a wrong time.
    // "34:05" gives 34 * 60 + 5 = 2045.
    if (sscanf(t.c_str(), "TIME LEFT: %d:%d", &m, &sec) != 2) return -1;
    return m * 60 + sec;
}

// Makes a folder of its own for one session, which the caller must remove. Returns an empty string
// if the folder cannot be made. The forty zeros in the score file are forty unanswered questions.
std::string workspace(const std::string &content)
{
    std::string dir = make_temp_dir(temp_base(60) + "/bench_clock.XXXXXX");
    if (dir.empty()) return dir;
    copy_regular_files(content, dir);
    write_bytes(dir + "/ss_vor.dat", "NEW STUDENT\n2100\n2100\n1\n99\n" + std::string(40, '0'));
    return dir;
}

void test_clock(const std::string &vortest, const std::string &content, int seconds)
{
    std::string dir = workspace(content);
    session s;
    launch l;
    l.program = vortest;
    l.directory = dir;
    if (!start_session(s, l) || !wait_for_text(s, "SPACE BAR", 5000)) {
        fprintf(stderr, "bench_clock: Test Mode did not start: %s\n", s.error.c_str());
        remove_dir(dir);
        return;
    }
    send_text(s, " ");
    if (!wait_for_text(s, "TIME LEFT:", 5000)) {
        fprintf(stderr, "bench_clock: no question: %s\n", s.error.c_str());
        remove_dir(dir);
        return;
    }
    struct change {
        int reading;
        long long at;  // wall clock, ms
    };
    std::vector<change> changes;
    // The reading already on the screen is only a starting point: when it arrived is unknown, so
    // the first change recorded is the one after it.
    int last = clock_reading(s);
    long long until = wall_ms() + seconds * 1000LL + 500;
    while (wall_ms() < until) {
        pump(s, 5);
        int now = clock_reading(s);
        // A reading of -1 leaves last as it was, so a clock caught while being redrawn adds
        // neither a change nor a repeat.
        if (now >= 0 && now != last) {
            changes.push_back({now, wall_ms()});
            last = now;
        }
    }
    // The program runs in dir, so it is stopped before the folder goes.
    stop_session(s);
    remove_dir(dir);

    int skipped = 0, repeated = 0, late = 0;
    // The high start lets the first gap replace it. With fewer than two changes there is no gap,
    // and 0 is printed.
    long long longest = 0, shortest = changes.size() > 1 ? 1000000 : 0;
    std::vector<long long> offsets;
    for (size_t i = 0; i < changes.size(); i++) {
        if (i > 0) {
            // The clock counts down, so a step of 1 is normal. From 2045 to 2042 the step is 3 and
            // two seconds were skipped. Equal neighbours are never recorded, so a step below 1
            // means the clock went up.
            int step = changes[i - 1].reading - changes[i].reading;
            if (step > 1) skipped += step - 1;
            if (step < 1) repeated++;
            longest = std::max(longest, changes[i].at - changes[i - 1].at);
            shortest = std::min(shortest, changes[i].at - changes[i - 1].at);
        }
        long long offset = changes[i].at % 1000;  // after the second's boundary
        offsets.push_back(offset);
        if (offset > 50) late++;
    }
    std::sort(offsets.begin(), offsets.end());
    // The index is rounded down: with 60 offsets, 0.9 * 59 = 53.1 picks offsets[53], and 1.0 picks
    // the last. The empty case comes first because size() - 1 would wrap around.
    auto at = [&](double q) { return offsets.empty() ? 0LL : offsets[static_cast<size_t>(q * (offsets.size() - 1))]; };
    printf("Test Mode clock over %d s of a waiting question\n", seconds);
    printf("  readings shown          %zu\n", changes.size());
    printf("  seconds skipped         %d\n", skipped);
    printf("  readings out of order   %d\n", repeated);
    printf("  shown > 50 ms late      %d\n", late);
    printf("  ms after the boundary   median %lld, 90%% %lld, max %lld\n", at(0.5), at(0.9), at(1.0));
    printf("  ms a reading stood      shortest %lld, longest %lld\n", shortest, longest);
}

// Times each run in a new folder and session. The first failure ends the whole measurement without
// a summary. runs must be at least 1, since front() and back() need an element; main checks this.
void logo(const std::string &vorstart, const std::string &content, int runs)
{
    std::vector<long long> shown;
    for (int r = 0; r < runs; r++) {
        std::string dir = workspace(content);
        session s;
        launch l;
        l.program = vorstart;
        l.directory = dir;
        if (!start_session(s, l)) {
            fprintf(stderr, "bench_clock: %s\n", s.error.c_str());
            remove_dir(dir);
            return;
        }
        // the logo is on the screen once the first output has come and gone quiet
        if (!wait_until(s, [](const session &t) { return t.bytes_received > 1000; }, "the logo", 5000)) {
            fprintf(stderr, "bench_clock: no logo: %s\n", s.error.c_str());
            remove_dir(dir);
            return;
        }
        // Timing starts when more than 1000 bytes have been received, not at the launch, so the
        // program's start-up is left out.
        long long logo_at = now_ns();
        if (!wait_for_text(s, " <SPACE BAR> START", 10000, 0)) {
            fprintf(stderr, "bench_clock: no title: %s\n", s.error.c_str());
            remove_dir(dir);
            return;
        }
        shown.push_back((now_ns() - logo_at) / 1000000);
        stop_session(s);
        remove_dir(dir);
    }
    std::sort(shown.begin(), shown.end());
    printf("the logo on the screen over %d runs (ms)\n", runs);
    printf("  min %lld, median %lld, max %lld\n", shown.front(), shown[shown.size() / 2], shown.back());
}

}  // namespace

int main(int argc, char **argv)
{
    int seconds = 60, logo_runs = 5;
    std::string vortest = VORTEST_PROGRAM, vorstart = VORSTART_PROGRAM, content = CONTENT_DIR;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // Takes the option's value and moves i past it, so that the loop does not read the value
        // as an option. An option at the end of the line exits with 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                fprintf(stderr, "bench_clock: %s needs a value\n", a.c_str());
                exit(2);
            }
            return argv[++i];
        };
        if (a == "--seconds") seconds = atoi(value().c_str());
        else if (a == "--logo-runs") logo_runs = atoi(value().c_str());
        else if (a == "--vortest") vortest = value();
        else if (a == "--vorstart") vorstart = value();
        else {
            fprintf(stderr, "usage: bench_clock [--seconds N] [--logo-runs N] [--vortest PATH] [--vorstart PATH]\n");
            return 2;
        }
    }
    // A count of 0 leaves that measurement out, as does text that is not a number, which atoi
    // turns into 0.
    if (logo_runs > 0) logo(vorstart, content, logo_runs);
    if (seconds > 0) test_clock(vortest, content, seconds);
    return 0;
}
