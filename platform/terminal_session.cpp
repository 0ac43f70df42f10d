// A session on a real terminal, known through its terminfo description:
// taking the terminal at start, stepping aside for a program of the suite and
// taking it back, giving it back at the end, and the string that restores it
// even from a crash.
#include "backend.h"
#include "core.h"
#include "terminal.h"
#include "picture_module.h"
#include "terminal_colours.h"
#include "platform.h"

#include <ncursesw/term.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

extern char **environ;

namespace terminal {

bool in_session = false;
picture_presentation pictures = picture_presentation::symbols;
const char enlarge_notice[] = "Please enlarge the terminal to 80 x 25.";
bool pictures_wanted = false;
bool answer_pending = false;

namespace {

struct termios saved_termios;   // the terminal's modes as the program found them
struct termios program_termios; // and as the program keeps them: keys one by one, not echoed
bool have_termios = false;
// What gives the terminal back everything start changed: the modes first,
// then (from alternate_from) the string that leaves the alternate screen.
// Written as it stands from a crash handler too, so there are two copies, the
// one in use never written: the string can be made again (a kitty image to
// take off once pictures are shown) while a signal may read it.
struct restore_bytes {
    char bytes[256];
    size_t length, alternate_from;
};
restore_bytes restores[2];
volatile sig_atomic_t restore_in_use = 0;
const restore_bytes &restore() { return restores[restore_in_use ? 1 : 0]; }

void append_cap(restore_bytes &r, const std::string &cap)
{
    if (r.length + cap.size() < sizeof r.bytes) {
        memcpy(r.bytes + r.length, cap.data(), cap.size());
        r.length += cap.size();
    }
}

// The terminal's modes back, the kitty image taken off, then the alternate
// screen left (only by the program the user started).
void make_restore_string()
{
    int next = restore_in_use ? 0 : 1;
    restore_bytes &r = restores[next];
    r.length = 0;
    append_cap(r, cap_bytes(exit_attribute_mode));
    append_cap(r, cap_bytes(orig_pair));
    append_cap(r, cap_bytes(cursor_normal));
    append_cap(r, cap_bytes(keypad_local));
    if (pictures == picture_presentation::kitty) append_cap(r, kitty_delete(PICTURE_KITTY_ID));
    r.alternate_from = r.length;
    append_cap(r, cap_bytes(exit_ca_mode));
    append_cap(r, "\r");  // what the shell or a message writes next starts a line
    restore_in_use = next;
}

void set_modes(const struct termios &modes)
{
    if (have_termios) tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

// The terminal's modes back (what is still to go out goes first), the screen
// left to the suite.
void give_back_modes()
{
    output_flush();
    ssize_t ignored = write(STDOUT_FILENO, restore().bytes, restore().alternate_from);
    (void)ignored;
    output_forget();
}

void step_out()
{
    give_back_modes();
    set_modes(saved_termios);
}

// Everything back as the program found it: the modes, then the normal screen.
void give_back_whole()
{
    give_back_modes();
    ssize_t ignored = write(STDOUT_FILENO, restore().bytes + restore().alternate_from,
                            restore().length - restore().alternate_from);
    (void)ignored;
    set_modes(saved_termios);
}

// The modes the program keeps, and the screen painted afresh: what the
// terminal shows and how it stands are not known after another program.
void take_terminal_back()
{
    set_modes(program_termios);
    output_forget();
    output_cap(keypad_xmit);
    repaint_all();
    present();
}

void suspend()
{
    if (!in_session) return;
    present();
    step_out();
}

void resume()
{
    if (!in_session) return;
    discard_typed_keys();  // typed at the program that has ended
    take_terminal_back();
}

// Ctrl-Z: the shell gets the terminal as it was before the suite, on the
// normal screen, and the program takes it again when it is continued.
void leave_for_stop()
{
    if (!in_session) return;
    give_back_whole();
}

void return_from_stop()
{
    if (!in_session) return;
    output_cap(enter_ca_mode);
    take_terminal_back();
}

void end(bool leave_alternate)
{
    if (!in_session) return;
    // The answer to the picture query, when it has not come yet, would come
    // after the terminal is given back to the shell: shown on the screen and
    // read as typed. It is waited for a moment (over a remote login, the round
    // trip). A program of the suite started by another leaves it to its
    // parent, which reads it as an answer.
    if (leave_alternate && answer_pending) wait_for_answer(getenv("SSH_CONNECTION") ? 500 : 100);
    take_image_off();
    in_session = false;
    if (!leave_alternate) {
        step_out();  // a program started by another: its parent repaints
        return;
    }
    // a terminal with no alternate screen keeps what the suite drew: the
    // shell goes on below it
    if (cap_bytes(exit_ca_mode).empty()) output_move(window_rows - 1, 0);
    give_back_whole();
}

void emergency_restore(bool leave_alternate)
{
    if (!have_termios) return;
    // Output held up goes on: the terminal is given back whole, and the
    // restore below cannot wait behind it for ever. Output stopped by Ctrl-S
    // starts again when the terminal stops taking Ctrl-S (the kernel starts
    // it then); the saved modes below bring Ctrl-S back.
    struct termios now;
    if (tcgetattr(STDIN_FILENO, &now) == 0 && (now.c_iflag & IXON)) {
        now.c_iflag &= ~IXON;
        tcsetattr(STDIN_FILENO, TCSANOW, &now);
    }
    tcflow(STDOUT_FILENO, TCOON);
    const restore_bytes &r = restore();
    size_t n = leave_alternate ? r.length : r.alternate_from;
    ssize_t ignored = write(STDOUT_FILENO, r.bytes, n);
    (void)ignored;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
}

void use_utf8_locale()
{
    // Only the character set matters to the screen: the other categories are
    // not loaded (a dozen files at every start).
    setlocale(LC_CTYPE, "");
    const char *codeset = nl_langinfo(CODESET);
    if (!codeset || strcmp(codeset, "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
}

constexpr int NOTICE_DELAY_MS = 250;  // time for a terminal to answer the request to grow

bool size_now(struct winsize *ws) { return ioctl(STDOUT_FILENO, TIOCGWINSZ, ws) == 0 && ws->ws_row && ws->ws_col; }
bool room_for_screen(const struct winsize &ws) { return ws.ws_col >= SCREEN_COLS && ws.ws_row >= SCREEN_ROWS; }

void write_text(const std::string &text)
{
    ssize_t ignored = write(STDOUT_FILENO, text.data(), text.size());
    (void)ignored;
}

// A terminal smaller than the screen at the start: it is asked once to grow
// (the window-size control that xterm and others honour), and while it stays
// too small the notice, on the normal screen, waits for the window to be made
// larger. Typing is not echoed meanwhile; Esc leaves (false), Ctrl-C and a
// hang-up end the program as they would anywhere.
bool wait_for_room(struct winsize ws)
{
    if (core::suite_depth == 0) {
        char ask[40];
        snprintf(ask, sizeof ask, "\033[8;%d;%dt", ws.ws_row > SCREEN_ROWS ? ws.ws_row : SCREEN_ROWS,
                 ws.ws_col > SCREEN_COLS ? ws.ws_col : SCREEN_COLS);
        write_text(ask);
    }
    struct termios quiet = saved_termios;
    quiet.c_lflag &= ~(ICANON | ECHO);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    if (have_termios) tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    long long notice_at = clock_monotonic_ms() + NOTICE_DELAY_MS;
    bool shown = false;    // the notice is on the screen
    bool current = false;  // and tells the size the terminal has
    bool left = false;
    while (!room_for_screen(ws) && !left && !core::quit_signal) {
        long long wait = current ? -1 : notice_at - clock_monotonic_ms();
        if (!current && (shown || wait <= 0)) {
            char size[64];
            snprintf(size, sizeof size, " This one is %d x %d; Esc leaves.", ws.ws_col, ws.ws_row);
            write_text(std::string("\r\033[K") + enlarge_notice + size);
            shown = current = true;
            continue;
        }
        struct pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {resize_fd(), POLLIN, 0}, {core::wake_pipe[0], POLLIN, 0}};
        if (poll(fds, 3, static_cast<int>(wait)) <= 0) continue;
        if (fds[2].revents & POLLIN) {  // a signal: Ctrl-Z does nothing here, the others end the wait
            char drain[16];
            while (read(core::wake_pipe[0], drain, sizeof drain) > 0) {
            }
            core::stop_signal = 0;
        }
        if (fds[1].revents & POLLIN) {
            char drain[16];
            while (read(resize_fd(), drain, sizeof drain) > 0) {
            }
            if (!size_now(&ws)) break;
            current = false;
        }
        if (fds[0].revents) {
            unsigned char keys[64];
            ssize_t n = read(STDIN_FILENO, keys, sizeof keys);
            if (n <= 0 && errno != EINTR && errno != EAGAIN) raise(SIGHUP);
            // Esc alone, not the start of a key's sequence
            struct pollfd more = {STDIN_FILENO, POLLIN, 0};
            left = n == 1 && keys[0] == 27 && poll(&more, 1, 25) == 0;
        }
    }
    if (shown) write_text("\r\033[K");
    if (have_termios) tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
    core::act_on_quit_signal();
    return !left;
}

// The terminal's description: TERM's, or where there is none for it or it
// describes no screen the cursor can be moved on (a generic or printing
// terminal), that of the commonest terminals.
bool open_terminal()
{
    const char *term = getenv("TERM");
    const char *tries[] = {term, "xterm-256color", "xterm", "vt100"};
    for (const char *t : tries) {
        int error = 0;
        if (!t || !*t || setupterm(t, STDOUT_FILENO, &error) != 0) continue;
        if (!cap_bytes(cursor_address).empty() && !generic_type && !hard_copy) return true;
        del_curterm(cur_term);
    }
    return false;
}

// Keys as they are typed, one by one, not echoed, Enter as a carriage
// return; the signal keys keep their meaning, and output is not thrown away
// when one is pressed.
struct termios modes_for_program(struct termios modes)
{
    modes.c_lflag &= ~(ICANON | ECHO | ECHONL);
    modes.c_lflag |= ISIG | NOFLSH;
    modes.c_iflag &= ~ICRNL;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

int start()
{
    struct winsize ws;
    if (!isatty(STDOUT_FILENO) || !isatty(STDIN_FILENO) || !size_now(&ws))
        return 1;  // no 80-column text display here, nor one to wait for
    use_utf8_locale();
    have_termios = tcgetattr(STDIN_FILENO, &saved_termios) == 0;
    watch_resizes();
    // the student left at the notice: nothing was begun, so nothing went wrong
    if (!room_for_screen(ws) && !wait_for_room(ws)) exit(0);
    if (!open_terminal() || !size_now(&ws)) return 1;
    window_rows = ws.ws_row;
    window_cols = ws.ws_col;
    program_termios = modes_for_program(saved_termios);
    set_modes(program_termios);
    // Keys are read as bytes and decoded here; the keypad is put in the
    // application mode the description's key sequences are written for.
    read_key_table();
    bool colours = set_up_colours();
    make_restore_string();
    output_begin();
    output_cap(enter_ca_mode);
    output_cap(keypad_xmit);
    in_session = true;
    repaint_all();
    if (!colours) {
        mono_adapter = true;
        return 7;
    }
    return colours_shown ? 3 : 2;
}

// The first picture, or the first screen of a program that shows pictures:
// the picture presentation is loaded and the terminal asked how it shows
// pictures, only now, so that a program that shows no picture neither loads
// the libraries nor asks the terminal. Nothing waits for the answer: until it
// comes, pictures are shown as the environment (or a program before this one)
// says.
bool prepare_pictures() { return get_ready_for_pictures(); }

void pictures_ahead() { pictures_wanted = true; }

}  // namespace

static int pictures_ready = -1;  // the presentation loaded (1) or not there (0); -1 not yet tried

bool get_ready_for_pictures()
{
    int &ready = pictures_ready;
    if (ready >= 0) return ready;
    ready = picture_module_load();
    if (!ready) return false;
    output_flush();  // what is drawn goes before the query
    pictures = picture_probe_start(STDOUT_FILENO, environ, &answer_pending);
    make_restore_string();
    return true;
}

void take_answer(const std::string &answer)
{
    picture_presentation now;
    // a program that has not asked takes nothing from an answer (one a
    // program before it asked for, come late)
    if (pictures_ready == 1 && picture_probe_answer(answer, &now)) {
        answer_pending = false;
        pictures_learnt(now);
        make_restore_string();
    }
}

}  // namespace terminal

const display_backend terminal_backend = {terminal::start,   terminal::present,           terminal::next_key,
                                          terminal::suspend, terminal::resume,            terminal::end,
                                          terminal::emergency_restore, true, terminal::prepare_pictures, nullptr,
                                          nullptr, terminal::leave_for_stop, terminal::return_from_stop,
                                          terminal::discard_typed_keys, terminal::pictures_ahead};

