#include "review.h"
#include "data/score.h"
#include "platform/keys.h"
#include "present/passage.h"
#include "present/question.h"

#include <cstdio>

int filter = FILTER_ALL;
int search_direction = 0;
int matched_correct = 0, matched_incorrect = 0;
int last_counted_question = 0;
uint64_t passed_over = 0;
int current_question = 0;

const char *const answer_labels[9] = {"skipped", " A ", " B ", " C ", " D ", " F ", " G ", " H ", " J "};

namespace {

constexpr int SKIPPED_LINE = 2;  // line 2 of the question table reads "skipped" in this program

// The question on screen.
question_header shown;
int best_answer, student_answer, letter_offset;
explanation_plan plan;
bool explanation_open = false;
int explanation_top = REVIEW_EXPLANATION_BOTTOM - 1;

// The search overlay, and how many passages had been loaded when it opened.
bool overlay_open = false;
int passage_loads = 0, passage_loads_at_overlay = 0;

int part_first(const question_header &h, int header_line, int choice)
{
    int first, last;
    explanation_lines(h, header_line, choice, &first, &last);
    return first;
}

// A header whose best answer is no choice, or whose explanations run past the
// table, comes from a damaged file.
void check_explanations(const question_header &h, int header_line)
{
    int first, end;
    explanation_lines(h, header_line, 4, &first, &end);
    if (h.best_answer < 1 || h.best_answer > 4 || end >= TEST_QUESTION_LINES) fatal_error(MSG_IO_ERROR, "READ_FILE");
}

const question_graph_display graph_display = {graph_file_names, test_graph_labels, GRAPH_TITLE_INDENTED,
                                              "          <SPACE BAR> CONTINUE ", OVERLAY_WINDOW};

void open_search_overlay()
{
    show_window(OVERLAY_WINDOW, 1);
    if (!overlay_open) passage_loads_at_overlay = passage_loads;
    overlay_open = true;
    clear_window(OVERLAY_WINDOW);
    window_xy(OVERLAY_WINDOW, 15, 29);
    window_puts(OVERLAY_WINDOW, "S E A R C H I N G", ATTR_LIGHT_RED);
}

// Window 5, and the best choice's letter marked in the question text.
void show_choices()
{
    clear_window(CHOICES_WINDOW);
    window_xy(QUESTION_WINDOW, shown.choice_rows[best_answer], 0);
    window_puts(QUESTION_WINDOW, letter_marks[best_answer + letter_offset], ATTR_REVERSE);
    int colour = student_answer == best_answer ? ATTR_LIGHT_GREEN : ATTR_LIGHT_RED;
    int label = answer_label_index(student_answer, shown.choice_set);
    window_xy(CHOICES_WINDOW, 0, label == 0 ? 3 : 5);
    window_puts(CHOICES_WINDOW, answer_labels[label], colour);
    window_xy(CHOICES_WINDOW, 0, 12);
    window_puts(CHOICES_WINDOW, "|", ATTR_NORMAL);
    window_xy(CHOICES_WINDOW, 0, 17);
    window_puts(CHOICES_WINDOW, answer_labels[best_answer + letter_offset], colour);
}

void write_lines(char question_lines[][QUESTION_LINE_BYTES], line_range range, int attribute)
{
    for (int line = range.first; line < range.first + range.count; line++)
        window_puts(EXPLANATION_WINDOW, question_lines[line], attribute);
}

void show_explanation(char question_lines[][QUESTION_LINE_BYTES])
{
    // A height above 18 puts the top row off the screen: make_window's range error.
    make_window(EXPLANATION_WINDOW, " EXPLANATION ", REVIEW_EXPLANATION_BOTTOM - 1 - plan.height, EXPLANATION_LEFT,
                REVIEW_EXPLANATION_BOTTOM, EXPLANATION_RIGHT, 1);
    explanation_top = REVIEW_EXPLANATION_BOTTOM - 1 - plan.height;
    show_window(EXPLANATION_WINDOW, 2);
    clear_window(EXPLANATION_WINDOW);
    window_xy(EXPLANATION_WINDOW, 0, 0);
    char heading[40];
    if (student_answer != best_answer) {
        snprintf(heading, sizeof heading, "%s %s\n", " MY CHOICE:  ",
                 answer_labels[answer_label_index(student_answer, shown.choice_set)]);
        window_puts(EXPLANATION_WINDOW, heading, ATTR_NORMAL);
        write_lines(question_lines, plan.choice, ATTR_LIGHT_RED);
    }
    snprintf(heading, sizeof heading, "%s %s\n", " BEST ANSWER:", answer_labels[best_answer + letter_offset]);
    window_puts(EXPLANATION_WINDOW, heading, ATTR_NORMAL);
    write_lines(question_lines, plan.best, ATTR_LIGHT_GREEN);
}

void close_explanation()
{
    remove_window(EXPLANATION_WINDOW, 1);
    explanation_open = false;
}

}  // namespace

int answer_label_index(int code, int choice_set)
{
    if (code < 1 || code > 4) return 0;
    return code + (choice_set == 1 ? 4 : 0);
}

void reset_search_counts()
{
    matched_correct = 0;
    matched_incorrect = 0;
    last_counted_question = 0;
    passed_over = 0;
}

