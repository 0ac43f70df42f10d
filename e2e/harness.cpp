#include "e2e/harness.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

namespace e2e {

namespace {

// The sequences that leave the alternate screen; the screen is copied just
// before one of them takes effect.
const char *const leave_alternate[] = {"\x1b[?1049l", "\x1b[?1047l", "\x1b[?47l"};

// The size of the code point picks the number of bytes: the lead byte carries the length mark and
// the top bits, and each later byte carries six bits under 0x80. For example 0x2502 takes the
// three-byte branch and becomes E2 94 82.
void append_utf8(std::string &out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes UTF-8; a malformed byte stands for itself.
std::vector<uint32_t> decode_utf8(const std::string &s)
{
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        // The lead byte alone tells how many continuation bytes to expect, and the next line masks
        // off its length bits. 0xC3 gives extra = 1 and a payload of 0x03.
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        uint32_t c = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : extra == 1 ? b & 0x1F : b;
        // A sequence cut off by the end of the string is not read past it; its lead byte is taken
        // alone.
        if (extra && i + extra >= s.size()) extra = 0, c = b;
        bool ok = true;
        for (int k = 1; k <= extra; k++) {
            unsigned char n = static_cast<unsigned char>(s[i + k]);
            if ((n & 0xC0) != 0x80) ok = false;
            c = c << 6 | (n & 0x3F);
        }
        // Only the lead byte is consumed when a continuation byte is bad, so the bytes after it
        // are decoded afresh. C3 41 yields 0xC3 and then 0x41, and the letter is not swallowed.
        if (!ok) extra = 0, c = b;
        out.push_back(c);
        i += 1 + extra;
    }
    return out;
}

int colour_value(const VTermColor &c, bool foreground)
{
    // The default test has to come first, because a libvterm default colour also carries an
    // indexed or RGB value and would otherwise be reported as that.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return COLOUR_DEFAULT;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return COLOUR_RGB;
}

void write_to_pty(session &s, const char *data, size_t len)
{
    // The pty is non-blocking, so a write may take only part of the data; the loop advances past
    // what was accepted and tries again.
    while (len > 0 && s.master >= 0) {
        ssize_t n = write(s.master, data, len);
        if (n > 0) {
            s.bytes_sent += static_cast<unsigned long long>(n);
            data += n;
            len -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // A full pty buffer gets up to one second to drain per attempt. If it stays full, the
            // rest of the data is dropped instead of hanging the test.
            struct pollfd p = {s.master, POLLOUT, 0};
            if (poll(&p, 1, 1000) > 0) continue;
        }
        return;  // the program no longer reads (it has ended); the bytes are lost as on a real terminal
    }
}

// libvterm's output: keys and answers to the program's queries.
void on_terminal_output(const char *bytes, size_t len, void *user)
{
    session &s = *static_cast<session *>(user);
    // Capturing comes before every other check, so key_bytes gets its bytes whatever the query
    // setting, and neither the pty nor bytes_sent is touched.
    if (s.key_capture) {
        s.key_capture->append(bytes, len);
        return;
    }
    if (!s.answers_queries && !s.typing) return;  // a silent terminal's answer
    write_to_pty(s, bytes, len);
}

// libvterm calls this while it parses input, so the flags are already up to date when
// vterm_input_write returns; feed relies on that. entered_alternate_screen is set here but not
// cleared, which makes it a record of the whole run.
int on_settermprop(VTermProp prop, VTermValue *val, void *user)
{
    session &s = *static_cast<session *>(user);
    if (prop == VTERM_PROP_ALTSCREEN) {
        s.alternate_screen = val->boolean != 0;
        if (s.alternate_screen) s.entered_alternate_screen = true;
    } else if (prop == VTERM_PROP_CURSORVISIBLE) {
        s.cursor_visible = val->boolean != 0;
    }
    return 1;
}

const VTermScreenCallbacks screen_callbacks = {
    nullptr,          // damage
    nullptr,          // moverect
    nullptr,          // movecursor
    on_settermprop,   // settermprop
    nullptr,          // bell
    nullptr,          // resize
    nullptr,          // sb_pushline
    nullptr,          // sb_popline
};

void terminal_input(session &s, const char *data, size_t len)
{
    if (len) vterm_input_write(s.vt, data, len);
}

// Feeds the program's output to the terminal, copying the alternate screen
// just before the program leaves it.
void feed(session &s, const char *data, size_t len)
{
    // Bytes held back by the previous call go in front of the new ones, so a sequence split across
    // two reads is still found whole.
    std::string buf = s.pending;
    buf.append(data, len);
    s.pending.clear();
    size_t start = 0;
    for (;;) {
        // Finds the earliest of the sequences. npos is the largest size_t, so a sequence that does
        // not occur never wins the comparison.
        size_t best = std::string::npos, best_len = 0;
        for (const char *seq : leave_alternate) {
            size_t p = buf.find(seq, start);
            if (p < best) best = p, best_len = strlen(seq);
        }
        if (best == std::string::npos) break;
        // Everything ahead of the sequence must reach the emulator before the copy is taken, or
        // the last frame would lack the program's final drawing.
        terminal_input(s, buf.data() + start, best - start);
        if (s.alternate_screen) {
            s.last_alternate_frame = capture(s);
            s.left_alternate_screen = true;
        }
        // A real terminal keeps the cursor shown or hidden as it was when it
        // leaves the alternate screen; libvterm brings back the state saved on
        // entering it. Shown here as a real terminal shows it.
        bool visible = s.cursor_visible;
        terminal_input(s, buf.data() + best, best_len);
        // Both strings are six bytes long, which is the length passed. The callback has set
        // cursor_visible during the line above, so the comparison sees libvterm's restored state.
        if (s.cursor_visible != visible) terminal_input(s, visible ? "\033[?25h" : "\033[?25l", 6);
        start = best + best_len;
    }
    // A tail that may be the beginning of such a sequence waits for the rest.
    size_t hold = 0;
    // The longest sequence has 8 bytes, so an unfinished one has at most 7. k runs upwards,
    // leaving the longest match in hold: a buffer ending in ESC [ ? 1 0 gives hold = 5. The bound
    // on buf.size() - start keeps bytes already fed from being held and fed again.
    for (size_t k = 1; k < 8 && k <= buf.size() - start; k++) {
        const char *tail = buf.data() + buf.size() - k;
        for (const char *seq : leave_alternate)
            if (k < strlen(seq) && strncmp(seq, tail, k) == 0) hold = k;
    }
    terminal_input(s, buf.data() + start, buf.size() - start - hold);
    s.pending = buf.substr(buf.size() - hold);
}

void close_output(session &s)
{
    // No more bytes can complete a held-back sequence, so whatever is pending is shown as it is.
    // The flag makes pump return at once and lets the waiting loops stop.
    s.output_closed = true;
    std::string rest;
    rest.swap(s.pending);
    terminal_input(s, rest.data(), rest.size());
}

void record_ending(session &s, int status, const struct rusage &usage)
{
    s.reaped = true;
    s.end.exited = WIFEXITED(status);
    s.end.signalled = WIFSIGNALED(status);
    // The one status field holds an exit status or a signal number, so it has to be read together
    // with exited and signalled.
    s.end.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    s.end.peak_rss_kb = usage.ru_maxrss;
}

bool try_reap(session &s, bool block)
{
    // A child can be waited for only once. After that its pid may be given to another process, so
    // a reaped session answers from the stored flag.
    if (s.reaped || s.pid <= 0) return s.reaped;
    int status = 0;
    struct rusage usage;
    memset(&usage, 0, sizeof usage);
    for (;;) {
        // With WNOHANG, wait4 returns 0 while the child still runs; that falls through to the
        // return of reaped, which is still false.
        pid_t r = wait4(s.pid, &status, block ? 0 : WNOHANG, &usage);
        if (r == s.pid) {
            record_ending(s, status, usage);
            return true;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {  // not our child any more (cannot happen unless reaped elsewhere)
            s.reaped = true;
            s.end = ending{};
        }
        return s.reaped;
    }
}

// Waits up to timeout_ms for the child to end, reading its output meanwhile.
bool reap_within(session &s, int timeout_ms)
{
    long long deadline = now_ns() + static_cast<long long>(timeout_ms) * 1000000;
    for (;;) {
        // Checked before the deadline, so a time-out of 0 still notices a child that has already
        // ended.
        if (try_reap(s, false)) return true;
        long long left_ms = (deadline - now_ns()) / 1000000;
        if (left_ms <= 0) return false;
        struct pollfd fds[2];
        int n = 0, master_index = -1;
        // The output has to be read during the wait: a child blocked on a full pty would never get
        // as far as exiting. Once the output has closed, the pty is left out, as its standing
        // hang-up would wake poll at once every time.
        if (s.master >= 0 && !s.output_closed) {
            master_index = n;
            fds[n++] = {s.master, POLLIN, 0};
        }
        if (s.exit_fd >= 0) fds[n++] = {s.exit_fd, POLLIN, 0};
        int wait = static_cast<int>(left_ms);
        if (s.exit_fd < 0 && wait > 5) wait = 5;  // no pidfd: look again soon
        int r = poll(fds, static_cast<nfds_t>(n), wait);
        if (r > 0 && master_index >= 0 && fds[master_index].revents) pump(s, 0);
    }
}

std::string ending_text(const session &s)
{
    if (!s.reaped) return "running";
    char buf[80];
    if (s.end.exited)
        snprintf(buf, sizeof buf, "ended with exit status %d", s.end.status);
    else if (s.end.signalled)
        snprintf(buf, sizeof buf, "ended by signal %d (%s)", s.end.status, strsignal(s.end.status));
    else
        snprintf(buf, sizeof buf, "ended");
    return buf;
}

void fail(session &s, const std::string &what)
{
    // The dump is taken at the moment of failure, so this must run while the emulator still
    // exists; otherwise the message ends in "(no screen)".
    s.error = what + "\n" + screen_dump(s);
}

}  // namespace

session::~session() { stop_session(*this); }

long long now_ns()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

bool start_session(session &s, const launch &l)
{
    // Ends any earlier run first, so a session can be started again without leaking its child, pty
    // or emulator. The resets below then clear what stop_session leaves for reading.
    stop_session(s);
    s.bytes_received = s.bytes_sent = 0;
    s.output.clear();
    s.answers_queries = l.answers_queries;
    s.alternate_screen = s.entered_alternate_screen = s.left_alternate_screen = false;
    s.cursor_visible = true;
    s.last_alternate_frame = frame{};
    s.output_closed = s.reaped = false;
    s.end = ending{};
    s.pending.clear();
    s.error.clear();
    s.rows = l.rows;
    s.cols = l.cols;

    // Everything the child needs is made before the fork.
    std::vector<std::string> arg_strings;
    arg_strings.push_back(l.program);
    for (const std::string &a : l.args) arg_strings.push_back(a);
    std::vector<std::string> env_strings;
    // Replaces an entry of the same name or adds a new one; an entry without '=' only removes.
    // Comparing with the '=' included keeps "PATH" from matching "PATHEXT=...". With
    // TERM=xterm-256color in the list, "TERM=dumb" leaves just "TERM=dumb".
    auto set_env = [&env_strings](const std::string &entry) {
        size_t eq = entry.find('=');
        std::string name = entry.substr(0, eq);
        for (size_t i = 0; i < env_strings.size(); i++)
            if (env_strings[i].compare(0, name.size() + 1, name + "=") == 0) {
                env_strings.erase(env_strings.begin() + static_cast<long>(i));
                break;
            }
        if (eq != std::string::npos) env_strings.push_back(entry);
    };
    const char *path = getenv("PATH");
    set_env(std::string("PATH=") + (path ? path : "/usr/local/bin:/usr/bin:/bin"));
    char cwd[4096];
    std::string home = !l.directory.empty() ? l.directory : (getcwd(cwd, sizeof cwd) ? cwd : "/");
    set_env("HOME=" + home);
    set_env("TERM=xterm-256color");
    set_env("LANG=C.UTF-8");
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "MSAN_OPTIONS"})
        if (getenv(name)) set_env(std::string(name) + "=" + getenv(name));
    // The launch's own entries come last so that they override the defaults set above.
    for (const std::string &e : l.environment) set_env(e);
    std::vector<char *> argv, envp;
    // These pointers refer to the strings' own buffers, so neither string vector may change
    // between here and execve.
    for (std::string &a : arg_strings) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string &e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);
    const char *directory = l.directory.empty() ? nullptr : l.directory.c_str();

    s.vt = vterm_new(l.rows, l.cols);
    vterm_set_utf8(s.vt, 1);
    // libvterm keeps the session's address for its callbacks, so the session must stay where it is
    // while the emulator lives.
    vterm_output_set_callback(s.vt, on_terminal_output, &s);
    s.screen = vterm_obtain_screen(s.vt);
    // libvterm's screen layer keeps a second buffer only when asked. Without this the switch to
    // the alternate screen would not be tracked.
    vterm_screen_enable_altscreen(s.screen, 1);
    vterm_screen_set_callbacks(s.screen, &screen_callbacks, &s);
    vterm_screen_reset(s.screen, 1);

    int report[2];
    // Carries a start-up failure from the child back to the parent. Close-on-exec makes a
    // successful execve close the child's end, so the parent reads end of file for success and two
    // ints for failure.
    if (pipe2(report, O_CLOEXEC) != 0) {
        fail(s, std::string("pipe: ") + strerror(errno));
        return false;
    }
    struct winsize ws;
    memset(&ws, 0, sizeof ws);
    ws.ws_row = static_cast<unsigned short>(l.rows);
    ws.ws_col = static_cast<unsigned short>(l.cols);
    int master = -1;
    s.start_ns = now_ns();
    // forkpty makes the child the leader of a new session and process group on the pty, which is
    // why stop_session can signal the group by the child's pid.
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) {
        // errno is saved because the close calls may overwrite it before the message is built.
        int e = errno;
        close(report[0]);
        close(report[1]);
        fail(s, std::string("forkpty: ") + strerror(e));
        return false;
    }
    if (pid == 0) {
        // The child: only async-signal-safe calls from here to exec.
        close(report[0]);
        struct sigaction dfl;
        memset(&dfl, 0, sizeof dfl);
        dfl.sa_handler = SIG_DFL;
        // Ignored signals and the signal mask survive execve, so both are reset here; otherwise
        // the program would inherit the test runner's settings.
        for (int sig = 1; sig < NSIG; sig++)
            if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int what[2] = {0, 0};
        if (directory && chdir(directory) != 0) {
            what[0] = 1;
        } else {
            execve(argv[0], argv.data(), envp.data());
            what[0] = 2;
        }
        // what[0] names the step that failed, 1 for chdir and 2 for execve, and what[1] holds its
        // errno.
        what[1] = errno;
        ssize_t ignored = write(report[1], what, sizeof what);
        (void)ignored;
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be flushed twice.
        _exit(127);
    }
    // The parent has to drop its copy of the write end, or the read below would never see end of
    // file.
    close(report[1]);
    s.pid = pid;
    s.master = master;
    fcntl(master, F_SETFD, FD_CLOEXEC);
    // pump and write_to_pty depend on EAGAIN from this descriptor; in blocking mode either could
    // hang beyond its time-out.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
