// What the three menu programs share: the choice among a few option rows, and
// starting the program of an option.
#pragma once

// Lets the student pick one of count options whose marker rows (window 0) are
// rows[]: the two bottom help lines at rows 21 and 22, the "X" at column 24 of
// the highlighted row, a letter of letters (either case) picking at once, Enter
// the highlighted one, Space and Down moving down, Up up, F1 the menu help.
// Returns the index of the option, or RESULT_LEAVE for Esc.
int choose_option(const int rows[], int count, const char *letters, const char *help_line_1,
                  const char *help_line_2);
// Starts the program as a child and waits for it; a failed start clears the
// screen and ends with the reason's text 25 times and exit status 99.
void run_child(const char *program, const char *const argv[]);
// The main menu of vorstart (with the opening screens) and vormenu.
[[noreturn]] void run_main_menu(bool opening);
