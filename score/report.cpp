#include "score/report.h"
#include "data/score.h"
#include "platform/cp437.h"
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

std::string report_page()
{
    page.clear();
    write_report((name_as_shown() + "\n").c_str(), to_page);
    return page;
}

std::string name_as_shown()
{
    std::string shown;
    for (unsigned char c : name_field()) append_utf8(shown, cp437_to_unicode[c]);
    return shown;
}

std::string printable(const std::string &text)
{
    std::string out;
    const char replacement[] = "\xEF\xBF\xBD";  // U+FFFD
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            i++;
            continue;
        }
        // a whole UTF-8 sequence of a character that is not a control is kept
        int length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        char32_t u = length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        bool whole = length > 0 && i + length <= n;
        for (int k = 1; whole && k < length; k++) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            whole = (next & 0xC0) == 0x80;
            u = (u << 6) | (next & 0x3F);
        }
        bool shortest = length == 2 || (length == 3 && u >= 0x800) || (length == 4 && u >= 0x10000 && u <= 0x10FFFF);
        if (whole && shortest && !(u >= 0x80 && u <= 0x9F) && !(u >= 0xD800 && u <= 0xDFFF)) {
            out.append(text, i, length);
            i += length;
        } else {
            out += replacement;
            i++;
        }
    }
    return out;
}

std::string csv_header()
{
    std::string line = "folder,name,status,time left (seconds),correct";
    for (int t = 1; t <= SHOWN_TOPICS; t++) {
        std::string topic = topic_title(t);
        line += "," + csv_field(topic + " questions") + "," + csv_field(topic + " correct") + "," +
                csv_field(topic + " percent");
    }
    line += ",percent,wrong,skipped,unseen";
    for (int q = 1; q <= QUESTION_COUNT; q++) line += ",q" + std::to_string(q);
    for (int q = 1; q <= QUESTION_COUNT; q++) line += ",q" + std::to_string(q) + " right";
    return line + "\r\n";
}

std::string csv_row(const std::string &folder)
{
    int status = scores.session_status;
    bool tutorial = status == STATUS_TUTORIAL_IN_PROGRESS || status == STATUS_TUTORIAL_COMPLETED;
    std::string line;
    line.reserve(400);
    auto add = [&line](const std::string &field) {
        line += ',';
        line += field;
    };
    line += csv_field(printable(folder));
    add(csv_field(name_as_shown()));
    add(csv_field(status_written(status) ? status_texts[status] : std::to_string(status)));
    // a tutorial has no clock: its time is the full time the file was made with
    add(tutorial ? std::string() : std::to_string(scores.time_left));
    add(std::to_string(correct_count));
    for (int t = 1; t <= SHOWN_TOPICS; t++) {
        add(std::to_string(topic_questions[t]));
        add(std::to_string(topic_correct[t]));
        add(formatted("%.1f", topic_percent(t)));
    }
    int wrong = 0, skipped = 0, unseen = 0;
    char letters[QUESTION_COUNT * 5 + 1], rights[QUESTION_COUNT * 2 + 1];
    int n = 0;
    for (int q = 1; q <= QUESTION_COUNT; q++) {
        int code = scores.answer_codes[q - 1];
        bool right = answered_right(q, code);
        wrong += code >= 1 && code <= 4 && !right;
        skipped += code == ANSWER_SKIPPED;
        unseen += code == ANSWER_UNSEEN;
        letters[n++] = ',';
        if (code == ANSWER_SKIPPED)
            for (char c : {'s', 'k', 'i', 'p'}) letters[n++] = c;
        else if (code >= 1 && code <= 4)
            letters[n++] = choice_letter(q, code);
        rights[2 * (q - 1)] = ',';
        rights[2 * (q - 1) + 1] = right ? '1' : '0';
    }
    add(formatted("%.1f", percent_correct()));
    add(std::to_string(wrong));
    add(std::to_string(skipped));
    add(std::to_string(unseen));
    line.append(letters, static_cast<size_t>(n));
    line.append(rights, sizeof rights - 1);
    return line + "\r\n";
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
