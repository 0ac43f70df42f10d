// The item analysis of a class: the gathered students' answers tallied by
// question and by number correct, in tables whose size does not grow with the
// class, and the figures a teacher reads from them: the spread of the scores,
// each passage kind's percent correct, and per question its facility (the
// share right), its discrimination (the upper 27% of the class by number
// correct against the lower 27%), its skipped and unseen answers and the
// wrong choice chosen most. Graded with the answer key of score/analysis.
#pragma once

#include "data/score.h"

#include <string>

constexpr int CODE_TALLIES = 10;  // answer codes 0 to 9 (the programs write 0-4 and 9)

struct class_tally {
    int students;                                            // tallied
    int left_out;                                            // workspaces without a test to analyse
    int by_total[QUESTION_COUNT + 1];                        // students by number correct
    int right_by_total[QUESTION_COUNT + 1][QUESTION_COUNT];  // of them, those right on each question
    int codes[QUESTION_COUNT][CODE_TALLIES];                 // students by answer code, per question
};

// Only a test in progress or completed has answers to analyse: a tutorial's
// answers are second tries, a fresh score file has none.
bool status_analysed(int session_status);
void tally_student(class_tally &c, const short answer_codes[QUESTION_COUNT]);

struct class_summary {
    double mean, median, deviation;  // deviation of the class itself (divided by the number of students)
    int highest, lowest;
};
class_summary summarise(const class_tally &c);  // of a class of one or more

// The students in each of the upper and lower groups: 27% of the class,
// rounded; 0 for a class of fewer than two.
int group_size(int students);
// The share of the upper (or lower) group right on question q (1-40). Where
// students with the same number correct straddle the group's edge, each of
// them counts in equal part: the mean over every way of breaking the tie.
double group_share_right(const class_tally &c, int q, bool upper);
int right_count(const class_tally &c, int q);
double facility(const class_tally &c, int q);        // of a class of one or more
double discrimination(const class_tally &c, int q);  // of a class of two or more
// The wrong choice (1-4) chosen by most students, the first of equals; 0 when
// nobody chose a wrong one.
int most_chosen_wrong(const class_tally &c, int q);
// The percent correct of the class on the questions of one passage kind.
double kind_percent(const class_tally &c, int topic);

// Questions worth a look, by why.
enum item_flag {
    FLAG_NEGATIVE = 1,  // the lower group did better than the upper
    FLAG_HARD = 2,      // under 20% right
    FLAG_EASY = 4,      // over 95% right
};
int item_flags(const class_tally &c, int q);

// The class report as a page (line feeds), and its question table as CSV
// (CR LF line ends).
std::string class_page(const class_tally &c);
std::string class_csv(const class_tally &c);
