// Keys from a real terminal: the bytes it sends, read here and decoded by the
// table of sequences its description names, the
// terminal hanging up, and a change of its size.
#include "terminal.h"
#include "keys.h"
#include "platform.h"

#include <ncursesw/term.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace terminal {

namespace {

// Keys: the bytes read from the terminal and not yet decoded, and the table
// of sequences they are decoded by.
std::vector<key_sequence> key_table;
unsigned char input[256];
size_t input_length = 0;
bool input_gone = false;   // the terminal hung up: nothing will ever be typed again
constexpr int ESC_DELAY_MS = 25;  // how long the rest of an escape sequence may take

// A change of the terminal's size, from the SIGWINCH handler.
int resize_pipe[2] = {-1, -1};

// The sequences the terminal's description names for the keys the programs use.
std::vector<key_sequence> described_keys()
{
    struct cap_key {
        const char *cap;
        int scan;
    };
    static const cap_key caps[] = {
        {"kf1", SCAN_F1},      {"kf2", SCAN_F2},    {"kf3", SCAN_F3},     {"kf4", SCAN_F4},     {"kf5", SCAN_F5},
        {"kf6", SCAN_F6},      {"kf7", SCAN_F7},    {"kf8", SCAN_F8},     {"kf9", SCAN_F9},     {"kf10", SCAN_F10},
        {"kf11", SCAN_F11},    {"kf12", SCAN_F12},  {"kcuu1", SCAN_UP},   {"kcud1", SCAN_DOWN}, {"kcub1", SCAN_LEFT},
        {"kcuf1", SCAN_RIGHT}, {"khome", SCAN_HOME}, {"kend", SCAN_END},  {"kpp", SCAN_PGUP},   {"knp", SCAN_PGDN},
        {"kich1", SCAN_INSERT}, {"kdch1", SCAN_DELETE}, {"ka1", SCAN_HOME}, {"ka3", SCAN_PGUP}, {"kb2", SCAN_CENTRE},
        {"kc1", SCAN_END},     {"kc3", SCAN_PGDN},  {"kfnd", SCAN_HOME},  {"kslt", SCAN_END},
    };
    std::vector<key_sequence> keys;
    for (const cap_key &c : caps) {
        const char *s = tigetstr(c.cap);
        if (s && s != reinterpret_cast<const char *>(-1)) keys.push_back({s, static_cast<uint16_t>(c.scan << 8)});
    }
    const char *enter = tigetstr("kent");
    if (enter && enter != reinterpret_cast<const char *>(-1)) keys.push_back({enter, key_code_for_character(13)});
    return keys;
}

void on_resize(int)
{
    int saved = errno;
    char c = 1;
    ssize_t ignored = write(resize_pipe[1], &c, 1);
    (void)ignored;
    errno = saved;
}

void take_new_size()
{
    char drain[16];
    while (read(resize_pipe[0], drain, sizeof drain) > 0) {
    }
    struct winsize ws;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        window_rows = ws.ws_row;
        window_cols = ws.ws_col;
    }
    // what a terminal shows after a change of size is its own: all drawn again
    repaint_all();
    present();
}

// Reads what the terminal has sent; a read of nothing or an error is the
// terminal gone (the window closed, the connection dropped).
void read_input()
{
    if (input_length == sizeof input) return;
    ssize_t n = read(STDIN_FILENO, input + input_length, sizeof input - input_length);
    if (n > 0)
        input_length += static_cast<size_t>(n);
    else if (n == 0 || (errno != EINTR && errno != EAGAIN))
        input_gone = true;
}

// Waits up to timeout_ms (-1: for ever) for the terminal to send more, the
// wake descriptor or a change of size. True when the wake descriptor woke it.
bool wait_for_input(int timeout_ms, int wake_fd)
{
    struct pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {resize_pipe[0], POLLIN, 0}, {wake_fd, POLLIN, 0}};
    int n = poll(fds, wake_fd >= 0 ? 3 : 2, timeout_ms);
    if (n <= 0) return false;
    if (fds[1].revents & POLLIN) take_new_size();
    if (fds[0].revents) read_input();
    if (wake_fd >= 0 && (fds[2].revents & POLLIN)) {
        char drain[16];
        while (read(wake_fd, drain, sizeof drain) > 0) {
        }
        return true;
    }
    return false;
}

}  // namespace

