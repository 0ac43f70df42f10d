// Benchmarks of the suite beside the lightest peers doing the same work in the
// same run, measured through a pseudo-terminal and a terminal emulator exactly
// as the end-to-end tests see the programs (80x25, TERM=xterm-256color):
//   - exec to the first complete frame: vormenu against `dialog --menu` with six
//     items, vorname against `dialog --yesno`; the same on a terminal that never
//     answers a query;
//   - bytes of the first frame and of one move of the selection;
//   - CPU used while a dialog waits for a key;
//   - peak resident memory of each of the nine programs in normal use against
//     dialog;
//   - the hand-off from the menu to Test Mode (Enter to Test Mode's first
//     complete frame) against one dialog handing over to another;
//   - a graph on F9 in Test Mode, the first and the second time, against the
//     `chafa` command drawing the same picture from a PNG;
//   - the write calls of a first frame, and the first frames of vormenu and
//     vorname against two floors the benchmark builds: a curses program that
//     puts the menu's text on one screen and refreshes once, and a program that
//     writes the bytes of vormenu's own first frame in one write;
//   - Test Mode's answer key to the first byte of the next question, against a
//     move of its selector and a move in `dialog --menu`;
//   - a page forward and back in the passage pager against `less` on the same
//     passage: time to the page's last byte and write calls;
//   - the first F9 on a terminal that never answers a query beside the same F9
//     on one that answers;
//   - the first kitty and the first sixel picture in a 200x60 terminal;
//   - peak memory of Test Mode after a storm of size changes under a graph, in
//     symbols and in sixel, against one change to the storm's largest size.
// A frame is complete when the program has gone quiet for 30 ms waiting for a
// key; its time is that of its last byte. Figures are medians of several
// runs, pairs alternated. Nothing is asserted.
//
// bench_suite [--runs N] [--pictures]   (--pictures: only the pictures' tables)
#include "e2e/fixture.h"
#include "e2e/harness.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace e2e;

