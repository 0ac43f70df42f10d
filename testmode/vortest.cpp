// vortest: Test Mode. The 40 questions as a timed test of 35 minutes in all,
// which can be left with Esc and resumed: answers and the time left travel in
// the score file, and a new run begins at the first question not yet answered
// or skipped.
#include "data/content.h"
#include "data/score.h"
#include "kit/kit.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "present/passage.h"
#include "present/question.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char key_hint[] = " <ESC> EXIT :  <F1> HELP :  <F3> PREVIOUS :  <F7> TIME :  <F8> STATUS";
const char *const choice_labels[2] = {" SKIP   A     B     C     D", " SKIP   F     G     H     J"};
constexpr choice_key_set choice_keys_of[2] = {choice_keys(0, 's'), choice_keys(1, 's')};
const char *const choice_letters[2] = {choice_keys_of[0].keys, choice_keys_of[1].keys};
int box_columns[5];

char (*question_lines)[QUESTION_LINE_BYTES];
char (*help_lines)[HELP_LINE_BYTES];
char (*passage_lines)[PASSAGE_LINE_BYTES];

int current_file, current_index, current_line;
int current_question;

// ---- the test clock ----------------------------------------------------------
long deadline;
long last_clock_reading;
bool clock_started = false;
bool clock_shown = true;
bool time_expired = false;

const char *const status_labels[3] = {" Questions viewed    ", " Questions answered  ", " Questions skipped   "};
const char *const status_messages[5] = {
    "",
    "                 -TEST COMPLETED- ",
    "                 -FIRST QUESTION- ",
    "                  -LAST QUESTION- ",
    "                  -TIME EXPIRED-  ",
};
enum { STATUS_COUNTS, STATUS_COMPLETED, STATUS_FIRST, STATUS_LAST, STATUS_EXPIRED };

void format_time(char *text, size_t size, long seconds)
{
    snprintf(text, size, "%s %2ld%s%02ld\n", "TIME LEFT:", seconds / 60, ":", seconds % 60);
}

void save_scores()
{
    scores.session_status = scores.answer_codes[QUESTION_COUNT - 1] == ANSWER_UNSEEN ? STATUS_TEST_IN_PROGRESS
                                                                                       : STATUS_TEST_COMPLETED;
    if (time_expired) scores.session_status = STATUS_TEST_COMPLETED;
    write_scores();
}

// The terminal went away or the session was ended: keep the answers and the
// time as Esc would.
void save_on_hangup()
{
    long now = clock_seconds();
    time_expired = now > deadline;
    scores.time_left = static_cast<short>(time_expired ? 0 : deadline - now);
    save_scores();
}

void start_test_clock()
{
    deadline = clock_seconds() + scores.time_left;
    last_clock_reading = clock_seconds();
    clock_started = true;
    platform_on_hangup(save_on_hangup);
}

void load_test_file(int file)
{
    int seconds = load_question_file(question_lines, question_file_names[file]);
    if (clock_started) deadline += seconds;  // reading a file costs no test time
}

// ---- status window ---------------------------------------------------------

