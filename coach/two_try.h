// The two-try question routine that Tutorial Mode (vortutor) and the Skill
// Builder exercises (vorskill) share: one question shown and coached. The
// student has two tries; a wrong choice is marked with a red "*" and explained
// at once; the best answer is shown, reverse video in the question and
// explained, as soon as it is found or after the second miss. On the way the
// routine counts, by topic, the questions shown and the best answers found on
// each try.
//
// Question states: first try -> (best) best shown, (wrong) first miss;
// first miss -> (Space) second try; second try -> (best) best shown, (wrong,
// never the first miss again) second miss; second miss -> (Space) best shown;
// best shown -> (Space) the question ends. Esc anywhere ends it with RESULT_LEAVE.
#pragma once

#include "data/content.h"
#include "kit/kit.h"
#include "present/question.h"
#include "present/graph_labels.h"

constexpr int QUESTION_DONE = 32;   // the student has finished with the question (Space bar)
constexpr int TOPIC_SLOTS = 5;       // counts are kept for topic numbers 0 to 4

constexpr int SELECTOR_ROW_WIDTH = 74;
constexpr int FIRST_MISS_KEY_WIDTH = 61;  // vortutor's key line after a first miss
constexpr int ANSWER_KEY_WIDTH = 74;      // the key line once an answer is shown

// What differs between the two programs that use the routine. Each fills
// two_try once at start, before its first question.
struct two_try_program {
    const char *const *topic_names;  // by topic_number, 0 to highest_topic
    int highest_topic;
    int topic_column;           // window-0 column of "TOPIC: " on row 0; the name stands 6 further
    const char *student_name;   // "STUDENT: " and the name on row 0, or nullptr for none
    short *answer_codes;        // the first choice of question q goes to entry q - 1; nullptr: kept nowhere
    void (*answer_recorded)();  // called once a first choice is in answer_codes (the program saves it), or nullptr
    int first_miss_key_width;   // the key line after a first miss is padded to this width
    const char *const *passage_file_names;  // 1 to passages
    int passages;
    int passage_table_lines;    // size of the passage table
    int question_table_lines;   // size of the question table
    int highest_question;       // question_number runs from 1 to this
    const char *const *graph_file_names;  // 1 to graphs
    int graphs;
    graph_label_set (*graph_labels)(int label_set);
    const char *graph_title;    // prefix of the question number over a graph
    int hint_left;              // left column of the hint window
    void (*show_topic_results)(int message, char help_lines[][HELP_LINE_BYTES]);  // F8, with message 0
};
extern two_try_program two_try;

// The letter sets by choice_set: keys and the letter row.
extern const char *const choice_letters[2];  // "abcd", "fghj"
extern const char *const choice_labels[2];   // "  A      B      C      D", "  F      G      H      J"
extern const int box_columns[4];  // window-0 columns of the insides of the four boxes
// The selector row: " [ ]    [ ]    [ ]    [ ] :" padded to 74 characters, with its line end.
extern const char selector_row[];

// The question screen of the two programs: its windows (the status window's
// top row at status_top), the key line at row 24 followed by the passage hint,
// the strip's frame and the selector row.
void make_two_try_screen(const char *title, int status_top, const char *key_hint);
// The closing line of the SESSION STATUS table by message number: 0 during a
// question, 1 when the score file shows every question answered, 2 at the end.
extern const char *const results_messages[3];
enum { RESULTS_DURING_QUESTION, RESULTS_TEST_COMPLETED, RESULTS_LAST_QUESTION };

// Counts of this run, by topic_number: questions shown, and best answers found
// on try 1 and on try 2 (entry 0 is not used).
extern short questions_seen[TOPIC_SLOTS];
extern short correct_on_try[TOPIC_SLOTS][3];
extern int previous_choice;     // -1 before the first try, then the choice index (0-3) of the first try
extern bool explanation_shown;  // the explanation of a first miss is on the screen
extern bool hint_shown;         // the hint window is on the screen

// The question being asked: what the key loops need to reopen its windows.
struct question_in_hand {
    char (*lines)[QUESTION_LINE_BYTES];
    int header_line;
    question_header header;
    int letter_offset;  // 4 for the letters F G H J, else 0
    char (*help_lines)[HELP_LINE_BYTES];
    char (*passage_lines)[PASSAGE_LINE_BYTES];
};
extern question_in_hand asked;

// Shows and coaches the question whose header is line header_line of
// question_lines. QUESTION_DONE when the student has finished with it,
// RESULT_LEAVE for Esc. A header that would lead outside the program's
// tables is a damaged file: fatal MSG_IO_ERROR with READ_FILE.
int ask_question(char question_lines[][QUESTION_LINE_BYTES], int header_line, char help_lines[][HELP_LINE_BYTES],
                 char passage_lines[][PASSAGE_LINE_BYTES]);

// Makes the question of header_line the one in hand (and checks its header).
void take_question(char question_lines[][QUESTION_LINE_BYTES], int header_line, char help_lines[][HELP_LINE_BYTES],
                   char passage_lines[][PASSAGE_LINE_BYTES]);


// The selector of the question in hand: the choice index 0-3, or RESULT_LEAVE.
// On the second try the box of the first miss carries a red "*" and the
// cursor starts beside it.
int choose_answer(const char *letters, int graph_number);
// Window 2, made anew above row 21 for the explanation of choice 1-4 of the
// question in hand, in the attribute (ATTR_LIGHT_GREEN or ATTR_LIGHT_RED).
void open_explanation(int choice, int attribute);
// The key loops once an explanation is shown: QUESTION_DONE or RESULT_LEAVE.
int wait_after_miss(int choice, int attribute, int graph_number);
int wait_after_answer(int choice, int attribute, int graph_number);
// The hint of the question in hand in window 3, and its removal.
void open_hint();
void close_hint();
void mark_best_letter(int choice);   // the choice's letter in the question text in reverse video
void mark_wrong_choice(int choice);  // a red "*" over the choice's letter
void restore_answer_rows(int choice_set);  // the letter row and the selector row