namespace {

constexpr int IDLE_MS = 300;  // how long a waiting dialog is watched for CPU use

const std::string FRESH_SCORES = "NEW STUDENT\n2100\n2100\n0\n99\n" + std::string(40, '0');
// Test Mode in progress with three questions answered: it resumes at question
// 4, which has a graph.
const std::string TEST_AT_QUESTION_4 = "Ann Lee\n2100\n2100\n1\n99\n123" + std::string(37, '0');
// Test Mode completed, every question answered.
const std::string TEST_COMPLETED = "Ann Lee\n1000\n1000\n4\n99\n" + std::string(40, '1');

struct key_step {
    VTermKey key;      // VTERM_KEY_NONE: text
    const char *text;  // typed characters
};
const key_step DOWN = {VTERM_KEY_DOWN, nullptr}, RIGHT = {VTERM_KEY_RIGHT, nullptr}, ENTER = {VTERM_KEY_ENTER, nullptr},
               ESC = {VTERM_KEY_ESCAPE, nullptr}, SPACE = {VTERM_KEY_NONE, " "},
               F9 = {static_cast<VTermKey>(VTERM_KEY_FUNCTION(9)), nullptr};

void press(session &s, const key_step &k)
{
    if (k.text)
        send_text(s, k.text);
    else
        send_key(s, k.key);
}

// One program as it is run: what, with what files in its working directory.
struct subject {
    std::string label;
    std::string program;
    std::vector<std::string> args;
    std::string scores;  // the score file, "" none
    std::function<bool(const session &)> first_frame;  // what shows that it is the expected frame
};

// A working directory with the shipped content and the score file.
struct workspace {
    std::string dir;
    explicit workspace(const subject &who)
    {
        dir = make_temp_dir(temp_base() + "/vor-bench-XXXXXX");
        if (dir.empty()) return;
        copy_regular_files(VOR_CONTENT_DIR, dir);
        if (!who.scores.empty()) write_bytes(dir + "/ss_vor.dat", who.scores);
    }
    ~workspace() { remove_dir(dir); }
};

bool start(session &s, const subject &who, const workspace &w, bool terminal_answers, std::string *error,
           const std::vector<std::string> &environment = {}, int rows = 25, int cols = 80)
{
    launch l;
    l.program = who.program;
    l.args = who.args;
    l.directory = w.dir;
    l.answers_queries = terminal_answers;
    l.environment = environment;
    l.rows = rows;
    l.cols = cols;
    if (w.dir.empty() || !start_session(s, l)) {
        *error = w.dir.empty() ? "cannot make a directory" : s.error;
        return false;
    }
    return true;
}

// Waits for the expected frame and for the quiet after it: the time of its last
// byte from since_ns, in ms; negative on failure.
double frame_done(session &s, const std::function<bool(const session &)> &expected, long long since_ns,
                  std::string *error, int timeout_ms = DEFAULT_TIMEOUT_MS)
{
    if ((expected && !wait_until(s, expected, "the expected frame", timeout_ms)) || !wait_quiet(s)) {
        *error = s.error;
        return -1;
    }
    return static_cast<double>(s.last_output_ns - since_ns) / 1e6;
}

// Ends the program with its own key, or with SIGTERM when it does not go.
void finish(session &s, const key_step &leave)
{
    press(s, leave);
    if (!wait_exit(s, 1500) && !s.reaped) {
        send_signal(s, SIGTERM);
        wait_exit(s, 1500);
    }
}

// The write calls a process has made so far (write and pwrite, to any file).
double write_calls(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long long value = -1;
    while (in >> key >> value)
        if (key == "syscw:") return static_cast<double>(value);
    return -1;
}

long long cpu_ns(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long long on_cpu = 0;
    in >> on_cpu;
    return on_cpu;
}

// ---- the dialogs ----------------------------------------------------------------

struct dialog_figures {
    double first_frame_ms = -1, frame_bytes = 0, move_bytes = 0, idle_cpu_ms_per_s = 0, peak_rss_kib = 0,
           frame_writes = -1, move_first_byte_ms = -1;
};

// A key to the first byte the program answers it with, in ms.
double first_byte_ms(session &s, const key_step &k, std::string *error)
{
    unsigned long long before = s.bytes_received;
    long long t0 = now_ns();
    press(s, k);
    for (long long until = t0 + 3000000000LL; s.bytes_received == before && now_ns() < until;) pump(s, 50);
    if (s.bytes_received == before) {
        *error = "no answer to a key";
        return -1;
    }
    return static_cast<double>(s.last_output_ns - t0) / 1e6;
}

dialog_figures run_dialog(const subject &who, const key_step &move, const key_step &leave, bool terminal_answers,
                          std::string *error)
{
    dialog_figures out;
    workspace w(who);
    session s;
    if (!start(s, who, w, terminal_answers, error)) return out;
    double first = frame_done(s, who.first_frame, s.start_ns, error);
    if (first < 0) return out;
    out.frame_bytes = static_cast<double>(s.bytes_received);
    out.frame_writes = write_calls(s.pid);
    long long cpu_before = cpu_ns(s.pid), t0 = now_ns();
    pump(s, IDLE_MS);
    long long cpu_after = cpu_ns(s.pid), t1 = now_ns();
    out.idle_cpu_ms_per_s = static_cast<double>(cpu_after - cpu_before) / 1e6 / (static_cast<double>(t1 - t0) / 1e9);
    unsigned long long before = s.bytes_received;
    out.move_first_byte_ms = first_byte_ms(s, move, error);
    if (out.move_first_byte_ms < 0 || frame_done(s, nullptr, s.start_ns, error) < 0) return out;
    out.move_bytes = static_cast<double>(s.bytes_received - before);
    finish(s, leave);
    out.peak_rss_kib = static_cast<double>(s.end.peak_rss_kb);
    out.first_frame_ms = first;
    return out;
}

// ---- programs in normal use: peak memory ---------------------------------------------

struct use_case {
    subject who;
    std::vector<key_step> keys;  // each followed by the quiet after it
    key_step leave;
    int first_frame_timeout_ms;
};

double peak_rss_in_use(const use_case &u, std::string *error)
{
    workspace w(u.who);
    session s;
    if (!start(s, u.who, w, true, error)) return -1;
    if (frame_done(s, u.who.first_frame, s.start_ns, error, u.first_frame_timeout_ms) < 0) return -1;
    for (const key_step &k : u.keys) {
        press(s, k);
        if (frame_done(s, nullptr, now_ns(), error) < 0) return -1;
    }
    finish(s, u.leave);
    return s.reaped ? static_cast<double>(s.end.peak_rss_kb) : -1;
}

// ---- the hand-off from the menu -------------------------------------------------------

// Enter on the menu's first option to the child's first complete frame.
double hand_off_ms(const subject &menu, std::string *error)
{
    workspace w(menu);
    session s;
    if (!start(s, menu, w, true, error) || frame_done(s, menu.first_frame, s.start_ns, error) < 0) return -1;
    long long t0 = now_ns();
    press(s, ENTER);
    double ms = frame_done(s, nullptr, t0, error);
    stop_session(s);
    return ms;
}

// ---- pictures --------------------------------------------------------------------------

struct picture_figures {
    double first_ms = -1, second_ms = -1;
};

// F9 on question 4 of Test Mode to the picture's last byte, twice.
picture_figures graph_twice(const subject &test, std::string *error, bool terminal_answers = true,
                            std::vector<std::string> environment = {}, int rows = 25, int cols = 80)
{
    picture_figures out;
    workspace w(test);
    session s;
    if (!start(s, test, w, terminal_answers, error, environment, rows, cols) ||
        frame_done(s, test.first_frame, s.start_ns, error) < 0)
        return out;
    press(s, SPACE);  // the introduction, then question 4
    if (frame_done(s, nullptr, now_ns(), error) < 0) return out;
    for (double *figure : {&out.first_ms, &out.second_ms}) {
        long long t0 = now_ns();
        size_t from = s.output.size();
        press(s, F9);
        // symbols show the prompt as text; an image (which the emulator does
        // not draw) is there once its last escape sequence has come, and only
        // the output is looked at (reading a large screen after every piece of
        // it would be timed as well)
        bool image = !environment.empty() && (environment[0] == "VOR_PICTURES=kitty" ||
                                              environment[0] == "VOR_PICTURES=sixel");
        auto shown = [from, image](const session &t) {
            if (image)
                return t.output.find("m=0;", from) != std::string::npos ||  // kitty's last chunk
                       t.output.find("\033\\", from) != std::string::npos;  // a sixel image's end
            // its words each over the span it covers in the picture: apart in a wide one
            return screen_contains(t, "CONTINUE") || screen_contains(t, "C O N T I N U E");
        };
        *figure = frame_done(s, shown, t0, error);
        if (*figure < 0) return out;
        press(s, SPACE);
        if (frame_done(s, nullptr, now_ns(), error) < 0) return out;
    }
    finish(s, ESC);
    return out;
}

// Peak memory of Test Mode after F9 on question 4 and a storm of size changes
// under the picture (each size drawn in full), then Space and Esc.
double peak_rss_after_resize_storm(const subject &test, const std::vector<std::string> &environment, std::string *error,
                                   bool storm = true)
{
    workspace w(test);
    session s;
    if (!start(s, test, w, true, error, environment) || frame_done(s, test.first_frame, s.start_ns, error) < 0)
        return -1;
    press(s, SPACE);
    if (!wait_quiet(s)) return (*error = s.error, -1);
    press(s, F9);
    if (!wait_quiet(s)) return (*error = s.error, -1);
    // the sizes of the storm, or only its largest (what such a window costs alone)
    for (int step = 0; step < (storm ? 40 : 1); step++) {
        int rows = storm ? 25 + (step * 7) % 96 : 120, cols = storm ? 80 + (step * 13) % 321 : 400;
        resize_session(s, rows, cols);
        if (!wait_quiet(s)) return (*error = s.error, -1);
    }
    resize_session(s, 25, 80);
    if (!wait_quiet(s)) return (*error = s.error, -1);
    press(s, SPACE);
    if (!wait_quiet(s)) return (*error = s.error, -1);
    finish(s, ESC);
    if (!s.reaped) *error = "did not end\n" + screen_dump(s);
    return s.reaped ? static_cast<double>(s.end.peak_rss_kb) : -1;
}

// The chafa command on the PNG: exec to its last byte.
double chafa_ms(const std::string &chafa, const std::string &png, std::string *error)
{
    session s;
    launch l;
    l.program = chafa;
    l.args = {"--format=symbols", "--size=80x25", "--animate=off", "--symbols=space+solid+block+border+diagonal",
              "--work=5", png};
    if (!start_session(s, l)) {
        *error = s.error;
        return -1;
    }
    if (!wait_exit(s)) {
        *error = s.error;
        return -1;
    }
    return static_cast<double>(s.last_output_ns - s.start_ns) / 1e6;
}

// ---- Test Mode's answer, the pager -------------------------------------------------------

struct answer_figures {
    double answer_ms = -1, move_ms = -1;
};

// Question 1 of a fresh test: a move of the selector, then an answer, each to
// the first byte of what it brings (the X moved; the next question).
answer_figures answer_and_move(const subject &test, std::string *error)
{
    answer_figures out;
    workspace w(test);
    session s;
    if (!start(s, test, w, true, error) || frame_done(s, test.first_frame, s.start_ns, error) < 0) return out;
    press(s, SPACE);  // the introduction, then question 1
    if (frame_done(s, nullptr, now_ns(), error) < 0) return out;
    double move = first_byte_ms(s, RIGHT, error);
    if (move < 0 || frame_done(s, nullptr, s.start_ns, error) < 0) return out;
    double answer = first_byte_ms(s, {VTERM_KEY_NONE, "b"}, error);
    if (answer < 0 || frame_done(s, nullptr, s.start_ns, error) < 0) return out;
    finish(s, ESC);
    out.answer_ms = answer;
    out.move_ms = move;
    return out;
}

struct page_figures {
    double forward_ms = -1, back_ms = -1, forward_writes = -1, back_writes = -1;
};

// A page forward and one back, each to its last byte, with the write calls.
page_figures page_twice(session &s, const key_step &forward, const key_step &back, std::string *error)
{
    page_figures out;
    for (int i = 0; i < 2; i++) {
        double writes = write_calls(s.pid);
        long long t0 = now_ns();
        press(s, i == 0 ? forward : back);
        double ms = frame_done(s, nullptr, t0, error);
        if (ms < 0) return out;
        (i == 0 ? out.forward_ms : out.back_ms) = ms;
        (i == 0 ? out.forward_writes : out.back_writes) = write_calls(s.pid) - writes;
    }
    return out;
}

// Test Mode's pager on question 1's passage (Home opens it).
page_figures pager_pages(const subject &test, std::string *error)
{
    workspace w(test);
    session s;
    if (!start(s, test, w, true, error) || frame_done(s, test.first_frame, s.start_ns, error) < 0) return {};
    press(s, SPACE);
    if (frame_done(s, nullptr, now_ns(), error) < 0) return {};
    press(s, {VTERM_KEY_HOME, nullptr});
    if (frame_done(s, nullptr, now_ns(), error) < 0) return {};
    // the pager pages forward on Pg Up and back on Pg Dn
    page_figures out = page_twice(s, {VTERM_KEY_PAGEUP, nullptr}, {VTERM_KEY_PAGEDOWN, nullptr}, error);
    stop_session(s);
    return out;
}

// less on a text file, Space forward and b back.
page_figures less_pages(const std::string &less, const std::string &file, std::string *error)
{
    session s;
    launch l;
    l.program = less;
    l.args = {file};
    l.environment = {"LESSHISTFILE=-", "LESS"};
    if (!start_session(s, l) || frame_done(s, nullptr, s.start_ns, error) < 0) {
        if (error->empty()) *error = s.error;
        return {};
    }
    page_figures out = page_twice(s, SPACE, {VTERM_KEY_NONE, "b"}, error);
    stop_session(s);
    return out;
}

// ---- figures ----------------------------------------------------------------------------

double median(std::vector<double> v)
{
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void header(const char *title, const char *a, const char *b)
{
    printf("\n%s\n%-44s %25s %25s %8s\n", title, "measure", a, b, "ratio");
}

void row(const std::string &what, const char *format, double a, double b)
{
    char va[32] = "-", vb[32] = "-", ratio[32] = "-";
    if (a >= 0) snprintf(va, sizeof va, format, a);
    if (b >= 0) snprintf(vb, sizeof vb, format, b);
    if (a >= 0 && b > 0) snprintf(ratio, sizeof ratio, "%.2f", a / b);
    printf("%-44s %25s %25s %8s\n", what.c_str(), va, vb, ratio);
}

// The spread of a set of runs: the lowest and the highest.
std::string spread(std::vector<double> v, const char *format)
{
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
    if (v.empty()) return "-";
    auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    char a[32], b[32];
    snprintf(a, sizeof a, format, *lo);
    snprintf(b, sizeof b, format, *hi);
    return std::string(a) + "-" + b;
}

// A row of two sets of runs side by side: medians, their spreads, the ratio.
void spread_row(const std::string &what, const char *format, const std::vector<double> &a, const std::vector<double> &b)
{
    char va[32] = "-", vb[32] = "", ratio[32] = "-";
    double ma = median(a), mb = median(b);
    if (ma >= 0) snprintf(va, sizeof va, format, ma);
    if (mb >= 0) snprintf(vb, sizeof vb, format, mb);
    if (ma >= 0 && mb > 0) snprintf(ratio, sizeof ratio, "%.2f", ma / mb);
    std::string sa = std::string(va) + " (" + spread(a, format) + ")";
    std::string sb = b.empty() ? "" : std::string(vb) + " (" + spread(b, format) + ")";
    printf("%-44s %25s %25s %8s\n", what.c_str(), sa.c_str(), sb.c_str(), ratio);
}

void report(const std::string &label, const std::string &error)
{
    if (!error.empty()) fprintf(stderr, "%s: %s\n", label.c_str(), error.c_str());
}

// The first F9 on a silent and an answering terminal, kitty and sixel in a
// large window, and the memory of a resize storm.
void picture_tables(const std::function<std::string(const char *)> &program, int runs)
{
    // The first F9 on a terminal that never answers beside one that answers; the
    // first kitty and sixel pictures in a large window.
    {
        const subject test = {"vortest", program("vortest"), {}, TEST_AT_QUESTION_4, nullptr};
        std::vector<double> silent, answering, kitty, sixel;
        std::string error;
        for (int i = 0; i < runs; i++) {
            silent.push_back(graph_twice(test, &error, false).first_ms);
            report("vortest F9, silent terminal", error);
            error.clear();
            answering.push_back(graph_twice(test, &error, true).first_ms);
            report("vortest F9, answering terminal", error);
            error.clear();
            kitty.push_back(graph_twice(test, &error, true, {"VOR_PICTURES=kitty"}, 60, 200).first_ms);
            report("vortest F9, kitty", error);
            error.clear();
            sixel.push_back(graph_twice(test, &error, true, {"VOR_PICTURES=sixel"}, 60, 200).first_ms);
            report("vortest F9, sixel", error);
            error.clear();
        }
        printf("\nFirst F9 in Test Mode (question 4), medians (lowest-highest) of %d runs\n%-44s %25s %25s %8s\n", runs,
               "measure", "a", "b", "ratio");
        spread_row("silent (a) / answering (b) terminal (ms)", "%.2f", silent, answering);
        spread_row("kitty at 200x60 (ms)", "%.2f", kitty, {});
        spread_row("sixel at 200x60 (ms)", "%.2f", sixel, {});
    }

    // Peak memory after a storm of 40 size changes under the graph.
    {
        const subject test = {"vortest", program("vortest"), {}, TEST_AT_QUESTION_4, nullptr};
        std::vector<double> storm[2], largest[2];
        const std::vector<std::string> presentations[2] = {{"VOR_PICTURES=symbols"}, {"VOR_PICTURES=sixel"}};
        std::string error;
        for (int i = 0; i < std::max(1, std::min(runs, 5)); i++)
            for (int p = 0; p < 2; p++) {
                storm[p].push_back(peak_rss_after_resize_storm(test, presentations[p], &error));
                report("resize storm", error);
                error.clear();
                largest[p].push_back(peak_rss_after_resize_storm(test, presentations[p], &error, false));
                report("the largest window", error);
                error.clear();
            }
        printf("\nPeak RSS of Test Mode after 40 size changes under a graph, up to 400x120 (KiB), against one change to\n"
               "400x120\n%-44s %25s %25s %8s\n", "measure", "storm", "400x120 alone", "ratio");
        spread_row("symbols", "%.0f", storm[0], largest[0]);
        spread_row("sixel", "%.0f", storm[1], largest[1]);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    int runs = 11;
    bool pictures_only = false, text_only = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, atoi(argv[++i]));
        } else if (a == "--pictures") {
            pictures_only = true;
        } else if (a == "--text") {
            text_only = true;
        } else {
            fprintf(stderr, "usage: %s [--runs N] [--pictures | --text]\n", argv[0]);
            return 2;
        }
    }
    const std::string programs = PROGRAMS_DIR;
    auto program = [&](const char *name) { return programs + "/" + name; };
    if (pictures_only) {
        printf("VOR SCIENCE's pictures: pty, TERM=xterm-256color\n");
        picture_tables(program, runs);
        return 0;
    }
#ifdef DIALOG_PROGRAM
    const std::string dialog = DIALOG_PROGRAM;
#else
    const std::string dialog;
#endif
#ifdef CHAFA_PROGRAM
    const std::string chafa = CHAFA_PROGRAM;
#else
    const std::string chafa;
#endif

