/*
 * Runs one question from its check to its end. ask_question opens the question and stores it in
 * asked, then alternates choose_answer with a wait loop: wait_after_miss after a first miss,
 * wait_after_answer once an answer is final. The wait loops reopen the explanation and hint
 * windows from asked, so a question must be in hand before they are called. previous_choice,
 * explanation_shown and hint_shown carry the state between these calls and are reset for each
 * question. two_try has to be filled first, because the header check, the windows and the F8 table
 * read it.
 */
#include "two_try.h"
#include "platform/keys.h"
#include "present/passage.h"
#include "present/question.h"

#include <cctype>
#include <cstdio>
#include <cstring>

two_try_program two_try;

namespace {
// choice_letters points into these objects, so they stand at namespace scope and last as long as
// the program.
constexpr choice_key_set choice_keys_of[2] = {choice_keys(0), choice_keys(1)};
}
const char *const choice_letters[2] = {choice_keys_of[0].keys, choice_keys_of[1].keys};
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
question_in_hand asked;

namespace {

// Blanking stops short of the selector row's 74 columns: columns 63 to 73 keep what was there.
constexpr int ANSWER_ROWS_BLANKED = 63;

const char key_line_text[] = " <SPACE BAR> CONTINUE :  <F5> EXPLANATION";
const char hint_key_text[] = " :  <F2> HINT";
const char graph_prompt[] = "          <SPACE BAR> CONTINUE ";

char explanation_title[32];  // window 2 keeps its title by reference

void put_box(int box, const char *mark, int attribute)
{
    window_xy(FRAME_WINDOW, SELECTOR_ROW, box_columns[box]);
    window_puts(FRAME_WINDOW, mark, attribute);
}

void blank_answer_rows()
{
    char blanks[ANSWER_ROWS_BLANKED + 1];
    memset(blanks, ' ', ANSWER_ROWS_BLANKED);
    blanks[ANSWER_ROWS_BLANKED] = 0;
    window_xy(FRAME_WINDOW, LETTER_ROW, 0);
    window_puts(FRAME_WINDOW, blanks, ATTR_NORMAL);
    window_xy(FRAME_WINDOW, SELECTOR_ROW, 0);
    window_puts(FRAME_WINDOW, blanks, ATTR_NORMAL);
}

// The key line of a wait on the selector row, padded to width.
void write_key_line(int width, bool with_hint)
{
    // Room for the widest line: 74 characters, the line end and the zero make 76 of the 82 bytes.
    char text[SELECTOR_ROW_WIDTH + 8];
    char keys[64];
    // With the hint the text is 41 + 13 = 54 characters, which fits keys; the padding to width
    // follows in the next step.
    snprintf(keys, sizeof keys, "%s%s", key_line_text, with_hint ? hint_key_text : "");
    snprintf(text, sizeof text, "%-*s\n", width, keys);
    window_xy(FRAME_WINDOW, SELECTOR_ROW, 0);
    window_puts(FRAME_WINDOW, text, ATTR_NORMAL);
}

// Touches no flag: wait_after_miss records the removal in explanation_shown, wait_after_answer in
// its local shown.
void remove_explanation() { remove_window(EXPLANATION_WINDOW, 1); }

// F1, F8, F9, Home, Up and Down: the same in every key loop of a question.
void common_key(int scan, int graph_number)
{
    // F8 goes through two_try because the table differs by program; the other keys are left to
    // question_common_key.
    if (scan == SCAN_F8) {
        two_try.show_topic_results(RESULTS_DURING_QUESTION, asked.help_lines);
        return;
    }
    const question_graph_display graph = {two_try.graph_file_names, two_try.graph_labels, two_try.graph_title,
                                          graph_prompt, GRAPH_SAVE_WINDOW};
    question_common_key(scan, asked.help_lines, asked.passage_lines, graph_number, asked.header.question_number,
                        graph);
}

// The routine also reads the explanations, the hint, the best answer's letter
// and the topic's name: all of them must lie inside the tables.
void check_two_try_header(const question_header &h, int header_line)
{
    int first, last;
    hint_lines_of(h, header_line, &first, &last);
    // topic_number indexes two tables: the names, up to highest_topic, and the counters, up to
    // TOPIC_SLOTS - 1.
    bool sound = h.best_answer >= 1 && h.best_answer <= 4 && h.topic_number >= 0 &&
                 h.topic_number <= two_try.highest_topic && h.topic_number < TOPIC_SLOTS &&
                 last < two_try.question_table_lines;
    if (!sound) fatal_error(MSG_IO_ERROR, "READ_FILE");
}

question_tables two_try_tables(char passage_lines[][PASSAGE_LINE_BYTES])
{
    return {two_try.question_table_lines, two_try.passages, two_try.graphs, two_try.highest_question,
            two_try.passage_file_names, passage_lines, two_try.passage_table_lines, check_two_try_header};
}

// The header is copied but the tables are kept by pointer, so they must stay in place while the
// question is in hand.
void hold_question(char question_lines[][QUESTION_LINE_BYTES], int header_line, const question_header &h,
                   char help_lines[][HELP_LINE_BYTES], char passage_lines[][PASSAGE_LINE_BYTES])
{
    asked.lines = question_lines;
    asked.header_line = header_line;
    asked.header = h;
    // letter_marks holds both letter sets in a row: choice 2 is entry 2 for A B C D and entry 2 +
    // 4 = 6 for F G H J.
    asked.letter_offset = h.choice_set == 1 ? 4 : 0;
    asked.help_lines = help_lines;
    asked.passage_lines = passage_lines;
}

void write_lines(int window, int first, int last, int attribute)
{
    // Both ends are included; last below first, as for a hint of no lines, writes nothing.
    for (int line = first; line <= last; line++) window_puts(window, asked.lines[line], attribute);
}

}  // namespace

