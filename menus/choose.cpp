#include "menus.h"
#include "kit/kit.h"
#include "platform/keys.h"
#include "platform/platform.h"

#include <cctype>
#include <cerrno>
#include <cstring>

int choose_option(const int rows[], int count, const char *letters, const char *help_line_1,
                  const char *help_line_2)
{
    window_xy(0, 21, 0);
    window_puts(0, help_line_1, ATTR_NORMAL);
    window_puts(0, help_line_2, ATTR_NORMAL);
    int highlighted = 0;
    for (;;) {
        window_xy(0, rows[highlighted], 24);
        window_puts(0, "X", ATTR_CYAN);
        uint16_t key = window_getche(0);
        window_xy(0, rows[highlighted], 24);
        window_puts(0, " ", ATTR_NORMAL);
        int ch = key & 0xFF;
        if (ch) {
            int found = char_position(letters, tolower(ch));
            if (found) return found - 1;
            if (ch == 13) return highlighted;
            if (ch == 27) return RESULT_LEAVE;
            if (ch == ' ') highlighted++;
        } else {
            switch (key >> 8) {
            case SCAN_F1: menu_help(help_line_buffer()); break;
            case SCAN_UP: highlighted--; break;
            case SCAN_DOWN: highlighted++; break;
            }
        }
        if (highlighted >= count) highlighted = 0;
        if (highlighted < 0) highlighted = count - 1;
    }
}

void run_child(const char *program, const char *const argv[])
{
    int error = 0;
    if (program_run(program, argv, &error) < 0) fatal_lines(strerror(error), 25);
}
