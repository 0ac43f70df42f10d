// The emulated PC: video memory, the video and keyboard BIOS, the clock, the
// printer and the program loader, over whichever display backend is in use.
#include "platform.h"
#include "backend.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/auxv.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

pc_state pc = {3, 0, 0, true, false};

namespace {

unsigned char colour_memory[CGA_BYTES];
unsigned char mono_memory[4096];
unsigned char graphics_grid[SCREEN_ROWS * 40];
unsigned char graphics_starts[SCREEN_ROWS * 40];
int graphics_next_write = -1;  // the cell right after the last character written, -1 once the cursor is placed

const display_backend *backend = nullptr;
bool headless_chosen = false;
int headless_mode = 3;
int startup_mode = 3;
bool started = false;
bool ended = false;
bool presenting_suspended = false;  // the display is stepped aside for good: nothing more is shown
bool pictures_failed = false;  // the display could not get ready for pictures
int suite_depth = 0;  // 0: started by the user; n: n programs of the suite above

// Keys read ahead while the program slept or asked whether one was waiting,
// like the PC's type-ahead buffer.
constexpr int TYPE_AHEAD = 16;
uint16_t type_ahead[TYPE_AHEAD];
int type_ahead_first = 0, type_ahead_count = 0;

volatile sig_atomic_t quit_signal = 0;
int wake_pipe[2] = {-1, -1};
void (*hangup_handler)() = nullptr;

// Who ends the program after a terminating signal: the program itself at its
// next key wait (or its wait for a child), or, when it is busy elsewhere for
// longer than QUIT_GRACE_MS, the watcher thread.
enum { QUIT_NOBODY, QUIT_PROGRAM, QUIT_WATCHER };
std::atomic<int> quit_taken{QUIT_NOBODY};
constexpr int QUIT_GRACE_MS = 500;
int watcher_pipe[2] = {-1, -1};
bool watcher_started = false;
// How long a menu waits for its child to end after passing a signal on.
constexpr int CHILD_END_MS = 2000;
void fill_text_page(unsigned char *page)
{
    for (int i = 0; i < TEXT_PAGE_BYTES; i += 2) {
        page[i] = ' ';
        page[i + 1] = 7;
    }
}

unsigned char *text_page() { return pc.mode == 7 ? mono_memory : colour_memory; }

void remember_key(uint16_t key)
{
    if (type_ahead_count == TYPE_AHEAD) return;  // the PC beeps and drops it
    type_ahead[(type_ahead_first + type_ahead_count) % TYPE_AHEAD] = key;
    type_ahead_count++;
}

uint16_t take_key()
{
    uint16_t key = type_ahead[type_ahead_first];
    type_ahead_first = (type_ahead_first + 1) % TYPE_AHEAD;
    type_ahead_count--;
    return key;
}

// The session was ended from outside: let the program save what it must, give
// the terminal back and end the way the signal would have ended it.
void act_on_quit_signal()
{
    int sig = quit_signal;
    if (!sig) return;
    int nobody = QUIT_NOBODY;
    if (!quit_taken.compare_exchange_strong(nobody, QUIT_PROGRAM) && nobody != QUIT_PROGRAM) {
        for (;;) pause();  // the watcher is ending the program
    }
    if (hangup_handler) {
        void (*handler)() = hangup_handler;
        hangup_handler = nullptr;
        handler();
    }
    platform_end();
    signal(sig, SIG_DFL);
    raise(sig);
    _exit(128 + sig);
}

void on_quit_signal(int sig)
{
    int saved = errno;
    if (!quit_signal) quit_signal = sig;
    char c = 1;
    ssize_t ignored;
    if (wake_pipe[1] >= 0) ignored = write(wake_pipe[1], &c, 1);
    if (watcher_pipe[1] >= 0) ignored = write(watcher_pipe[1], &c, 1);
    (void)ignored;
    errno = saved;
}

// A real half second, whatever a clock-moving library makes of the clock.
void sleep_ms_really(int ms)
{
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    while (syscall(SYS_clock_nanosleep, CLOCK_MONOTONIC, 0, &ts, &ts) != 0 && errno == EINTR) {
    }
}

// The watcher: a thread that sleeps until a terminating signal comes. When the
// program has not taken it up within the grace time (it is busy reading, or
// its output is held up), the watcher saves as the program would, gives the
// terminal back and ends the process.
void *watch_for_quit(void *)
{
    char c;
    while (read(watcher_pipe[0], &c, 1) != 1) {
        if (errno != EINTR) return nullptr;
    }
    sleep_ms_really(QUIT_GRACE_MS);
    int nobody = QUIT_NOBODY;
    if (!quit_taken.compare_exchange_strong(nobody, QUIT_WATCHER)) return nullptr;
    int sig = quit_signal;
    if (hangup_handler) hangup_handler();
    if (backend && started && !ended) backend->emergency_restore(suite_depth == 0);
    signal(sig, SIG_DFL);
    kill(getpid(), sig);
    _exit(128 + sig);
}

void start_watcher()
{
    if (watcher_started || pipe(watcher_pipe) != 0) return;
    for (int fd : watcher_pipe) fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(watcher_pipe[1], F_SETFL, O_NONBLOCK);
    // the thread takes no signals: they go to the program
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    pthread_t thread;
    watcher_started = pthread_create(&thread, nullptr, watch_for_quit, nullptr) == 0;
    if (watcher_started) pthread_detach(thread);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void on_crash(int sig)
{
    if (backend && started && !ended) backend->emergency_restore(suite_depth == 0);
    signal(sig, SIG_DFL);
    raise(sig);
}

void install_signal_handlers()
{
    if (pipe(wake_pipe) == 0) {
        for (int fd : wake_pipe) {
            fcntl(fd, F_SETFD, FD_CLOEXEC);
            fcntl(fd, F_SETFL, O_NONBLOCK);
        }
    }
    struct sigaction sa = {};
    sa.sa_handler = on_quit_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &sa, nullptr);
    // the crash handlers run on a stack of their own, so that a stack that
    // overflowed still gives the terminal back
    static char crash_stack[64 * 1024];
    stack_t ss = {};
    ss.ss_sp = crash_stack;
    ss.ss_size = sizeof crash_stack;
    sigaltstack(&ss, nullptr);
    struct sigaction crash = {};
    crash.sa_handler = on_crash;
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &crash, nullptr);
}