#ifdef SYS_pidfd_open
    // When the kernel offers no pidfd this becomes -1, and reap_within falls back to checking
    // every 5 ms.
    s.exit_fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (s.exit_fd >= 0) fcntl(s.exit_fd, F_SETFD, FD_CLOEXEC);
#endif
    int what[2] = {0, 0};
    ssize_t n;
    // Blocks until the child has either executed the program or reported a failure, so a true
    // result means that execve succeeded.
    do n = read(report[0], what, sizeof what);
    while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof what)) {
        std::string msg = what[0] == 1 ? "cannot enter directory " + l.directory : "cannot run " + l.program;
        // The failed child is reaped before the message is made, so the dump shows its exit
        // status. stop_session comes last because it frees the screen that fail prints.
        try_reap(s, true);
        fail(s, msg + ": " + strerror(what[1]));
        stop_session(s);
        return false;
    }
    s.last_output_ns = s.start_ns;
    return true;
}

// One call waits for readiness and then feeds the result of a single successful read, at most
// 65536 bytes; a caller who wants more calls again. A return of 0 can mean a time-out or a closed
// pty, and output_closed tells them apart.
long pump(session &s, int timeout_ms)
{
    if (s.master < 0 || s.output_closed) return 0;
    struct pollfd p = {s.master, POLLIN, 0};
    int r;
    do r = poll(&p, 1, timeout_ms);
    while (r < 0 && errno == EINTR);
    if (r <= 0) return 0;
    char buf[65536];
    for (;;) {
        ssize_t n = read(s.master, buf, sizeof buf);
        if (n > 0) {
            s.bytes_received += static_cast<unsigned long long>(n);
            s.output.append(buf, static_cast<size_t>(n));
            s.last_output_ns = now_ns();
            feed(s, buf, static_cast<size_t>(n));
            return n;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return 0;
        close_output(s);  // EIO: the last writer has closed the pty
        return 0;
    }
}

bool wait_until(session &s, const std::function<bool(const session &)> &pred, const std::string &what,
                int timeout_ms)
{
    if (!s.vt) {
        s.error = "no session for: " + what;
        return false;
    }
    long long deadline = now_ns() + static_cast<long long>(timeout_ms) * 1000000;
    for (;;) {
        // Tested ahead of the closed and time-out checks, so a condition met by the program's very
        // last output still counts, and a time-out of 0 tests once.
        if (pred(s)) return true;
        if (s.output_closed) {
            // The pty can close slightly before the child can be reaped. This short wait lets the
            // message say how the program ended.
            reap_within(s, 1000);
            fail(s, "the program closed the terminal (" + ending_text(s) + ") without " + what);
            return false;
        }
        // Rounded up so that a remainder below a millisecond does not become a zero wait: 400000
        // ns left gives 1 ms.
        long long left_ms = (deadline - now_ns() + 999999) / 1000000;
        if (left_ms <= 0) {
            // Called for its side effect: it reaps a child that has ended, so that ending_text
            // does not say "running".
            is_running(s);
            fail(s, "timed out after " + std::to_string(timeout_ms) + " ms (program " + ending_text(s) +
                        ") waiting for " + what);
            return false;
        }
        pump(s, static_cast<int>(left_ms));
    }
}

bool wait_quiet(session &s, int quiet_ms, int timeout_ms)
{
    long long deadline = now_ns() + static_cast<long long>(timeout_ms) * 1000000;
    for (;;) {
        if (s.output_closed || s.master < 0) return true;
        long long left_ms = (deadline - now_ns()) / 1000000;
        // Each output starts a new quiet spell, cut short by the deadline. With quiet_ms 30 and 10
        // ms left, wait is 10; silence for those 10 ms is not the full spell, so the call fails.
        int wait = left_ms < quiet_ms ? static_cast<int>(left_ms) : quiet_ms;
        unsigned long long before = s.bytes_received;
        if (wait > 0) pump(s, wait);
        if (s.bytes_received == before && !s.output_closed) {
            if (wait == quiet_ms) return true;
            fail(s, "the output did not pause for " + std::to_string(quiet_ms) + " ms within " +
                        std::to_string(timeout_ms) + " ms");
            return false;
        }
    }
}

namespace {
// Alternates between waiting for the condition and waiting for quiet until both hold together. The
// last check is needed because a redraw during the quiet spell can remove the text again, or bring
// it back. The deadline is shared by all rounds.
bool settle_on(session &s, const std::string &text, bool present, int timeout_ms, int quiet_ms)
{
    long long deadline = now_ns() + static_cast<long long>(timeout_ms) * 1000000;
    std::string what = (present ? "the text \"" : "the text to go: \"") + text + "\"";
    for (;;) {
        int left = static_cast<int>((deadline - now_ns()) / 1000000);
        if (!wait_until(s, [&](const session &t) { return screen_contains(t, text) == present; }, what,
                        left > 0 ? left : 0))
            return false;
        left = static_cast<int>((deadline - now_ns()) / 1000000);
        // The extra quiet_ms lets a text that appears late still have its full spell: found with
        // 10 ms left and quiet_ms 30, it gets 40 ms.
        if (!wait_quiet(s, quiet_ms, (left > 0 ? left : 0) + quiet_ms)) return false;
        if (screen_contains(s, text) == present) return true;
    }
}
}  // namespace

bool wait_for_text(session &s, const std::string &text, int timeout_ms, int quiet_ms)
{
    return settle_on(s, text, true, timeout_ms, quiet_ms);
}

bool wait_for_text_gone(session &s, const std::string &text, int timeout_ms, int quiet_ms)
{
    return settle_on(s, text, false, timeout_ms, quiet_ms);
}

void send_text(session &s, const std::string &utf8)
{
    if (!s.vt) return;
    // libvterm sends keys and query answers through the same callback, and it calls back before
    // the keyboard function returns. The flag marks these bytes as keys, so they pass even when
    // the terminal is set to stay silent.
    s.typing = true;
    for (uint32_t c : decode_utf8(utf8)) vterm_keyboard_unichar(s.vt, c, VTERM_MOD_NONE);
    s.typing = false;
}

void send_key(session &s, VTermKey key, VTermModifier mod)
{
    if (!s.vt) return;
    s.typing = true;
    vterm_keyboard_key(s.vt, key, mod);
    s.typing = false;
}

// libvterm turns the character and modifier into bytes, so 'c' with Ctrl reaches the program as
// the single byte 0x03.
void send_char(session &s, uint32_t ch, VTermModifier mod)
{
    if (!s.vt) return;
    s.typing = true;
    vterm_keyboard_unichar(s.vt, ch, mod);
    s.typing = false;
}

std::string key_bytes(session &s, VTermKey key, VTermModifier mod)
{
    std::string out;
    if (!s.vt) return out;
    s.key_capture = &out;
    vterm_keyboard_key(s.vt, key, mod);
    // The pointer refers to a local string, so it must be cleared before returning; later terminal
    // output would otherwise be appended to a dead object.
    s.key_capture = nullptr;
    return out;
}

// Goes straight to the emulator, past feed and pump: the bytes are not counted, not added to
// output, and cause no copy of the alternate screen.
void terminal_write(session &s, const std::string &bytes)
{
    if (s.vt) terminal_input(s, bytes.data(), bytes.size());
}

void resize_session(session &s, int rows, int cols)
{
    if (!s.vt) return;
    s.rows = rows;
    s.cols = cols;
    // The emulator and the pty must be given the same size, or the program would draw for a screen
    // other than the one capture reads.
    vterm_set_size(s.vt, rows, cols);
    if (s.master >= 0) {
        struct winsize ws;
        memset(&ws, 0, sizeof ws);
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        ioctl(s.master, TIOCSWINSZ, &ws);  // the kernel tells the program (SIGWINCH)
    }
}

void send_signal(session &s, int sig)
{
    // A reaped pid may already belong to another process, so it is not signalled.
    if (s.pid > 0 && !s.reaped) kill(s.pid, sig);
}

// Builds an independent copy by asking libvterm for each cell, so later output does not alter it.
// Without an emulator the frame is empty, with 0 rows and 0 columns. Cells lie row by row: in an
// 80-column frame, row 2 column 5 is index 165.
frame capture(const session &s)
{
    frame f;
    if (!s.vt) return f;
    vterm_get_size(s.vt, &f.rows, &f.cols);
    f.cells.resize(static_cast<size_t>(f.rows) * static_cast<size_t>(f.cols));
    for (int r = 0; r < f.rows; r++)
        for (int c = 0; c < f.cols; c++) {
            VTermScreenCell vc;
            VTermPos pos = {r, c};
            cell &out = f.cells[static_cast<size_t>(r * f.cols + c)];
            if (!vterm_screen_get_cell(s.screen, pos, &vc)) {
                out.text = " ";
                continue;
            }
            // An empty cell becomes a blank but still gets its colours and attributes below, since
            // an erased area can have a background of its own.
            if (vc.chars[0] == 0) {
                out.text = " ";
            } else if (vc.chars[0] == static_cast<uint32_t>(-1)) {
                out.text = "";  // right half of a wide character
            } else {
                // A cell may hold a base character followed by combining ones; all of them go into
                // the one text.
                for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && vc.chars[i]; i++) append_utf8(out.text, vc.chars[i]);
            }
            out.fg = colour_value(vc.fg, true);
            out.bg = colour_value(vc.bg, false);
            out.bold = vc.attrs.bold;
            out.underline = vc.attrs.underline != 0;
            out.blink = vc.attrs.blink;
            out.reverse = vc.attrs.reverse;
        }
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(s.vt), &cursor);
    f.cursor_row = cursor.row;
    f.cursor_col = cursor.col;
    f.cursor_visible = s.cursor_visible;
    return f;
}

