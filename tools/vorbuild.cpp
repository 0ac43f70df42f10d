// vorbuild: makes the shipped content files from their UTF-8 sources.
//
//   vorbuild [--check] [--partial] [CONTENT_DIR]   (CONTENT_DIR defaults to "content")
//
// Sources in CONTENT_DIR/src, written in UTF-8:
//   qNN.txt        question NN (01-40): keywords passage:, topic:, graph:, best:,
//                  then the sections text:, explain X: (four, in letter order) and hint:
//   vorsPP.p1.txt  passage PP (01-14): the title line, then the passage lines
//   NAME.hlp.txt   help file NAME.hlp: pages, each introduced by "=== page N ===" (N 0-8)
// and the skill builder's in CONTENT_DIR/src/skill (when that folder exists):
//   qNN.txt        question NN (01-60) in the same layout; NN 01-10 make the first
//                  file, 11-20 the second, and so on
//   vorssPP.p1.txt passage PP (01-12)
// Files made in CONTENT_DIR, in code page 437 with line feeds:
//   vors05.dat .. vors08.dat   questions 1-10, 11-20, 21-30, 31-40
//   vors01.p1 .. vors14.p1     the passages, line 1 led by the count of the lines after it
//   as_vor.dat                 the answer key, taken from the questions
//   NAME.hlp                   line 1 the page index (0 for a page the source lacks),
//                              then the pages' lines
//   vorss01.dat .. vorss06.dat the skill builder's questions 01-10, 11-20, ... 51-60;
//                              each file numbers its questions as a run of the
//                              skill builder shows them: 1-10 in files 1, 3 and 5,
//                              11-20 in files 2, 4 and 6
//   vorss01.p1 .. vorss12.p1   the skill builder's passages
//
// Trailing blanks of every line, and blank lines at the end of a section, a page
// or a passage, are dropped. A character that code page 437 does not have, or
// that would be a control code in a text file, is an error with file and line.
// On any error nothing is written.
//
// --check builds everything in memory and lists every shipped file that differs
// from what its sources give (or is missing); it writes nothing. Exit status 0
// when all is well, 1 otherwise.
//
// --partial, while sources are still being written: a file whose sources are
// not all there yet is left out (and listed) instead of being an error.
#include "data/content.h"
#include "data/score.h"
#include "platform/cp437.h"
#include "data/skill_files.h"
#include "tools/source_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int QUESTIONS_PER_FILE = QUESTION_BLOCKS;
constexpr const char *KEY_TITLE = "VOR SCIENCE answer key";  // at most 22 characters
// What the loaders read: longer lines are split and shift the rest of the file,
// longer files are cut (a question file of 249 lines is not indexed at all).
constexpr size_t QUESTION_LINE_CHARS = QUESTION_LINE_BYTES - 2;  // 73
constexpr size_t PASSAGE_LINE_CHARS = PASSAGE_LINE_BYTES - 2;    // 70
constexpr size_t HELP_LINE_CHARS = 73;
constexpr size_t HELP_FILE_LINES = 49;

// The test's content, or the skill builder's.
struct content_kind {
    const char *folder;  // of the sources, under CONTENT_DIR/src
    int questions, files, passages;
    const char *const *question_files;  // by file, 1-based
    const char *const *passage_files;   // by passage, 1-based
    size_t question_file_lines;         // at most, or the file is not indexed
    size_t passage_file_lines;          // at most, or the rest is never loaded
    bool answer_key;
    // The question_number of source question n, and the text of line 2 of file f.
    int (*shown_number)(int n);
    std::string (*line_two)(int file);
};

int test_number(int n) { return n; }
int skill_number(int n) { return skill_question_number(skill_file_of(n), skill_block_of(n)); }

std::string test_line_two(int file)
{
    int first = (file - 1) * QUESTIONS_PER_FILE + 1;
    return "VOR SCIENCE questions " + std::to_string(first) + " to " + std::to_string(first + QUESTIONS_PER_FILE - 1);
}

std::string skill_line_two(int file)
{
    int first = skill_question_number(file, 0);
    return std::string("VOR SCIENCE skill builder: ") + skill_kind_names[skill_kind_of_file(file)] + " questions " +
           std::to_string(first) + " to " + std::to_string(first + QUESTIONS_PER_FILE - 1);
}

