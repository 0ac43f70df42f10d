// Tutorial Mode's SESSION STATUS table: for each of the three passage kinds,
// the questions shown in this run and the best answers found on try 1 and on
// try 2, with a closing message.
#pragma once

#include "kit/kit.h"

// By topic_number, 23 characters each (0 is a single blank).

// Window 6 (made by the program) shown over the screen with the table and
// results_messages[message]; message 2 waits for Esc alone, 0 and 1 for the
// Space bar alone; then the window is removed and the screen is as it was.
// help_lines is not used.
void show_topic_results(int message, char help_lines[][HELP_LINE_BYTES]);