long long now_ms()
{
    return static_cast<long long>(clock_seconds()) * 1000;
}

}  // namespace

// The headless backend's clock, when it runs one.
bool clock_simulated = false;
long long clock_simulated_ms = 0;

void select_headless_backend(int mode)
{
    headless_chosen = true;
    headless_mode = mode;
}
int headless_startup_mode() { return headless_mode; }

const unsigned char *current_text_page() { return text_page(); }

unsigned char *video_segment(unsigned segment)
{
    if (segment == SEGMENT_COLOUR) return colour_memory;
    if (segment == SEGMENT_MONO) return mono_memory;
    return nullptr;
}

// ---- video BIOS ------------------------------------------------------------

int bios_get_mode() { return pc.mode; }

bool bios_mode_possible(int mode)
{
    switch (mode) {
    case 2:
    case 3: return startup_mode == 2 || startup_mode == 3;
    case 4: return backend && backend->graphics && !pictures_failed && (startup_mode == 2 || startup_mode == 3);
    case 7: return startup_mode == 7;
    default: return false;
    }
}

bool bios_pictures_ready()
{
    if (!bios_mode_possible(4)) return false;
    if (started && !ended && !backend->prepare_pictures()) pictures_failed = true;
    return !pictures_failed;
}

void bios_set_mode(int mode)
{
    if (!bios_mode_possible(mode) || (mode == 4 && !bios_pictures_ready())) return;  // the adapter keeps its mode
    pc.mode = mode;
    if (mode == 4) {
        memset(colour_memory, 0, sizeof colour_memory);
        memset(graphics_grid, 0, sizeof graphics_grid);
        memset(graphics_starts, 0, sizeof graphics_starts);
        graphics_next_write = -1;
    } else {
        fill_text_page(text_page());
    }
    pc.cursor_row = pc.cursor_col = 0;
}