void read_key_table() { key_table = merge_key_sequences(described_keys()); }

void watch_resizes()
{
    // A change of size wakes the key wait.
    if (resize_pipe[0] < 0 && pipe(resize_pipe) == 0) {
        for (int fd : resize_pipe) {
            fcntl(fd, F_SETFD, FD_CLOEXEC);
            fcntl(fd, F_SETFL, O_NONBLOCK);
        }
    }
    struct sigaction sa = {};
    sa.sa_handler = on_resize;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, nullptr);
}

int resize_fd() { return resize_pipe[0]; }

// Keys typed ahead of what is on the screen go: those in the terminal's
// input queue and those read and not yet decoded. The terminal's answers
// among them are taken as answers; the start of one cut short stays.
void discard_typed_keys()
{
    for (;;) {
        struct pollfd p = {STDIN_FILENO, POLLIN, 0};
        if (input_length == sizeof input || poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
        size_t before = input_length;
        read_input();
        if (input_length == before) break;
    }
    size_t at = 0;
    while (at < input_length) {
        decoded_key d = decode_key(key_table, input + at, input_length - at, false);
        if (d.what == decoded_as::incomplete) break;
        if (d.what == decoded_as::reply)
            take_answer(std::string(reinterpret_cast<const char *>(input + at), d.length));
        at += d.length;
    }
    // what is left can only be the start of a sequence: kept when it may be an answer
    const char *rest = reinterpret_cast<const char *>(input + at);
    size_t left = input_length - at;
    bool answer_start = left >= 3 && (memcmp(rest, "\033[?", 3) == 0 || memcmp(rest, "\033[6", 3) == 0 ||
                                      memcmp(rest, "\033_G", 3) == 0);
    if (answer_start)
        memmove(input, rest, left);
    else
        left = 0;
    input_length = left;
}

void wait_for_answer(int timeout_ms)
{
    long long deadline = clock_monotonic_ms() + timeout_ms;
    for (;;) {
        discard_typed_keys();  // the program is ending: keys no longer matter
        long long left = deadline - clock_monotonic_ms();
        if (!answer_pending || input_gone || left <= 0) return;
        struct pollfd p = {STDIN_FILENO, POLLIN, 0};
        int n = poll(&p, 1, static_cast<int>(left));
        if ((n < 0 && errno != EINTR) || (n > 0 && !(p.revents & POLLIN))) return;  // gone
    }
}

bool next_key(int timeout_ms, int wake_fd, uint16_t *key)
{
    long long deadline = timeout_ms < 0 ? -1 : clock_monotonic_ms() + timeout_ms;
    bool settled = false;  // the Esc delay has passed since the last byte
    for (;;) {
        if (input_length) {
            decoded_key d = decode_key(key_table, input, input_length, settled);
            if (d.what == decoded_as::incomplete) {
                // the rest of a sequence comes at once or not at all
                size_t before = input_length;
                if (wait_for_input(ESC_DELAY_MS, wake_fd)) return false;
                settled = input_length == before;
                continue;
            }
            std::string answer;
            if (d.what == decoded_as::reply) answer.assign(reinterpret_cast<const char *>(input), d.length);
            memmove(input, input + d.length, input_length - d.length);
            input_length -= d.length;
            settled = false;
            // an answer of the terminal, however late, is no key
            if (d.what == decoded_as::reply) {
                take_answer(answer);
                continue;
            }
            // a key pressed while the notice asks for a larger terminal is not
            // for the screen under it
            if (d.what == decoded_as::key && !too_small) {
                *key = d.key;
                return true;
            }
            continue;
        }
        if (input_gone) {
            raise(SIGHUP);  // ends the program as a hang-up does
            return false;
        }
        int wait = -1;
        if (deadline >= 0) {
            long long left = deadline - clock_monotonic_ms();
            if (left <= 0) return false;
            wait = static_cast<int>(left);
        }
        if (wait_for_input(wait, wake_fd)) return false;
    }
}

}  // namespace terminal