// The file limits are what the loaders read: a question file that fills the
// program's table is not indexed, passage lines beyond the table never loaded.
content_kind make_test_content()
{
    content_kind k{};
    k.folder = "";
    k.questions = QUESTION_COUNT, k.files = TEST_FILES, k.passages = TEST_PASSAGES;
    k.question_files = question_file_names, k.passage_files = passage_file_names;
    k.question_file_lines = TEST_QUESTION_LINES - 2, k.passage_file_lines = TEST_PASSAGE_LINES - 1;
    k.answer_key = true;
    k.shown_number = test_number, k.line_two = test_line_two;
    return k;
}

content_kind make_skill_content()
{
    content_kind k{};
    k.folder = "skill/";
    k.questions = SKILL_QUESTIONS, k.files = SKILL_FILES, k.passages = SKILL_PASSAGES;
    k.question_files = skill_question_file_names, k.passage_files = skill_passage_file_names;
    k.question_file_lines = SKILL_QUESTION_LINES - 2, k.passage_file_lines = SKILL_PASSAGE_LINES - 1;
    k.answer_key = false;
    k.shown_number = skill_number, k.line_two = skill_line_two;
    return k;
}

const content_kind test_content = make_test_content();
const content_kind skill_content = make_skill_content();

std::vector<std::string> errors;
bool partial = false;
std::vector<std::string> left_out;  // with --partial: files not made, and why

void error_at(const std::string &file, int line, const std::string &message)
{
    errors.push_back(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + message);
}

struct source_line {
    std::string text;  // code page 437 bytes, no line end, no trailing blanks
    int line;          // 1-based line of the source file
};

std::string hex_code(char32_t u)
{
    char buf[16];
    snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(u));
    return buf;
}

// Decodes one UTF-8 line into code page 437 bytes; false (with errors noted)
// when a character can't be converted.
bool convert_line(const std::string &bytes, const std::string &file, int line, std::string &out)
{
    bool ok = true;
    size_t i = 0;
    int column = 0;
    while (i < bytes.size()) {
        column++;
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        char32_t u;
        int extra;
        if (b < 0x80) {
            u = b;
            extra = 0;
        } else if ((b & 0xE0) == 0xC0) {
            u = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            u = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            u = b & 0x07;
            extra = 3;
        } else {
            error_at(file, line, "column " + std::to_string(column) + ": not UTF-8 (byte " + std::to_string(b) + ")");
            return false;
        }
        if (i + extra >= bytes.size()) {
            error_at(file, line, "column " + std::to_string(column) + ": UTF-8 sequence cut short");
            return false;
        }
        for (int k = 1; k <= extra; k++) {
            unsigned char c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80) {
                error_at(file, line, "column " + std::to_string(column) + ": not UTF-8");
                return false;
            }
            u = (u << 6) | (c & 0x3F);
        }
        i += 1 + extra;
        int code = cp437_from_unicode(u);
        if (u == '\t') {
            error_at(file, line, "column " + std::to_string(column) + ": tab character (use blanks)");
            ok = false;
        } else if (code < 0) {
            std::string shown;
            append_utf8(shown, u);
            error_at(file, line,
                     "column " + std::to_string(column) + ": character " + hex_code(u) + " (" + shown +
                         ") has no code in code page 437");
            ok = false;
        } else if (code < 32) {
            std::string shown;
            append_utf8(shown, u);
            error_at(file, line,
                     "column " + std::to_string(column) + ": character " + hex_code(u) + " (" + shown +
                         ") would be control code " + std::to_string(code) + " in a text file");
            ok = false;
        } else {
            out += static_cast<char>(code);
        }
    }
    return ok;
}

void check_length(const std::string &text, size_t limit, const std::string &file, int line)
{
    if (text.size() > limit)
        error_at(file, line,
                 std::to_string(text.size()) + " characters, at most " + std::to_string(limit) +
                     " (the loader would split the line)");
}

void drop_trailing_blanks(std::string &s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
}

