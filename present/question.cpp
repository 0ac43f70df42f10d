#include "question.h"
#include "kit/kit.h"

const char *const letter_marks[9] = {" ", "A ", "B ", "C ", "D ", "F ", "G ", "H ", "J "};
const char *const test_topic_names[4] = {" ", " DATA REPRESENTATION   ", " RESEARCH SUMMARIES    ",
                                         " CONFLICTING VIEWPOINTS"};

void start_question_program(suite_program program, const work_buffer_sizes &buffers,
                            char (*&question_lines)[QUESTION_LINE_BYTES], char (*&help_lines)[HELP_LINE_BYTES],
                            char (*&passage_lines)[PASSAGE_LINE_BYTES])
{
    start_up_checks(program, buffers);
    question_lines = reinterpret_cast<char (*)[QUESTION_LINE_BYTES]>(work_buffers[0]);
    help_lines = help_line_buffer();
    passage_lines = reinterpret_cast<char (*)[PASSAGE_LINE_BYTES]>(work_buffers[2]);
    scroll_top = 3, scroll_left = 4, scroll_bottom = 8, scroll_right = 74;
}

void make_question_windows(const char *title, int status_top)
{
    clear_screen();
    set_cursor(0, 0);
    make_window(0, title, 0, 0, 24, 78, 0);
    make_window(1, "", 10, 2, 22, 76, 0);
    make_window(7, "", 2, 3, 9, 75, 1);
    make_window(4, "", 3, 4, 24, 77, 1);
    make_window(6, " SESSION STATUS ", status_top, 10, 24, 62, 1);
    make_window(8, "", 0, 0, 24, 78, 0);
    show_window(0, 1);
    show_window(1, 1);
}

void show_question_frame(const char *number_text, int graph_number, const char *name)
{
    window_xy(0, 9, 2);
    window_puts(0, "QUESTION: ", 7);
    window_xy(0, 9, 12);
    window_puts(0, number_text, 14);
    window_xy(0, 9, 24);
    if (graph_number > 0)
        window_puts(0, " <F9> for GRAPH or SEE MANUAL ", 13);
    else
        window_puts(0, "                              ", 7);
    if (!name) return;
    window_xy(0, 0, 2);
    window_puts(0, "STUDENT: ", 7);
    window_xy(0, 0, 11);
    window_puts(0, name, 3);
}

void show_question_text(char question_lines[][QUESTION_LINE_BYTES], int header_line, int text_lines)
{
    clear_window(1);
    window_xy(1, 0, 0);
    for (int line = header_line + 1; line <= header_line + text_lines; line++) window_puts(1, question_lines[line], 3);
}

void check_question_header(const question_header &h, int header_line, int table_lines, int passages, int graphs,
                           int questions)
{
    bool sound = header_line > 0 && h.question_number >= 1 && h.question_number <= questions &&
                 h.passage_number >= 0 && h.passage_number <= passages && h.graph_number >= 0 &&
                 h.graph_number <= graphs && h.choice_set >= 0 && h.choice_set <= 1 && h.text_lines >= 0 &&
                 header_line + h.text_lines < table_lines;
    if (!sound) fatal_error(MSG_IO_ERROR, "READ_FILE");
}