void show_session_status(int message, const char *time_text)
{
    show_window(STATUS_WINDOW, 2);
    if (message == STATUS_COUNTS) {
        window_xy(STATUS_WINDOW, 1, 17);
        window_puts(STATUS_WINDOW, time_text, ATTR_LIGHT_RED);
        int skipped = 0, answered = 0;
        for (short code : scores.answer_codes) {
            if (code == ANSWER_SKIPPED) skipped++;
            if (code >= 1 && code <= 5) answered++;
        }
        const int counts[3] = {answered + skipped, answered, skipped};
        for (int i = 0; i < 3; i++) {
            char line[40];
            snprintf(line, sizeof line, "%s   %2d", status_labels[i], counts[i]);
            window_xy(STATUS_WINDOW, i + 2, 14);
            window_puts(STATUS_WINDOW, line, ATTR_LIGHT_MAGENTA);
        }
    } else {
        window_xy(STATUS_WINDOW, 1, 0);
        window_puts(STATUS_WINDOW, status_messages[message], ATTR_LIGHT_RED);
    }
    if (message == STATUS_LAST) {
        window_xy(STATUS_WINDOW, 6, 7);
        window_puts(STATUS_WINDOW, "<SPACE BAR> REVIEW TEST :  <ESC> EXIT", ATTR_NORMAL);
        for (;;) {
            int ch = window_getche(FRAME_WINDOW) & 0xFF;
            if (ch == 27) {
                save_scores();
                exit(EXIT_BACK);
            }
            if (ch == ' ') break;
        }
    } else {
        window_xy(STATUS_WINDOW, 6, 15);
        window_puts(STATUS_WINDOW, "<SPACE BAR> CONTINUE", ATTR_NORMAL);
        wait_for_character(FRAME_WINDOW, ' ');
    }
    remove_window(STATUS_WINDOW, 0);
}

// The key wait of the selector: the clock display changes once a second and a
// deadline that has passed ends the test. Between passes the program sleeps in
// the kernel until a key comes or the clock reaches its next second. False on
// time-out.
bool wait_for_key_with_clock()
{
    for (;;) {
        if (bios_key_waiting(0)) return true;
        last_clock_reading = clock_seconds();
        if (last_clock_reading > deadline) {
            time_expired = true;
            scores.time_left = 0;  // however long ago the last pass was
            save_scores();
            show_session_status(STATUS_EXPIRED, "");
            return false;
        }
        scores.time_left = static_cast<short>(deadline - last_clock_reading);
        if (clock_shown) {
            char text[32];
            format_time(text, sizeof text, scores.time_left);
            int row = window_row(FRAME_WINDOW), col = window_column(FRAME_WINDOW);
            window_xy(FRAME_WINDOW, NAME_ROW, 55);
            window_puts(FRAME_WINDOW, text, ATTR_LIGHT_RED);
            window_xy(FRAME_WINDOW, row, col);  // the cursor back on the choice
        }
        if (bios_key_waiting(last_clock_reading + 1)) return true;
    }
}

// ---- the question screen -----------------------------------------------------

int asked_graph;  // graph_number of the question on screen

const question_graph_display graph_display = {graph_file_names, test_graph_labels, GRAPH_TITLE,
                                              "          <SPACE BAR> CONTINUE", GRAPH_SAVE_WINDOW};

// There is no question without a passage in the test: passage 0's name is
// only blanks.
void check_test_header(const question_header &h, int)
{
    if (h.passage_number == 0) fatal_error(MSG_CANT_OPEN, "PAR_FILE");
}

// The keys of a test question besides the selector's own.
int test_question_key(uint16_t key)
{
    switch (key >> 8) {
    case SCAN_F3: return RESULT_PREVIOUS;
    case SCAN_F7:
        clock_shown = !clock_shown;
        if (!clock_shown) {
            window_xy(FRAME_WINDOW, NAME_ROW, 55);
            window_puts(FRAME_WINDOW, "                ", ATTR_NORMAL);
        }
        break;
    case SCAN_F8: {
        scores.time_left = static_cast<short>(deadline - last_clock_reading);
        char text[32];
        format_time(text, sizeof text, scores.time_left);
        show_session_status(STATUS_COUNTS, text);
        break;
    }
    default: question_common_key(key >> 8, help_lines, passage_lines, asked_graph, current_question, graph_display);
    }
    return SELECT_STAY;
}

int pick_test_answer(const question_header &h)
{
    int box = scores.answer_codes[current_question - 1];
    if (box == ANSWER_SKIPPED) box = 0;
    if (box < 0 || box > 4) box = 0;
    asked_graph = h.graph_number;
    static const int rows[5] = {SELECTOR_ROW, SELECTOR_ROW, SELECTOR_ROW, SELECTOR_ROW, SELECTOR_ROW};
    selector s = {rows, box_columns, 5, choice_letters[h.choice_set], SCAN_LEFT, SCAN_RIGHT, RESULT_LEAVE,
                  test_question_key, wait_for_key_with_clock, -1};
    return select_choice(s, box);
}