    auto shows = [](std::vector<std::string> texts) {
        return [texts](const session &s) {
            for (const std::string &t : texts)
                if (!screen_contains(s, t)) return false;
            return true;
        };
    };
    const subject vormenu = {"vormenu", program("vormenu"), {}, FRESH_SCORES,
                             shows({" VOR SCIENCE MENU : TEST #2 ", "Skill Builder Exercises"})};
    const subject vorname = {"vorname", program("vorname"), {}, FRESH_SCORES,
                             shows({" Clear score file : No[X]  or  Yes[ ] "})};
    const std::vector<std::string> menu_args = {"--menu", "VOR SCIENCE MENU", "20", "60", "6",
                                                "a", "Test Mode", "b", "Explanation Mode", "c", "Tutorial Mode",
                                                "d", "Score & Analysis", "e", "Enter Name \\ Clear Score File",
                                                "f", "Skill Builder Exercises"};
    const subject dialog_menu = {"dialog --menu", dialog, menu_args, "", shows({"Skill Builder Exercises", "<Cancel>"})};
    const subject dialog_yesno = {"dialog --yesno", dialog, {"--yesno", "Clear score file?", "8", "40"}, "",
                                  shows({"Clear score file?", "< No  >"})};

    printf("VOR SCIENCE against its lightest peers: 80x25 pty, TERM=xterm-256color, medians (lowest-highest) of %d runs\n", runs);

