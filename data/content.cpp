#include "content.h"
#include "kit/kit.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

// Entry 0 is a blank filler, so file numbers from 1 index the table directly.
const char *const question_file_names[TEST_FILES + 1] = {"          ", "vors05.dat", "vors06.dat", "vors07.dat", "vors08.dat"};
const char *const passage_file_names[TEST_PASSAGES + 1] = {
    "         ", "vors01.p1", "vors02.p1", "vors03.p1", "vors04.p1", "vors05.p1", "vors06.p1", "vors07.p1",
    "vors08.p1", "vors09.p1", "vors10.p1", "vors11.p1", "vors12.p1", "vors13.p1", "vors14.p1"};
const char *const graph_file_names[TEST_GRAPHS + 1] = {"         ", "vors01.g2", "vors02.g2", "vors03.g2"};

short question_start[QUESTION_BLOCKS];
char question_file_header[QUESTION_LINE_BYTES];
char question_file_line_two[QUESTION_LINE_BYTES];

int header_field(const char *line, int field)
{
    // Field 12, for example, starts at position 36, so a line of 36 characters or fewer yields 0
    // for it.
    size_t at = 3 * static_cast<size_t>(field);
    if (strlen(line) <= at) return 0;
    return field_number(line + at);
}

question_header read_question_header(const char *line)
{
    // Zeroing also covers entry 0 of both arrays, which the loops skip because choices count from
    // 1.
    question_header h = {};
    h.text_lines = header_field(line, FIELD_TEXT_LINES);
    for (int c = 1; c <= 4; c++) h.explain_lines[c] = header_field(line, FIELD_EXPLAIN_LINES + c - 1);
    h.hint_lines = header_field(line, FIELD_HINT_LINES);
    h.question_number = header_field(line, FIELD_QUESTION_NUMBER);
    h.best_answer = header_field(line, FIELD_BEST_ANSWER);
    for (int c = 1; c <= 4; c++) h.choice_rows[c] = header_field(line, FIELD_CHOICE_ROWS + c - 1);
    h.passage_number = header_field(line, FIELD_PASSAGE_NUMBER);
    h.choice_set = header_field(line, FIELD_CHOICE_SET);
    h.topic_number = header_field(line, FIELD_TOPIC_NUMBER);
    h.graph_number = header_field(line, FIELD_GRAPH_NUMBER);
    return h;
}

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
    // The hint follows choice 4's explanation; if that is empty, its last line is still the line
    // before the hint.
    explanation_lines(h, header_line, 4, first, &end_of_explanations);
    *first = end_of_explanations + 1;
    *last = end_of_explanations + h.hint_lines;
}

int load_question_file(char question_lines[][QUESTION_LINE_BYTES], const char *file_name, int table_lines,
                       int header_fields)
{
    time_t started = clock_seconds();
    FILE *f = open_input_file(file_name, "READ_FILE");
    bool reached_end = false;
    int lines_read = 0;
    // The end is noticed only by a failed read inside the loop, so a table of 250 accepts at most
    // 248 lines.
    for (int i = 1; i < table_lines; i++) {
        char line[QUESTION_LINE_BYTES];
        if (read_text_line(line, sizeof line, f)) {
            memcpy(question_lines[i], line, sizeof line);
            lines_read = i;
            continue;
        }
        if (!feof(f)) fatal_error(MSG_IO_ERROR, "READ_FILE");
        reached_end = true;
        break;
    }
    fclose(f);
    if (!reached_end) return static_cast<int>(clock_seconds() - started);  // too long: the old index stays

    memcpy(question_file_header, question_lines[1], QUESTION_LINE_BYTES);
    question_start[0] = 3;
    int s = 3;
    for (int j = 0; j < QUESTION_BLOCKS - 1; j++) {
        int n = j < header_fields ? header_field(question_file_header, j + 1) : 0;
        // Each count is the distance to the next header: counts 20 and 25 give starts 3, 23 and
        // 48.
        s = n != 0 && s + n < table_lines ? s + n : 0;
        // A block that would start beyond the lines read is absent: a damaged
        // count must never lead the programs outside the table.
        question_start[j + 1] = static_cast<short>(s < lines_read ? s : 0);
    }
    memcpy(question_file_line_two, question_lines[2], QUESTION_LINE_BYTES);
    return static_cast<int>(clock_seconds() - started);
}

void load_passage_file(char passage_lines[][PASSAGE_LINE_BYTES], const char *file_name, int table_lines)
{
    FILE *f = open_input_file(file_name, "PAR_FILE");
    for (int i = 1; i < table_lines; i++) {
        // Reading into a local buffer keeps a failed read from touching the table; rows past the
        // end keep their earlier contents.
        char line[PASSAGE_LINE_BYTES];
        if (read_text_line(line, sizeof line, f)) {
            memcpy(passage_lines[i], line, sizeof line);
            continue;
        }
        if (!feof(f)) fatal_error(MSG_IO_ERROR, "PAR_FILE");
        break;
    }
    fclose(f);
}
