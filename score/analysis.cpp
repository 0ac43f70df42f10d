#include "score/analysis.h"
#include "kit/kit.h"

#include <cstdarg>
#include <cstdio>

short answer_key[QUESTION_COUNT];
short question_topics[QUESTION_COUNT];
short correct_count;
short topic_questions[TOPIC_TALLIES];
short topic_correct[TOPIC_TALLIES];
const char *const topic_names[SHOWN_TOPICS + 1] = {
    "",
    " Data Representation          ",
    " Research Summaries           ",
    " Conflicting Viewpoints       ",
};

namespace {

constexpr int KEY_FIRST_LINE = 23;  // characters of line 1 read, its line end included

bool is_best_answer(int code) { return code >= 1 && code <= 4; }

void send_formatted(void (*sink)(const char *, size_t), const char *format, ...)
{
    // vsnprintf returns the length the whole text would have had. A text of 200 characters gives n
    // = 200 and is brought down to the 159 that piece really holds before its end mark.
    char piece[160];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    if (n < 0) return;
    if (n >= static_cast<int>(sizeof piece)) n = sizeof piece - 1;
    // the printer stream is a text stream: a line end reaches the printer as
    // carriage return and line feed
    char out[2 * sizeof piece];
    // out has twice the room of piece, enough even if every character were a line end.
    int length = 0;
    for (int i = 0; i < n; i++) {
        if (piece[i] == '\n') out[length++] = '\r';
        out[length++] = piece[i];
    }
    sink(out, static_cast<size_t>(length));
}

}  // namespace

std::string key_file_damage(const std::string &bytes)
{
    char why[112];
    // line 1 as the reader takes it: at most 23 characters with its line end
    size_t line_end;
    if (!first_line_fits(bytes, KEY_FIRST_LINE - 1, &line_end))
        return "its first line has no line end within " + std::to_string(KEY_FIRST_LINE - 1) + " characters";
    std::string digits = bytes.substr(line_end + 1, KEY_ENTRIES);
    for (size_t i = 0; i < digits.size(); i++) {
        bool answer = i < QUESTION_COUNT;
        char c = digits[i];
        if (answer ? c >= '1' && c <= '4' : c >= '1' && c <= '0' + SHOWN_TOPICS) continue;
        snprintf(why, sizeof why, "character %zu after line 1 is no %s of question %zu (1 to %d)", i + 1,
                 answer ? "best answer" : "topic", i % QUESTION_COUNT + 1, answer ? 4 : SHOWN_TOPICS);
        return why;
    }
    if (digits.size() < static_cast<size_t>(KEY_ENTRIES)) {
        snprintf(why, sizeof why, "it holds %zu of the %d digits after line 1", digits.size(), KEY_ENTRIES);
        return why;
    }
    return "";
}

void read_key_file()
{
    FILE *f = open_input_file(KEY_FILE_NAME, KEY_FILE_CONTEXT);
    // the file as far as the reader takes it: line 1 (a CR LF's carriage return
    // besides) and the digits, judged before any of it is kept
    std::string bytes(KEY_FIRST_LINE + 1 + KEY_ENTRIES, '\0');
    bytes.resize(fread(&bytes[0], 1, bytes.size(), f));
    if (!key_file_damage(bytes).empty()) fatal_error(MSG_IO_ERROR, KEY_FILE_CONTEXT);
    rewind(f);
    int c = EOF;
    int taken = 0;
    while (taken < KEY_FIRST_LINE && (c = read_text_char(f)) != EOF) {
        taken++;
        if (c == '\n') break;
    }
    short entries[KEY_ENTRIES] = {};
    int n = 0;
    // the two lines hold no more than the entries: what follows is never read
    while (n < KEY_ENTRIES && (c = read_text_char(f)) != EOF)
        entries[n++] = static_cast<short>(c >= '0' && c <= '9' ? c - '0' : 0);
    fclose(f);
    for (int q = 0; q < QUESTION_COUNT; q++) {
        answer_key[q] = entries[q];
        question_topics[q] = entries[QUESTION_COUNT + q];
    }
}

void clear_tallies()
{
    correct_count = 0;
    for (int t = 0; t < TOPIC_TALLIES; t++) topic_questions[t] = topic_correct[t] = 0;
}

bool answered_right(int q, int code) { return is_best_answer(answer_key[q - 1]) && code == answer_key[q - 1]; }

char choice_letter(int q, int choice) { return choice_set_letters[q % 2 == 0 ? 1 : 0][choice - 1]; }

void tally_answers(const short answer_codes[QUESTION_COUNT])
{
    for (int q = 0; q < QUESTION_COUNT; q++) {
        int t = question_topics[q];
        bool counted = t >= 0 && t < TOPIC_TALLIES;  // topics above 6 have no tally
        bool correct = answered_right(q + 1, answer_codes[q]);
        if (counted) topic_questions[t]++;
        if (correct) {
            correct_count++;
            if (counted) topic_correct[t]++;
        }
    }
}

float percent_correct()
{
    // The cast comes before the division, which would otherwise be done in integers and give 0 for
    // anything below a full score: 33 of 40 is 0.825, then 82.5.
    float percent = static_cast<float>(correct_count) / QUESTION_COUNT * 100;
    return percent;
}

float topic_percent(int topic)
{
    if (topic_questions[topic] == 0) return 0;  // a topic without questions has nothing correct
    float percent = static_cast<float>(topic_correct[topic]) / static_cast<float>(topic_questions[topic]) * 100;
    return percent;
}

void format_count(char *out, int count) { snprintf(out, 80, "%2d", count); }

void format_percent_correct(char *out) { snprintf(out, 80, "%4.1f", percent_correct()); }

void format_topic_line(char *out, int topic)
{
    // The name's 30 characters put the counts at columns 38 and 48 and the percentage at 56. topic
    // indexes topic_names, so it must be 1 to 3, although the tallies go up to 6.
    snprintf(out, 80, " %s       %2d        %2d      %5.1f     ", topic_names[topic], topic_questions[topic],
             topic_correct[topic], topic_percent(topic));
}

void write_report(const char *name, void (*sink)(const char *, size_t))
{
    send_formatted(sink, "%s%s%s", "      VOR SCIENCE - [Score & Analysis]", "\n", "\n");
    send_formatted(sink, "%s %s%s%s", "STUDENT:", name, "\n", "\n");
    send_formatted(sink, "%s%s", "   Total Questions      = 40", "\n");
    send_formatted(sink, "%s%2d%s", "   Questions Correct    = ", correct_count, "\n");
    send_formatted(sink, "%s%2d%s", "   Questions Incorrect  = ", QUESTION_COUNT - correct_count, "\n");
    send_formatted(sink, "%s%4.1f%s", "   Percent Correct      = ", percent_correct(), "\n");
    send_formatted(sink, "%s", "\n");
    send_formatted(sink, "%s%s", "     TOPIC                         QUESTIONS   CORRECT  PERCENT", "\n");
    for (int t = 1; t <= SHOWN_TOPICS; t++)
        send_formatted(sink, " %s        %2d        %2d     %5.1f%s", topic_names[t], topic_questions[t],
                       topic_correct[t], topic_percent(t), "\n");
    send_formatted(sink, "%s", "\n");
}
