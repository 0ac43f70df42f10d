/*
 * Runs the screen of one question from its block in the question table. start_question_program and
 * make_question_windows come first, since the drawing functions write into the windows the latter
 * makes. For a question, open_question fills the header h and show_question paints from that same
 * h, so its line numbers have already been checked. loaded_passage carries over from question to
 * question and spares a reload while the passage stays the same. question_common_key then serves
 * the shared keys from the same tables.
 */
#include "question.h"
#include "kit/kit.h"
#include "platform/keys.h"
#include "present/graph.h"
#include "present/passage.h"

#include <cstdio>

// Choice 2 of choice_set 1 is entry 2 + 4 * 1 = 6, "G "; entry 0 is a blank for no choice.
const char *const letter_marks[9] = {" ", "A ", "B ", "C ", "D ", "F ", "G ", "H ", "J "};
const char *const test_topic_names[4] = {" ", " DATA REPRESENTATION   ", " RESEARCH SUMMARIES    ",
                                         " CONFLICTING VIEWPOINTS"};

// Starts at 0, which is no passage's number, so the first question that has a passage loads it.
int loaded_passage = 0;

void start_question_program(suite_program program, const work_buffer_sizes &buffers,
                            char (*&question_lines)[QUESTION_LINE_BYTES], char (*&help_lines)[HELP_LINE_BYTES],
                            char (*&passage_lines)[PASSAGE_LINE_BYTES])
{
    start_up_checks(program, buffers);
    // The work buffer is viewed as rows, not copied: question_lines[n] begins n *
    // QUESTION_LINE_BYTES bytes into it. The parameters are references, so the caller's own
    // pointers are set.
    question_lines = reinterpret_cast<char (*)[QUESTION_LINE_BYTES]>(work_buffers[0]);
    help_lines = help_line_buffer();
    passage_lines = reinterpret_cast<char (*)[PASSAGE_LINE_BYTES]>(work_buffers[2]);
    // These are the strip's edges moved in by one (rows 2 to 9, columns 3 to 75), so scrolling
    // leaves its frame alone. They are plain numbers and must be changed together with the STRIP_
    // constants.
    scroll_top = 3, scroll_left = 4, scroll_bottom = 8, scroll_right = 74;
}

void make_question_windows(const char *title, int status_top)
{
    clear_screen();
    set_cursor(0, 0);
    make_window(FRAME_WINDOW, title, 0, 0, 24, 78, 0);
    make_window(QUESTION_WINDOW, "", QUESTION_TOP, QUESTION_LEFT, QUESTION_BOTTOM, QUESTION_RIGHT, 0);
    make_window(STRIP_WINDOW, "", STRIP_TOP, STRIP_LEFT, STRIP_BOTTOM, STRIP_RIGHT, 1);
    make_window(PAGER_WINDOW, "", PAGER_TOP, PAGER_LEFT, PAGER_BOTTOM, PAGER_RIGHT, 1);
    make_window(STATUS_WINDOW, " SESSION STATUS ", status_top, STATUS_LEFT, 24, STATUS_RIGHT, 1);
    make_window(GRAPH_SAVE_WINDOW, "", 0, 0, 24, 78, 0);
    // The question window lies within the frame's area, so the frame is shown first. The other
    // windows are made here but stay hidden until something shows them.
    show_window(FRAME_WINDOW, 1);
    show_window(QUESTION_WINDOW, 1);
}

void show_question_frame(const char *number_text, int graph_number, const char *name)
{
    window_xy(FRAME_WINDOW, NUMBER_ROW, 2);
    window_puts(FRAME_WINDOW, "QUESTION: ", ATTR_NORMAL);
    window_xy(FRAME_WINDOW, NUMBER_ROW, 12);
    window_puts(FRAME_WINDOW, number_text, ATTR_YELLOW);
    window_xy(FRAME_WINDOW, NUMBER_ROW, 24);
    // Both branches write at the same place: without the blanks, the hint of an earlier question
    // would stay beside one that has no graph.
    if (graph_number > 0)
        window_puts(FRAME_WINDOW, " <F9> for GRAPH or SEE MANUAL ", ATTR_LIGHT_MAGENTA);
    else
        window_puts(FRAME_WINDOW, "                              ", ATTR_NORMAL);
    if (!name) return;
    window_xy(FRAME_WINDOW, NAME_ROW, 2);
    window_puts(FRAME_WINDOW, "STUDENT: ", ATTR_NORMAL);
    window_xy(FRAME_WINDOW, NAME_ROW, 11);
    window_puts(FRAME_WINDOW, name, ATTR_CYAN);
}

