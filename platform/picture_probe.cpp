// Choosing how pictures are shown: what an earlier program learnt, the
// environment, else the terminal's answer to a device-attributes query; the
// cell size in pixels; and writing to the terminal.
#include "picture_terminal.h"
#include "picture_parts.h"
#include "platform.h"

#include <chafa.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

using picture_parts::lookup;

// ---- choosing the presentation ---------------------------------------------

namespace {

bool starts_with(const char *s, const char *prefix) { return s && strncmp(s, prefix, strlen(prefix)) == 0; }
bool set(const char *s) { return s && *s; }

}  // namespace

picture_guess pictures_from_environment(const char *const *envp)
{
    const char *forced = lookup(envp, "VOR_PICTURES");
    if (forced) {
        for (picture_presentation p : {picture_presentation::symbols, picture_presentation::sixel, picture_presentation::kitty,
                                       picture_presentation::iterm})
            if (strcmp(forced, picture_presentation_name(p)) == 0) return {p, false, true, false};
        for (symbol_set s : {symbol_set::blocks, symbol_set::braille, symbol_set::sextants})
            if (strcmp(forced, symbol_set_name(s)) == 0) return {picture_presentation::symbols, false, true, false};
    }
    const char *term = lookup(envp, "TERM");
    const char *program = lookup(envp, "TERM_PROGRAM");
    // A multiplexer between us and the terminal: its own screen has no pixels.
    if (set(lookup(envp, "TMUX")) || set(lookup(envp, "STY")) || set(lookup(envp, "ZELLIJ")) || starts_with(term, "screen") ||
        starts_with(term, "tmux"))
        return {picture_presentation::symbols, false, false, false};
    // Terminals known to have no pixel protocol, or to show an unknown escape
    // sequence as text.
    if (!set(term) || strcmp(term, "linux") == 0 || strcmp(term, "dumb") == 0 || starts_with(term, "rxvt") ||
        (program && strcmp(program, "Apple_Terminal") == 0))
        return {picture_presentation::symbols, false, false, false};
    // The terminal database: kitty graphics where it knows them for certain.
    ChafaTermInfo *info = chafa_term_db_detect(chafa_term_db_get_default(), const_cast<gchar **>(envp));
    bool kitty = info && chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
    bool sixel = info && chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
    bool iterm = info && chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE);
    if (info) chafa_term_info_unref(info);
    // iTerm2's inline images, also over a remote login (LC_TERMINAL), and
    // mintty's; taken when the terminal answers neither kitty nor sixel.
    const char *lc_terminal = lookup(envp, "LC_TERMINAL");
    iterm = iterm || (program && (strcmp(program, "iTerm.app") == 0 || strcmp(program, "mintty") == 0)) ||
            (lc_terminal && strcmp(lc_terminal, "iTerm2") == 0);
    if (kitty || set(lookup(envp, "KITTY_WINDOW_ID")) || strcmp(term, "xterm-ghostty") == 0 ||
        (program && strcmp(program, "ghostty") == 0))
        return {picture_presentation::kitty, false, false, false};
    // Everyone else answers for itself: sixel where the database expects it
    // is confirmed by attribute 4, and such a terminal is asked about kitty
    // graphics as well.
    return {iterm ? picture_presentation::iterm : picture_presentation::symbols, true, false, sixel};
}

std::string picture_query(bool probe_kitty, bool cell_size)
{
    std::string q;
    // a 1x1 zlib-compressed RGB image, only queried: "OK" if the terminal could show it
    if (probe_kitty) q += "\033_Gi=31,s=1,v=1,a=q,t=d,f=24,o=z;eJxjYGAAAAADAAE=\033\\";
    if (cell_size) q += "\033[16t";
    q += "\033[c";
    return q;
}

