#include "two_try.h"
#include "platform/keys.h"
#include "present/graph.h"
#include "present/passage.h"
#include "present/question.h"

#include <cctype>
#include <cstdio>
#include <cstring>

two_try_program two_try;

const char *const choice_letters[2] = {"abcd", "fghj"};
const char *const choice_labels[2] = {"  A      B      C      D", "  F      G      H      J"};
const int box_columns[4] = {2, 9, 16, 23};
const char selector_row[] = " [ ]    [ ]    [ ]    [ ] :                                               \n";
static_assert(sizeof selector_row == SELECTOR_ROW_WIDTH + 2, "74 characters, the line end and the zero");
const char results_blanks[] = "                                      ";
static_assert(sizeof results_blanks == 38 + 1, "38 blanks");
const char *const results_messages[3] = {results_blanks, "-TEST COMPLETED-", "-LAST QUESTION- "};

short questions_seen[TOPIC_SLOTS];
short correct_on_try[TOPIC_SLOTS][3];
int previous_choice = -1;
bool explanation_shown = false;
bool hint_shown = false;
int loaded_passage = 0;
question_in_hand asked;

namespace {

constexpr int QUESTION_WINDOW = 1;
constexpr int ANSWER_ROWS_BLANKED = 63;

const char key_line_text[] = " <SPACE BAR> CONTINUE :  <F5> EXPLANATION";
const char hint_key_text[] = " :  <F2> HINT";
const char graph_prompt[] = "          <SPACE BAR> CONTINUE ";

char explanation_title[32];  // window 2 keeps its title by reference

void put_box(int box, const char *mark, int attribute)
{
    window_xy(0, SELECTOR_ROW, box_columns[box]);
    window_puts(0, mark, attribute);
}

void blank_answer_rows()
{
    char blanks[ANSWER_ROWS_BLANKED + 1];
    memset(blanks, ' ', ANSWER_ROWS_BLANKED);
    blanks[ANSWER_ROWS_BLANKED] = 0;
    window_xy(0, LETTER_ROW, 0);
    window_puts(0, blanks, 7);
    window_xy(0, SELECTOR_ROW, 0);
    window_puts(0, blanks, 7);
}

// The key line of a wait on the selector row, padded to width.
void write_key_line(int width, bool with_hint)
{
    char text[SELECTOR_ROW_WIDTH + 8];
    char keys[64];
    snprintf(keys, sizeof keys, "%s%s", key_line_text, with_hint ? hint_key_text : "");
    snprintf(text, sizeof text, "%-*s\n", width, keys);
    window_xy(0, SELECTOR_ROW, 0);
    window_puts(0, text, 7);
}

void remove_explanation() { remove_window(EXPLANATION_WINDOW, 1); }

// F1, F8, F9, Home, Up and Down: the same in every key loop of a question.
void common_key(int scan, int graph_number)
{
    switch (scan) {
    case SCAN_F1: show_help_page(asked.help_lines, 1); break;
    case SCAN_F8: two_try.show_topic_results(RESULTS_DURING_QUESTION, asked.help_lines); break;
    case SCAN_F9:
        if (graph_number > 0 && pictures_ready())
            show_graph(two_try.graph_file_names[graph_number], two_try.graph_labels(graph_number),
                       two_try.graph_title, asked.header.question_number, graph_prompt, GRAPH_SAVE_WINDOW);
        break;
    case SCAN_HOME: page_passage(asked.passage_lines); break;
    case SCAN_UP: scroll_passage_forward(asked.passage_lines); break;
    case SCAN_DOWN: scroll_passage_back(asked.passage_lines); break;
    }
}

void write_lines(int window, int first, int last, int attribute)
{
    for (int line = first; line <= last; line++) window_puts(window, asked.lines[line], attribute);
}

}  // namespace

void explanation_lines(const question_header &h, int header_line, int choice, int *first, int *last)
{
    int line = header_line + h.text_lines + 1;
    for (int c = 1; c < choice; c++) line += h.explain_lines[c];
    *first = line;
    *last = line + h.explain_lines[choice] - 1;
}

void hint_lines_of(const question_header &h, int header_line, int *first, int *last)
{
    int end_of_explanations;
    explanation_lines(h, header_line, 4, first, &end_of_explanations);
    *first = end_of_explanations + 1;
    *last = end_of_explanations + h.hint_lines;
}

