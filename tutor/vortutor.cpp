// vortutor: Tutorial Mode. A coached walk through the 40 questions of the test,
// from the first question the score file shows unanswered: two tries per
// question, every choice explained, and counts by passage kind of the best
// answers found on the first and on the second try. The first choice of every
// question shown goes into the score file, with the status "Tutorial Mode in
// progress" or, once question 40 has a choice, "completed".
#include "data/content.h"
#include "data/score.h"
#include "kit/kit.h"
#include "platform/platform.h"
#include "present/question.h"
#include "present/graph_labels.h"
#include "present/passage.h"
#include "coach/topic_results.h"
#include "coach/two_try.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int QUESTION_FILES = 4;
constexpr int LAST_INDEX = QUESTION_BLOCKS - 1;

const char key_hint[] = "  <ESC> EXIT :  <F1> HELP :  <F8> STATUS ";

char (*question_lines)[QUESTION_LINE_BYTES];
char (*help_lines)[HELP_LINE_BYTES];
char (*passage_lines)[PASSAGE_LINE_BYTES];

int current_file, current_index, current_line;

void save_scores()
{
    scores.session_status = scores.answer_codes[QUESTION_COUNT - 1] == ANSWER_UNSEEN ? STATUS_TUTORIAL_IN_PROGRESS
                                                                                       : STATUS_TUTORIAL_COMPLETED;
    write_scores();
}

// A first choice is saved once the screen that answers it is on the terminal,
// before the next key is read.
void save_after_present() { platform_after_present(save_scores); }

[[noreturn]] void leave()
{
    save_scores();
    exit(EXIT_BACK);
}

// The walk has run out of questions: the table, Esc, the score file.
[[noreturn]] void last_question()
{
    show_tutorial_results(RESULTS_LAST_QUESTION, help_lines);
    leave();
}

void go_to_question_file(int file, int index)
{
    current_file = file;
    load_question_file(question_lines, question_file_names[file]);
    current_index = index;
    current_line = question_start[index];
}

void make_screen() { make_two_try_screen(" VOR SCIENCE - [Tutorial Mode] ", 14, key_hint); }

void set_up_question_routine()
{
    two_try.topic_names = test_topic_names;
    two_try.highest_topic = 3;
    two_try.topic_column = 46;
    two_try.student_name = scores.student_name;
    two_try.answer_codes = scores.answer_codes;
    // every first choice is saved before the next key: a crash or a kill loses none
    two_try.answer_recorded = save_after_present;
    two_try.first_miss_key_width = FIRST_MISS_KEY_WIDTH;
    two_try.passage_file_names = passage_file_names;
    two_try.passages = 14;
    two_try.passage_table_lines = TEST_PASSAGE_LINES;
    two_try.question_table_lines = TEST_QUESTION_LINES;
    two_try.highest_question = QUESTION_COUNT;
    two_try.graph_file_names = graph_file_names;
    two_try.graphs = TEST_GRAPH_LABEL_SETS;
    two_try.graph_labels = test_graph_labels;
    two_try.graph_title = GRAPH_TITLE_INDENTED;
    two_try.hint_left = 1;
    two_try.show_topic_results = show_tutorial_results;
}

}  // namespace

int main()
{
    lock_workspace();  // before the screen is taken: a second copy here says so plainly
    start_question_program(PROGRAM_VORTUTOR, TEST_WORK_BUFFERS, question_lines, help_lines, passage_lines);
    loaded_passage = 0;

    make_screen();
    load_help_file("vor_st.hlp", help_lines);
    read_scores(KEEP_ALL);
    set_up_question_routine();

    int q = 1;
    while (q <= QUESTION_COUNT && scores.answer_codes[q - 1] != ANSWER_UNSEEN) q++;
    if (q > QUESTION_COUNT) {
        show_tutorial_results(RESULTS_TEST_COMPLETED, help_lines);
        exit(EXIT_BACK);
    }
    check_scores_writable();  // before the first answer, not after the last
    go_to_question_file((q - 1) / 10 + 1, (q - 1) % 10);
    show_help_page(help_lines, 0);

    // From here on the session ended from outside keeps the choices as Esc would.
    platform_on_hangup(save_scores);
    // A last file of fewer than ten questions may end before the resume point.
    if (current_line == 0 && current_file == QUESTION_FILES) last_question();

    for (;;) {
        if (ask_question(question_lines, current_line, help_lines, passage_lines) == RESULT_LEAVE) leave();
        if (++current_index <= LAST_INDEX) {
            current_line = question_start[current_index];
        } else if (current_file < QUESTION_FILES) {
            go_to_question_file(current_file + 1, 0);
        } else {
            last_question();
        }
        if (current_line == 0 && current_file == QUESTION_FILES) last_question();
    }
}
