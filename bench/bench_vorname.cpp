// Benchmark of vorname's No/Yes dialog, measured through a pseudo-terminal and
// a terminal emulator exactly as the end-to-end tests see it, beside
// `dialog --yesno` doing the same work in the same run:
//   - time from the start to the first complete frame;
//   - bytes sent to the terminal up to that frame, and for one move of the
//     selection (Right arrow);
//   - CPU used while the dialog waits for a key;
//   - peak resident memory.
// Figures are medians of several runs. Nothing is asserted.
//
// bench_vorname [--runs N] [--vorname PATH] [--dialog PATH|--no-dialog]
#include "e2e/harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace e2e;

namespace {

constexpr int IDLE_MS = 300;  // how long the waiting dialog is watched for CPU use

struct run_figures {
    bool ok = false;
    double first_frame_ms = 0;
    double frame_bytes = 0;
    double move_bytes = 0;
    double idle_cpu_ms_per_s = 0;
    double peak_rss_kib = 0;
};

// One program's dialog: how to start it, how to know its first frame is
// complete, how to see that the move has been drawn, and how to end it.
struct subject {
    const char *label;
    std::string program;
    std::vector<std::string> args;
    bool (*frame_complete)(const session &);
    bool (*moved)(const session &, const frame &before);
    VTermKey leave_key;  // after the move
    const char *leave_text;
};

bool vorname_frame(const session &s)
{
    // The mark on No is drawn last, after the whole dialog.
    return screen_contains(s, " VOR SCIENCE - [Clear Score File] ") &&
           screen_contains(s, "to return to the Menu without changing the score file.") &&
           screen_contains(s, " Clear score file : No[X]  or  Yes[ ] ");
}
bool vorname_moved(const session &s, const frame &)
{
    return screen_contains(s, " Clear score file : No[ ]  or  Yes[X] ");
}

bool dialog_frame(const session &s)
{
    return screen_contains(s, "Clear score file?") && screen_contains(s, "< Yes >") && screen_contains(s, "< No  >");
}
// dialog shows the move by colours only: the No button's "<" takes the
// colours of the selected button.
bool dialog_moved(const session &s, const frame &before)
{
    frame f = capture(s);
    int row, col;
    if (!frame_find(f, "< No  >", &row, &col)) return false;
    const cell &was = frame_cell(before, row, col), &now = frame_cell(f, row, col);
    return now.fg != was.fg || now.bg != was.bg;
}

// CPU time the process has used, in nanoseconds (0 when unknown).
long long cpu_ns(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long long on_cpu = 0;
    in >> on_cpu;
    return on_cpu;
}

run_figures run_once(const subject &who, std::string *error)
{
    run_figures out;
    char pattern[] = "/tmp/vor-bench-XXXXXX";
    std::string tmp = getenv("TMPDIR") && *getenv("TMPDIR") ? std::string(getenv("TMPDIR")) + "/vor-bench-XXXXXX" : pattern;
    std::vector<char> buf(tmp.begin(), tmp.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) {
        *error = "cannot make a directory";
        return out;
    }
    std::string dir = buf.data();
    {
        session s;
        launch l;
        l.program = who.program;
        l.args = who.args;
        l.directory = dir;
        if (!start_session(s, l)) {
            *error = s.error;
        } else if (!wait_until(s, who.frame_complete, "the first complete frame")) {
            *error = s.error;
        } else {
            out.first_frame_ms = static_cast<double>(s.last_output_ns - s.start_ns) / 1e6;
            out.frame_bytes = static_cast<double>(s.bytes_received);
            if (!wait_quiet(s)) {
                *error = s.error;
            } else {
                long long cpu_before = cpu_ns(s.pid), t0 = now_ns();
                pump(s, IDLE_MS);
                long long cpu_after = cpu_ns(s.pid), t1 = now_ns();
                out.idle_cpu_ms_per_s = static_cast<double>(cpu_after - cpu_before) / 1e6 /
                                        (static_cast<double>(t1 - t0) / 1e9);
                unsigned long long before = s.bytes_received;
                frame shown = capture(s);
                send_key(s, VTERM_KEY_RIGHT);
                if (!wait_until(s, [&](const session &t) { return who.moved(t, shown); }, "the selection to move") ||
                    !wait_quiet(s)) {
                    *error = s.error;
                } else {
                    out.move_bytes = static_cast<double>(s.bytes_received - before);
                    if (who.leave_text)
                        send_text(s, who.leave_text);
                    else
                        send_key(s, who.leave_key);
                    if (!wait_exit(s)) {
                        *error = s.error;
                    } else {
                        out.peak_rss_kib = static_cast<double>(s.end.peak_rss_kb);
                        out.ok = true;
                    }
                }
            }
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return out;
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct summary {
    bool ok = false;
    int runs = 0;
    run_figures med;
};

summary measure(const subject &who, int runs)
{
    std::vector<double> ff, fb, mb, cpu, rss;
    std::string error;
    for (int i = 0; i < runs; i++) {
        run_figures r = run_once(who, &error);
        if (!r.ok) {
            fprintf(stderr, "%s: run %d failed: %s\n", who.label, i + 1, error.c_str());
            continue;
        }
        ff.push_back(r.first_frame_ms);
        fb.push_back(r.frame_bytes);
        mb.push_back(r.move_bytes);
        cpu.push_back(r.idle_cpu_ms_per_s);
        rss.push_back(r.peak_rss_kib);
    }
    summary s;
    s.runs = static_cast<int>(ff.size());
    s.ok = s.runs > 0;
    s.med.first_frame_ms = median(ff);
    s.med.frame_bytes = median(fb);
    s.med.move_bytes = median(mb);
    s.med.idle_cpu_ms_per_s = median(cpu);
    s.med.peak_rss_kib = median(rss);
    return s;
}

void print_row(const char *what, const char *format, double a, bool have_b, double b)
{
    char va[32], vb[32], ratio[32];
    snprintf(va, sizeof va, format, a);
    if (have_b) {
        snprintf(vb, sizeof vb, format, b);
        if (b > 0)
            snprintf(ratio, sizeof ratio, "%.2f", a / b);
        else
            snprintf(ratio, sizeof ratio, "-");
    } else {
        snprintf(vb, sizeof vb, "-");
        snprintf(ratio, sizeof ratio, "-");
    }
    printf("%-36s %12s %12s %14s\n", what, va, vb, ratio);
}

}  // namespace

int main(int argc, char **argv)
{
    int runs = 15;
    std::string vorname = VORNAME_PROGRAM;
#ifdef DIALOG_PROGRAM
    std::string dialog = DIALOG_PROGRAM;
#else
    std::string dialog;
#endif
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, atoi(argv[++i]));
        else if (a == "--vorname" && i + 1 < argc)
            vorname = argv[++i];
        else if (a == "--dialog" && i + 1 < argc)
            dialog = argv[++i];
        else if (a == "--no-dialog")
            dialog.clear();
        else {
            fprintf(stderr, "usage: %s [--runs N] [--vorname PATH] [--dialog PATH|--no-dialog]\n", argv[0]);
            return 2;
        }
    }

    subject vorname_dialog = {"vorname", vorname, {}, vorname_frame, vorname_moved, VTERM_KEY_NONE, "n"};
    subject dialog_yesno = {"dialog", dialog, {"--yesno", "Clear score file?", "8", "40"}, dialog_frame, dialog_moved,
                            VTERM_KEY_ENTER, nullptr};

    summary a = measure(vorname_dialog, runs);
    summary b;
    if (!dialog.empty()) b = measure(dialog_yesno, runs);
    if (!a.ok) {
        fprintf(stderr, "vorname could not be measured\n");
        return 1;
    }

    printf("No/Yes dialog: vorname against dialog --yesno \"Clear score file?\" 8 40\n");
    printf("80x25 pty, TERM=xterm-256color; medians of %d runs (dialog: %d)\n\n", a.runs, b.runs);
    printf("%-36s %12s %12s %14s\n", "measure", "vorname", "dialog", "vorname/dialog");
    print_row("first complete frame (ms)", "%.2f", a.med.first_frame_ms, b.ok, b.med.first_frame_ms);
    print_row("bytes up to the first frame", "%.0f", a.med.frame_bytes, b.ok, b.med.frame_bytes);
    print_row("bytes for one move (Right arrow)", "%.0f", a.med.move_bytes, b.ok, b.med.move_bytes);
    print_row("CPU while waiting (ms per s)", "%.3f", a.med.idle_cpu_ms_per_s, b.ok, b.med.idle_cpu_ms_per_s);
    print_row("peak RSS (KiB)", "%.0f", a.med.peak_rss_kib, b.ok, b.med.peak_rss_kib);
    return 0;
}