namespace {

// The parameters of the device attributes answer (ESC [ ? p ; p ... c), or
// false when it has not arrived in full.
bool device_attributes(const std::string &reply, std::vector<int> *params)
{
    size_t at = 0;
    while ((at = reply.find("\033[?", at)) != std::string::npos) {
        size_t i = at + 3;
        std::vector<int> p;
        int value = -1;
        for (; i < reply.size(); i++) {
            char c = reply[i];
            if (c >= '0' && c <= '9') {
                value = (value < 0 ? 0 : value * 10) + (c - '0');
                if (value > 100000) value = 100000;
            } else if (c == ';') {
                p.push_back(value);
                value = -1;
            } else {
                break;
            }
        }
        if (i < reply.size() && reply[i] == 'c') {
            p.push_back(value);
            if (params) *params = p;
            return true;
        }
        at += 3;
    }
    return false;
}

}  // namespace

bool picture_reply_complete(const std::string &reply) { return device_attributes(reply, nullptr); }

picture_answer parse_picture_reply(const std::string &reply)
{
    picture_answer a;
    std::vector<int> params;
    if (device_attributes(reply, &params)) {
        a.answered = true;
        for (size_t i = 1; i < params.size(); i++)  // the first is the terminal's class
            if (params[i] == 4) a.sixel = true;
    }
    size_t g = reply.find("\033_Gi=31;");
    if (g != std::string::npos) {
        size_t end = reply.find("\033\\", g);
        a.kitty = end != std::string::npos && reply.compare(g + 8, end - g - 8, "OK") == 0;
    }
    size_t t = reply.find("\033[6;");
    if (t != std::string::npos) {
        int h = 0, w = 0;
        if (sscanf(reply.c_str() + t, "\033[6;%d;%dt", &h, &w) == 2 && h > 0 && w > 0 && h < 1000 && w < 1000) {
            a.cell_width = w;
            a.cell_height = h;
        }
    }
    return a;
}

picture_presentation pictures_from_answer(const picture_answer &answer)
{
    if (answer.kitty) return picture_presentation::kitty;
    if (answer.sixel) return picture_presentation::sixel;
    return picture_presentation::symbols;
}

namespace {

int answered_cell_width = 0, answered_cell_height = 0;

bool window_cell_pixels(int fd, int *width, int *height)
{
    struct winsize ws;
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || !ws.ws_col || !ws.ws_row || !ws.ws_xpixel || !ws.ws_ypixel) return false;
    *width = ws.ws_xpixel / ws.ws_col;
    *height = ws.ws_ypixel / ws.ws_row;
    return *width > 0 && *height > 0;
}

// Sends the query with the terminal in raw mode and collects what comes back
// until the device attributes have arrived or the time is up.
std::string ask_terminal(int in_fd, int out_fd, const std::string &query, int timeout_ms)
{
    struct termios saved;
    if (tcgetattr(in_fd, &saved) != 0) return {};
    struct termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(in_fd, TCSANOW, &raw);
    std::string reply;
    if (picture_write(out_fd, query)) {
        long long deadline = clock_monotonic_ms() + timeout_ms;
        while (!picture_reply_complete(reply) && reply.size() < 4096) {
            long long left = deadline - clock_monotonic_ms();
            if (left <= 0) break;
            struct pollfd p = {in_fd, POLLIN, 0};
            int n = poll(&p, 1, static_cast<int>(left));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || !(p.revents & POLLIN)) break;
            char buffer[256];
            ssize_t got = read(in_fd, buffer, sizeof buffer);
            if (got <= 0) break;
            reply.append(buffer, static_cast<size_t>(got));
        }
    }
    tcsetattr(in_fd, TCSANOW, &saved);
    return reply;
}

}  // namespace

namespace {

std::string typed_during_query;

// The end of an answer ESC <introducer> ... <final> that starts at at (after
// its introducer), its parameters being digits and semicolons; npos when the
// answer is not complete.
size_t answer_end(const std::string &reply, size_t at, char final)
{
    while (at < reply.size() && ((reply[at] >= '0' && reply[at] <= '9') || reply[at] == ';')) at++;
    return at < reply.size() && reply[at] == final ? at + 1 : std::string::npos;
}

}  // namespace

