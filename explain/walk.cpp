/*
 * Moves a position through four question files of ten blocks each, showing the question at it
 * until the student leaves or a search gives up. The position is kept in current_file,
 * current_index and current_line, and both step functions leave all three in agreement after
 * loading a neighbouring file where needed. A pass asks for the filter, then the starting file,
 * loads that file, and then alternates review_question with one step, whose direction comes from
 * the returned code. The filter and search_direction are shared with the review code and carry
 * results between passes, so a failed search is reported by the next filter list.
 */
#include "walk.h"
#include "review.h"
#include "platform/keys.h"
#include "present/passage.h"

#include <cstdlib>
#include <cstring>

char (*question_lines)[QUESTION_LINE_BYTES];
char (*help_lines)[HELP_LINE_BYTES];
char (*passage_lines)[PASSAGE_LINE_BYTES];

int current_file = 0, current_index = 0, current_line = 0;
int passes_begun = 0;

namespace {

constexpr int ESC = 27, SPACE = 32;

// Indexed by END_FIRST_QUESTION (2) and END_LAST_QUESTION (3); the two slots before them only hold
// the places.
const char *const end_messages[4] = {"", "", "                 -FIRST QUESTION- ", "                  -LAST QUESTION- "};

// The key of an option list: the scan code of an F-key, or ESC.
int option_key()
{
    // The low byte is the character and the high byte the scan code. A function key has character
    // 0 and yields its scan code; an ordinary key yields 0, which the lists ignore.
    uint16_t key = window_getche(FRAME_WINDOW);
    if ((key & 0xFF) == ESC) return ESC;
    return (key & 0xFF) == 0 ? key >> 8 : 0;
}

[[noreturn]] void leave() { exit(EXIT_BACK); }

// After a first or last question message: Esc ends the walk; on Space a search
// turns back.
bool past_end_message(int which, int direction)
{
    if (show_end_message(which) == ESC) return false;
    // Without a filter there is no search to turn, so search_direction keeps its value.
    if (filter != FILTER_ALL) search_direction = direction;
    return true;
}

}  // namespace

void make_explain_windows()
{
    make_window(FRAME_WINDOW, " VOR SCIENCE - [Explanation Mode] ", 0, 0, 24, 78, 0);
    make_window(QUESTION_WINDOW, "", QUESTION_TOP, QUESTION_LEFT, QUESTION_BOTTOM, QUESTION_RIGHT, 0);
    make_window(STRIP_WINDOW, "", STRIP_TOP, STRIP_LEFT, STRIP_BOTTOM, STRIP_RIGHT, 1);
    make_window(CHOICES_WINDOW, " MY CHOICE | BEST ANSWER ", 20, 24, 22, 53, 1);
    make_window(PAGER_WINDOW, "", PAGER_TOP, PAGER_LEFT, PAGER_BOTTOM, PAGER_RIGHT, 1);
    make_window(MESSAGE_WINDOW, " SESSION STATUS ", 17, STATUS_LEFT, 24, STATUS_RIGHT, 1);
    make_window(OPTIONS_WINDOW, " OPTION SELECTION ", 10, 18, 24, 59, 1);
    make_window(OVERLAY_WINDOW, "", 0, 0, 24, 78, 0);
}

void load_explain_file(int file)
{
    current_file = file;
    load_question_file(question_lines, question_file_names[file]);
    strcpy(question_lines[2], "skipped\n");
}

void choose_filter()
{
    show_window(OPTIONS_WINDOW, 2);
    clear_window(OPTIONS_WINDOW);
    const char *const lines[3] = {"   F1 to Examine ALL Answers      ", "   F3 to Examine CORRECT Answers  ",
                                  "   F5 to Examine INCORRECT Answers"};
    for (int i = 0; i < 3; i++) {
        window_xy(OPTIONS_WINDOW, 1 + 3 * i, 0);
        window_puts(OPTIONS_WINDOW, lines[i], ATTR_NORMAL);
    }
    // explanation_pass leaves this value when a search found nothing. It is set back to 0 here so
    // that the next list does not report it again.
    if (search_direction == RESULT_NONE_INCORRECT) {
        window_xy(OPTIONS_WINDOW, 11, 0);
        window_puts(OPTIONS_WINDOW, "           NO MATCHES FOUND", ATTR_LIGHT_MAGENTA);
        search_direction = 0;
    }
    window_xy(OPTIONS_WINDOW, 12, 0);
    window_puts(OPTIONS_WINDOW, "             <ESC> EXIT", ATTR_NORMAL);
    for (;;) {
        int key = option_key();
        if (key == ESC) leave();
        if (key == SCAN_F1) filter = FILTER_ALL;
        else if (key == SCAN_F3) filter = FILTER_CORRECT;
        else if (key == SCAN_F5) filter = FILTER_INCORRECT;
        else continue;
        break;
    }
    // Only the contents go: choose_start writes its list into the same window, which is still on
    // the screen, and removes it afterwards.
    clear_window(OPTIONS_WINDOW);
}

