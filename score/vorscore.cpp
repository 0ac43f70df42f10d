// vorscore: Score & Analysis. Grades the student's answers from the score file
// against the answer key "as_vor.dat" and shows the totals and a table by topic
// (passage kind); F9 prints the same figures as a report, Esc leaves.
#include "score/analysis.h"
#include "data/score.h"
#include "kit/kit.h"
#include "kit/printer_notices.h"
#include "platform/keys.h"
#include "platform/platform.h"

#include <cstdlib>
#include <time.h>

namespace {

constexpr int RESULT_WINDOW = 0;
constexpr int HELP_WINDOW = 4;
constexpr int PRINTER_WINDOW = 9;
constexpr int PRINTING_SHOWN_MS = 600;  // "P R I N T I N G" stays up at least this long

struct totals_line {
    int row;
    const char *label;
};
const totals_line totals_lines[4] = {
    {2, "Total Questions     = "},
    {3, "Questions Correct   = "},
    {4, "Questions Incorrect = "},
    {5, "Percent Correct     = "},
};
constexpr int TOTALS_LABEL_COL = 11;
constexpr int TOTALS_VALUE_COL = 35;

void write_at(int slot, int row, int col, const char *text, int attribute)
{
    window_xy(slot, row, col);
    window_puts(slot, text, attribute);
}

// The help before the results: page 0, F9 for page 1 and back, Space leaves.
void show_score_help(char help_lines[][HELP_LINE_BYTES])
{
    show_window(HELP_WINDOW);
    clear_window(HELP_WINDOW);
    write_help_page(help_lines, 0);
    for (;;) {
        uint16_t key = window_getche(RESULT_WINDOW);
        if ((key & 0xFF) == ' ') break;
        if ((key & 0xFF) == 0 && (key >> 8) == SCAN_F9) {
            show_help_text(1, help_lines);
            clear_window(HELP_WINDOW);
            write_help_page(help_lines, 0);
        }
    }
    remove_window(HELP_WINDOW, 0);
}

void show_totals()
{
    char value[80];
    write_at(RESULT_WINDOW, 0, 1, "STUDENT: ", ATTR_NORMAL);
    write_at(RESULT_WINDOW, 0, 11, scores.student_name, ATTR_CYAN);
    for (const totals_line &line : totals_lines) write_at(RESULT_WINDOW, line.row, TOTALS_LABEL_COL, line.label, ATTR_NORMAL);
    write_at(RESULT_WINDOW, 2, TOTALS_VALUE_COL, "40", ATTR_CYAN);
    format_count(value, correct_count);
    write_at(RESULT_WINDOW, 3, TOTALS_VALUE_COL, value, ATTR_CYAN);
    format_count(value, QUESTION_COUNT - correct_count);
    write_at(RESULT_WINDOW, 4, TOTALS_VALUE_COL, value, ATTR_CYAN);
    format_percent_correct(value);
    write_at(RESULT_WINDOW, 5, TOTALS_VALUE_COL, value, ATTR_CYAN);
}

// Draws the topic table and the key line, then waits: Esc ends the program,
// F9 returns 99.
int show_topic_table()
{
    write_at(RESULT_WINDOW, 7, 0, "     TOPIC                        QUESTIONS   CORRECT   PERCENT  ", ATTR_NORMAL);
    char line[80];
    for (int t = 1; t <= SHOWN_TOPICS; t++) {
        format_topic_line(line, t);
        write_at(RESULT_WINDOW, 7 + t, 0, line, ATTR_CYAN);
    }
    write_at(RESULT_WINDOW, 22, 0, "<ESC> EXIT :  <F9> PRINT  ", ATTR_NORMAL);
    for (;;) {
        uint16_t key = window_getche(RESULT_WINDOW);
        if ((key & 0xFF) == 27) exit(EXIT_BACK);
        if ((key & 0xFF) == 0 && (key >> 8) == SCAN_F9) return 99;
    }
}

void to_printer(const char *bytes, size_t n) { printer_write(bytes, n); }


void print_report()
{
    long long shown = clock_monotonic_ms();
    show_window(PRINTER_WINDOW);
    write_at(PRINTER_WINDOW, 1, 7, "P R I N T I N G", ATTR_LIGHT_GREEN);
    if (printer_ready() == -1) {
        remove_window(PRINTER_WINDOW, 0);
        return;
    }
    bool printed = printer_open();
    if (printed) {
        write_report(scores.student_name, to_printer);
        printed = printer_close();
    }
    // The spooler takes the report in a few milliseconds: without a moment's
    // pause the notice would never be seen.
    clock_sleep_ms_after(shown, PRINTING_SHOWN_MS);
    if (!printed) printer_notice(PRINTING_FAILED_NOTICE);  // the spooler would not take the job
    remove_window(PRINTER_WINDOW, 0);
}

}  // namespace

int main()
{
    lock_workspace();  // before the screen is taken: a second copy here says so plainly
    start_up_checks(PROGRAM_VORSCORE, HELP_WORK_BUFFERS);
    clear_tallies();
    clear_screen();
    set_cursor(0, 0);
    make_window(RESULT_WINDOW, " VOR SCIENCE - [Score & Analysis] ", 0, 0, 24, 78, 1);
    make_window(HELP_WINDOW, "", 1, 1, 23, 77, 1);
    make_window(PRINTER_WINDOW, "", 19, 25, 23, 55, 1);
    show_window(RESULT_WINDOW);
    char(*help_lines)[HELP_LINE_BYTES] = help_line_buffer();
    load_help_file("vor_ss.hlp", help_lines);
    read_scores(KEEP_ANSWERS);
    read_key_file();
    show_score_help(help_lines);
    tally_answers(scores.answer_codes);
    show_totals();
    for (;;) {
        show_topic_table();
        print_report();
    }
}
