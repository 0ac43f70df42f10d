/*
 * Draws a table of the counters that ask_question keeps and holds it on the screen until its
 * closing key. show_topic_results takes its wording and places from a layout;
 * show_tutorial_results binds the layout and topics 1 to 3, which gives it the shape that
 * two_try.show_topic_results needs. The counters are only read, so the table can be opened in the
 * middle of a question.
 */
#include "topic_results.h"
#include "two_try.h"

#include <cstdio>

const topic_results_layout TUTORIAL_RESULTS = {
    "                                       CORRECT",
    "  TOPIC                QUESTIONS    try 1   try 2",
    " %s   %2d        %2d      %2d",
    test_topic_names,
    7,
    15,
    true,
};

void show_topic_results(const topic_results_layout &layout, int first_topic, int last_topic, int message)
{
    show_window(STATUS_WINDOW, 2);
    clear_window(STATUS_WINDOW);
    window_xy(STATUS_WINDOW, 0, 0);
    window_puts(STATUS_WINDOW, layout.correct_heading, ATTR_NORMAL);
    window_xy(STATUS_WINDOW, 1, 0);
    window_puts(STATUS_WINDOW, layout.columns_heading, ATTR_NORMAL);
    for (int topic = first_topic; topic <= last_topic; topic++) {
        char line[64];
        snprintf(line, sizeof line, layout.row_format, layout.topic_names[topic], questions_seen[topic],
                 correct_on_try[topic][1], correct_on_try[topic][2]);
        // The first topic shown takes row 3 whatever its number: with first_topic 1, topic 3 goes
        // to row 5.
        window_xy(STATUS_WINDOW, 3 + topic - first_topic, 0);
        window_puts(STATUS_WINDOW, line, ATTR_LIGHT_MAGENTA);
    }
    window_xy(STATUS_WINDOW, layout.message_row, 17);
    window_puts(STATUS_WINDOW, results_messages[message], ATTR_LIGHT_RED);
    bool exits = layout.last_question_exits && message == RESULTS_LAST_QUESTION;
    if (exits) {
        window_xy(STATUS_WINDOW, layout.message_row + 1, 20);
        window_puts(STATUS_WINDOW, "<ESC> EXIT", ATTR_NORMAL);
    } else {
        window_xy(STATUS_WINDOW, layout.message_row + 1, layout.continue_col);
        window_puts(STATUS_WINDOW, "<SPACE BAR> CONTINUE", ATTR_NORMAL);
    }
    // The same flag picks the key line and the key, so the two agree.
    wait_for_character(0, exits ? 27 : ' ');
    remove_window(STATUS_WINDOW, 0);
}

void show_tutorial_results(int message, char[][HELP_LINE_BYTES])
{
    show_topic_results(TUTORIAL_RESULTS, 1, 3, message);
}
