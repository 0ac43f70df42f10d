// End-to-end harness: runs a real program under a pseudo-terminal and shows
// what it writes on a real terminal emulator (libvterm), so that a test can
// type keys as a terminal sends them and read the screen as a person sees it:
// text, palette colours, reverse video, bold, the cursor, the alternate screen.
//
// A session is one running program. Every function that waits takes a
// time-out; on failure it returns false and leaves a message in
// session.error that already holds a dump of the screen, ready to be shown
// by the test (ASSERT_TRUE(wait_for_text(s, "...")) << s.error).
//
// The child and the pty are cleaned up by stop_session, which the session's
// destructor calls too, so an assertion that returns early leaks nothing.
#pragma once

#include <sys/types.h>
#include <vterm.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

constexpr int DEFAULT_TIMEOUT_MS = 5000;
constexpr int DEFAULT_QUIET_MS = 30;
// A quiet spell long enough, on a busy machine, to take "no more output" for
// "nothing more happens": before checking that keys changed nothing, where the
// program draws no marker after them.
constexpr int NOTHING_MORE_MS = 300;

// What to start and where.
struct launch {
    std::string program;                   // path of the executable
    std::vector<std::string> args;         // arguments after argument zero
    std::string directory;                 // working directory of the child
    // "NAME=value" entries laid over the child's environment, which is
    // otherwise only PATH, HOME (the working directory), TERM=xterm-256color,
    // LANG=C.UTF-8 and the sanitizers' option variables of the caller. An
    // entry "NAME" without '=' removes NAME.
    std::vector<std::string> environment;
    int rows = 25;
    int cols = 80;
    // false: a terminal that never answers a query (device attributes, cell
    // size, ...); only keys reach the program.
    bool answers_queries = true;
};

// One character cell as the terminal shows it.
constexpr int COLOUR_DEFAULT = -1;  // the terminal's default colour
constexpr int COLOUR_RGB = -2;      // a direct (24-bit) colour
struct cell {
    std::string text;  // UTF-8; " " for an empty cell, "" for the right half of a wide character
    int fg = COLOUR_DEFAULT;  // palette index 0-255, or one of the two values above
    int bg = COLOUR_DEFAULT;
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;
};

// A copy of the whole screen.
struct frame {
    int rows = 0;
    int cols = 0;
    std::vector<cell> cells;  // row by row
    int cursor_row = 0;
    int cursor_col = 0;
    bool cursor_visible = true;
};

// How the program ended.
struct ending {
    bool exited = false;     // by exit(); status is the exit status (0-255)
    bool signalled = false;  // by a signal; status is the signal number
    int status = -1;
    long peak_rss_kb = 0;    // ru_maxrss of the child
};

struct session {
    pid_t pid = -1;
    int master = -1;   // the pty, our end
    int exit_fd = -1;  // pidfd of the child (readable once it has ended), or -1
    VTerm *vt = nullptr;
    VTermScreen *screen = nullptr;
    int rows = 0;
    int cols = 0;

    // Byte counts: what the program wrote to the terminal, what was sent to
    // it (keys and the terminal's answers).
    unsigned long long bytes_received = 0;
    unsigned long long bytes_sent = 0;
    std::string output;  // every byte the program wrote to the terminal, in order

    bool answers_queries = true;  // as launched
    bool typing = false;          // a key is being sent (the terminal's output is keys)

    // Terminal modes as libvterm tracks them.
    bool alternate_screen = false;
    bool entered_alternate_screen = false;  // at any time
    bool cursor_visible = true;
    // The alternate screen as it was just before the program left it (the
    // last thing a person saw of the program), when it did.
    bool left_alternate_screen = false;
    frame last_alternate_frame;

    bool output_closed = false;  // every writer of the pty has gone
    bool reaped = false;
    ending end;

    long long start_ns = 0;        // monotonic clock at the start
    long long last_output_ns = 0;  // monotonic clock at the last output

    std::string pending;  // the start of an escape sequence held back until the rest comes
    std::string *key_capture = nullptr;  // where the terminal's bytes go instead of the pty (key_bytes)
    std::string error;    // message of the last failure, with a screen dump

    session() = default;
    session(const session &) = delete;
    session &operator=(const session &) = delete;
    ~session();
};

// Monotonic clock in nanoseconds.
long long now_ns();