// Reads a source file; false when it is missing or has characters that can't
// be converted (the errors are noted).
bool read_source(const std::string &path, const std::string &shown, std::vector<source_line> &lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error_at(shown, 0, "missing");
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string all = ss.str();
    bool ok = true;
    size_t at = 0;
    int number = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos) end = all.size();
        std::string raw = all.substr(at, end - at);
        at = end + 1;
        number++;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        source_line l;
        l.line = number;
        if (!convert_line(raw, shown, number, l.text)) ok = false;
        drop_trailing_blanks(l.text);
        lines.push_back(l);
    }
    return ok;
}

void drop_trailing_blank_lines(std::vector<std::string> &lines)
{
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
}

// A row of 3-character right-aligned decimal fields. A field may use all three
// positions only when the next field leaves its first position blank.
bool format_fields(const std::vector<int> &values, const std::string &file, int line, const char *what,
                   std::string &out)
{
    for (size_t i = 0; i < values.size(); i++) {
        int v = values[i];
        bool next_wide = i + 1 < values.size() && values[i + 1] > 99;
        if (v < 0 || v > 999 || (v > 99 && next_wide)) {
            error_at(file, line, std::string(what) + ": " + std::to_string(v) + " does not fit its 3-character field");
            return false;
        }
        char buf[8];
        snprintf(buf, sizeof buf, "%3d", v);
        out += buf;
    }
    return true;
}

// ---- questions ------------------------------------------------------------------

struct question {
    int passage = -1, topic = -1, graph = -1, best = 0;
    std::vector<std::string> text, explain[5], hint;
    int choice_rows[5] = {};
    int header_line = 0;  // source line of "text:", for messages about the block
};