// A position outside the frame gives a shared cell with empty text, which differs from the " " of
// a blank cell. For a position inside, the reference points into f and is valid only as long as f
// is.
const cell &frame_cell(const frame &f, int row, int col)
{
    static const cell outside = {"", COLOUR_DEFAULT, COLOUR_DEFAULT, false, false, false, false};
    if (row < 0 || row >= f.rows || col < 0 || col >= f.cols) return outside;
    return f.cells[static_cast<size_t>(row * f.cols + col)];
}

cell cell_at(const session &s, int row, int col)
{
    frame f = capture(s);
    return frame_cell(f, row, col);
}

// The right half of a wide character adds nothing and some characters take several bytes, so an
// offset in the result is not a column number; frame_find does that mapping.
std::string frame_row_text(const frame &f, int row)
{
    std::string out;
    for (int c = 0; c < f.cols; c++) out += frame_cell(f, row, c).text;
    return out;
}

std::string row_text(const session &s, int row) { return frame_row_text(capture(s), row); }

// count is a number of cells, not of characters or bytes, and the range is clipped at the right
// edge.
std::string frame_text(const frame &f, int row, int col, int count)
{
    std::string out;
    for (int c = col; c < col + count && c < f.cols; c++) out += frame_cell(f, row, c).text;
    return out;
}