// Starts the program under a new pty of the launch's size. False (with
// s.error) when the pty, the working directory or the executable fails.
bool start_session(session &s, const launch &l);

// Waits up to timeout_ms for output and feeds all that is there to the
// terminal. Returns the number of bytes read (0 on time-out or when the
// output has closed).
long pump(session &s, int timeout_ms);

// Waits until the screen shows text (on one row), then until the output has
// been quiet for quiet_ms.
bool wait_for_text(session &s, const std::string &text, int timeout_ms = DEFAULT_TIMEOUT_MS,
                   int quiet_ms = DEFAULT_QUIET_MS);
// Waits until the screen no longer shows text, then for the quiet spell.
bool wait_for_text_gone(session &s, const std::string &text, int timeout_ms = DEFAULT_TIMEOUT_MS,
                        int quiet_ms = DEFAULT_QUIET_MS);
// Waits until pred(s) holds (checked after every piece of output), without
// the quiet spell; what names the condition in the failure message.
bool wait_until(session &s, const std::function<bool(const session &)> &pred, const std::string &what,
                int timeout_ms = DEFAULT_TIMEOUT_MS);
// Waits until no output has come for quiet_ms.
bool wait_quiet(session &s, int quiet_ms = DEFAULT_QUIET_MS, int timeout_ms = DEFAULT_TIMEOUT_MS);

// Keys, as the terminal sends them in its current modes.
void send_text(session &s, const std::string &utf8);  // typed characters
void send_key(session &s, VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
void send_char(session &s, uint32_t ch, VTermModifier mod = VTERM_MOD_NONE);  // e.g. 'c' with Ctrl
// The bytes the terminal would send for key now, without sending them.
std::string key_bytes(session &s, VTermKey key, VTermModifier mod = VTERM_MOD_NONE);

// Shows bytes on the terminal as if another program (the shell, after this
// one has ended) had written them.
void terminal_write(session &s, const std::string &bytes);

// Changes the terminal's size (the child gets SIGWINCH).
void resize_session(session &s, int rows, int cols);
void send_signal(session &s, int sig);

// Reading the screen.
frame capture(const session &s);
cell cell_at(const session &s, int row, int col);
std::string row_text(const session &s, int row);  // the whole row, trailing blanks kept
std::string screen_dump(const session &s);        // every row, numbered, with the modes
bool screen_contains(const session &s, const std::string &text);
std::string frame_row_text(const frame &f, int row);
// The text of count cells of a row from column col.
std::string frame_text(const frame &f, int row, int col, int count);
std::string text_at(const session &s, int row, int col, int count);
std::string frame_dump(const frame &f);
const cell &frame_cell(const frame &f, int row, int col);
// Where text stands (its first cell), or false.
bool frame_find(const frame &f, const std::string &text, int *row, int *col);

// Where the 80x25 text screen stands in a frame: centred in a larger terminal.
int text_screen_top(const frame &f);
int text_screen_left(const frame &f);
// The rows x cols cells of f from (top, left).
frame frame_part(const frame &f, int top, int left, int rows, int cols);
// Every cell of f outside the rows x cols cells from (top, left) is blank on
// the terminal's default background.
bool blank_outside(const frame &f, int top, int left, int rows, int cols);

// Where a picture stands on the terminal, in cells: by default its 4:3 area
// of an 80x25 terminal whose cells are taken as 1:2.
struct picture_place {
    int top = 0, left = 6, rows = 25, cols = 67;
};
// Text written from cell (row, col) of a picture's 40x25 text grid, as the
// symbol presentation shows it: its words (a bar "|" a word of its own) whole
// and in order, with no other text (the picture's symbols may stand between
// them), in the terminal columns that its grid cells cover, on the terminal
// row that holds the middle of its grid row.
bool picture_words_shown(const frame &f, int row, int col, const std::string &text, picture_place place = {});

// The child's end. is_running reaps it when it has ended.
bool is_running(session &s);
// Waits for the child to end (reading its output meanwhile) and fills s.end.
// On time-out the child is killed and false returned.
bool wait_exit(session &s, int timeout_ms = DEFAULT_TIMEOUT_MS);
// Ends the child (SIGKILL when still running), reaps it and closes the pty.
// Idempotent.
void stop_session(session &s);

}  // namespace e2e
