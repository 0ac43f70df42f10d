#include "score/item_analysis.h"
#include "score/analysis.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr int UPPER_LOWER_PERCENT = 27;
constexpr int HARD_BELOW_PERCENT = 20;
constexpr int EASY_ABOVE_PERCENT = 95;
constexpr int BIN_WIDTH = 4;  // numbers correct per row of the bar chart
constexpr int LONGEST_BAR = 50;
// Shares are sums of fractions: a difference smaller than this is none.
constexpr double NO_DIFFERENCE = 1e-9;

const char *const kind_abbreviations[SHOWN_TOPICS + 1] = {"", "DR", "RS", "CV"};

const char *kind_abbreviation(int topic) { return topic >= 1 && topic <= SHOWN_TOPICS ? kind_abbreviations[topic] : "?"; }

// A topic's name without the blanks that pad it to its column.
std::string kind_name(int topic)
{
    if (topic < 1 || topic > SHOWN_TOPICS) return "";
    std::string name = topic_names[topic];
    size_t first = name.find_first_not_of(' ');
    size_t last = name.find_last_not_of(' ');
    return name.substr(first, last - first + 1);
}

void add(std::string &out, const char *format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
}

// A line of the page, without the blanks its last column may leave.
void add_line(std::string &out, const std::string &line)
{
    size_t end = line.find_last_not_of(' ');
    out += (end == std::string::npos ? "" : line.substr(0, end + 1)) + "\n";
}

std::string formatted(const char *format, double value)
{
    char text[32];
    snprintf(text, sizeof text, format, value);
    return text;
}

// The student at 1-based position n when the class is put in order of number
// correct, lowest first: that student's number correct.
int total_at(const class_tally &c, int n)
{
    int seen = 0;
    for (int total = 0; total <= QUESTION_COUNT; total++) {
        seen += c.by_total[total];
        if (seen >= n) return total;
    }
    return QUESTION_COUNT;
}

std::string flag_words(int flags)
{
    std::string words;
    if (flags & FLAG_HARD) words += " HARD";
    if (flags & FLAG_EASY) words += " EASY";
    if (flags & FLAG_NEGATIVE) words += " NEGATIVE";
    return words.empty() ? "" : words.substr(1);
}

std::string key_letter(int q)
{
    int key = answer_key[q - 1];
    return key >= 1 && key <= 4 ? std::string(1, choice_letter(q, key)) : "";
}

void add_distribution(std::string &out, const class_tally &c)
{
    int most = 0;
    for (int low = 0; low <= QUESTION_COUNT; low += BIN_WIDTH) {
        int n = 0;
        for (int total = low; total < low + BIN_WIDTH && total <= QUESTION_COUNT; total++) n += c.by_total[total];
        if (n > most) most = n;
    }
    int per_mark = most > LONGEST_BAR ? (most + LONGEST_BAR - 1) / LONGEST_BAR : 1;
    out += "   NUMBER CORRECT   STUDENTS\n";
    for (int low = 0; low <= QUESTION_COUNT; low += BIN_WIDTH) {
        int high = low + BIN_WIDTH - 1 > QUESTION_COUNT ? QUESTION_COUNT : low + BIN_WIDTH - 1;
        int n = 0;
        for (int total = low; total <= high; total++) n += c.by_total[total];
        char range[16];
        if (high > low) snprintf(range, sizeof range, "%2d - %2d", low, high);
        else snprintf(range, sizeof range, "%2d", low);
        std::string bar((n + per_mark - 1) / per_mark, '#');
        char line[128];
        snprintf(line, sizeof line, "      %-7s     %5d  %s", range, n, bar.c_str());
        add_line(out, line);
    }
    if (per_mark > 1) add(out, "   (each # stands for up to %d students)\n", per_mark);
    out += "\n";
}

void add_kinds(std::string &out, const class_tally &c)
{
    out += "     PASSAGE KIND                  QUESTIONS   PERCENT CORRECT\n";
    for (int t = 1; t <= SHOWN_TOPICS; t++) {
        int questions = 0;
        for (int q = 0; q < QUESTION_COUNT; q++) questions += question_topics[q] == t;
        add(out, " %s        %2d           %5.1f\n", topic_names[t], questions, kind_percent(c, t));
    }
    out += "\n";
}