std::string text_at(const session &s, int row, int col, int count) { return frame_text(capture(s), row, col, count); }

// A frame of 31 rows gives (31 - 25) / 2 = 3. With 25 rows or fewer the text starts at row 0.
int text_screen_top(const frame &f) { return f.rows > 25 ? (f.rows - 25) / 2 : 0; }
int text_screen_left(const frame &f) { return f.cols > 80 ? (f.cols - 80) / 2 : 0; }

frame frame_part(const frame &f, int top, int left, int rows, int cols)
{
    frame part;
    part.rows = rows;
    part.cols = cols;
    // The cursor is given relative to the part, so it may be negative or beyond the part's size
    // when it stands elsewhere.
    part.cursor_row = f.cursor_row - top;
    part.cursor_col = f.cursor_col - left;
    part.cursor_visible = f.cursor_visible;
    for (int r = top; r < top + rows; r++)
        for (int c = left; c < left + cols; c++) part.cells.push_back(frame_cell(f, r, c));
    return part;
}

bool blank_outside(const frame &f, int top, int left, int rows, int cols)
{
    for (int r = 0; r < f.rows; r++)
        for (int c = 0; c < f.cols; c++) {
            if (r >= top && r < top + rows && c >= left && c < left + cols) continue;
            const cell &x = frame_cell(f, r, c);
            // Palette index 0 is accepted as background along with the default colour. The text
            // must be exactly one blank.
            if (x.text != " " || (x.bg != COLOUR_DEFAULT && x.bg != 0)) return false;
        }
    return true;
}