    // First frames, bytes, idle CPU: each pair alternated run by run.
    struct pair_case {
        const char *title;
        subject ours, theirs;
        key_step move, our_leave, their_leave;
    };
    const key_step N = {VTERM_KEY_NONE, "n"};
    const pair_case pairs[] = {
        {"Main menu: vormenu against dialog --menu with six items", vormenu, dialog_menu, DOWN, ESC, ESC},
        {"No/Yes dialog: vorname against dialog --yesno", vorname, dialog_yesno, RIGHT, N, ENTER},
    };
    for (const pair_case &p : pairs) {
        std::vector<double> ours[2][7], theirs[2][7];  // [terminal answers][figure]
        std::string error;
        for (int i = 0; i < runs; i++)
            for (int answers = 1; answers >= 0; answers--) {
                dialog_figures a = run_dialog(p.ours, p.move, p.our_leave, answers, &error);
                report(p.ours.label, error);
                error.clear();
                dialog_figures b;
                if (!dialog.empty()) b = run_dialog(p.theirs, p.move, p.their_leave, answers, &error);
                report(p.theirs.label, error);
                error.clear();
                double fa[7] = {a.first_frame_ms, a.frame_bytes, a.move_bytes, a.idle_cpu_ms_per_s, a.peak_rss_kib,
                                a.frame_writes, a.move_first_byte_ms};
                double fb[7] = {b.first_frame_ms, b.frame_bytes, b.move_bytes, b.idle_cpu_ms_per_s, b.peak_rss_kib,
                                b.frame_writes, b.move_first_byte_ms};
                for (int f = 0; f < 7; f++) {
                    ours[answers][f].push_back(a.first_frame_ms >= 0 ? fa[f] : -1);
                    theirs[answers][f].push_back(b.first_frame_ms >= 0 ? fb[f] : -1);
                }
            }
        header(p.title, p.ours.label.c_str(), p.theirs.label.c_str());
        spread_row("exec -> first complete frame (ms)", "%.2f", ours[1][0], theirs[1][0]);
        spread_row("  the same, a terminal that never answers", "%.2f", ours[0][0], theirs[0][0]);
        row("bytes up to the first frame", "%.0f", median(ours[1][1]), median(theirs[1][1]));
        row("write calls up to the first frame", "%.0f", median(ours[1][5]), median(theirs[1][5]));
        row("bytes for one move of the selection", "%.0f", median(ours[1][2]), median(theirs[1][2]));
        spread_row("a move -> its first byte (ms)", "%.3f", ours[1][6], theirs[1][6]);
        row("CPU while waiting (ms per s)", "%.3f", median(ours[1][3]), median(theirs[1][3]));
        row("peak RSS (KiB)", "%.0f", median(ours[1][4]), median(theirs[1][4]));
    }