int show_test_question(int header_line)
{
    const question_tables tables = {TEST_QUESTION_LINES, 14, 3, QUESTION_COUNT, passage_file_names,
                                    passage_lines, TEST_PASSAGE_LINES, check_test_header};
    question_header h;
    open_question(question_lines, header_line, tables, h);
    current_question = h.question_number;
    show_question(question_lines, header_line, h, {"%2d", scores.student_name, 0, nullptr, choice_labels[h.choice_set]});
    int r = pick_test_answer(h);
    if (r == 0) r = ANSWER_SKIPPED;
    if (r > 0) {
        scores.answer_codes[current_question - 1] = static_cast<short>(r);
        // saved with the time left now and the status Esc would write, once
        // the next screen is on the terminal and before the next key is read:
        // a crash, a kill or a power cut loses no answer, and the student sees
        // the next question without waiting for the disk
        long left = deadline - clock_seconds();
        scores.time_left = static_cast<short>(left < 0 ? 0 : left);
        platform_after_present(save_scores);
    }
    return r;
}

void go_to_question_file(int file, int index)
{
    current_file = file;
    load_test_file(file);
    current_index = index;
    current_line = question_start[index];
}

void make_screen()
{
    make_question_windows(" VOR SCIENCE - [Test Mode] ", 16);
    screen_puts(KEY_LINE_ROW, 0, key_hint, ATTR_NORMAL);
    show_window(STRIP_WINDOW, 1);
    window_xy(FRAME_WINDOW, SELECTOR_ROW, 0);
    char selector[80];
    snprintf(selector, sizeof selector, " [ ]   [ ]   [ ]   [ ]   [ ]  :%37s\n", "");
    window_puts(FRAME_WINDOW, selector, ATTR_NORMAL);
    show_passage_hint(23, 34, "PASSAGE| Line");
}

}  // namespace

int main()
{
    for (int k = 0; k < 5; k++) box_columns[k] = 6 * k + 2;
    clock_shown = true;
    lock_workspace();  // before the screen is taken: a second copy here says so plainly
    start_question_program(PROGRAM_VORTEST, TEST_WORK_BUFFERS, question_lines, help_lines, passage_lines);

    make_screen();
    load_help_file("vor_s.hlp", help_lines);
    read_scores(KEEP_ALL);
    int q = 1;
    while (q <= QUESTION_COUNT && scores.answer_codes[q - 1] != ANSWER_UNSEEN) q++;
    if (q <= QUESTION_COUNT) check_scores_writable();  // before the first answer, not after the last
    show_help_page(help_lines, 0);

    if (q > QUESTION_COUNT) {
        show_session_status(STATUS_COMPLETED, "");
        exit(EXIT_BACK);
    }
    go_to_question_file((q - 1) / 10 + 1, (q - 1) % 10);
    start_test_clock();

    for (;;) {
        int r = show_test_question(current_line);
        if (r == RESULT_LEAVE) {
            save_scores();
            exit(EXIT_BACK);
        }
        bool end_reached = false;
        if (r == RESULT_PREVIOUS) {
            if (--current_index >= 0) {
                current_line = question_start[current_index];
            } else if (current_file > 1) {
                go_to_question_file(current_file - 1, 9);
            } else {
                current_file = 1;
                current_index = 0;
                current_line = question_start[0];
                show_session_status(STATUS_FIRST, "");
            }
        } else if (++current_index <= 9) {
            current_line = question_start[current_index];
            end_reached = current_line == 0 && current_file == 4;
        } else if (current_file < 4) {
            go_to_question_file(current_file + 1, 0);
        } else {
            end_reached = true;
        }
        if (end_reached) {
            show_session_status(STATUS_LAST, "");
            go_to_question_file(1, 0);
        }
    }
}
