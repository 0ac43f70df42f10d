// Terminating signals, Ctrl-Z and crashes: the session ended from outside is
// taken up at the next wait (or by a watcher thread when the program is busy
// elsewhere) and the terminal is given back on every way out; a stop is taken
// up at the next wait too, by the suite as one.
#include "core.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace core;

namespace core {
volatile sig_atomic_t quit_signal = 0;
volatile sig_atomic_t stop_signal = 0;
int wake_pipe[2] = {-1, -1};
std::atomic<int> quit_taken{QUIT_NOBODY};
}  // namespace core

namespace {

void (*hangup_handler)() = nullptr;
constexpr int QUIT_GRACE_MS = 500;
int watcher_pipe[2] = {-1, -1};
bool watcher_started = false;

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

void on_stop_signal(int)
{
    int saved = errno;
    stop_signal = 1;
    char c = 1;
    ssize_t ignored;
    if (wake_pipe[1] >= 0) ignored = write(wake_pipe[1], &c, 1);
    (void)ignored;
    errno = saved;
}

void catch_stop_signal()
{
    struct sigaction sa = {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &sa, nullptr);
}

// The parent of a process, from /proc; 0 when it cannot be told.
pid_t parent_of(pid_t pid)
{
    if (pid == getpid()) return getppid();
    char path[64], text[512];
    snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return 0;
    text[n] = 0;
    const char *close_paren = strrchr(text, ')');  // the name may hold anything
    int ppid = 0;
    if (!close_paren || sscanf(close_paren + 1, " %*c %d", &ppid) != 1) return 0;
    return ppid;
}

// Can a stop here be resumed: does a process of this session outside our
// process group stand above us (a shell with job control)? Where none does
// (the suite is the session's leader, under xterm -e, ssh -t or a desktop
// entry) the process group is orphaned: nothing could ever continue it.
bool stop_can_be_resumed()
{
    pid_t group = getpgrp(), session = getsid(0);
    if (group == session) return false;
    pid_t p = getpid();
    for (int up = 0; up < 64; up++) {
        p = parent_of(p);
        if (p <= 1) return false;
        pid_t g = getpgid(p);
        if (g < 0) return false;
        if (g != group) return getsid(p) == session;
    }
    return false;
}

// Stops as Ctrl-Z asks (by the signal's own action, so that the shell says
// "Stopped"); returns when the program is continued.
void stop_here()
{
    signal(SIGTSTP, SIG_DFL);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);
    catch_stop_signal();
}

// Ctrl-Z at a wait of the program in front: the terminal is given back and
// the program stops; when the shell continues it, it takes the terminal
// again and repaints. The time it stood stopped is no time of the test.
void take_stop()
{
    if (!stop_signal) return;
    stop_signal = 0;
    if (!stop_can_be_resumed()) return;  // Ctrl-Z does nothing
    bool shown = backend && started && !ended;
    if (shown && backend->leave_for_stop) backend->leave_for_stop();
    long long stopped_at = clock_source_ms();
    stop_here();
    stopped_ms += clock_source_ms() - stopped_at;
    if (shown && backend->return_from_stop) backend->return_from_stop();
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

void on_crash(int sig)
{
    if (backend && started && !ended) backend->emergency_restore(suite_depth == 0);
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

namespace core {

// The session was ended from outside: let the program save what it must, give
// the terminal back and end the way the signal would have ended it.
void act_on_quit_signal()
{
    take_stop();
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

void follow_child_into_stop(pid_t child)
{
    if (!stop_signal) return;
    stop_signal = 0;
    if (!stop_can_be_resumed()) return;
    // The shell takes the terminal back once this program (the job it
    // started) has stopped: only after the child has given it back.
    for (int waited = 0; waited < 3000; waited += 10) {
        siginfo_t info = {};
        if (waitid(P_PID, static_cast<id_t>(child), &info, WSTOPPED | WNOHANG) != 0) return;
        if (info.si_pid == child) {
            stop_here();
            return;
        }
        info = {};
        if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == child)
            return;  // it has ended: the menu goes on
        sleep_ms_really(10);
    }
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
    // Ctrl-Z is the suite's own to handle, before curses would take it
    catch_stop_signal();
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

void forget_quit_signal()
{
    quit_signal = 0;
    quit_taken = QUIT_NOBODY;
    for (int &fd : wake_pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

}  // namespace core

void platform_on_hangup(void (*handler)()) { hangup_handler = handler; }