void take_question(char question_lines[][QUESTION_LINE_BYTES], int header_line, char help_lines[][HELP_LINE_BYTES],
                   char passage_lines[][PASSAGE_LINE_BYTES])
{
    if (header_line <= 0 || header_line >= two_try.question_table_lines) fatal_error(MSG_IO_ERROR, "READ_FILE");
    question_header h = read_question_header(question_lines[header_line]);
    check_question_header(h, header_line, two_try.question_table_lines, two_try.passages, two_try.graphs,
                          two_try.highest_question);
    // The routine also reads the explanations, the hint, the best answer's
    // letter and the topic's name: all of them must lie inside the tables.
    int first, last;
    hint_lines_of(h, header_line, &first, &last);
    bool sound = h.best_answer >= 1 && h.best_answer <= 4 && h.topic_number >= 0 &&
                 h.topic_number <= two_try.highest_topic && h.topic_number < TOPIC_SLOTS &&
                 last < two_try.question_table_lines;
    if (!sound) fatal_error(MSG_IO_ERROR, "READ_FILE");
    asked.lines = question_lines;
    asked.header_line = header_line;
    asked.header = h;
    asked.letter_offset = h.choice_set == 1 ? 4 : 0;
    asked.help_lines = help_lines;
    asked.passage_lines = passage_lines;
}

int ask_question(char question_lines[][QUESTION_LINE_BYTES], int header_line, char help_lines[][HELP_LINE_BYTES],
                 char passage_lines[][PASSAGE_LINE_BYTES])
{
    take_question(question_lines, header_line, help_lines, passage_lines);
    const question_header &h = asked.header;

    int p = h.passage_number;
    if (p > 0 && p != loaded_passage) {
        load_passage_file(passage_lines, two_try.passage_file_names[p], two_try.passage_table_lines);
        show_passage_start(passage_lines, two_try.passage_table_lines);
        loaded_passage = p;
    }
    int g = h.graph_number;
    int q = h.question_number;

    char number[8];
    snprintf(number, sizeof number, " %2d ", q);
    show_question_frame(number, g, two_try.student_name);

    int topic = h.topic_number;
    questions_seen[topic]++;
    window_xy(0, 0, two_try.topic_column);
    window_puts(0, "TOPIC: ", 7);
    window_xy(0, 0, two_try.topic_column + 6);
    window_puts(0, two_try.topic_names[topic], 3);

    show_question_text(question_lines, header_line, h.text_lines);
    window_xy(0, LETTER_ROW, 0);
    window_puts(0, choice_labels[h.choice_set], 7);

    previous_choice = -1;
    explanation_shown = false;
    hint_shown = false;
    int attempt = 1;
    int r;
    for (;;) {
        int k = choose_answer(choice_letters[h.choice_set], g);
        if (k == QUESTION_LEAVE) {
            r = k;
            break;
        }
        if (attempt == 1) {
            if (two_try.answer_codes) {
                two_try.answer_codes[q - 1] = static_cast<short>(k + 1);
                if (two_try.answer_recorded) two_try.answer_recorded();
            }
            previous_choice = k;
        } else if (k == previous_choice) {
            continue;  // the first miss can't be taken again
        }
        if (k + 1 == h.best_answer) {
            correct_on_try[topic][attempt]++;
            mark_best_letter(h.best_answer);
            open_explanation(h.best_answer, ATTRIBUTE_BEST);
            r = wait_after_answer(h.best_answer, ATTRIBUTE_BEST, g);
            break;
        }
        mark_wrong_choice(k + 1);
        explanation_shown = true;
        open_explanation(k + 1, ATTRIBUTE_WRONG);
        if (attempt == 1) {
            attempt = 2;
            blank_answer_rows();
            write_key_line(two_try.first_miss_key_width, h.hint_lines > 0);
            r = wait_after_miss(k + 1, ATTRIBUTE_WRONG, g);
            if (r == QUESTION_LEAVE) break;
            restore_answer_rows(h.choice_set);
            continue;
        }
        r = wait_after_answer(k + 1, ATTRIBUTE_WRONG, g);
        if (r == QUESTION_LEAVE) break;
        mark_best_letter(h.best_answer);
        open_explanation(h.best_answer, ATTRIBUTE_BEST);
        r = wait_after_answer(h.best_answer, ATTRIBUTE_BEST, g);
        break;
    }
    restore_answer_rows(h.choice_set);
    return r;
}

int choose_answer(const char *letters, int graph_number)
{
    bool second_try = previous_choice != -1;
    int n = 0;
    if (second_try) {
        put_box(previous_choice, "*", ATTRIBUTE_WRONG);
        n = previous_choice == 0 ? 1 : 0;
    }
    put_box(n, "X", 3);
    for (;;) {
        uint16_t key = window_getche(0);
        if (!(second_try && n == previous_choice)) put_box(n, " ", 7);
        int ch = key & 0xFF;
        if (ch) {
            int found = char_position(letters, tolower(ch));
            if (found) return found - 1;
            if (ch == 13) return n;
            if (ch == 27) return QUESTION_LEAVE;
            if (ch == ' ') n++;
        } else {
            int scan = key >> 8;
            if (scan == SCAN_LEFT)
                n--;
            else if (scan == SCAN_RIGHT)
                n++;
            else
                common_key(scan, graph_number);
        }
        if (n == 4) n = 0;
        if (n == -1) n = 3;
        if (!(second_try && n == previous_choice)) put_box(n, "X", 3);
    }
}