void show_question_text(char question_lines[][QUESTION_LINE_BYTES], int header_line, int text_lines)
{
    clear_window(QUESTION_WINDOW);
    window_xy(QUESTION_WINDOW, 0, 0);
    for (int line = header_line + 1; line <= header_line + text_lines; line++)
        window_puts(QUESTION_WINDOW, question_lines[line], ATTR_CYAN);
}

void check_question_header(const question_header &h, int header_line, int table_lines, int passages, int graphs,
                           int questions)
{
    // Passage 0 and graph 0 pass because they mean none, while questions count from 1. The last
    // term keeps the whole text in the table: with 100 lines and a header at 95, 4 text lines end
    // at 99 and pass, 5 do not.
    bool sound = header_line > 0 && h.question_number >= 1 && h.question_number <= questions &&
                 h.passage_number >= 0 && h.passage_number <= passages && h.graph_number >= 0 &&
                 h.graph_number <= graphs && h.choice_set >= 0 && h.choice_set <= 1 && h.text_lines >= 0 &&
                 header_line + h.text_lines < table_lines;
    if (!sound) fatal_error(MSG_IO_ERROR, "READ_FILE");
}

question_header checked_question_header(char question_lines[][QUESTION_LINE_BYTES], int header_line,
                                        const question_tables &tables)
{
    // Checked before the line is read: a block start outside the table is a
    // damaged file too.
    if (header_line <= 0 || header_line >= tables.question_table_lines) fatal_error(MSG_IO_ERROR, "READ_FILE");
    question_header h = read_question_header(question_lines[header_line]);
    check_question_header(h, header_line, tables.question_table_lines, tables.passages, tables.graphs,
                          tables.questions);
    // Runs after the common checks, so the program's function can use the header's numbers as
    // indexes into its tables.
    if (tables.check) tables.check(h, header_line);
    return h;
}

bool open_question(char question_lines[][QUESTION_LINE_BYTES], int header_line, const question_tables &tables,
                   question_header &h)
{
    h = checked_question_header(question_lines, header_line, tables);
    int p = h.passage_number;
    // False is no failure: h is already filled. A question without a passage leaves loaded_passage
    // as it is, so passages 2, 0, 2 in a row load passage 2 once.
    if (p == 0 || p == loaded_passage) return false;
    load_passage_file(tables.passage_lines, tables.passage_file_names[p], tables.passage_table_lines);
    show_passage_start(tables.passage_lines, tables.passage_table_lines);
    loaded_passage = p;
    return true;
}

void show_question(char question_lines[][QUESTION_LINE_BYTES], int header_line, const question_header &h,
                   const question_frame_texts &frame)
{
    char number[16];
    // The format gets the question number as its one argument, and the result is cut at 15
    // characters.
    snprintf(number, sizeof number, frame.number_format, h.question_number);
    show_question_frame(number, h.graph_number, frame.student_name);
    if (frame.topic_name) {
        window_xy(FRAME_WINDOW, NAME_ROW, frame.topic_column);
        window_puts(FRAME_WINDOW, "TOPIC: ", ATTR_NORMAL);
        // "TOPIC: " is 7 characters, so the name starts on its trailing blank; the entries of
        // test_topic_names bring a leading blank of their own.
        window_xy(FRAME_WINDOW, NAME_ROW, frame.topic_column + 6);
        window_puts(FRAME_WINDOW, frame.topic_name, ATTR_CYAN);
    }
    show_question_text(question_lines, header_line, h.text_lines);
    if (!frame.letters) return;
    window_xy(FRAME_WINDOW, LETTER_ROW, 0);
    window_puts(FRAME_WINDOW, frame.letters, ATTR_NORMAL);
}

bool question_common_key(int scan, char help_lines[][HELP_LINE_BYTES], char passage_lines[][PASSAGE_LINE_BYTES],
                         int graph_number, int question_number, const question_graph_display &graph)
{
    switch (scan) {
    case SCAN_F1: show_help_page(help_lines, 1); return true;
    case SCAN_F9:
        // The number is tested first, so entry 0 of the file names is never used. F9 without a
        // graph still returns true: the key counts as handled and the program does not see it.
        if (graph_number > 0 && pictures_ready())
            show_graph(graph.graph_file_names[graph_number], graph.graph_labels(graph_number), graph.title,
                       question_number, graph.prompt, graph.save_window);
        return true;
    case SCAN_HOME: page_passage(passage_lines); return true;
    case SCAN_UP: scroll_passage_forward(passage_lines); return true;
    case SCAN_DOWN: scroll_passage_back(passage_lines); return true;
    }
    return false;
}
