#include "topic_results.h"
#include "two_try.h"

#include <cstdio>


void show_topic_results(int message, char[][HELP_LINE_BYTES])
{
    show_window(STATUS_WINDOW, 2);
    clear_window(STATUS_WINDOW);
    window_xy(STATUS_WINDOW, 0, 0);
    window_puts(STATUS_WINDOW, "                                       CORRECT", 7);
    window_xy(STATUS_WINDOW, 1, 0);
    window_puts(STATUS_WINDOW, "  TOPIC                QUESTIONS    try 1   try 2", 7);
    for (int topic = 1; topic <= 3; topic++) {
        char line[64];
        snprintf(line, sizeof line, " %s   %2d        %2d      %2d", test_topic_names[topic], questions_seen[topic],
                 correct_on_try[topic][1], correct_on_try[topic][2]);
        window_xy(STATUS_WINDOW, topic + 2, 0);
        window_puts(STATUS_WINDOW, line, 13);
    }
    window_xy(STATUS_WINDOW, 7, 17);
    window_puts(STATUS_WINDOW, results_messages[message], 12);
    int closing_key = message == RESULTS_LAST_QUESTION ? 27 : ' ';
    if (message == RESULTS_LAST_QUESTION) {
        window_xy(STATUS_WINDOW, 8, 20);
        window_puts(STATUS_WINDOW, "<ESC> EXIT", 7);
    } else {
        window_xy(STATUS_WINDOW, 8, 15);
        window_puts(STATUS_WINDOW, "<SPACE BAR> CONTINUE", 7);
    }
    wait_for_character(0, closing_key);
    remove_window(STATUS_WINDOW, 0);
}
