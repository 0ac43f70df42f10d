// Printer 1 of the emulated PC: the user's default destination of the CUPS
// spooler, chosen as `lp` chooses it (LPDEST, then PRINTER, then the Default
// line of ~/.cups/lpoptions and of the system lpoptions, then the spooler's own
// default), reached through libcups.
//
// Status byte, as the printer port reported it:
//   ready         (not busy, selected)  a destination exists and accepts jobs;
//   not selected  (not busy)            there is none, or it is stopped or
//                                       rejecting jobs;
//   busy          (selected, busy)      the spooler does not answer in time,
//                                       or there is none to answer (`lp`
//                                       says "scheduler not responding").
// The printer stream collects the report and hands it over as one text/plain
// job when it is closed.
//
// Neither may hang the screen. A spooler that accepts connections but never
// answers (a stopped cupsd, say) keeps libcups' own calls waiting a minute or
// more, so both run in a child process of their own, on a connection of their
// own whose reads give up at a deadline; the program waits for the child's
// one-byte answer with poll() for at most about a second:
//   - the status query: a child that has not answered within STATUS_WAIT_MS
//     is killed, and the printer is busy. (libcups waits a whole second for
//     the first answer to a request whatever its connection's time-out says,
//     so the child cannot be relied on to give up in time by itself.)
//   - the job: the child is detached (a session of its own, not a child of the
//     program) and keeps trying for up to JOB_GIVE_UP_MS; printer_close waits
//     JOB_WAIT_MS at most for it to report the job taken, then lets it finish
//     on its own.
#include "platform.h"

#include <cups/cups.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>


namespace {

constexpr int STATUS_WAIT_MS = 800;
constexpr int STATUS_QUERY_MS = STATUS_WAIT_MS;  // the child's own deadline for its reads
constexpr int JOB_WAIT_MS = 800;
constexpr int JOB_GIVE_UP_MS = 60000;

constexpr int STATUS_READY = PRINTER_NOT_BUSY | PRINTER_SELECTED;
constexpr int STATUS_NOT_SELECTED = PRINTER_NOT_BUSY;
constexpr int STATUS_BUSY = PRINTER_SELECTED;

constexpr const char JOB_TITLE[] = "VOR SCIENCE score report";

// The children's one-byte answers.
constexpr char ANSWER_READY = 'R';
constexpr char ANSWER_NOT_SELECTED = 'N';
constexpr char ANSWER_BUSY = 'B';
constexpr char ANSWER_JOB_TAKEN = 'J';
constexpr char ANSWER_JOB_FAILED = 'F';

std::string job_bytes;
bool job_open = false;


// ---- in the child ------------------------------------------------------------

struct deadline {
    long long at;
    bool passed;
};

// libcups calls this whenever a read or write has waited its quantum: go on
// waiting (1) until the deadline.
int before_deadline(http_t *, void *data)
{
    deadline *d = static_cast<deadline *>(data);
    if (clock_monotonic_ms() < d->at) return 1;
    d->passed = true;
    return 0;
}

// Is the spooler not there at all? For a local socket that is a path with no
// socket or nobody listening on it; a listening spooler that is too busy to
// take the connection (its backlog full, or stopped) is there.
bool spooler_absent(const char *server)
{
    if (!server || server[0] != '/') return true;  // a host that refused or is unknown
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    strncpy(addr.sun_path, server, sizeof addr.sun_path - 1);
    bool absent = connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 &&
                  (errno == ENOENT || errno == ECONNREFUSED || errno == ENOTDIR);
    close(fd);
    return absent;
}

http_t *connect_to_spooler(deadline *d)
{
    long long left = d->at - clock_monotonic_ms();
    if (left <= 0) {
        d->passed = true;
        return nullptr;
    }
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                static_cast<int>(left), nullptr);
    if (!http) {
        if (clock_monotonic_ms() >= d->at || !spooler_absent(cupsServer())) d->passed = true;
        return nullptr;
    }
    httpSetTimeout(http, 0.1, before_deadline, d);
    return http;
}

// The child leaves the program's terminal, files and signal handlers alone:
// standard input and output go to /dev/null, every other descriptor but the
// answer pipe is closed, and signals act as they would on any process.
// Returns the answer pipe's descriptor, which may have moved.
int become_quiet_child(int answer_fd)
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGCHLD})
        signal(sig, SIG_DFL);
    signal(SIGPIPE, SIG_IGN);
    if (answer_fd < 3) answer_fd = fcntl(answer_fd, F_DUPFD_CLOEXEC, 3);
    int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; fd++)
        if (null >= 0 && null != fd) dup2(null, fd);
    unsigned keep = static_cast<unsigned>(answer_fd);
    bool closed = (keep == 3 || close_range(3, keep - 1, 0) == 0) && close_range(keep + 1, ~0U, 0) == 0;
    if (!closed) {
        long max = sysconf(_SC_OPEN_MAX);
        if (max < 0 || max > 65536) max = 65536;
        for (int fd = 3; fd < max; fd++)
            if (fd != answer_fd) close(fd);
    }
    return answer_fd;
}

void answer(int fd, char a)
{
    while (write(fd, &a, 1) < 0 && errno == EINTR) {
    }
}