bool parse_number(const std::string &s, int &value)
{
    if (s.empty() || s.size() > 3) return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// One keyword line of a question's header (passage:, topic:, graph:, best:),
// into out; false, with the message, for a line that is not one or one given
// twice.
bool parse_header_line(int q, const char *letters, const source_line &l, const std::string &file, question &out)
{
    const std::string &s = l.text;
    size_t colon = s.find(": ");
    std::string key = colon == std::string::npos ? s : s.substr(0, colon);
    std::string value = colon == std::string::npos ? "" : s.substr(colon + 2);
    int *field = key == "passage" ? &out.passage
                 : key == "topic" ? &out.topic
                 : key == "graph" ? &out.graph
                                  : nullptr;
    if (field) {
        if (*field >= 0) {
            error_at(file, l.line, "\"" + key + ":\" given twice");
            return false;
        } else if (!parse_number(value, *field)) {
            error_at(file, l.line, "\"" + key + ":\" needs a number, not \"" + value + "\"");
            *field = 0;
            return false;
        }
    } else if (key == "best") {
        const char *p = value.size() == 1 ? strchr(letters, value[0]) : nullptr;
        if (out.best) {
            error_at(file, l.line, "\"best:\" given twice");
            return false;
        } else if (!p || !*p) {
            error_at(file, l.line,
                     "\"best:\" needs one of the letters " + std::string(letters) + " (question " +
                         std::to_string(q) + (q % 2 ? " is odd" : " is even") + ")");
            return false;
        } else {
            out.best = static_cast<int>(p - letters) + 1;
        }
    } else {
        error_at(file, l.line, "expected passage:, topic:, graph:, best: or text:, not \"" + s + "\"");
        return false;
    }
    return true;
}

// After the last line: the explanations (choice of them read), the hint and
// the numbered header keywords are all there.
bool check_complete(const char *letters, int choice, bool hint_read, const std::string &file, const question &out)
{
    bool complete = true;
    if (choice < 4) {
        error_at(file, 0, "\"explain " + std::string(1, letters[choice]) + ":\" is missing");
        complete = false;
    }
    if (!hint_read) {
        error_at(file, 0, "\"hint:\" is missing");
        complete = false;
    }
    const char *keys[3] = {"passage", "topic", "graph"};
    const int *fields[3] = {&out.passage, &out.topic, &out.graph};
    for (int i = 0; i < 3; i++)
        if (*fields[i] < 0) {
            error_at(file, 0, "\"" + std::string(keys[i]) + ":\" is missing");
            complete = false;
        }
    return complete;
}

// Each choice starts on its own line of the text: its letter, then two
// blanks. Sets out.choice_rows; false, with the message, when a choice's line
// is missing, given twice or out of order.
bool find_choice_rows(const char *letters, const std::string &file, question &out)
{
    bool ok = true;
    int previous_row = -1;
    for (int c = 1; c <= 4; c++) {
        std::string lead = std::string(1, letters[c - 1]) + "  ";
        int found = -1, times = 0;
        for (size_t r = 0; r < out.text.size(); r++)
            if (out.text[r].compare(0, 3, lead) == 0) {
                if (found < 0) found = static_cast<int>(r);
                times++;
            }
        int at_line = out.header_line + 1 + (found < 0 ? 0 : found);
        if (times == 0) {
            error_at(file, out.header_line, "no line of the text starts with \"" + lead + "\" (choice " + lead[0] + ")");
            ok = false;
        } else if (times > 1) {
            error_at(file, at_line, std::to_string(times) + " lines of the text start with \"" + lead + "\"");
            ok = false;
        } else if (found < previous_row) {
            error_at(file, at_line, std::string("choice ") + lead[0] + " comes before the choice ahead of it");
            ok = false;
        }
        out.choice_rows[c] = found < 0 ? 0 : found;
        if (found >= 0) previous_row = found;
    }
    return ok;
}

bool parse_question(int q, const std::vector<source_line> &lines, const std::string &file, question &out)
{
    const char *letters = choice_set_letters[q % 2 == 0 ? 1 : 0];
    enum { HEADER, TEXT, EXPLAIN, HINT } part = HEADER;
    int choice = 0;  // the explanation being read, 1-4
    bool ok = true;
    std::vector<std::string> *section = nullptr;
    for (const source_line &l : lines) {
        const std::string &s = l.text;
        if (part == HEADER) {
            if (s.empty()) continue;
            if (s == "text:") {
                part = TEXT;
                section = &out.text;
                out.header_line = l.line;
                continue;
            }
            if (!parse_header_line(q, letters, l, file, out)) ok = false;
            continue;
        }
        // a section keyword?
        if (s.size() == 10 && s.compare(0, 8, "explain ") == 0 && s[9] == ':') {
            if (part == HINT || choice == 4) {
                error_at(file, l.line, "\"" + s + "\" out of place: the four explanations come before \"hint:\"");
                ok = false;
                continue;
            }
            if (s[8] != letters[choice]) {  // taken as the expected one, so that one slip gives one message
                error_at(file, l.line,
                         "\"" + s + "\" out of place: expected \"explain " + std::string(1, letters[choice]) +
                             ":\" (question " + std::to_string(q) + " uses " + letters + ")");
                ok = false;
            }
            choice++;
            part = EXPLAIN;
            section = &out.explain[choice];
            continue;
        }
        if (s == "hint:") {
            if (part == HINT || choice != 4) {
                error_at(file, l.line, "\"hint:\" out of place: it follows the four explanations");
                ok = false;
                continue;
            }
            part = HINT;
            section = &out.hint;
            continue;
        }
        check_length(s, QUESTION_LINE_CHARS, file, l.line);
        section->push_back(s);
    }
    if (part == HEADER) {
        error_at(file, 0, "no \"text:\" section");
        return false;
    }
    if (!check_complete(letters, choice, part == HINT, file, out)) ok = false;
    if (!out.best && ok) {
        error_at(file, 0, "\"best:\" is missing");
        ok = false;
    }
    drop_trailing_blank_lines(out.text);
    for (int c = 1; c <= 4; c++) drop_trailing_blank_lines(out.explain[c]);
    drop_trailing_blank_lines(out.hint);
    if (!find_choice_rows(letters, file, out)) ok = false;
    return ok;
}

// The lines of a question block; q is the question_number it shows.
std::vector<std::string> block_lines(int q, const question &x, const std::string &file, bool &ok)
{
    std::vector<int> fields(QUESTION_HEADER_FIELDS);
    fields[FIELD_TEXT_LINES] = static_cast<int>(x.text.size());
    for (int c = 1; c <= 4; c++) fields[FIELD_EXPLAIN_LINES + c - 1] = static_cast<int>(x.explain[c].size());
    fields[FIELD_HINT_LINES] = static_cast<int>(x.hint.size());
    fields[FIELD_QUESTION_NUMBER] = q;
    fields[FIELD_BEST_ANSWER] = x.best;
    for (int c = 1; c <= 4; c++) fields[FIELD_CHOICE_ROWS + c - 1] = x.choice_rows[c];
    fields[FIELD_PASSAGE_NUMBER] = x.passage;
    fields[FIELD_CHOICE_SET] = q % 2 == 0 ? 1 : 0;
    fields[FIELD_TOPIC_NUMBER] = x.topic;
    fields[FIELD_GRAPH_NUMBER] = x.graph;
    std::string header;
    if (!format_fields(fields, file, x.header_line, "question header", header)) ok = false;
    std::vector<std::string> out = {header};
    out.insert(out.end(), x.text.begin(), x.text.end());
    for (int c = 1; c <= 4; c++) out.insert(out.end(), x.explain[c].begin(), x.explain[c].end());
    out.insert(out.end(), x.hint.begin(), x.hint.end());
    return out;
}

std::string join_lines(const std::vector<std::string> &lines)
{
    std::string s;
    for (const std::string &l : lines) s += l + "\n";
    return s;
}


// ---- help files -----------------------------------------------------------------

// "=== page N ===" with N 0-8: the page number, else -1.
int page_marker(const std::string &s)
{
    if (s.size() != 14 || s.compare(0, 9, "=== page ") != 0 || s.compare(10, 4, " ===") != 0) return -1;
    if (s[9] < '0' || s[9] > '8') return -1;
    return s[9] - '0';
}

bool build_help(const std::vector<source_line> &lines, const std::string &file, std::string &out)
{
    bool ok = true;
    std::vector<std::string> pages[9];
    bool present[9] = {};
    int order[9], pages_seen = 0;
    int current = -1;
    for (const source_line &l : lines) {
        int page = page_marker(l.text);
        if (page >= 0) {
            if (present[page]) {
                error_at(file, l.line, "page " + std::to_string(page) + " given twice");
                ok = false;
                current = -1;
                continue;
            }
            present[page] = true;
            order[pages_seen++] = page;
            current = page;
            continue;
        }
        if (l.text.compare(0, 3, "===") == 0) {
            error_at(file, l.line, "not a page marker: write \"=== page N ===\" with N from 0 to 8");
            ok = false;
            continue;
        }
        if (current < 0) {
            if (!l.text.empty() && pages_seen == 0) {
                error_at(file, l.line, "text before the first \"=== page N ===\"");
                ok = false;
            }
            continue;
        }
        check_length(l.text, HELP_LINE_CHARS, file, l.line);
        pages[current].push_back(l.text);
    }
    if (pages_seen == 0) {
        error_at(file, 0, "no \"=== page N ===\" line");
        return false;
    }
    std::vector<std::string> body;
    std::vector<int> first(9, -1), last(9, -1);
    for (int i = 0; i < pages_seen; i++) {
        int p = order[i];
        drop_trailing_blank_lines(pages[p]);
        first[p] = 2 + static_cast<int>(body.size());
        body.insert(body.end(), pages[p].begin(), pages[p].end());
        last[p] = 1 + static_cast<int>(body.size());
    }
    std::string index;
    for (int half = 0; half < 2; half++)
        for (int p = 0; p < 9; p++) {
            int v = half == 0 ? first[p] : last[p];
            if (v < 0) v = 0;  // not a page; a blank field would read the next field's number
            if (v > 99) {
                error_at(file, 0, "page " + std::to_string(p) + " ends beyond line 99");
                return false;
            }
            char buf[8];
            snprintf(buf, sizeof buf, "%3d", v);
            index += buf;
        }
    if (1 + body.size() > HELP_FILE_LINES) {
        error_at(file, 0,
                 std::to_string(1 + body.size()) + " lines with the page index, at most " +
                     std::to_string(HELP_FILE_LINES) + " (the rest would never be loaded)");
        ok = false;
    }
    out = index + "\n" + join_lines(body);
    return ok;
}

// ---- the whole build --------------------------------------------------------------

bool file_bytes(const std::string &path, std::string &bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    bytes = ss.str();
    return true;
}

std::vector<std::string> help_sources(const std::string &src_dir)
{
    std::vector<std::string> names;
    DIR *d = opendir(src_dir.c_str());
    if (!d) return names;
    while (dirent *e = readdir(d)) {
        std::string n = e->d_name;
        const std::string tail = ".hlp.txt";
        if (n.size() > tail.size() && n.compare(n.size() - tail.size(), tail.size(), tail) == 0)
            names.push_back(n.substr(0, n.size() - 4));  // NAME.hlp
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> shipped_help_files(const std::string &dir)
{
    std::vector<std::string> names;
    DIR *d = opendir(dir.c_str());
    if (!d) return names;
    while (dirent *e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".hlp") == 0) names.push_back(n);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

bool folder_exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool source_exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void build_questions(const std::string &dir, const content_kind &kind, std::map<std::string, std::string> &outputs)
{
    const std::string src = dir + "/src/" + kind.folder;
    auto source_name = [&](int n) { return src + "q" + two_digits(n) + ".txt"; };
    std::vector<question> questions(static_cast<size_t>(kind.questions) + 1);
    std::vector<bool> usable(static_cast<size_t>(kind.files) + 1, true);
    std::vector<std::string> missing(static_cast<size_t>(kind.files) + 1);
    for (int n = 1; n <= kind.questions; n++) {
        std::string shown = source_name(n);
        int file = (n - 1) / QUESTIONS_PER_FILE + 1;
        if (partial && !source_exists(shown)) {
            usable[file] = false;
            missing[file] += (missing[file].empty() ? " q" : ", q") + two_digits(n) + ".txt";
            continue;
        }
        std::vector<source_line> lines;
        bool read = read_source(shown, shown, lines);
        if (!lines.empty() || read) {
            if (!parse_question(n, lines, shown, questions[n])) usable[file] = false;
        }
        if (!read) usable[file] = false;
    }
    bool all_usable = true;
    for (int f = 1; f <= kind.files; f++) {
        if (!usable[f]) {
            all_usable = false;
            if (!missing[f].empty())
                left_out.push_back(std::string(kind.question_files[f]) + ": not made, these sources in " + src +
                                   " are not there yet:" + missing[f]);
            continue;
        }
        int first_n = (f - 1) * QUESTIONS_PER_FILE + 1;
        std::vector<int> counts = {QUESTIONS_PER_FILE};
        std::vector<std::string> body;
        bool ok = true;
        for (int n = first_n; n < first_n + QUESTIONS_PER_FILE; n++) {
            std::vector<std::string> block = block_lines(kind.shown_number(n), questions[n], source_name(n), ok);
            if (n < first_n + QUESTIONS_PER_FILE - 1) counts.push_back(static_cast<int>(block.size()));
            body.insert(body.end(), block.begin(), block.end());
        }
        std::string header;
        if (!format_fields(counts, kind.question_files[f], 1, "file header", header)) ok = false;
        size_t lines = 2 + body.size();
        if (lines > kind.question_file_lines) {
            int first_shown = kind.shown_number(first_n);
            std::string sources = kind.answer_key
                                      ? std::string()
                                      : " (q" + two_digits(first_n) + ".txt to q" + two_digits(first_n + 9) + ".txt)";
            error_at(kind.question_files[f], 0,
                     "questions " + std::to_string(first_shown) + " to " + std::to_string(first_shown + 9) + sources +
                         " make " + std::to_string(lines) + " lines, at most " +
                         std::to_string(kind.question_file_lines) + " (a longer file is not indexed)");
        }
        if (!ok) continue;
        outputs[kind.question_files[f]] = header + "\n" + kind.line_two(f) + "\n" + join_lines(body);
    }
    if (!kind.answer_key || !all_usable) return;
    std::string key = std::string(KEY_TITLE) + "\n";
    for (int n = 1; n <= kind.questions; n++) key += static_cast<char>('0' + questions[n].best);
    for (int n = 1; n <= kind.questions; n++) {
        int t = questions[n].topic;
        if (t < 0 || t > 9) {
            error_at(source_name(n), 0, "topic " + std::to_string(t) + " is not one digit");
            t = 0;
        }
        key += static_cast<char>('0' + t);
    }
    outputs[KEY_FILE_NAME] = key + "\n";
}

void build_passages(const std::string &dir, const content_kind &kind, std::map<std::string, std::string> &outputs)
{
    const std::string src = dir + "/src/" + kind.folder;
    for (int p = 1; p <= kind.passages; p++) {
        std::string shown = src + kind.passage_files[p] + ".txt";
        if (partial && !source_exists(shown)) {
            left_out.push_back(std::string(kind.passage_files[p]) + ": not made, " + shown + " is not there yet");
            continue;
        }
        std::vector<source_line> lines;
        if (!read_source(shown, shown, lines)) continue;
        std::vector<std::string> text;
        for (const source_line &l : lines) text.push_back(l.text);
        drop_trailing_blank_lines(text);
        if (text.empty()) {
            error_at(shown, 0, "empty passage");
            continue;
        }
        if (text.size() > kind.passage_file_lines)
            error_at(shown, 0,
                     std::to_string(text.size() - 1) + " lines after the title, at most " +
                         std::to_string(kind.passage_file_lines - 1) + " (the rest would never be loaded)");
        const std::string &title = text[0];
        std::string line_one = std::to_string(text.size() - 1);
        if (!title.empty() && title[0] != ' ') line_one += ' ';
        line_one += title;
        if (line_one.size() > PASSAGE_LINE_CHARS)
            error_at(shown, 1,
                     "the title and the line count in front of it make " + std::to_string(line_one.size()) +
                         " characters, at most " + std::to_string(PASSAGE_LINE_CHARS));
        for (size_t i = 1; i < text.size(); i++)
            check_length(text[i], PASSAGE_LINE_CHARS, shown, static_cast<int>(i + 1));
        text[0] = line_one;
        outputs[kind.passage_files[p]] = join_lines(text);
    }
}

void build_all(const std::string &dir, std::map<std::string, std::string> &outputs)
{
    const std::string src = dir + "/src/";
    build_questions(dir, test_content, outputs);
    build_passages(dir, test_content, outputs);
    if (folder_exists(src + skill_content.folder)) {
        build_questions(dir, skill_content, outputs);
        build_passages(dir, skill_content, outputs);
    }

    // Help files.
    for (const std::string &name : help_sources(src)) {
        std::string shown = src + name + ".txt";
        std::vector<source_line> lines;
        if (!read_source(shown, shown, lines)) continue;
        std::string bytes;
        if (build_help(lines, shown, bytes)) outputs[name] = bytes;
    }
}

bool write_file(const std::string &path, const std::string &bytes)
{
    std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << bytes;
        if (!out.flush()) return false;
    }
    return rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char **argv)
{
    bool check = false;
    std::string dir = "content";
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--check") == 0) {
            check = true;
        } else if (strcmp(argv[i], "--partial") == 0) {
            partial = true;
        } else if (argv[i][0] == '-') {
            fprintf(stderr, "usage: vorbuild [--check] [--partial] [CONTENT_DIR]\n");
            return 2;
        } else {
            dir = argv[i];
        }
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();

    std::map<std::string, std::string> outputs;
    build_all(dir, outputs);
    for (const std::string &e : errors) printf("%s\n", e.c_str());
    for (const std::string &l : left_out) printf("%s\n", l.c_str());
    if (!errors.empty()) {
        printf("vorbuild: %zu error%s in the sources of %s; nothing written\n", errors.size(),
               errors.size() == 1 ? "" : "s", dir.c_str());
        return 1;
    }

    int differing = 0, written = 0;
    for (const auto &o : outputs) {
        std::string path = dir + "/" + o.first;
        std::string old;
        bool exists = file_bytes(path, old);
        if (exists && old == o.second) continue;
        if (check) {
            printf("%s: %s\n", path.c_str(), exists ? "differs from what its sources give" : "missing");
            differing++;
        } else if (write_file(path, o.second)) {
            printf("wrote %s\n", path.c_str());
            written++;
        } else {
            printf("%s: can't be written\n", path.c_str());
            return 1;
        }
    }
    if (check) {
        for (const std::string &name : shipped_help_files(dir))
            if (!outputs.count(name)) {
                printf("%s/%s: has no source src/%s.txt\n", dir.c_str(), name.c_str(), name.c_str());
                differing++;
            }
        if (differing) {
            printf("vorbuild --check: %d shipped file%s out of date; run vorbuild %s\n", differing,
                   differing == 1 ? "" : "s", dir.c_str());
            return 1;
        }
        printf("vorbuild --check: the %zu files made from %s/src are up to date\n", outputs.size(), dir.c_str());
        return 0;
    }
    printf("vorbuild: %d of %zu files written in %s\n", written, outputs.size(), dir.c_str());
    return 0;
}