void bios_set_cursor(int row, int col)
{
    pc.cursor_row = row;
    pc.cursor_col = col;
    graphics_next_write = -1;  // what is written next begins a piece of its own
}

void bios_get_cursor(int *row, int *col)
{
    *row = pc.cursor_row;
    *col = pc.cursor_col;
}

void bios_cursor_shape(int start_line, int end_line)
{
    pc.cursor_shown = !(start_line & 0x20) && (start_line & 0x1F) <= (end_line & 0x1F);
}

void bios_scroll(int function, int lines, int fill_attribute, int top, int left, int bottom, int right)
{
    if (pc.mode == 4) return;
    if (top < 0) top = 0;
    if (left < 0) left = 0;
    if (bottom > SCREEN_ROWS - 1) bottom = SCREEN_ROWS - 1;
    if (right > SCREEN_COLS - 1) right = SCREEN_COLS - 1;
    if (top > bottom || left > right) return;
    unsigned char *page = text_page();
    int height = bottom - top + 1;
    if (lines <= 0 || lines > height) lines = height;
    auto cell = [&](int r, int c) { return page + r * SCREEN_COLS * 2 + c * 2; };
    int width_bytes = (right - left + 1) * 2;
    if (function == 6) {
        for (int r = top; r + lines <= bottom; r++) memmove(cell(r, left), cell(r + lines, left), width_bytes);
        for (int r = bottom - lines + 1; r <= bottom; r++)
            for (int c = left; c <= right; c++) cell(r, c)[0] = ' ', cell(r, c)[1] = fill_attribute;
    } else {
        for (int r = bottom; r - lines >= top; r--) memmove(cell(r, left), cell(r - lines, left), width_bytes);
        for (int r = top; r < top + lines; r++)
            for (int c = left; c <= right; c++) cell(r, c)[0] = ' ', cell(r, c)[1] = fill_attribute;
    }
}

void bios_write_char(unsigned char ch)
{
    int cols = pc.mode == 4 ? 40 : SCREEN_COLS;
    switch (ch) {
    case '\r': pc.cursor_col = 0; return;
    case '\n': pc.cursor_row++; break;
    case '\b':
        if (pc.cursor_col > 0) pc.cursor_col--;
        return;
    case 7: return;
    default:
        // a cursor placed off the screen writes nothing there
        if (pc.cursor_row >= 0 && pc.cursor_row < SCREEN_ROWS && pc.cursor_col >= 0 && pc.cursor_col < cols) {
            if (pc.mode == 4) {
                int at = pc.cursor_row * 40 + pc.cursor_col;
                graphics_grid[at] = ch;
                graphics_starts[at] = at != graphics_next_write || pc.cursor_col == 0;
                graphics_next_write = at + 1;
            } else
                text_page()[pc.cursor_row * SCREEN_COLS * 2 + pc.cursor_col * 2] = ch;
        }
        if (++pc.cursor_col >= cols) {
            pc.cursor_col = 0;
            pc.cursor_row++;
        }
    }
    if (pc.cursor_row >= SCREEN_ROWS) {
        pc.cursor_row = SCREEN_ROWS - 1;
        if (pc.mode == 4) {
            memmove(graphics_grid, graphics_grid + 40, 40 * (SCREEN_ROWS - 1));
            memset(graphics_grid + 40 * (SCREEN_ROWS - 1), 0, 40);
            memmove(graphics_starts, graphics_starts + 40, 40 * (SCREEN_ROWS - 1));
            memset(graphics_starts + 40 * (SCREEN_ROWS - 1), 0, 40);
            graphics_next_write = -1;
        } else {
            bios_scroll(6, 1, 7, 0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1);
        }
    }
}

// What a program writes to standard output reaches the screen as the console
// device wrote it on the PC: through the BIOS at the cursor, a line feed
// becoming carriage return and line feed.
void bios_write_string(const char *s)
{
    for (; *s; s++) {
        if (*s == '\n') bios_write_char('\r');
        bios_write_char(static_cast<unsigned char>(*s));
    }
}

const unsigned char *graphics_text_grid() { return graphics_grid; }
const unsigned char *graphics_text_starts() { return graphics_starts; }