void add_questions(std::string &out, const class_tally &c)
{
    bool two = c.students >= 2;
    out += "    Q  KIND  KEY  % RIGHT  DISCR  SKIPPED  NOT REACHED  MOST WRONG  LOOK AT\n";
    for (int q = 1; q <= QUESTION_COUNT; q++) {
        int wrong = most_chosen_wrong(c, q);
        std::string most = wrong ? std::string(1, choice_letter(q, wrong)) + " (" +
                                       std::to_string(c.codes[q - 1][wrong]) + ")"
                                 : "-";
        std::string discr = two ? formatted("%+.2f", discrimination(c, q)) : "-";
        char line[160];
        snprintf(line, sizeof line, "  %3d  %-4s   %1s   %7.1f  %5s  %7d  %11d  %-10s  %s", q,
                 kind_abbreviation(question_topics[q - 1]), key_letter(q).c_str(), facility(c, q) * 100,
                 discr.c_str(), c.codes[q - 1][ANSWER_SKIPPED], c.codes[q - 1][ANSWER_UNSEEN], most.c_str(),
                 flag_words(item_flags(c, q)).c_str());
        add_line(out, line);
    }
    out += "\n";
    out += "KIND: DR Data Representation, RS Research Summaries, CV Conflicting Viewpoints.\n";
    out += "% RIGHT: the share of the students who chose the best answer (KEY).\n";
    if (two) {
        int k = group_size(c.students);
        add(out, "DISCR: the share right among the %d student%s with the most correct answers\n", k, k == 1 ? "" : "s");
        add(out, "  less the share right among the %d with the fewest (%d%% of the class each);\n", k,
            UPPER_LOWER_PERCENT);
        out += "  students with the same number correct at the edge of a group count in part.\n";
    } else {
        out += "DISCR: needs two students or more.\n";
    }
    out += "NOT REACHED: unseen (a test still in progress, or the time ran out).\n";
    add(out, "LOOK AT: HARD under %d%% right, EASY over %d%% right, NEGATIVE where the lower\n",
        HARD_BELOW_PERCENT, EASY_ABOVE_PERCENT);
    out += "  group did better than the upper.\n";
}

}  // namespace

bool status_analysed(int session_status)
{
    return session_status == STATUS_TEST_IN_PROGRESS || session_status == STATUS_TEST_COMPLETED;
}

void tally_student(class_tally &c, const short answer_codes[QUESTION_COUNT])
{
    int total = 0;
    for (int q = 1; q <= QUESTION_COUNT; q++) total += answered_right(q, answer_codes[q - 1]);
    c.students++;
    c.by_total[total]++;
    for (int q = 1; q <= QUESTION_COUNT; q++) {
        int code = answer_codes[q - 1];
        c.right_by_total[total][q - 1] += answered_right(q, code);
        if (code >= 0 && code < CODE_TALLIES) c.codes[q - 1][code]++;
    }
}

class_summary summarise(const class_tally &c)
{
    class_summary s = {};
    if (c.students == 0) return s;
    double sum = 0;
    for (int total = 0; total <= QUESTION_COUNT; total++) sum += static_cast<double>(total) * c.by_total[total];
    s.mean = sum / c.students;
    double squares = 0;
    for (int total = 0; total <= QUESTION_COUNT; total++)
        squares += (total - s.mean) * (total - s.mean) * c.by_total[total];
    s.deviation = std::sqrt(squares / c.students);
    int n = c.students;
    s.median = n % 2 ? total_at(c, n / 2 + 1) : (total_at(c, n / 2) + total_at(c, n / 2 + 1)) / 2.0;
    s.lowest = total_at(c, 1);
    s.highest = total_at(c, n);
    return s;
}

int group_size(int students) { return students < 2 ? 0 : (students * UPPER_LOWER_PERCENT + 50) / 100; }

double group_share_right(const class_tally &c, int q, bool upper)
{
    int k = group_size(c.students);
    if (k == 0) return 0;
    int wanted = k;
    double right = 0;
    for (int step = 0; step <= QUESTION_COUNT && wanted > 0; step++) {
        int total = upper ? QUESTION_COUNT - step : step;
        int n = c.by_total[total];
        if (n == 0) continue;
        int taken = n < wanted ? n : wanted;
        right += static_cast<double>(c.right_by_total[total][q - 1]) * taken / n;
        wanted -= taken;
    }
    return right / k;
}

