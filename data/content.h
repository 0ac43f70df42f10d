// Question and passage files: their loaders, the file-name tables of the test
// programs, and the fields of a question block's header line.
#pragma once

#include "kit/kit.h"

constexpr int QUESTION_LINE_BYTES = 75;
constexpr int PASSAGE_LINE_BYTES = 72;
constexpr int TEST_QUESTION_LINES = 250;  // table size; files hold at most 248 lines
constexpr int TEST_PASSAGE_LINES = 80;    // table size; files hold at most 79 lines
constexpr int QUESTION_BLOCKS = 10;
constexpr int TEST_FILE_HEADER_FIELDS = 9;
// The work buffers of the test's question programs (Test, Explanation and
// Tutorial Mode): the question lines, the help lines, the passage lines.
constexpr work_buffer_sizes TEST_WORK_BUFFERS = {
    {TEST_QUESTION_LINES * QUESTION_LINE_BYTES, HELP_LINES_BYTES, TEST_PASSAGE_LINES * PASSAGE_LINE_BYTES}, 1};
static_assert(TEST_WORK_BUFFERS.bytes[0] == 18750 && TEST_WORK_BUFFERS.bytes[1] == 3750 &&
                  TEST_WORK_BUFFERS.bytes[2] == 5760,
              "the work buffers of the test's programs");

// The test: its question files of QUESTION_BLOCKS questions each, its
// passages and graphs, and its answer key.
constexpr int TEST_FILES = 4;
constexpr int TEST_PASSAGES = 14;
constexpr int TEST_GRAPHS = 3;
constexpr const char *KEY_FILE_NAME = "as_vor.dat";

extern const char *const question_file_names[TEST_FILES + 1];   // 1-4
extern const char *const passage_file_names[TEST_PASSAGES + 1];  // 1-14
extern const char *const graph_file_names[TEST_GRAPHS + 1];      // 1-3

// The letters of the four choices, by a question's choice set (its header's
// choice_set field): 0 for odd question numbers, 1 for even ones.
inline constexpr const char *choice_set_letters[2] = {"ABCD", "FGHJ"};

// The keys that choose a set's choices: its letters in lower case, after
// `leading` where the screen has a box before the choices (Test Mode's skip).
struct choice_key_set {
    char keys[6];
};
constexpr choice_key_set choice_keys(int set, char leading = 0)
{
    choice_key_set k{};
    int n = 0;
    if (leading) k.keys[n++] = leading;
    for (int i = 0; i < 4; i++) k.keys[n++] = static_cast<char>(choice_set_letters[set][i] - 'A' + 'a');
    return k;
}

// Built by load_question_file: the header line of each block, 0 for a block
// the file does not have.
extern short question_start[QUESTION_BLOCKS];
extern char question_file_header[QUESTION_LINE_BYTES];  // copy of line 1
extern char question_file_line_two[QUESTION_LINE_BYTES];

// Reads the named question file into question_lines (at most table_lines - 1
// lines, from entry 1) and indexes its blocks from the first header_fields
// counts of line 1; a block that would start beyond the lines read gets start
// 0, the end of the file's questions. A file of table_lines - 1 lines or more
// keeps the previous index. Returns the whole seconds the load took. Fatal 7
// or 8 with READ_FILE.
int load_question_file(char question_lines[][QUESTION_LINE_BYTES], const char *file_name,
                       int table_lines = TEST_QUESTION_LINES, int header_fields = TEST_FILE_HEADER_FIELDS);
// Reads the named passage file into passage_lines, at most table_lines - 1
// lines. Fatal MSG_CANT_OPEN or MSG_IO_ERROR with PAR_FILE.
void load_passage_file(char passage_lines[][PASSAGE_LINE_BYTES], const char *file_name,
                       int table_lines = TEST_PASSAGE_LINES);

// The fields of a question block's first line in their order, each a
// 3-character decimal field; the explanation lines and the choice rows are
// four fields each, for choices 1 to 4.
enum question_header_field {
    FIELD_TEXT_LINES = 0,
    FIELD_EXPLAIN_LINES = 1,  // to 4
    FIELD_HINT_LINES = 5,
    FIELD_QUESTION_NUMBER = 6,
    FIELD_BEST_ANSWER = 7,
    FIELD_CHOICE_ROWS = 8,  // to 11
    FIELD_PASSAGE_NUMBER = 12,
    FIELD_CHOICE_SET = 13,
    FIELD_TOPIC_NUMBER = 14,
    FIELD_GRAPH_NUMBER = 15,
    QUESTION_HEADER_FIELDS = 16
};

// The fields of a question block's first line, as the programs read them.
struct question_header {
    int text_lines;
    int explain_lines[5];  // 1-4
    int hint_lines;
    int question_number;
    int best_answer;
    int choice_rows[5];  // 1-4
    int passage_number;
    int choice_set;
    int topic_number;
    int graph_number;
};
question_header read_question_header(const char *line);
// The lines of the explanation of choice 1-4, and of the hint, of the block
// whose header is header_line: first to last, none when last < first.
void explanation_lines(const question_header &h, int header_line, int choice, int *first, int *last);
void hint_lines_of(const question_header &h, int header_line, int *first, int *last);
// The decimal field that starts at position 3 * field of line (0 when the
// line is shorter), read as the suite reads every number field.
int header_field(const char *line, int field);