    // First frames against the floors: one curses screen and one refresh; the
    // same bytes as vormenu's first frame in a single write.
    {
        std::string floor_dir = make_temp_dir(temp_base() + "/vor-bench-XXXXXX");
        std::string frame_file = floor_dir + "/frame";
        {
            workspace w(vormenu);
            session s;
            std::string error;
            if (start(s, vormenu, w, true, &error) && frame_done(s, vormenu.first_frame, s.start_ns, &error) >= 0)
                write_bytes(frame_file, s.output);
            report("vormenu", error);
            stop_session(s);
        }
        const subject floor_curses = {"curses floor", FLOOR_CURSES_PROGRAM, {}, "", vormenu.first_frame};
        const subject floor_raw = {"raw floor", FLOOR_RAW_PROGRAM, {frame_file}, "", vormenu.first_frame};
        std::vector<double> menu, name, curses, raw;
        std::string error;
        auto first = [&](const subject &who, const key_step &leave) {
            double ms = run_dialog(who, &who == &vorname ? RIGHT : DOWN, leave, true, &error).first_frame_ms;
            report(who.label, error);
            error.clear();
            return ms;
        };
        for (int i = 0; i < runs; i++) {
            menu.push_back(first(vormenu, ESC));
            curses.push_back(first(floor_curses, SPACE));
            name.push_back(first(vorname, N));
            raw.push_back(first(floor_raw, SPACE));
        }
        remove_dir(floor_dir);
        header("First frames against the floors (exec -> first complete frame, ms)", "suite", "floor");
        spread_row("vormenu / curses floor", "%.2f", menu, curses);
        spread_row("vorname / curses floor", "%.2f", name, curses);
        spread_row("vormenu / raw floor (its own bytes, one write)", "%.2f", menu, raw);
    }