void take_question(char question_lines[][QUESTION_LINE_BYTES], int header_line, char help_lines[][HELP_LINE_BYTES],
                   char passage_lines[][PASSAGE_LINE_BYTES])
{
    question_header h = checked_question_header(question_lines, header_line, two_try_tables(passage_lines));
    hold_question(question_lines, header_line, h, help_lines, passage_lines);
}

int ask_question(char question_lines[][QUESTION_LINE_BYTES], int header_line, char help_lines[][HELP_LINE_BYTES],
                 char passage_lines[][PASSAGE_LINE_BYTES])
{
    question_header h;
    open_question(question_lines, header_line, two_try_tables(passage_lines), h);
    hold_question(question_lines, header_line, h, help_lines, passage_lines);
    int g = h.graph_number;
    int q = h.question_number;
    int topic = h.topic_number;
    // Counted before the first key, so a question left with Esc still counts as shown.
    questions_seen[topic]++;
    show_question(question_lines, header_line, h,
                  {" %2d ", two_try.student_name, two_try.topic_column, two_try.topic_names[topic],
                   choice_labels[h.choice_set]});

    // choose_answer takes a value other than -1 for a second try, so the last question's choice
    // has to go first.
    previous_choice = -1;
    explanation_shown = false;
    hint_shown = false;
    int attempt = 1;
    int r;
    for (;;) {
        int k = choose_answer(choice_letters[h.choice_set], g);
        if (k == RESULT_LEAVE) {
            r = k;
            break;
        }
        if (attempt == 1) {
            if (two_try.answer_codes) {
                // Stored whether right or wrong, and on the first try alone: box 2 in question 5
                // puts 3 in entry 4.
                two_try.answer_codes[q - 1] = static_cast<short>(k + 1);
                if (two_try.answer_recorded) two_try.answer_recorded();
            }
            previous_choice = k;
        } else if (k == previous_choice) {
            continue;  // the first miss can't be taken again
        }
        if (k + 1 == h.best_answer) {
            // attempt is 1 or 2 and serves as the column itself.
            correct_on_try[topic][attempt]++;
            mark_best_letter(h.best_answer);
            open_explanation(h.best_answer, ATTR_LIGHT_GREEN);
            r = wait_after_answer(h.best_answer, ATTR_LIGHT_GREEN, g);
            break;
        }
        mark_wrong_choice(k + 1);
        explanation_shown = true;
        open_explanation(k + 1, ATTR_LIGHT_RED);
        if (attempt == 1) {
            attempt = 2;
            // The key line can be narrower than the blanks (61 against 63), so the rows are
            // cleared before it is written.
            blank_answer_rows();
            write_key_line(two_try.first_miss_key_width, h.hint_lines > 0);
            r = wait_after_miss(k + 1, ATTR_LIGHT_RED, g);
            if (r == RESULT_LEAVE) break;
            // The key line has overwritten the boxes that choose_answer needs for the second try.
            restore_answer_rows(h.choice_set);
            continue;
        }
        // Space removes the wrong choice's explanation here, which frees window 2 for the best
        // answer's.
        r = wait_after_answer(k + 1, ATTR_LIGHT_RED, g);
        if (r == RESULT_LEAVE) break;
        mark_best_letter(h.best_answer);
        open_explanation(h.best_answer, ATTR_LIGHT_GREEN);
        r = wait_after_answer(h.best_answer, ATTR_LIGHT_GREEN, g);
        break;
    }
    // Each way out of the loop, Esc included, comes through here, so the next question finds its
    // boxes empty.
    restore_answer_rows(h.choice_set);
    return r;
}

namespace {
int selector_graph;  // the graph of the question whose selector is up

// The selector hands over a key alone, so choose_answer leaves the graph number in selector_graph
// beforehand. SELECT_STAY keeps the selector running.
int selector_key(uint16_t key)
{
    common_key(key >> 8, selector_graph);
    return SELECT_STAY;
}
}  // namespace