int right_count(const class_tally &c, int q)
{
    int right = 0;
    for (int total = 0; total <= QUESTION_COUNT; total++) right += c.right_by_total[total][q - 1];
    return right;
}

double facility(const class_tally &c, int q)
{
    return c.students ? static_cast<double>(right_count(c, q)) / c.students : 0;
}

double discrimination(const class_tally &c, int q)
{
    double d = group_share_right(c, q, true) - group_share_right(c, q, false);
    return std::fabs(d) < NO_DIFFERENCE ? 0 : d;
}

int most_chosen_wrong(const class_tally &c, int q)
{
    int most = 0;
    for (int choice = 1; choice <= 4; choice++)
        if (!answered_right(q, choice) && c.codes[q - 1][choice] > (most ? c.codes[q - 1][most] : 0)) most = choice;
    return most;
}

double kind_percent(const class_tally &c, int topic)
{
    int right = 0, asked = 0;
    for (int q = 1; q <= QUESTION_COUNT; q++) {
        if (question_topics[q - 1] != topic) continue;
        right += right_count(c, q);
        asked += c.students;
    }
    return asked ? 100.0 * right / asked : 0;
}

int item_flags(const class_tally &c, int q)
{
    if (c.students == 0) return 0;
    int flags = 0;
    long right = right_count(c, q);
    if (right * 100 < static_cast<long>(HARD_BELOW_PERCENT) * c.students) flags |= FLAG_HARD;
    if (right * 100 > static_cast<long>(EASY_ABOVE_PERCENT) * c.students) flags |= FLAG_EASY;
    if (c.students >= 2 && discrimination(c, q) < 0) flags |= FLAG_NEGATIVE;
    return flags;
}

std::string class_page(const class_tally &c)
{
    std::string out = "      VOR SCIENCE - [Class Analysis]\n\n";
    add(out, "   Students             = %2d\n", c.students);
    if (c.left_out) add(out, "   Left out             = %2d (no test in progress or completed)\n", c.left_out);
    if (c.students == 0) {
        out += "\nNo student has a test in progress or completed: there is nothing to analyse.\n";
        return out;
    }
    class_summary s = summarise(c);
    bool two = c.students >= 2;
    add(out, "   Mean correct         = %4.1f\n", s.mean);
    add(out, "   Median correct       = %4.1f\n", s.median);
    add(out, "   Standard deviation   = %s\n", two ? formatted("%4.1f", s.deviation).c_str() : "   -");
    add(out, "   Highest correct      = %2d\n", s.highest);
    add(out, "   Lowest correct       = %2d\n", s.lowest);
    out += "\n";
    if (!two) out += "One student only: the spread and the discrimination need two or more.\n\n";
    add_distribution(out, c);
    add_kinds(out, c);
    add_questions(out, c);
    return out;
}

std::string class_csv(const class_tally &c)
{
    std::string out = "question,passage kind,key,right,percent right,discrimination,skipped,not reached,"
                      "most chosen wrong,most chosen wrong count,look at\r\n";
    for (int q = 1; q <= QUESTION_COUNT; q++) {
        int wrong = most_chosen_wrong(c, q);
        out += std::to_string(q) + "," + kind_name(question_topics[q - 1]) + "," + key_letter(q) + "," +
               std::to_string(right_count(c, q)) + "," + (c.students ? formatted("%.1f", facility(c, q) * 100) : "") +
               "," + (c.students >= 2 ? formatted("%.2f", discrimination(c, q)) : "") + "," +
               std::to_string(c.codes[q - 1][ANSWER_SKIPPED]) + "," + std::to_string(c.codes[q - 1][ANSWER_UNSEEN]) +
               "," + (wrong ? std::string(1, choice_letter(q, wrong)) : "") + "," +
               (wrong ? std::to_string(c.codes[q - 1][wrong]) : "") + "," + flag_words(item_flags(c, q)) + "\r\n";
    }
    return out;
}