    // Test Mode: an answer and a move of the selector, each to its first byte.
    {
        const subject test = {"vortest", program("vortest"), {}, FRESH_SCORES, nullptr};
        std::vector<double> answer, move;
        std::string error;
        for (int i = 0; i < runs; i++) {
            answer_figures a = answer_and_move(test, &error);
            report("vortest", error);
            error.clear();
            answer.push_back(a.answer_ms);
            move.push_back(a.move_ms);
        }
        header("Test Mode: a key to the first byte of what it brings (ms)", "answer", "move");
        spread_row("answer -> next question / a selector move", "%.3f", answer, move);
    }

    // The passage pager against less on the same passage.
    {
        const subject test = {"vortest", program("vortest"), {}, FRESH_SCORES, nullptr};
        const std::string less = LESS_PROGRAM;
        std::vector<double> ours[4], theirs[4];
        std::string error;
        for (int i = 0; i < runs; i++) {
            page_figures a = pager_pages(test, &error);
            report("vortest pager", error);
            error.clear();
            page_figures b;
            if (!less.empty()) b = less_pages(less, VOR_CONTENT_DIR "/vors01.p1", &error);
            report("less", error);
            error.clear();
            double fa[4] = {a.forward_ms, a.back_ms, a.forward_writes, a.back_writes};
            double fb[4] = {b.forward_ms, b.back_ms, b.forward_writes, b.back_writes};
            for (int f = 0; f < 4; f++) {
                ours[f].push_back(fa[f]);
                theirs[f].push_back(fb[f]);
            }
        }
        header("Passage pager (question 1's passage) against less on the same file", "vortest", "less");
        spread_row("a page forward (ms)", "%.3f", ours[0], theirs[0]);
        spread_row("a page back (ms)", "%.3f", ours[1], theirs[1]);
        row("write calls, a page forward", "%.0f", median(ours[2]), median(theirs[2]));
        row("write calls, a page back", "%.0f", median(ours[3]), median(theirs[3]));
    }
    if (text_only) return 0;