int choose_answer(const char *letters, int graph_number)
{
    bool second_try = previous_choice != -1;
    int n = 0;
    if (second_try) {
        put_box(previous_choice, "*", ATTR_LIGHT_RED);
        // Starts on the first box that isn't the miss: a miss in box 0 gives 1, a miss in box 2
        // gives 0.
        n = previous_choice == 0 ? 1 : 0;
    }
    selector_graph = graph_number;
    static const int rows[4] = {SELECTOR_ROW, SELECTOR_ROW, SELECTOR_ROW, SELECTOR_ROW};
    selector s = {rows, box_columns, 4, letters, SCAN_LEFT, SCAN_RIGHT, RESULT_LEAVE, selector_key, nullptr,
                  second_try ? previous_choice : -1};
    return select_choice(s, n);
}

void open_explanation(int choice, int attribute)
{
    int n = asked.header.explain_lines[choice];
    // The attribute also picks the wording: light red titles the window as a wrong choice, another
    // attribute as the best answer.
    snprintf(explanation_title, sizeof explanation_title, "%s%s",
             attribute == ATTR_LIGHT_RED ? " INCORRECT CHOICE " : " BEST ANSWER ",
             letter_marks[choice + asked.letter_offset]);
    // The n text rows lie between two frame rows: with bottom row 21 and n = 2 the top is 21 - 1 -
    // 2 = 18 and the text takes rows 19 and 20.
    make_window(EXPLANATION_WINDOW, explanation_title, TWO_TRY_EXPLANATION_BOTTOM - 1 - n, EXPLANATION_LEFT,
                TWO_TRY_EXPLANATION_BOTTOM, EXPLANATION_RIGHT, 1);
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
    make_window(HINT_WINDOW, " HINT ", TWO_TRY_EXPLANATION_BOTTOM - 1 - n, two_try.hint_left, TWO_TRY_EXPLANATION_BOTTOM,
                HINT_RIGHT, 1);
    show_window(HINT_WINDOW, 4);
    clear_window(HINT_WINDOW);
    window_xy(HINT_WINDOW, 0, 0);
    int first, last;
    hint_lines_of(asked.header, asked.header_line, &first, &last);
    write_lines(HINT_WINDOW, first, last, ATTR_LIGHT_MAGENTA);
    hint_shown = true;
}

void close_hint()
{
    // Lets the Space bar and F5 call this without asking whether the hint is up.
    if (!hint_shown) return;
    remove_window(HINT_WINDOW, 1);
    hint_shown = false;
}

int wait_after_miss(int choice, int attribute, int graph_number)
{
    for (;;) {
        uint16_t key = window_getche(FRAME_WINDOW);
        int ch = key & 0xFF;
        // Esc leaves the windows and their flags as they are.
        if (ch == 27) return RESULT_LEAVE;
        if (ch == ' ') {
            // The hint lies over the explanation and gives back what it covered, so it has to go
            // first.
            close_hint();
            if (explanation_shown) remove_explanation();
            explanation_shown = false;
            return QUESTION_DONE;
        }
        // Keys with a character have a nonzero low byte; function and cursor keys have 0 there and
        // their scan code above it.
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
    // The caller has just opened the explanation, so the loop starts with it on the screen. The
    // flag is local because no other method needs it.
    bool shown = true;
    for (;;) {
        uint16_t key = window_getche(FRAME_WINDOW);
        int ch = key & 0xFF;
        if (ch == 27) return RESULT_LEAVE;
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
    window_puts(QUESTION_WINDOW, letter_marks[choice + asked.letter_offset], ATTR_REVERSE);
}

void mark_wrong_choice(int choice)
{
    window_xy(QUESTION_WINDOW, asked.header.choice_rows[choice], 0);
    window_puts(QUESTION_WINDOW, "*", ATTR_LIGHT_RED);
}

void restore_answer_rows(int choice_set)
{
    blank_answer_rows();
    window_xy(FRAME_WINDOW, LETTER_ROW, 0);
    window_puts(FRAME_WINDOW, choice_labels[choice_set], ATTR_NORMAL);
    window_xy(FRAME_WINDOW, SELECTOR_ROW, 0);
    window_puts(FRAME_WINDOW, selector_row, ATTR_NORMAL);
}

void make_two_try_screen(const char *title, int status_top, const char *key_hint)
{
    // The windows have to exist before the strip is shown and the frame written to. The selector
    // row is drawn here because ask_question itself redraws it only on the way to a second try or
    // out of the question.
    make_question_windows(title, status_top);
    screen_puts(KEY_LINE_ROW, 0, key_hint, ATTR_NORMAL);
    show_passage_hint(KEY_LINE_ROW, 41, ":  PASSAGE| Line");
    show_window(STRIP_WINDOW, 1);
    window_xy(FRAME_WINDOW, SELECTOR_ROW, 0);
    window_puts(FRAME_WINDOW, selector_row, ATTR_NORMAL);
}
