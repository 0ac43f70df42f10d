// vorskill: the Skill Builder exercises. Drills on extra passages of one
// passage kind with the two-try coaching of Tutorial Mode, from the first
// question of the first exercise file to the last question of the last. It
// keeps no record: no score file is read or written, and every run starts
// afresh.
//
// Arguments, each a decimal number: the passage kind (1 Conflicting Viewpoint,
// 2 Research Summary, 3 Data Representation), the first and the last exercise
// file (1 to 6), and the number of line-count fields in each file's header
// (each file holds that many questions plus one).
#include "data/skill_files.h"
#include "data/content.h"
#include "kit/kit.h"
#include "platform/platform.h"
#include "present/question.h"
#include "present/graph_labels.h"
#include "present/passage.h"
#include "coach/topic_results.h"
#include "coach/two_try.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int MAX_HEADER_FIELDS = QUESTION_BLOCKS - 1;
constexpr int FIRST_QUESTION_LINE = 3;

const char key_hint[] = "  <ESC> EXIT :  <F1> HELP :  <F8> STATUS ";

// By topic_number, 22 characters each; the numbers are the passage kinds.
const char *const skill_topic_names[SKILL_KINDS + 1] = {" ", " CONFLICTING VIEWPOINT", " RESEARCH SUMMARY     ",
                                                         " DATA REPRESENTATION  "};

char (*question_lines)[QUESTION_LINE_BYTES];
char (*help_lines)[HELP_LINE_BYTES];
char (*passage_lines)[PASSAGE_LINE_BYTES];

int skill_kind, first_file, last_file, header_fields;
int current_file, current_index, current_line;

// The one-row SESSION STATUS table of the kind being drilled; every message
// waits for the Space bar.
const topic_results_layout skill_results = {
    "                                         CORRECT",
    "  TOPIC                  QUESTIONS    try 1   try 2",
    " %s     %2d        %2d      %2d",
    skill_topic_names,
    5,
    14,
    false,
};

void show_skill_results(int message, char[][HELP_LINE_BYTES])
{
    show_topic_results(skill_results, skill_kind, skill_kind, message);
}

// An argument that is a decimal number from low to high, else -1.
int number_argument(const char *text, int low, int high)
{
    size_t length = strlen(text);
    if (length == 0 || length > 3 || strspn(text, "0123456789") != length) return -1;
    int n = atoi(text);
    return n >= low && n <= high ? n : -1;
}

// The menu always passes four good numbers; anything else could only lead
// outside the tables, so the program says what it takes and stops.
void read_arguments(int argc, char **argv)
{
    bool good = argc == 5;
    if (good) {
        skill_kind = number_argument(argv[1], 1, SKILL_KINDS);
        first_file = number_argument(argv[2], 1, SKILL_FILES);
        last_file = number_argument(argv[3], 1, SKILL_FILES);
        header_fields = number_argument(argv[4], 0, MAX_HEADER_FIELDS);
        good = skill_kind > 0 && first_file > 0 && last_file >= first_file && header_fields >= 0;
    }
    if (!good) fatal_lines("ERROR : arguments: kind 1-3, first file 1-6, last file first-6, fields 0-9 MAIN", 23);
}

void load_skill_file(int file)
{
    current_file = file;
    load_question_file(question_lines, skill_question_file_names[file], SKILL_QUESTION_LINES, header_fields);
}

[[noreturn]] void last_question()
{
    show_skill_results(RESULTS_LAST_QUESTION, help_lines);
    exit(EXIT_BACK);
}

void make_screen() { make_two_try_screen(" VOR SCIENCE - [Skill Builders] ", 16, key_hint); }

void set_up_question_routine()
{
    two_try.topic_names = skill_topic_names;
    two_try.highest_topic = SKILL_KINDS;
    two_try.topic_column = 48;
    two_try.student_name = nullptr;
    two_try.answer_codes = nullptr;
    two_try.first_miss_key_width = ANSWER_KEY_WIDTH;
    two_try.passage_file_names = skill_passage_file_names;
    two_try.passages = SKILL_PASSAGES;
    two_try.passage_table_lines = SKILL_PASSAGE_LINES;
    two_try.question_table_lines = SKILL_QUESTION_LINES;
    two_try.highest_question = 999;  // only shown: the exercises number their questions freely
    two_try.graph_file_names = skill_graph_file_names;
    two_try.graphs = SKILL_GRAPHS;
    two_try.graph_labels = skill_graph_labels;
    two_try.graph_title = GRAPH_TITLE;
    two_try.hint_left = 31;
    two_try.show_topic_results = show_skill_results;
}

}  // namespace

int main(int argc, char **argv)
{
    start_question_program(PROGRAM_VORSKILL, SKILL_WORK_BUFFERS, question_lines, help_lines, passage_lines);
    passage_table_lines = SKILL_PASSAGE_LINES;
    loaded_passage = 0;

    make_screen();
    load_help_file("vor_sts.hlp", help_lines);
    read_arguments(argc, argv);
    set_up_question_routine();
    load_skill_file(first_file);
    show_help_page(help_lines, 0);
    current_index = 0;
    current_line = FIRST_QUESTION_LINE;

    for (;;) {
        if (ask_question(question_lines, current_line, help_lines, passage_lines) == RESULT_LEAVE) exit(EXIT_BACK);
        if (++current_index <= header_fields) {
            current_line = question_start[current_index];
        } else if (current_file < last_file) {
            load_skill_file(current_file + 1);
            current_index = 0;
            current_line = question_start[0];
        } else {
            last_question();
        }
        if (current_line == 0 && current_file == last_file) last_question();
    }
}