void choose_start()
{
    const char *const lines[4] = {" F1   -  Start from beginning", " F3   -  Start at Question 11",
                                  " F5   -  Start at Question 21", " F7   -  Start at Question 31"};
    for (int i = 0; i < 4; i++) {
        window_xy(OPTIONS_WINDOW, 1 + 2 * i, 0);
        window_puts(OPTIONS_WINDOW, lines[i], ATTR_NORMAL);
    }
    window_xy(OPTIONS_WINDOW, 12, 0);
    window_puts(OPTIONS_WINDOW, "             <ESC> EXIT", ATTR_NORMAL);
    for (;;) {
        int key = option_key();
        if (key == ESC) leave();
        // Only the number is set; the caller loads the file. F3 gives file 2, whose first block is
        // question 11.
        if (key == SCAN_F1) current_file = 1;
        else if (key == SCAN_F3) current_file = 2;
        else if (key == SCAN_F5) current_file = 3;
        else if (key == SCAN_F7) current_file = 4;
        else continue;
        break;
    }
    remove_window(OPTIONS_WINDOW, 0);
}

int show_end_message(int which)
{
    show_window(MESSAGE_WINDOW, 1);
    window_xy(MESSAGE_WINDOW, 1, 0);
    window_puts(MESSAGE_WINDOW, end_messages[which], ATTR_LIGHT_RED);
    window_xy(MESSAGE_WINDOW, 5, 9);
    window_puts(MESSAGE_WINDOW, "<SPACE BAR> CONTINUE  :  <ESC> EXIT", ATTR_NORMAL);
    int ch;
    do ch = window_getche(FRAME_WINDOW) & 0xFF;
    while (ch != ESC && ch != SPACE);
    remove_window(MESSAGE_WINDOW, 0);
    return ch;
}

bool step_forward()
{
    current_index++;
    // This case has to come before the general one below, which would go on to load a fifth file.
    if (current_index > LAST_BLOCK && current_file == QUESTION_FILES) {
        current_index = LAST_BLOCK;
        current_line = question_start[LAST_BLOCK];
        return past_end_message(END_LAST_QUESTION, RESULT_PREVIOUS);  // question 40 is examined again
    }
    if (current_index > LAST_BLOCK) {
        load_explain_file(current_file + 1);
        current_index = 0;
        current_line = question_start[0];
    } else {
        current_line = question_start[current_index];
    }
    // A start line of 0 marks a block the file does not have. With five blocks in file 4, a step
    // from index 4 reaches index 5, finds 0 and returns to index 4, question 35.
    if (current_line == 0 && current_file == QUESTION_FILES) {  // the last file ended before this block
        current_index--;
        current_line = question_start[current_index];
        return past_end_message(END_LAST_QUESTION, RESULT_PREVIOUS);
    }
    return true;
}

bool step_back()
{
    current_index--;
    if (current_index >= 0) {
        current_line = question_start[current_index];
        return true;
    }
    // Before block 0 of file 1 there is nothing to load, so the position is put back on question 1
    // before the message is shown.
    if (current_file - 1 < 1) {
        current_file = 1;
        current_line = question_start[0];
        current_index = 0;
        return past_end_message(END_FIRST_QUESTION, RESULT_NEXT);
    }
    load_explain_file(current_file - 1);
    // The earlier file is entered at its end: back from question 11 means file 1, index 9,
    // question 10.
    current_index = LAST_BLOCK;
    current_line = question_start[LAST_BLOCK];
    return true;
}

void explanation_pass()
{
    show_window(FRAME_WINDOW, 1);
    show_window(QUESTION_WINDOW, 1);
    screen_puts(KEY_LINE_ROW, 0, "  <ESC> OPTIONS :  <F1> HELP :", ATTR_NORMAL);
    show_window(STRIP_WINDOW, 1);
    window_xy(FRAME_WINDOW, 22, 0);
    window_puts(FRAME_WINDOW, " <SPACE BAR> CONTINUE :  <F3> PREVIOUS :  <F5> EXPLANATION :  <F6> CHOICES\n",
                ATTR_NORMAL);
    show_passage_hint(24, 32, "PASSAGE| Line");
    if (passes_begun == 0) show_help_page(help_lines, 0);
    passes_begun++;

    current_index = 0;
    reset_search_counts();
    // The order matters: the filter list opens the window that the start list uses, and the start
    // list sets the file loaded next.
    choose_filter();
    choose_start();
    load_explain_file(current_file);
    current_line = 3;
    for (;;) {
        int code = review_question(question_lines, current_line, help_lines, passage_lines);
        if (code == RESULT_LEAVE) break;
        if (code == RESULT_NONE_INCORRECT || code == RESULT_NONE_CORRECT) {
            // Both empty results are stored as the one value that choose_filter tests for.
            search_direction = RESULT_NONE_INCORRECT;  // the next filter list reports it
            break;
        }
        // Every code that gets here other than RESULT_PREVIOUS moves forward.
        if (!(code == RESULT_PREVIOUS ? step_back() : step_forward())) break;
    }
    // A walk that ends in a search (nothing found, or Esc at a first or last
    // question message) leaves the search overlay up; the next pass draws the
    // frame and the lists over it, and the next question shown takes it down.
}
