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
    q += "\033[?2;1S";  // the largest sixel image the terminal takes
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
    // ESC [ ? 2 ; 0 ; width ; height S: status 0 is success
    size_t limit = reply.find("\033[?2;0;");
    if (limit != std::string::npos) {
        int w = 0, h = 0;
        if (sscanf(reply.c_str() + limit, "\033[?2;0;%d;%dS", &w, &h) == 2 && w > 0 && h > 0) {
            a.graphics_width = w;
            a.graphics_height = h;
        }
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
int answered_graphics_width = 0, answered_graphics_height = 0;

bool window_cell_pixels(int fd, int *width, int *height)
{
    struct winsize ws;
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || !ws.ws_col || !ws.ws_row || !ws.ws_xpixel || !ws.ws_ypixel) return false;
    *width = ws.ws_xpixel / ws.ws_col;
    *height = ws.ws_ypixel / ws.ws_row;
    return *width > 0 && *height > 0;
}

}  // namespace

std::string learnt_pictures_value(picture_presentation p, int cell_width, int cell_height, int graphics_width,
                                  int graphics_height)
{
    char value[80];
    int n = snprintf(value, sizeof value, "%s %dx%d", picture_presentation_name(p), cell_width, cell_height);
    if (graphics_width > 0 && graphics_height > 0)
        snprintf(value + n, sizeof value - static_cast<size_t>(n), " %dx%d", graphics_width, graphics_height);
    return value;
}

bool parse_learnt_pictures(const char *value, picture_presentation *p, int *cell_width, int *cell_height,
                           int *graphics_width, int *graphics_height)
{
    char name[16];
    int w, h, gw = 0, gh = 0;
    char rest;
    if (!value) return false;
    int fields = sscanf(value, "%15s %dx%d %dx%d%c", name, &w, &h, &gw, &gh, &rest);
    if ((fields != 3 && fields != 5) || w < 0 || h < 0 || w >= 1000 || h >= 1000 || gw < 0 || gh < 0 ||
        gw > 100000 || gh > 100000)
        return false;
    // nothing but blanks and the fields
    if (fields == 3 && sscanf(value, "%15s %dx%d %c", name, &w, &h, &rest) == 4) return false;
    for (picture_presentation q : {picture_presentation::symbols, picture_presentation::sixel, picture_presentation::kitty,
                                   picture_presentation::iterm})
        if (strcmp(name, picture_presentation_name(q)) == 0) {
            *p = q;
            *cell_width = w;
            *cell_height = h;
            if (graphics_width) *graphics_width = gw;
            if (graphics_height) *graphics_height = gh;
            return true;
        }
    return false;
}

namespace {

// The query under way: sent, its answer not yet complete.
struct probe_state {
    bool awaiting = false;
    bool settled = false;  // the presentation is known whatever the answer says
    picture_presentation presentation = picture_presentation::symbols;
    std::string reply;  // the answers so far
};
probe_state probe;

void remember_learnt()
{
    setenv(PICTURES_LEARNT_VARIABLE,
           learnt_pictures_value(probe.presentation, answered_cell_width, answered_cell_height, answered_graphics_width,
                                 answered_graphics_height)
               .c_str(),
           1);
}

}  // namespace

picture_presentation picture_probe_start(int out_fd, const char *const *envp, bool *asked)
{
    probe = probe_state();
    *asked = false;
    // Settled by a program earlier in this suite run: nothing is asked again.
    if (parse_learnt_pictures(lookup(envp, PICTURES_LEARNT_VARIABLE), &probe.presentation, &answered_cell_width,
                              &answered_cell_height, &answered_graphics_width, &answered_graphics_height))
        return probe.presentation;
    picture_guess guess = pictures_from_environment(envp);
    probe.presentation = guess.presentation;
    probe.settled = !guess.ask;
    int w, h;
    bool need_cell_size = !window_cell_pixels(out_fd, &w, &h);
    // An image in pixels needs the cell size and, for sixel, the terminal's
    // limit; when the presentation itself is open the answer settles it.
    bool images = guess.presentation == picture_presentation::sixel || guess.presentation == picture_presentation::iterm;
    if (guess.ask || images) {
        // The answers come in with the keys, whenever the terminal sends them
        // (a terminal that never answers costs nothing): picture_probe_answer.
        probe.awaiting = picture_write(out_fd, picture_query(guess.ask && guess.probe_kitty, need_cell_size));
    }
    if (!probe.awaiting) remember_learnt();
    *asked = probe.awaiting;
    return probe.presentation;
}

bool picture_probe_answer(const std::string &answer, picture_presentation *now)
{
    if (!probe.awaiting) return false;
    if (probe.reply.size() < 4096) probe.reply += answer;
    if (!picture_reply_complete(probe.reply)) return false;
    probe.awaiting = false;
    picture_answer a = parse_picture_reply(probe.reply);
    if (!probe.settled) {
        picture_presentation answered = pictures_from_answer(a);
        // a terminal that says nothing of pictures keeps what the environment
        // knows (iTerm2 images), one that says sixel or kitty gets them
        if (answered != picture_presentation::symbols) probe.presentation = answered;
    }
    answered_cell_width = a.cell_width;
    answered_cell_height = a.cell_height;
    answered_graphics_width = a.graphics_width;
    answered_graphics_height = a.graphics_height;
    remember_learnt();
    *now = probe.presentation;
    return true;
}

void picture_graphics_limit(int *width, int *height)
{
    *width = answered_graphics_width > 0 ? answered_graphics_width : DEFAULT_GRAPHICS_LIMIT;
    *height = answered_graphics_height > 0 ? answered_graphics_height : DEFAULT_GRAPHICS_LIMIT;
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

bool picture_write(int fd, const std::string &bytes) { return write_whole(fd, bytes.data(), bytes.size()); }