filter_verdict filter_question(int question, int best, int student)
{
    // A search that turns at the first or last question looks at that
    // question again: a second look is not another question passed over, or
    // the search would report that nothing matches while one question does.
    if (question != last_counted_question) {
        if (student == best)
            matched_correct++;
        else
            matched_incorrect++;
    }
    last_counted_question = question;
    bool passes = filter == FILTER_ALL || (filter == FILTER_CORRECT) == (student == best);
    if (!passes && question >= 1 && question <= QUESTION_COUNT) {
        // A search that has turned at an end and come round has passed over
        // every question once it has seen each of the 40, wherever it began.
        passed_over |= 1ULL << (question - 1);
        if (passed_over == (1ULL << QUESTION_COUNT) - 1)
            return filter == FILTER_INCORRECT ? VERDICT_NONE_INCORRECT : VERDICT_NONE_CORRECT;
    }
    if (!passes) return VERDICT_PASS_OVER;
    reset_search_counts();
    return VERDICT_SHOW;
}

explanation_plan plan_explanation(const question_header &h, int header_line, int student)
{
    explanation_plan p = {};
    int best = h.best_answer;
    p.best = {part_first(h, header_line, best), h.explain_lines[best]};
    if (student == best)
        p.choice = {0, 0};
    else if (student < 1 || student > 4)
        p.choice = {SKIPPED_LINE, 1};
    else
        p.choice = {part_first(h, header_line, student), h.explain_lines[student]};
    p.height = p.best.count + 1 + (p.choice.count > 0 ? p.choice.count + 1 : 0);
    return p;
}

void close_search_overlay(char passage_lines[][PASSAGE_LINE_BYTES])
{
    if (!overlay_open) return;
    remove_window(OVERLAY_WINDOW, 0);
    overlay_open = false;
    // The screen that comes back holds the strip of the passage loaded when
    // the overlay opened; a passage loaded since is drawn from its start.
    if (passage_loads != passage_loads_at_overlay) show_passage_start(passage_lines);
}

bool search_overlay_open() { return overlay_open; }
int explanation_top_row() { return explanation_top; }
bool explanation_is_open() { return explanation_open; }

int review_keys(char help_lines[][HELP_LINE_BYTES], char passage_lines[][PASSAGE_LINE_BYTES], int graph_number)
{
    for (;;) {
        uint16_t key = window_getche(FRAME_WINDOW);
        int ch = key & 0xFF;
        if (ch == 27) return RESULT_LEAVE;
        if (ch == ' ') {
            search_direction = RESULT_NEXT;
            return RESULT_NEXT;
        }
        if (ch) continue;
        int scan = key >> 8;
        switch (scan) {
        case SCAN_F3: search_direction = RESULT_PREVIOUS; return RESULT_PREVIOUS;
        case SCAN_F5: return KEYS_EXPLANATION;
        case SCAN_F6: return KEYS_CHOICES;
        case SCAN_UP:
        case SCAN_DOWN:
            // The strip scrolls in the screen itself: an explanation over it
            // goes first, or taking it down later would bring back old lines.
            if (explanation_open && explanation_top <= STRIP_BOTTOM_EDGE) close_explanation();
            break;
        }
        question_common_key(scan, help_lines, passage_lines, graph_number, current_question, graph_display);
    }
}

int review_question(char question_lines[][QUESTION_LINE_BYTES], int header_line, char help_lines[][HELP_LINE_BYTES],
                    char passage_lines[][PASSAGE_LINE_BYTES])
{
    const question_tables tables = {TEST_QUESTION_LINES, 14, 3, QUESTION_COUNT, passage_file_names,
                                    passage_lines, TEST_PASSAGE_LINES, check_explanations};
    question_header h;
    if (open_question(question_lines, header_line, tables, h)) passage_loads++;
    int g = h.graph_number;
    current_question = h.question_number;
    if (filter != FILTER_ALL) open_search_overlay();
    int best = h.best_answer;
    int student = scores.answer_codes[current_question - 1];
    switch (filter_question(current_question, best, student)) {
    case VERDICT_NONE_INCORRECT: return RESULT_NONE_INCORRECT;
    case VERDICT_NONE_CORRECT: return RESULT_NONE_CORRECT;
    case VERDICT_PASS_OVER: return search_direction;
    case VERDICT_SHOW: break;
    }
    close_search_overlay(passage_lines);

    shown = h;
    best_answer = best;
    student_answer = student;
    letter_offset = h.choice_set == 1 ? 4 : 0;
    const char *topic = test_topic_names[h.topic_number >= 0 && h.topic_number <= 3 ? h.topic_number : 0];
    show_question(question_lines, header_line, h, {" %2d ", scores.student_name, 46, topic, nullptr});
    plan = plan_explanation(h, header_line, student);
    window_xy(FRAME_WINDOW, 23, 76);

    explanation_open = false;
    bool choices_open = true;
    show_window(CHOICES_WINDOW, 4);
    show_choices();
    explanation_top = REVIEW_EXPLANATION_BOTTOM - 1;
    int k;
    for (;;) {
        k = review_keys(help_lines, passage_lines, g);
        if (k == KEYS_EXPLANATION) {
            if (explanation_open) {
                close_explanation();
            } else {
                show_explanation(question_lines);
                explanation_open = true;
            }
        } else if (k == KEYS_CHOICES) {
            if (choices_open) {
                remove_window(CHOICES_WINDOW, 0);
            } else {
                show_window(CHOICES_WINDOW, 4);
                show_choices();
            }
            choices_open = !choices_open;
        } else {
            break;
        }
    }
    if (explanation_open) close_explanation();
    remove_window(CHOICES_WINDOW, 0);
    return k;
}