void open_explanation(int choice, int attribute)
{
    int n = asked.header.explain_lines[choice];
    snprintf(explanation_title, sizeof explanation_title, "%s%s",
             attribute == ATTRIBUTE_WRONG ? " INCORRECT CHOICE " : " BEST ANSWER ",
             letter_marks[choice + asked.letter_offset]);
    make_window(EXPLANATION_WINDOW, explanation_title, 20 - n, 3, 21, 77, 1);
    show_window(EXPLANATION_WINDOW, 2);
    clear_window(EXPLANATION_WINDOW);
    window_xy(EXPLANATION_WINDOW, 0, 0);
    int first, last;
    explanation_lines(asked.header, asked.header_line, choice, &first, &last);
    write_lines(EXPLANATION_WINDOW, first, last, attribute);
}

void open_hint()
{
    int n = asked.header.hint_lines;
    make_window(HINT_WINDOW, " HINT ", 20 - n, two_try.hint_left, 21, 75, 1);
    show_window(HINT_WINDOW, 4);
    clear_window(HINT_WINDOW);
    window_xy(HINT_WINDOW, 0, 0);
    int first, last;
    hint_lines_of(asked.header, asked.header_line, &first, &last);
    write_lines(HINT_WINDOW, first, last, ATTRIBUTE_HINT);
    hint_shown = true;
}

void close_hint()
{
    if (!hint_shown) return;
    remove_window(HINT_WINDOW, 1);
    hint_shown = false;
}

int wait_after_miss(int choice, int attribute, int graph_number)
{
    for (;;) {
        uint16_t key = window_getche(0);
        int ch = key & 0xFF;
        if (ch == 27) return QUESTION_LEAVE;
        if (ch == ' ') {
            close_hint();
            if (explanation_shown) remove_explanation();
            explanation_shown = false;
            return QUESTION_DONE;
        }
        if (ch) continue;
        int scan = key >> 8;
        if (scan == SCAN_F5) {
            close_hint();
            if (explanation_shown) {
                remove_explanation();
                explanation_shown = false;
            } else {
                open_explanation(choice, attribute);
                explanation_shown = true;
            }
        } else if (scan == SCAN_F2) {
            if (hint_shown)
                close_hint();
            else if (asked.header.hint_lines > 0)
                open_hint();
        } else {
            common_key(scan, graph_number);
        }
    }
}

int wait_after_answer(int choice, int attribute, int graph_number)
{
    blank_answer_rows();
    write_key_line(ANSWER_KEY_WIDTH, false);
    bool shown = true;
    for (;;) {
        uint16_t key = window_getche(0);
        int ch = key & 0xFF;
        if (ch == 27) return QUESTION_LEAVE;
        if (ch == ' ') {
            if (shown) remove_explanation();
            return QUESTION_DONE;
        }
        if (ch) continue;
        int scan = key >> 8;
        if (scan == SCAN_F5) {
            if (shown) {
                remove_explanation();
                shown = false;
            } else {
                open_explanation(choice, attribute);
                shown = true;
            }
        } else {
            common_key(scan, graph_number);
        }
    }
}

void mark_best_letter(int choice)
{
    window_xy(QUESTION_WINDOW, asked.header.choice_rows[choice], 0);
    window_puts(QUESTION_WINDOW, letter_marks[choice + asked.letter_offset], 112);
}

void mark_wrong_choice(int choice)
{
    window_xy(QUESTION_WINDOW, asked.header.choice_rows[choice], 0);
    window_puts(QUESTION_WINDOW, "*", ATTRIBUTE_WRONG);
}

void restore_answer_rows(int choice_set)
{
    blank_answer_rows();
    window_xy(0, LETTER_ROW, 0);
    window_puts(0, choice_labels[choice_set], 7);
    window_xy(0, SELECTOR_ROW, 0);
    window_puts(0, selector_row, 7);
}

void make_two_try_screen(const char *title, int status_top, const char *key_hint)
{
    make_question_windows(title, status_top);
    screen_puts(24, 0, key_hint, 7);
    show_passage_hint(24, 41, ":  PASSAGE| Line");
    show_window(7, 1);
    window_xy(0, SELECTOR_ROW, 0);
    window_puts(0, selector_row, 7);
}
