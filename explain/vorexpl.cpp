// vorexpl: Explanation Mode. After a test or a tutorial the student walks
// through the 40 questions, each shown with the answer given beside the best
// answer and the explanation of both: all of them, or only those answered with
// the best answer, or only the others, from question 1, 11, 21 or 31. The score
// file is read, never written.
#include "data/score.h"
#include "explain/walk.h"
#include "kit/kit.h"
#include "present/question.h"

int main()
{
    lock_workspace();  // before the screen is taken: a second copy here says so plainly
    start_question_program(PROGRAM_VOREXPL, TEST_WORK_BUFFERS, question_lines, help_lines, passage_lines);

    clear_screen();
    set_cursor(0, 0);
    make_explain_windows();
    read_scores(KEEP_ANSWERS);
    load_help_file("vor_sx.hlp", help_lines);
    for (;;) explanation_pass();
}
