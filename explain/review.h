// The review of one question in Explanation Mode: whether it passes the
// student's filter and, when it does, the question with the student's choice
// beside the best answer, and the explanation of both on F5.
#pragma once

#include "data/content.h"
#include "kit/kit.h"
#include "present/question.h"

#include <cstdint>

// Which questions a walk shows.
constexpr int FILTER_ALL = 0;
constexpr int FILTER_CORRECT = 1;    // answered with the best answer
constexpr int FILTER_INCORRECT = 2;  // any other answer, skipped and unseen included

// review_question hands back RESULT_PREVIOUS, RESULT_NEXT, RESULT_LEAVE (Esc:
// the options), RESULT_NONE_INCORRECT (the INCORRECT filter passed nothing) or
// RESULT_NONE_CORRECT (the CORRECT filter passed nothing).
// What review_keys hands back besides the three moves; they stay inside
// review_question.
constexpr int KEYS_EXPLANATION = 99;  // F5
constexpr int KEYS_CHOICES = 98;      // F6

// A window whose top row is above 10 covers the strip.
constexpr int STRIP_BOTTOM_EDGE = STRIP_BOTTOM;

// Its symbol is named apart from curses' filter(), which a program linked with
// curses as a static library carries too.
extern int filter asm("vor_review_filter");
// The review code of the student's last move (RESULT_NEXT or RESULT_PREVIOUS):
// the direction in which a search steps over questions that do not pass. It
// also holds RESULT_NONE_INCORRECT between a search that found nothing and the
// filter list that reports it.
extern int search_direction;
// How many questions a search has examined since the last question shown,
// by whether the student's answer was the best one.
extern int matched_correct, matched_incorrect;
extern int last_counted_question;  // the question the counters took last, 0 for none
// The questions a search has passed over since the last question shown, bit
// q-1 for question q.
extern uint64_t passed_over;
// Sets the search counters and passed_over to nothing passed over.
void reset_search_counts();
extern int current_question;  // question_number of the question examined last

// Labels of the choices window and the explanation, by label index:
// 0 "skipped", 1-4 " A " to " D ", 5-8 " F " to " J ".
extern const char *const answer_labels[9];

// The label index of an answer code on a question of the given choice set:
// codes 1 to 4 give their letter; skipped, unseen and any code that is no
// choice give 0, "skipped".
int answer_label_index(int code, int choice_set);

// The filter's decision on one question examined, with its count: the
// question is shown, or passed over, or the search has gone over all 40
// questions without one that passes.
enum filter_verdict { VERDICT_SHOW, VERDICT_PASS_OVER, VERDICT_NONE_CORRECT, VERDICT_NONE_INCORRECT };
filter_verdict filter_question(int question, int best, int student);

// The lines of the explanation window for the student's answer: the part of
// the student's choice (none when it is the best answer; the "skipped" line 2
// of the question table for a skipped or unseen answer), the part of the best
// answer, and the window's interior height: one row per line and one heading
// row per part.
struct line_range {
    int first;
    int count;
};
struct explanation_plan {
    line_range choice;
    line_range best;
    int height;
};
explanation_plan plan_explanation(const question_header &h, int header_line, int student);

// Shows the question whose header is line header_line of question_lines if it
// passes the filter, and returns a review code: the student's move, or
// search_direction for a question passed over.
int review_question(char question_lines[][QUESTION_LINE_BYTES], int header_line, char help_lines[][HELP_LINE_BYTES],
                    char passage_lines[][PASSAGE_LINE_BYTES]);
// The keys of a question on screen; returns RESULT_PREVIOUS, RESULT_NEXT,
// RESULT_LEAVE, KEYS_EXPLANATION or KEYS_CHOICES.
int review_keys(char help_lines[][HELP_LINE_BYTES], char passage_lines[][PASSAGE_LINE_BYTES], int graph_number);
// Takes the search overlay down if it is up, and draws the passage strip
// afresh when a passage was loaded under it, so that the strip belongs to the
// passage in passage_lines.
void close_search_overlay(char passage_lines[][PASSAGE_LINE_BYTES]);
bool search_overlay_open();
// The top row of the explanation window of the question on screen, and
// whether it is open (for the tests).
int explanation_top_row();
bool explanation_is_open();
