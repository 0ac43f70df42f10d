/*
 * Puts a menu's help lines into window 0 and leaves the key loop to select_choice; menu_key
 * answers F1 from inside that loop and returns SELECT_STAY, so the choice goes on. Starting a
 * program is a separate step with its own fatal exit.
 */
#include "menus.h"
#include "kit/kit.h"
#include "platform/keys.h"
#include "platform/platform.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace {
int menu_key(uint16_t key)
{
    if ((key >> 8) == SCAN_F1) menu_help(help_line_buffer());
    return SELECT_STAY;
}
}  // namespace

int choose_option(const int rows[], int count, const char *letters, const char *help_line_1,
                  const char *help_line_2)
{
    window_xy(0, 21, 0);
    // This text must end in a newline to bring the second line to row 22.
    window_puts(0, help_line_1, ATTR_NORMAL);
    window_puts(0, help_line_2, ATTR_NORMAL);
    static const int columns[6] = {24, 24, 24, 24, 24, 24};
    selector s = {rows, columns, count, letters, SCAN_UP, SCAN_DOWN, RESULT_LEAVE, menu_key, nullptr, -1};
    return select_choice(s, 0);
}

void run_child(const char *program, const char *const argv[])
{
    int error = 0;
    if (program_run(program, argv, &error) < 0) fatal_lines(strerror(error), 25);
}