namespace {

// The words of text, a bar "|" a word of its own, one blank between them.
std::string words_of(const std::string &text)
{
    std::string out;
    for (char c : text) {
        bool bar = c == '|';
        if (c == ' ' || bar) {
            if (!out.empty() && out.back() != ' ') out += ' ';
            if (!bar) continue;
        }
        out += c;
        if (bar) out += ' ';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The cell's text, a symbol that draws the picture (a block, a line, braille
// dots, sextants) taken as a blank.
std::string text_of_cell(const cell &x)
{
    const std::string &t = x.text;
    if (t.size() == 3 && static_cast<unsigned char>(t[0]) == 0xE2) {
        unsigned u = (static_cast<unsigned char>(t[0]) & 0x0Fu) << 12 | (static_cast<unsigned char>(t[1]) & 0x3Fu) << 6 |
                     (static_cast<unsigned char>(t[2]) & 0x3Fu);
        if (u >= 0x2500 && u < 0x2900) return " ";
    }
    if (t.size() == 4 && static_cast<unsigned char>(t[0]) == 0xF0) return " ";  // legacy computing symbols
    return t;
}

}  // namespace

bool picture_words_shown(const frame &f, int row, int col, const std::string &text, picture_place place)
{
    // the terminal row that holds the middle of the grid row
    int line = place.top + (2 * row + 1) * place.rows / 50;
    int last = col + static_cast<int>(text.size());
    int from = place.left + col * place.cols / 40, to = place.left + last * place.cols / 40;
    std::string shown;
    for (int c = from; c < to && c < f.cols; c++) shown += text_of_cell(frame_cell(f, line, c));
    return words_of(shown) == words_of(text);
}

bool frame_find(const frame &f, const std::string &text, int *row, int *col)
{
    for (int r = 0; r < f.rows; r++) {
        std::string line;
        // Maps each byte of the row's text to its column, as find returns a byte offset. If a
        // two-byte and a three-byte character precede "ok", it is found at byte 5, which maps to
        // column 2.
        std::vector<int> column_of_byte;
        for (int c = 0; c < f.cols; c++) {
            const std::string &t = frame_cell(f, r, c).text;
            for (size_t k = 0; k < t.size(); k++) column_of_byte.push_back(c);
            line += t;
        }
        size_t p = line.find(text);
        if (p != std::string::npos) {
            if (row) *row = r;
            if (col) *col = column_of_byte[p];
            return true;
        }
    }
    return false;
}

bool screen_contains(const session &s, const std::string &text) { return frame_find(capture(s), text, nullptr, nullptr); }

std::string frame_dump(const frame &f)
{
    std::string out;
    char buf[128];
    snprintf(buf, sizeof buf, "screen %dx%d, cursor at row %d column %d (%s)\n", f.cols, f.rows, f.cursor_row,
             f.cursor_col, f.cursor_visible ? "visible" : "hidden");
    out += buf;
    for (int r = 0; r < f.rows; r++) {
        snprintf(buf, sizeof buf, "%2d|", r);
        out += buf;
        out += frame_row_text(f, r);
        out += "|\n";
    }
    return out;
}

std::string screen_dump(const session &s)
{
    if (!s.vt) return "(no screen)\n";
    char buf[160];
    snprintf(buf, sizeof buf, "program %s; alternate screen %s; %llu bytes received, %llu sent\n",
             ending_text(s).c_str(), s.alternate_screen ? "on" : "off", s.bytes_received, s.bytes_sent);
    std::string out = buf + frame_dump(capture(s));
    // Once the program has left the alternate screen, the current frame no longer shows its
    // display, so the saved one is added.
    if (!s.alternate_screen && s.left_alternate_screen) out += "last frame on the alternate screen:\n" + frame_dump(s.last_alternate_frame);
    return out;
}

bool is_running(session &s) { return s.pid > 0 && !try_reap(s, false); }

bool wait_exit(session &s, int timeout_ms)
{
    if (s.pid <= 0) {
        s.error = "no program was started";
        return false;
    }
    if (!reap_within(s, timeout_ms)) {
        // Kills the child alone and then waits without a limit, which ends because SIGKILL cannot
        // be caught or ignored.
        kill(s.pid, SIGKILL);
        try_reap(s, true);
        fail(s, "the program did not end within " + std::to_string(timeout_ms) + " ms and was killed");
        return false;
    }
    // What it wrote before ending may still be on its way through the pty:
    // read until the pty reports that its last writer has gone.
    long long deadline = now_ns() + 500LL * 1000000;
    while (!s.output_closed && s.master >= 0) {
        long long left_ms = (deadline - now_ns()) / 1000000;
        if (left_ms <= 0) break;  // something the program started still holds the terminal
        pump(s, static_cast<int>(left_ms));
    }
    return true;
}

void stop_session(session &s)
{
    if (s.pid > 0 && !s.reaped) {
        // Sent only while the child is unreaped, because until then its pid cannot be reused for
        // another process.
        kill(-s.pid, SIGKILL);  // its process group: the program and whatever it started
        kill(s.pid, SIGKILL);
        try_reap(s, true);
    }
    if (s.master >= 0) close(s.master);
    if (s.exit_fd >= 0) close(s.exit_fd);
    // Clearing the descriptors and pointers makes a second call do nothing. The pid, ending,
    // output and error stay readable.
    s.master = s.exit_fd = -1;
    if (s.vt) vterm_free(s.vt);
    s.vt = nullptr;
    s.screen = nullptr;
}

}  // namespace e2e
