/*
 * Turns the score file just read and its tallies into text: the printed page, a CSV header and
 * row, or the words saying why the file is damaged. It reads the shared globals scores,
 * score_found, topic_names and the tallies, so reading and grading must come first. The page comes
 * from write_report, whose output to_page gathers in one buffer; the CSV row is built here from
 * the same figures. A caller asks for the damage text before using the figures, because the page
 * and the row do no such check themselves.
 */
#include "score/report.h"
#include "data/score.h"
#include "score/analysis.h"

#include <cstdio>
#include <cstring>

namespace {

// Kept at file level because to_page receives just bytes and a length, with no place to say where
// they should go.
std::string page;

// The printer stream's carriage returns are dropped: on standard output each
// line ends in a line feed alone.
void to_page(const char *bytes, size_t n)
{
    // A carriage return goes when its line feed follows in the same call; one that ends a chunk is
    // kept.
    for (size_t i = 0; i < n; i++)
        if (!(bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n')) page += bytes[i];
}

bool status_written(int status)
{
    // The range is tested first so that the index stays inside status_texts; a text of one blank
    // marks a code that is not in use.
    return status >= 0 && status < STATUS_CODES && strcmp(status_texts[status], " ") != 0;
}

// Codes the programs write: unseen, a choice, skipped.
bool code_written(int code) { return (code >= 0 && code <= 4) || code == ANSWER_SKIPPED; }

// The student's name without its line end.
std::string name_field()
{
    std::string name = scores.student_name;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    return name;
}

// A topic's name without the blanks that pad it to its column.
std::string topic_title(int topic)
{
    std::string name = topic_names[topic];
    size_t first = name.find_first_not_of(' ');
    size_t last = name.find_last_not_of(' ');
    return first == std::string::npos ? "" : name.substr(first, last - first + 1);
}

std::string formatted(const char *format, double value)
{
    char text[32];
    snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string score_file_damage()
{
    // The first fault found is the one reported. The counts in score_found come before the values,
    // so a status or code is judged after the file is known to have held it.
    char why[96];
    if (score_found.numbers < 4) return "its time, status and spare number lines are not all there";
    if (score_found.answers < QUESTION_COUNT) {
        snprintf(why, sizeof why, "it holds %d of the %d answer codes", score_found.answers, QUESTION_COUNT);
        return why;
    }
    if (!status_written(scores.session_status)) {
        snprintf(why, sizeof why, "its session status %d is none that the programs write", scores.session_status);
        return why;
    }
    if (score_found.stray_answers > 0) {
        snprintf(why, sizeof why, "%d of its answer codes are not digits", score_found.stray_answers);
        return why;
    }
    for (int q = 0; q < QUESTION_COUNT; q++) {
        if (!code_written(scores.answer_codes[q])) {
            snprintf(why, sizeof why, "the answer code %d of question %d is none that the programs write",
                     scores.answer_codes[q], q + 1);
            return why;
        }
    }
    return "";
}

std::string report_page()
{
    page.clear();
    write_report(to_page);
    return page;
}

std::string csv_header()
{
    std::string line = "name,status,time left (seconds),correct";
    for (int t = 1; t <= SHOWN_TOPICS; t++) {
        std::string topic = topic_title(t);
        line += "," + csv_field(topic + " questions") + "," + csv_field(topic + " correct") + "," +
                csv_field(topic + " percent");
    }
    for (int q = 1; q <= QUESTION_COUNT; q++) line += ",q" + std::to_string(q);
    return line + "\n";
}

std::string csv_row()
{
    int status = scores.session_status;
    std::string line = csv_field(name_field()) + ",";
    line += csv_field(status_written(status) ? status_texts[status] : std::to_string(status));
    line += "," + std::to_string(scores.time_left) + "," + std::to_string(correct_count);
    // Topics count from 1 and run in the order csv_header uses, or figures would land under the
    // wrong headings.
    for (int t = 1; t <= SHOWN_TOPICS; t++)
        line += "," + std::to_string(topic_questions[t]) + "," + std::to_string(topic_correct[t]) + "," +
                formatted("%.1f", topic_percent(t));
    for (short code : scores.answer_codes) line += "," + std::to_string(code);
    return line + "\n";
}

std::string csv_field(const std::string &text)
{
    // The empty test matters: strchr also finds the terminating zero, so an empty field would
    // otherwise get an apostrophe. Quoting comes afterwards, so =A1,B1 becomes "'=A1,B1".
    std::string field = text;
    // A spreadsheet would take "=...", "+...", "-..." or "@..." for a formula
    // and run it: the apostrophe makes it text.
    if (!field.empty() && strchr("=+-@", field[0])) field = "'" + field;
    bool quoted = field.find_first_of(",\"\r\n") != std::string::npos ||
                  (!field.empty() && (field.front() == ' ' || field.back() == ' '));
    if (!quoted) return field;
    std::string out = "\"";
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}