    // Peak memory of every program in normal use.
    const std::vector<use_case> uses = {
        {{"vorstart (logo, title)", program("vorstart"), {}, FRESH_SCORES, shows({"<SPACE BAR> START"})}, {}, ESC, 10000},
        {vormenu, {DOWN}, ESC, DEFAULT_TIMEOUT_MS},
        {{"vorskmnu", program("vorskmnu"), {}, FRESH_SCORES, shows({"Data Representation"})}, {DOWN}, ESC,
         DEFAULT_TIMEOUT_MS},
        {{"vortest (graph on F9)", program("vortest"), {}, TEST_AT_QUESTION_4, nullptr}, {SPACE, F9, SPACE}, ESC,
         DEFAULT_TIMEOUT_MS},
        {{"vorexpl", program("vorexpl"), {}, TEST_COMPLETED, nullptr}, {}, ESC, DEFAULT_TIMEOUT_MS},
        {{"vortutor", program("vortutor"), {}, FRESH_SCORES, nullptr}, {}, ESC, DEFAULT_TIMEOUT_MS},
        {{"vorskill", program("vorskill"), {"3", "5", "6", "09"}, FRESH_SCORES, nullptr}, {}, ESC, DEFAULT_TIMEOUT_MS},
        {{"vorscore", program("vorscore"), {}, TEST_COMPLETED, nullptr}, {}, ESC, DEFAULT_TIMEOUT_MS},
        {vorname, {RIGHT}, N, DEFAULT_TIMEOUT_MS},
    };
    std::vector<double> dialog_rss;
    header("Peak RSS in normal use (KiB), against dialog --yesno", "program", "dialog");
    int rss_runs = std::max(1, std::min(runs, 3));
    for (const use_case &u : uses) {
        std::vector<double> v, d;
        std::string error;
        for (int i = 0; i < rss_runs; i++) {
            v.push_back(peak_rss_in_use(u, &error));
            report(u.who.label, error);
            error.clear();
            if (!dialog.empty()) d.push_back(run_dialog(dialog_yesno, RIGHT, ENTER, true, &error).peak_rss_kib);
            report("dialog", error);
            error.clear();
        }
        row(u.who.label, "%.0f", median(v), dialog.empty() ? -1 : median(d));
    }