std::string keys_in_reply(const std::string &reply)
{
    std::string keys;
    for (size_t at = 0; at < reply.size();) {
        size_t end = std::string::npos;
        if (reply.compare(at, 3, "\033[?") == 0)
            end = answer_end(reply, at + 3, 'c');  // device attributes
        else if (reply.compare(at, 4, "\033[6;") == 0)
            end = answer_end(reply, at + 4, 't');  // cell size
        else if (reply.compare(at, 3, "\033_G") == 0 && reply.find("\033\\", at) != std::string::npos)
            end = reply.find("\033\\", at) + 2;  // kitty graphics
        if (end != std::string::npos) {
            at = end;
        } else {
            keys += reply[at];
            at++;
        }
    }
    return keys;
}

std::string picture_typed_keys()
{
    std::string keys;
    keys.swap(typed_during_query);
    return keys;
}

std::string learnt_pictures_value(picture_presentation p, int cell_width, int cell_height)
{
    char value[64];
    snprintf(value, sizeof value, "%s %dx%d", picture_presentation_name(p), cell_width, cell_height);
    return value;
}

bool parse_learnt_pictures(const char *value, picture_presentation *p, int *cell_width, int *cell_height)
{
    char name[16];
    int w, h;
    char rest;
    if (!value || sscanf(value, "%15s %dx%d%c", name, &w, &h, &rest) != 3 || w < 0 || h < 0 || w >= 1000 || h >= 1000)
        return false;
    for (picture_presentation q : {picture_presentation::symbols, picture_presentation::sixel, picture_presentation::kitty,
                                   picture_presentation::iterm})
        if (strcmp(name, picture_presentation_name(q)) == 0) {
            *p = q;
            *cell_width = w;
            *cell_height = h;
            return true;
        }
    return false;
}

picture_presentation detect_pictures(int in_fd, int out_fd, const char *const *envp)
{
    // Settled by a program earlier in this suite run: nothing is asked again.
    picture_presentation learnt;
    if (parse_learnt_pictures(lookup(envp, PICTURES_LEARNT_VARIABLE), &learnt, &answered_cell_width, &answered_cell_height))
        return learnt;
    picture_guess guess = pictures_from_environment(envp);
    picture_presentation result = guess.presentation;
    int w, h;
    bool need_cell_size = !window_cell_pixels(out_fd, &w, &h);
    // Every terminal answers the device attributes at once; the time-out only
    // guards against one that never does. Over a remote login the answer takes
    // the round trip, and one arriving late would be read as typed keys.
    int timeout_ms = set(lookup(envp, "SSH_CONNECTION")) ? 500 : 100;
    std::string reply;
    if (guess.ask) {
        reply = ask_terminal(in_fd, out_fd, picture_query(guess.probe_kitty, need_cell_size), timeout_ms);
        picture_answer answer = parse_picture_reply(reply);
        picture_presentation answered = pictures_from_answer(answer);
        if (answered != picture_presentation::symbols || !answer.answered) result = answered;
        answered_cell_width = answer.cell_width;
        answered_cell_height = answer.cell_height;
    } else if ((result == picture_presentation::sixel || result == picture_presentation::iterm) && need_cell_size) {
        reply = ask_terminal(in_fd, out_fd, picture_query(false, true), timeout_ms);
        picture_answer answer = parse_picture_reply(reply);
        answered_cell_width = answer.cell_width;
        answered_cell_height = answer.cell_height;
    }
    typed_during_query += keys_in_reply(reply);
    setenv(PICTURES_LEARNT_VARIABLE, learnt_pictures_value(result, answered_cell_width, answered_cell_height).c_str(), 1);
    return result;
}

void picture_cell_pixels(int fd, int *width, int *height)
{
    *width = 8;
    *height = 16;
    int w = 0, h = 0;
    if (!window_cell_pixels(fd, &w, &h)) {
        w = answered_cell_width;
        h = answered_cell_height;
    }
    // a cell size no terminal has would make an image of gigabytes
    if (w >= 2 && w <= 64 && h >= 4 && h <= 128) {
        *width = w;
        *height = h;
    }
}

bool picture_write(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            struct pollfd p = {fd, POLLOUT, 0};
            poll(&p, 1, 1000);
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}
