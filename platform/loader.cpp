// The program loader: a program of the suite started and waited for, or put
// in the place of the running one, always from the running program's folder.
#include "core.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

using namespace core;

namespace {
// How long a menu waits for its child to end after passing a signal on.
constexpr int CHILD_END_MS = 2000;
}  // namespace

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
        follow_child_into_stop(pid);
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
    forget_type_ahead();  // keys read before the child ran are not for what comes now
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