    // The hand-off: vormenu starting vortest, one dialog handing over to another.
    {
        const subject menu_to_test = {"vormenu", program("vormenu"), {}, FRESH_SCORES, vormenu.first_frame};
        std::string handed = "exec \"" + dialog + "\" --yesno 'Clear score file?' 8 40";
        std::vector<std::string> sh_args = {"-c", "\"" + dialog + "\" --menu 'VOR SCIENCE MENU' 20 60 6 a 'Test Mode' "
                                                  "b 'Explanation Mode' c 'Tutorial Mode' d 'Score & Analysis' "
                                                  "e 'Enter Name' f 'Skill Builder Exercises' 2>/dev/null; " + handed};
        const subject dialog_to_dialog = {"dialog -> dialog", "/bin/sh", sh_args, "", dialog_menu.first_frame};
        std::vector<double> a, b;
        std::string error;
        for (int i = 0; i < runs; i++) {
            a.push_back(hand_off_ms(menu_to_test, &error));
            report("menu -> Test Mode", error);
            error.clear();
            if (!dialog.empty()) b.push_back(hand_off_ms(dialog_to_dialog, &error));
            report("dialog -> dialog", error);
            error.clear();
        }
        header("Hand-off: Enter on the menu to the next program's first complete frame", "vormenu", "dialog");
        row("menu -> Test Mode first frame (ms)", "%.2f", median(a), dialog.empty() ? -1 : median(b));
    }

    // A graph on F9 against the chafa command on the same picture as a PNG.
    {
        const subject test = {"vortest", program("vortest"), {}, TEST_AT_QUESTION_4, nullptr};
        std::string png = make_temp_dir(temp_base() + "/vor-bench-XXXXXX");
        std::string png_file = png + "/graph.png";
        std::string command = "\"" VORPIC_PROGRAM "\" png \"" VOR_CONTENT_DIR "/vors01.g2\" \"" + png_file +
                              "\" --test 1 --question 4 >/dev/null 2>&1";
        bool have_png = !png.empty() && system(command.c_str()) == 0;
        std::vector<double> first, second, theirs;
        std::string error;
        for (int i = 0; i < runs; i++) {
            picture_figures p = graph_twice(test, &error);
            report("vortest F9", error);
            error.clear();
            first.push_back(p.first_ms);
            second.push_back(p.second_ms);
            if (!chafa.empty() && have_png) theirs.push_back(chafa_ms(chafa, png_file, &error));
            report("chafa", error);
            error.clear();
        }
        remove_dir(png);
        double c = chafa.empty() || !have_png ? -1 : median(theirs);
        header("Graph on F9 in symbols (question 4), against the chafa command on its PNG", "vortest", "chafa");
        row("F9 -> picture, first time (ms)", "%.2f", median(first), c);
        row("F9 -> picture, second time (ms)", "%.2f", median(second), c);
    }
    picture_tables(program, runs);
    return 0;
}