char query_status()
{
    deadline d = {clock_monotonic_ms() + STATUS_QUERY_MS, false};
    http_t *http = connect_to_spooler(&d);
    // No spooler reachable at all (no socket, connection refused) is no
    // printer to wait for; one that did not take the connection in time is busy.
    if (!http) return d.passed ? ANSWER_BUSY : ANSWER_NOT_SELECTED;
    cups_dest_t *dest = cupsGetNamedDest(http, nullptr, nullptr);
    ipp_status_t error = cupsLastError();
    char result;
    if (d.passed) {
        result = ANSWER_BUSY;  // whatever libcups made of the time-out
    } else if (!dest) {
        // The spooler answered that there is no such destination (or refused
        // us); a failed exchange is reported as a server error.
        result = error < IPP_STATUS_ERROR_INTERNAL ? ANSWER_NOT_SELECTED : ANSWER_BUSY;
    } else {
        const char *state = cupsGetOption("printer-state", dest->num_options, dest->options);
        const char *accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
        bool stopped = state && atoi(state) == IPP_PSTATE_STOPPED;
        bool rejecting = accepting && strcmp(accepting, "true") != 0;
        result = stopped || rejecting ? ANSWER_NOT_SELECTED : ANSWER_READY;
    }
    if (dest) cupsFreeDests(1, dest);
    httpClose(http);
    return result;
}

char submit_job(const std::string &bytes)
{
    deadline d = {clock_monotonic_ms() + JOB_GIVE_UP_MS, false};
    http_t *http = connect_to_spooler(&d);
    if (!http) return ANSWER_JOB_FAILED;
    char result = ANSWER_JOB_FAILED;
    cups_dest_t *dest = cupsGetNamedDest(http, nullptr, nullptr);
    if (dest) {
        // the destination's options, the user's lpoptions among them, go with
        // the job as `lp` sends them
        int num_options = 0;
        cups_option_t *options = nullptr;
        for (int i = 0; i < dest->num_options; i++)
            num_options = cupsAddOption(dest->options[i].name, dest->options[i].value, num_options, &options);
        int job_id = cupsCreateJob(http, dest->name, JOB_TITLE, num_options, options);
        if (job_id > 0) {
            http_status_t status = cupsStartDocument(http, dest->name, job_id, JOB_TITLE, CUPS_FORMAT_TEXT, 1);
            if (status == HTTP_STATUS_CONTINUE) status = cupsWriteRequestData(http, bytes.data(), bytes.size());
            if (status != HTTP_STATUS_CONTINUE) {
                cupsFinishDocument(http, dest->name);
                cupsCancelJob2(http, dest->name, job_id, 0);
            } else if (cupsFinishDocument(http, dest->name) == IPP_STATUS_OK) {
                result = ANSWER_JOB_TAKEN;
            } else {
                cupsCancelJob2(http, dest->name, job_id, 0);
            }
        }
        cupsFreeOptions(num_options, options);
        cupsFreeDests(1, dest);
    }
    httpClose(http);
    return result;
}

// ---- in the program ------------------------------------------------------------

// The child's answer, read within ms milliseconds: ANSWER_NONE when the time
// ran out, ANSWER_LOST when the child ended without one.
constexpr char ANSWER_NONE = 0;
constexpr char ANSWER_LOST = 1;
char answer_within(int fd, int ms)
{
    long long until = clock_monotonic_ms() + ms;
    for (;;) {
        long long left = until - clock_monotonic_ms();
        if (left < 0) left = 0;
        struct pollfd p = {fd, POLLIN, 0};
        int n = poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return ANSWER_NONE;
        char a;
        ssize_t got = read(fd, &a, 1);
        if (got < 0 && errno == EINTR) continue;
        return got == 1 ? a : ANSWER_LOST;
    }
}

void reap(pid_t pid)
{
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

int printer_status_byte()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return STATUS_BUSY;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int fd = become_quiet_child(fds[1]);
        answer(fd, query_status());
        _exit(0);
    }
    close(fds[1]);
    char a = pid > 0 ? answer_within(fds[0], STATUS_WAIT_MS) : 0;
    close(fds[0]);
    if (pid > 0) {
        kill(pid, SIGKILL);  // gone already, or hanging on the spooler
        reap(pid);
    }
    switch (a) {
    case ANSWER_READY: return STATUS_READY;
    case ANSWER_NOT_SELECTED: return STATUS_NOT_SELECTED;
    default: return STATUS_BUSY;
    }
}

bool printer_open()
{
    job_bytes.clear();
    job_open = true;
    return true;
}

bool printer_write(const char *bytes, size_t n)
{
    if (!job_open) return false;
    job_bytes.append(bytes, n);
    return true;
}

bool printer_close()
{
    if (!job_open) return false;
    job_open = false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_t middle = fork();
    if (middle == 0) {
        // A session of its own, and not the program's child: the job goes on
        // when the student ends the program or closes the terminal.
        setsid();
        pid_t job = fork();
        if (job == 0) {
            close(fds[0]);
            int fd = become_quiet_child(fds[1]);
            answer(fd, submit_job(job_bytes));
            _exit(0);
        }
        _exit(job < 0 ? 1 : 0);
    }
    close(fds[1]);
    job_bytes.clear();
    if (middle < 0) {
        close(fds[0]);
        return false;
    }
    reap(middle);
    char a = answer_within(fds[0], JOB_WAIT_MS);
    close(fds[0]);
    // without an answer in time the job is still on its way
    return a == ANSWER_JOB_TAKEN || a == ANSWER_NONE;
}
