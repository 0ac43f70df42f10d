// The terminal's colours: see terminal_colours.h.
#include "terminal_colours.h"

#include <ncursesw/term.h>

#include <cstdlib>
#include <cstring>

bool colours_shown = false;
bool mono_adapter = false;

namespace {

bool bright_pairs = false;  // 16 foreground colours; else bright through bold
// The colour pairs curses has been given: a screen uses a handful of the 128,
// and making all of them costs the start more than drawing the first frame.
bool pair_made[1 + 8 * 16];

// CGA colour number -> curses colour number
const short curses_colour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

void set_up_colours()
{
    colours_shown = false;
    if (!has_colors()) return;
    start_color();
    // Every cell of the PC's screen has a colour pair of its own, so curses'
    // pair 0 is left as the terminal's default colours: curses then ends each
    // update going back to the default colours and attributes, not to the
    // colours of a white-on-black pair 0. With colours on, pair 0 is drawn
    // only without attributes, where curses always sends the attribute reset
    // (SGR 0), which resets the colours as well; the colour reset it sends
    // just before (SGR 39;49) is then left out of the terminal's description.
    use_default_colors();
    char *colour_reset = tigetstr("op");
    const char *attribute_reset = exit_attribute_mode;
    if (colour_reset && colour_reset != reinterpret_cast<char *>(-1) && strcmp(colour_reset, "\033[39;49m") == 0 &&
        attribute_reset && attribute_reset != reinterpret_cast<const char *>(-1) &&
        (strstr(attribute_reset, "\033[m") || strstr(attribute_reset, "\033[0m")))
        *colour_reset = 0;
    if (getenv("NO_COLOR") && *getenv("NO_COLOR")) return;
    bright_pairs = COLORS >= 16 && COLOR_PAIRS > 128;
    memset(pair_made, 0, sizeof pair_made);  // each made when first used (cell_style)
    colours_shown = true;
}

void cell_style(unsigned char attribute, attr_t *attrs, short *pair, bool *invisible)
{
    int fg = attribute & 15, bg = (attribute >> 4) & 7;
    *attrs = attribute & 0x80 ? A_BLINK : A_NORMAL;
    *invisible = false;
    if (colours_shown && !mono_adapter) {
        int shown_fg = bright_pairs ? fg : fg & 7;
        *pair = static_cast<short>(1 + bg * (bright_pairs ? 16 : 8) + shown_fg);
        if (!bright_pairs && (fg & 8)) *attrs |= A_BOLD;
        if (!pair_made[*pair]) {
            init_pair(*pair, static_cast<short>(curses_colour[shown_fg & 7] + (shown_fg & 8 ? 8 : 0)), curses_colour[bg]);
            pair_made[*pair] = true;
        }
        return;
    }
    // Shades of grey: light background is reverse video, bright foreground bold.
    *pair = 0;
    if (bg != 0 && (fg & 7) == 0) {
        *attrs |= A_REVERSE;
    } else if (fg == 0 && bg == 0) {
        *invisible = true;
    } else {
        if (bg != 0) *attrs |= A_REVERSE;
        if (fg & 8) *attrs |= A_BOLD;
        if (mono_adapter && (fg & 7) == 1 && bg == 0) *attrs |= A_UNDERLINE;
    }
}
