// The terminal's colours: see terminal_colours.h.
#include "terminal_colours.h"
#include "terminal.h"

#include <ncursesw/term.h>

#include <cstdlib>
#include <cstring>

bool colours_shown = false;
bool mono_adapter = false;

namespace {

bool bright_colours = false;  // 16 foreground colours; else bright through bold
bool ansi_colours = true;     // setaf/setab; else the older setf/setb

// CGA colour number -> ANSI colour number (the older strings take the CGA's own)
const int ansi_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

enum { BOLD = 1, UNDERLINE = 2, REVERSE = 4, BLINK = 8 };
std::string flag_bytes[4];
std::string normal_bytes;  // every attribute off, the terminal's own colours
std::string foreground_bytes[16], background_bytes[8];

struct look_parts {
    unsigned flags;
    int fg, bg;  // -1: the terminal's own
};

look_parts parts_of(int look)
{
    if (look == LOOK_NORMAL) return {0, -1, -1};
    int attribute = look & 0xFF, fg = attribute & 15, bg = (attribute >> 4) & 7;
    look_parts p = {attribute & 0x80 ? unsigned(BLINK) : 0u, -1, -1};
    if (look & LOOK_REVERSE) p.flags |= REVERSE;
    if (colours_shown && !mono_adapter) {
        if (!bright_colours && (fg & 8)) {
            p.flags |= BOLD;
            fg &= 7;
        }
        p.fg = fg;
        p.bg = bg;
        return p;
    }
    // Shades of grey: light background is reverse video, bright foreground bold.
    if (bg != 0 && (fg & 7) == 0) {
        p.flags |= REVERSE;
    } else if (fg != 0 || bg != 0) {
        if (bg != 0) p.flags |= REVERSE;
        if (fg & 8) p.flags |= BOLD;
        if (mono_adapter && (fg & 7) == 1 && bg == 0) p.flags |= UNDERLINE;
    }
    return p;
}

const std::string &colour_bytes(bool foreground, int colour)
{
    std::string &made = foreground ? foreground_bytes[colour] : background_bytes[colour];
    if (made.empty()) {
        int number = ansi_colours ? ansi_colour[colour & 7] + (colour & 8) : colour;
        const char *cap = ansi_colours ? (foreground ? set_a_foreground : set_a_background)
                                       : (foreground ? set_foreground : set_background);
        made = terminal::cap_bytes(tiparm(cap, number));
    }
    return made;
}

}  // namespace

bool set_up_colours()
{
    colours_shown = false;
    for (std::string &s : foreground_bytes) s.clear();
    for (std::string &s : background_bytes) s.clear();
    flag_bytes[0] = terminal::cap_bytes(enter_bold_mode);
    flag_bytes[1] = terminal::cap_bytes(enter_underline_mode);
    flag_bytes[2] = terminal::cap_bytes(enter_reverse_mode);
    flag_bytes[3] = terminal::cap_bytes(enter_blink_mode);
    auto has = [](const char *cap) { return !terminal::cap_bytes(cap).empty(); };
    ansi_colours = has(set_a_foreground) && has(set_a_background);
    bool has_colours = max_colors >= 8 && (ansi_colours || (has(set_foreground) && has(set_background)));
    // Every attribute off: the reset, and where it leaves the colours as they
    // are, the colours' reset after it.
    normal_bytes = terminal::cap_bytes(exit_attribute_mode);
    bool resets_colours = strstr(normal_bytes.c_str(), "\033[m") || strstr(normal_bytes.c_str(), "\033[0m");
    if (has_colours && !resets_colours) normal_bytes += terminal::cap_bytes(orig_pair);
    if (!has_colours) return false;
    bright_colours = ansi_colours && max_colors >= 16;
    if (getenv("NO_COLOR") && *getenv("NO_COLOR")) return true;
    colours_shown = true;
    return true;
}

std::string look_change(int from, int to)
{
    look_parts want = parts_of(to), have = {0, -1, -1};
    std::string out;
    if (from < 0) {
        out = normal_bytes;
    } else {
        have = parts_of(from);
        // an attribute or a colour to take off: everything off, then on again
        if ((have.flags & ~want.flags) || (have.fg >= 0 && want.fg < 0) || (have.bg >= 0 && want.bg < 0)) {
            out = normal_bytes;
            have = {0, -1, -1};
        }
    }
    for (int f = 0; f < 4; f++)
        if ((want.flags & ~have.flags) & (1u << f)) out += flag_bytes[f];
    if (want.fg >= 0 && want.fg != have.fg) out += colour_bytes(true, want.fg);
    if (want.bg >= 0 && want.bg != have.bg) out += colour_bytes(false, want.bg);
    return out;
}

bool erases_alike(int look) { return !(parts_of(look).flags & (REVERSE | UNDERLINE)); }

bool invisible_look(int look)
{
    if (look == LOOK_NORMAL || (colours_shown && !mono_adapter)) return false;
    return (look & 0x7F) == 0;  // black on black
}