// ---- keyboard BIOS ---------------------------------------------------------

uint16_t bios_get_key()
{
    platform_present();
    for (;;) {
        if (type_ahead_count) return take_key();
        uint16_t key;
        if (backend->next_key(-1, wake_pipe[0], &key)) return key;
        act_on_quit_signal();
    }
}

bool bios_key_waiting(time_t wake_at)
{
    platform_present();
    for (;;) {
        if (type_ahead_count) return true;
        long long left = static_cast<long long>(wake_at) * 1000 - now_ms();
        if (!clock_simulated && left > 0) {
            // wake at the next whole second, so a clock read each second sees it
            struct timespec ts;
            clock_gettime(CLOCK_REALTIME, &ts);
            left = 1000 - ts.tv_nsec / 1000000;
        }
        int timeout = left <= 0 ? 0 : static_cast<int>(left > 1000 ? 1000 : left);
        uint16_t key;
        if (backend->next_key(timeout, wake_pipe[0], &key)) {
            remember_key(key);
            return true;
        }
        act_on_quit_signal();
        if (timeout == 0 || clock_seconds() >= wake_at) return false;
    }
}

// ---- clock -----------------------------------------------------------------

// The seconds of the same clock that the key wait's sleep to the next second
// is reckoned on: time() reads a coarser copy that lags it by some
// milliseconds, and would still show the old second on waking.
time_t clock_seconds()
{
    if (clock_simulated) return static_cast<time_t>(clock_simulated_ms / 1000);
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec;
}

void clock_sleep_until(time_t t)
{
    while (clock_seconds() < t) {
        // keys typed meanwhile stay in the type-ahead buffer
        if (bios_key_waiting(t) && clock_seconds() < t) {
            uint16_t key;
            if (backend->next_key(200, wake_pipe[0], &key)) remember_key(key);
            act_on_quit_signal();
        }
    }
}

void clock_sleep_ms_after(long long since, int ms)
{
    platform_present();
    for (long long left; (left = since + ms - clock_monotonic_ms()) > 0;) poll(nullptr, 0, static_cast<int>(left));
}

// ---- programs --------------------------------------------------------------

namespace {
// The folder the running program's file stands in: from /proc/self/exe, or
// where /proc is not there from the name the program was started by, made
// absolute; "" when neither tells (the programs are then never looked for
// anywhere else, least of all in the student's folder).
std::string own_folder()
{
    std::string path;
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = 0;
        path = self;
    } else {
        const char *started = reinterpret_cast<const char *>(getauxval(AT_EXECFN));
        char resolved[PATH_MAX];
        if (started && realpath(started, resolved)) path = resolved;
    }
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}
}  // namespace

const char *program_path(const char *name)
{
    static std::string path;
    std::string dir = own_folder();
    if (dir.empty()) {
        path.clear();
        return path.c_str();
    }
    std::string base = name;
    size_t slash = base.rfind('/');
    if (slash != std::string::npos) base.erase(0, slash + 1);
    if (base.size() > 4 && strcasecmp(base.c_str() + base.size() - 4, ".exe") == 0) base.erase(base.size() - 4);
    path = dir + "/" + base;
    return path.c_str();
}

namespace {
std::vector<std::string> environment_with_depth(int depth)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; e++)
        if (strncmp(*e, "VOR_DEPTH=", 10) != 0) env.emplace_back(*e);
    env.push_back("VOR_DEPTH=" + std::to_string(depth));
    return env;
}
std::vector<char *> pointers(std::vector<std::string> &strings)
{
    std::vector<char *> p;
    for (auto &s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}
}  // namespace

namespace {
// Waits for the child to end. A terminating signal that comes meanwhile is
// passed on to it, and the child is given CHILD_END_MS to save and end before
// it is killed; then this program ends too. Returns the wait status.
int wait_for_child(pid_t pid)
{
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    long long give_up_at = -1;
    int status = 0;
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) break;
        if (quit_signal && give_up_at < 0) {
            int nobody = QUIT_NOBODY;
            quit_taken.compare_exchange_strong(nobody, QUIT_PROGRAM);  // the watcher leaves it to us
            kill(pid, quit_signal);
            give_up_at = clock_monotonic_ms() + CHILD_END_MS;
        }
        int wait = 100;  // without a pidfd the child's end is looked for ten times a second
        if (give_up_at >= 0) {
            long long left = give_up_at - clock_monotonic_ms();
            if (left <= 0) {
                kill(pid, SIGKILL);
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
                break;
            }
            if (left < wait || pidfd >= 0) wait = static_cast<int>(left);
        } else if (pidfd >= 0) {
            wait = -1;
        }
        struct pollfd fds[2] = {{pidfd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        if (poll(fds, 2, wait) > 0 && (fds[1].revents & POLLIN)) {
            char drain[16];
            while (read(wake_pipe[0], drain, sizeof drain) > 0) {
            }
        }
    }
    if (pidfd >= 0) close(pidfd);
    return status;
}
}  // namespace

int program_run(const char *name, const char *const argv[], int *error)
{
    std::string path = program_path(name);
    if (path.empty()) {  // the program's own folder is unknown
        *error = ENOENT;
        return -1;
    }
    auto env = environment_with_depth(suite_depth + 1);
    auto envp = pointers(env);
    if (started && !ended) backend->suspend();
    pid_t pid;
    int rc = posix_spawn(&pid, path.c_str(), nullptr, nullptr, const_cast<char *const *>(argv), envp.data());
    int status = rc == 0 ? wait_for_child(pid) : 0;
    if (quit_signal) {
        // ending: the screen stays as the child left it
        presenting_suspended = true;
        act_on_quit_signal();
    }
    if (started && !ended) backend->resume();
    type_ahead_first = type_ahead_count = 0;  // keys read before the child ran are not for what comes now
    if (rc != 0) {
        *error = rc;
        return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

void program_replace(const char *name, const char *const argv[])
{
    std::string path = program_path(name);
    if (path.empty()) {  // the program's own folder is unknown
        errno = ENOENT;
        return;
    }
    auto env = environment_with_depth(suite_depth);
    auto envp = pointers(env);
    if (started && !ended) backend->suspend();
    execve(path.c_str(), const_cast<char *const *>(argv), envp.data());
    int saved = errno;
    if (started && !ended) backend->resume();
    errno = saved;
}

// ---- life of the process ---------------------------------------------------

void platform_start()
{
    if (started) return;
    const char *depth = getenv("VOR_DEPTH");
    suite_depth = depth ? atoi(depth) : 0;
    if (!headless_chosen && getenv("VOR_HEADLESS")) select_headless_backend(getenv("VOR_HEADLESS_MODE") ? atoi(getenv("VOR_HEADLESS_MODE")) : 3);
    backend = headless_chosen ? &headless_backend : &terminal_backend;
    fill_text_page(colour_memory);
    fill_text_page(mono_memory);
    install_signal_handlers();
    // On a real terminal a program may be held up outside its key waits (its
    // output stopped, a slow file): the watcher ends it then. The headless
    // display of the tests has no such waits.
    if (backend == &terminal_backend) start_watcher();
    startup_mode = backend->start();
    pc.mode = startup_mode;
    pc.cursor_row = pc.cursor_col = 0;
    pc.cursor_shown = true;
    started = true;
    ended = false;
    atexit(platform_end);
}

bool platform_started() { return started && !ended; }

void platform_cursor_in_field(bool in_field) { pc.cursor_in_field = in_field; }

void platform_present()
{
    if (started && !ended) backend->present();
}

void platform_end()
{
    if (!started || ended) return;
    if (!presenting_suspended) backend->present();
    ended = true;
    backend->end(suite_depth == 0);
}

void platform_on_hangup(void (*handler)()) { hangup_handler = handler; }

// For the headless backend's tests: forget the display so that a test can start
// a new one.
void platform_reset_for_test()
{
    started = false;
    ended = false;
    pictures_failed = false;
    type_ahead_first = type_ahead_count = 0;
    quit_signal = 0;
    quit_taken = QUIT_NOBODY;
    for (int &fd : wake_pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}
