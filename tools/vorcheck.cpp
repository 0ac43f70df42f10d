// vorcheck: reads the shipped content files of a directory through the loaders
// the programs use and reports, with file and line, everything that would
// misbehave on screen.
//
//   vorcheck [--partial] CONTENT_DIR
//
// Every file the test programs open is checked: the question files vors05.dat
// to vors08.dat, the passages vors01.p1 to vors14.p1, the six help files, the
// answer key as_vor.dat, the logo vorlogo.pic and the graphs vors01.g2 to
// vors03.g2; and every file the skill builder opens: vorss01.dat to
// vorss06.dat (read with its own table of 300 lines and the N = 9 header fields
// its menu passes), vorss01.p1 to vorss12.p1 (at most 59 lines read) and
// vorss01.g1 to vorss05.g1. A missing file is an error. With --partial only the
// files that are there are checked, and the answer key only against the
// questions that are there (for small test fixtures).
//
// Window sizes are counted in screen cells: the markup characters '{', '}', '@'
// (and '~' in the four question programs) take no cell. A line that fills its
// window's interior exactly leaves the cursor beyond the edge, so its line end
// is lost and the text after it is dropped; lines must stay one cell shorter.
//
// Beyond what the programs would stumble on, two rules of good content: a table
// or text figure lies within one page of the full-passage pager (lines 1-19,
// 20-38, ...); and the best answer does not give itself away by its length (the
// longest choice in more than a third of a set's questions, or one over 1.5
// times the longest other choice, or the one choice that repeats a word of the
// stem); and no letter is the best answer more than three times running among
// the questions of one choice set.
//
// Exit status 0 when there is nothing to report, 1 otherwise.
#include "data/content.h"
#include "present/picture.h"
#include "data/score.h"
#include "kit/kit.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "present/screen.h"
#include "data/skill_files.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int QUESTION_LINE_CHARS = QUESTION_LINE_BYTES - 2;  // 73 before the line end
constexpr int PASSAGE_LINE_CHARS = PASSAGE_LINE_BYTES - 2;    // 70
constexpr int HELP_LINE_CHARS = HELP_LINE_BYTES - 2;          // 73
constexpr int HELP_MAX_LINES = HELP_LINES - 1;                // 49
// Windows 1, 2 and 3 have 73 interior columns; a line keeps the last one free.
constexpr int QUESTION_WINDOW_CELLS = QUESTION_RIGHT - QUESTION_LEFT - 2;
// Explanation Mode's window grows upward from row 19 to row 0 at most.
constexpr int EXPLANATION_MODE_ROWS = REVIEW_EXPLANATION_BOTTOM - 1;
// Window 2 and the hint window grow upward from row 21 to row 0 at most.
constexpr int TUTOR_WINDOW_ROWS = TWO_TRY_EXPLANATION_BOTTOM - 1;
static_assert(QUESTION_WINDOW_CELLS == 72 && EXPLANATION_MODE_ROWS == 18 && TUTOR_WINDOW_ROWS == 20,
              "the limits the shipped content was written to");
constexpr int SKILL_HINT_CELLS = 42;       // the skill builder's hint window: columns 31 to 75
constexpr int SKILL_HINT_ROWS = 3;
constexpr int LONG_TABLE_LINES = 1000;
constexpr int KEY_TITLE_CHARS = 22;

bool partial = false;
int problems = 0;

// The test's content, or the skill builder's: the files, the tables the
// programs read them into, and the rules their questions follow.
struct content_set {
    const char *const *question_files;  // by file, 1-based
    int files;
    const char *const *passage_files;  // by passage, 1-based
    int passages;
    const char *const *graph_files;  // by graph, 1-based
    int graphs;
    int question_table_lines;  // files of up to this less 2 lines are indexed
    int header_fields;         // block counts read from the file header
    int passage_table_lines;   // up to this less 1 lines are read
    int full_files;            // files 1 to full_files hold ten blocks
    int hint_cells, hint_rows;
    const char *hint_window;
    bool explanation_mode;  // vorexpl shows these questions
    bool skill;
};

content_set make_test_set()
{
    content_set s{};
    s.question_files = question_file_names, s.files = TEST_FILES;
    s.passage_files = passage_file_names, s.passages = TEST_PASSAGES;
    s.graph_files = graph_file_names, s.graphs = TEST_GRAPHS;
    s.question_table_lines = TEST_QUESTION_LINES, s.header_fields = TEST_FILE_HEADER_FIELDS;
    s.passage_table_lines = TEST_PASSAGE_LINES;
    s.full_files = 3;  // the fourth may end early
    s.hint_cells = QUESTION_WINDOW_CELLS, s.hint_rows = TUTOR_WINDOW_ROWS, s.hint_window = "hint window";
    s.explanation_mode = true, s.skill = false;
    return s;
}

content_set make_skill_set()
{
    content_set s{};
    s.question_files = skill_question_file_names, s.files = SKILL_FILES;
    s.passage_files = skill_passage_file_names, s.passages = SKILL_PASSAGES;
    s.graph_files = skill_graph_file_names, s.graphs = SKILL_GRAPHS;
    s.question_table_lines = SKILL_QUESTION_LINES, s.header_fields = SKILL_HEADER_FIELDS;
    s.passage_table_lines = SKILL_PASSAGE_LINES;
    s.full_files = SKILL_FILES;
    s.hint_cells = SKILL_HINT_CELLS, s.hint_rows = SKILL_HINT_ROWS, s.hint_window = "skill builder's hint window";
    s.explanation_mode = false, s.skill = true;
    return s;
}

const content_set test_set = make_test_set();
const content_set skill_set = make_skill_set();

// The question_number of block b (0-9) of file f, as the programs show it.
int question_number_of(const content_set &set, int file, int block)
{
    return set.skill ? skill_question_number(file, block) : 10 * (file - 1) + block + 1;
}

void report(const char *file, int line, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    if (line > 0)
        printf("%s:%d: ", file, line);
    else
        printf("%s: ", file);
    vprintf(format, args);
    printf("\n");
    va_end(args);
    problems++;
}

// Can the file be opened as a program would open it? Reports it when not
// (a missing file only outside --partial).
bool usable(const char *name)
{
    struct stat st;
    if (stat(name, &st) != 0) {
        if (!partial) report(name, 0, "missing");
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        report(name, 0, "not a regular file");
        return false;
    }
    FILE *f = fopen(name, "rb");
    if (!f) {
        report(name, 0, "can't be opened");
        return false;
    }
    fclose(f);
    return true;
}

long file_size(const char *name)
{
    struct stat st;
    return stat(name, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// How many entries a loader that reads lines of at most bytes - 1 characters
// would store if it never stopped.
int count_entries(const char *name, int bytes)
{
    FILE *f = fopen(name, "r");
    if (!f) return 0;
    std::vector<char> line(static_cast<size_t>(bytes));
    int n = 0;
    while (read_text_line(line.data(), bytes, f)) n++;
    fclose(f);
    return n;
}

bool ends_line(const char *s)
{
    size_t n = strlen(s);
    return n > 0 && s[n - 1] == '\n';
}

// The screen cells a stored line takes (its line end not counted).
int cells(const char *s, bool degree_markup)
{
    int n = 0;
    for (; *s && *s != '\n'; s++) {
        if (*s == '{' || *s == '}' || *s == '@') continue;
        if (degree_markup && *s == '~') continue;
        n++;
    }
    return n;
}

// The lines of a loaded table, with the file line each entry comes from (a
// line longer than the loader reads is stored as several entries).
struct loaded_lines {
    const char *name;
    int entries;
    std::vector<int> file_line;  // by entry, 1-based
    std::vector<bool> whole;     // the entry holds a whole file line
};

template <int W>
loaded_lines map_lines(const char *name, char (*table)[W], int entries, int max_chars)
{
    loaded_lines l;
    l.name = name;
    l.entries = entries;
    l.file_line.assign(static_cast<size_t>(entries) + 2, 0);
    l.whole.assign(static_cast<size_t>(entries) + 2, true);
    int line = 1, length = 0, first_entry = 1;
    int control_lines = 0, control_first = 0, control_code = 0;
    for (int i = 1; i <= entries; i++) {
        l.file_line[i] = line;
        const char *s = table[i];
        bool end = ends_line(s);
        length += static_cast<int>(strlen(s)) - (end ? 1 : 0);
        for (const char *c = s; *c; c++) {
            unsigned char u = static_cast<unsigned char>(*c);
            if (u < 32 && u != '\n') {
                if (control_lines++ == 0) control_first = line, control_code = u;
                break;
            }
        }
        if (end || i == entries) {
            if (length > max_chars) {
                report(name, line,
                       "%d characters, at most %d before the line end: the loader stores the line as "
                       "%d lines, which shifts every later line",
                       length, max_chars, i - first_entry + 1);
                for (int k = first_entry; k <= i; k++) l.whole[k] = false;
            }
            line++;
            length = 0;
            first_entry = i + 1;
        }
    }
    if (control_lines) {
        std::string more = control_lines > 1 ? " (and on " + std::to_string(control_lines - 1) + " more lines)" : "";
        if (control_code == '\r')
            report(name, control_first, "carriage return before the line end: it shows as a character%s",
                   more.c_str());
        else
            report(name, control_first, "control code %d shows as a symbol%s", control_code, more.c_str());
    }
    return l;
}

// '{' and '@' must be closed by '}' on the same line; '~' stands only directly
// before '1' (in the question programs; elsewhere it is no markup at all).
void check_markup(const loaded_lines &l, int entry, const char *s, bool degree_markup)
{
    int mode = 0;
    char opened = 0;
    for (const char *c = s; *c && *c != '\n'; c++) {
        if (*c == '{' || *c == '@') {
            mode = 1;
            opened = *c;
        } else if (*c == '}') {
            if (!mode) {
                report(l.name, l.file_line[entry], "'}' closes nothing (it takes no cell, so it vanishes)");
                return;
            }
            mode = 0;
        } else if (*c == '~') {
            if (!degree_markup) {
                report(l.name, l.file_line[entry],
                       "'~' is no markup in this file's programs: it shows as a tilde, not a degree sign");
                return;
            }
            if (c[1] != '1') {
                report(l.name, l.file_line[entry],
                       "'~' not directly before '1': the next '1' written anywhere becomes a degree sign");
                return;
            }
        }
    }
    if (mode)
        report(l.name, l.file_line[entry], "'%c' not closed by '}' on its line: the following text stays %s", opened,
               opened == '{' ? "in reverse video" : "yellow");
}

void check_cells(const loaded_lines &l, int entry, const char *s, bool degree_markup, int max_cells, const char *window)
{
    if (!l.whole[entry]) return;  // reported as too long
    int n = cells(s, degree_markup);
    if (n > max_cells)
        report(l.name, l.file_line[entry],
               "%d cells %s the %d columns of the %s: the line end is lost and the text after it is dropped",
               n, n == max_cells + 1 ? "exactly fill" : "overflow", max_cells + 1, window);
}

// Is the text a right-aligned number in a field of 3 (blanks, then digits),
// or (blank_ok) all blanks?
bool good_field(const char *line, int at, bool blank_ok)
{
    size_t length = strlen(line);
    char f[4] = {' ', ' ', ' ', 0};
    for (int k = 0; k < 3; k++)
        if (static_cast<size_t>(at + k) < length && line[at + k] != '\n') f[k] = line[at + k];
    int k = 0;
    while (k < 3 && f[k] == ' ') k++;
    if (k == 3) return blank_ok;
    for (int j = k; j < 3; j++)
        if (f[j] < '0' || f[j] > '9') return false;
    return true;
}

std::string field_text(const char *line, int at)
{
    std::string s;
    size_t length = strlen(line);
    for (int k = 0; k < 3; k++)
        s += static_cast<size_t>(at + k) < length && line[at + k] != '\n' ? line[at + k] : ' ';
    return s;
}

// ---- question files ---------------------------------------------------------------

char question_table[SKILL_QUESTION_LINES][QUESTION_LINE_BYTES];  // the larger of the two programs' tables
char long_question_table[LONG_TABLE_LINES][QUESTION_LINE_BYTES];

struct question_found {
    bool present = false;
    int best = 0, topic = 0;
    const char *file = nullptr;
    int line = 0;
};
question_found found[QUESTION_COUNT + 1];

const char *const header_field_names[16] = {
    "text_lines",     "explain_lines[1]", "explain_lines[2]", "explain_lines[3]", "explain_lines[4]", "hint_lines",
    "question_number", "best_answer",     "choice_rows[1]",   "choice_rows[2]",   "choice_rows[3]",   "choice_rows[4]",
    "passage_number", "choice_set",       "topic_number",     "graph_number"};

// How often the best answer is the longest choice, over the questions of one set:
// chance makes it so in about a quarter of them; much more often, and a test-wise
// student who never reads the passage picks the longest choice and scores.
struct key_length_tally {
    int questions = 0;  // whose four choices could be measured
    int longest = 0;    // whose best answer is longer than each other choice
    std::string which;  // their numbers (the skill builder's by source)
};
key_length_tally key_lengths;

// The screen cells of choice c's text (its letter and the blanks after it, and
// the indent of its further lines, not counted; lines joined by one blank).
// The text runs to the next choice's row, or to the end of the question text.
int choice_cells(char (*t)[QUESTION_LINE_BYTES], int start, const question_header &h, int c)
{
    int first = h.choice_rows[c], end = h.text_lines;
    for (int o = 1; o <= 4; o++)
        if (h.choice_rows[o] > first && h.choice_rows[o] < end) end = h.choice_rows[o];
    int n = 0;
    for (int r = first; r < end; r++) {
        const char *s = t[start + 1 + r];
        if (r == first) s += 1;  // the letter
        while (*s == ' ') s++;
        int line = cells(s, true);
        if (line > 0 && n > 0) n++;  // the blank that joins two lines
        n += line;
    }
    return n;
}

// The best answer much longer than every other choice gives it away unread.
void check_choice_lengths(const char *name, int at, const char *label, const char *short_label,
                          char (*t)[QUESTION_LINE_BYTES], int start, const question_header &h)
{
    int key = choice_cells(t, start, h, h.best_answer), next = 0;
    for (int c = 1; c <= 4; c++)
        if (c != h.best_answer) next = std::max(next, choice_cells(t, start, h, c));
    key_lengths.questions++;
    if (key > next) {
        key_lengths.longest++;
        key_lengths.which += key_lengths.which.empty() ? "" : ", ";
        key_lengths.which += short_label;
    }
    if (2 * key > 3 * next)
        report(name, at,
               "%s: the best answer takes %d cells, more than 1.5 times the longest other choice (%d): it stands "
               "out unread",
               label, key, next);
}

// After a set's question files: is the best answer the longest choice in more
// than a third of its questions? (Fewer than a file's worth tell nothing.)
constexpr int KEY_LENGTH_MIN_QUESTIONS = 10;
void check_key_lengths(const content_set &set)
{
    std::string files = std::string(set.question_files[1]) + " to " + set.question_files[set.files];
    if (key_lengths.questions >= KEY_LENGTH_MIN_QUESTIONS && 3 * key_lengths.longest > key_lengths.questions)
        report(files.c_str(), 0,
               "in %d of %d %squestions the best answer is the longest choice (more than a third; chance makes "
               "it a quarter): %s %s",
               key_lengths.longest, key_lengths.questions, set.skill ? "skill-builder " : "",
               set.skill ? "sources" : "questions", key_lengths.which.c_str());
    key_lengths = key_length_tally{};
}

// A word of the stem that comes back in the best answer and in no other choice
// points a student to the key without the passage. Words are runs of letters
// (the markup and digits split them), compared without case and without a
// plural's final s; short words and the words every question uses are left out.
constexpr int CUE_WORD_MIN_LETTERS = 4;
const char *const common_words[] = {
    "about", "above", "after", "again", "against", "also", "although", "among", "answer", "based", "because",
    "been", "before", "being", "below", "best", "between", "both", "cannot", "could", "data", "does", "down",
    "during", "each", "either", "even", "every", "experiment", "figure", "following", "from", "given", "gives",
    "have", "having", "here", "however", "into", "just", "least", "less", "like", "likely", "made", "make",
    "makes", "many", "more", "most", "much", "must", "near", "neither", "none", "only", "other", "over",
    "passage", "rather", "same", "should", "show", "shown", "shows", "since", "some", "such", "table", "than",
    "that", "their", "them", "then", "there", "these", "they", "this", "those", "through", "thus", "under",
    "until", "upon", "very", "were", "what", "when", "where", "whether", "which", "while", "whose", "will",
    "with", "within", "without", "would", "your", "true", "statement", "student", "scientist", "biologist",
    "study", "result", "trial"};

std::vector<std::string> content_words(const std::string &text)
{
    std::vector<std::string> words;
    std::string w;
    auto done = [&] {
        std::string whole = w;
        if (w.size() > 4 && w.back() == 's' && w[w.size() - 2] != 's') w.pop_back();
        bool common = std::any_of(std::begin(common_words), std::end(common_words),
                                  [&](const char *c) { return w == c || whole == c; });
        if (static_cast<int>(w.size()) >= CUE_WORD_MIN_LETTERS && !common &&
            std::find(words.begin(), words.end(), w) == words.end())
            words.push_back(w);
        w.clear();
    };
    for (char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            w += static_cast<char>(c | 0x20);
        else
            done();
    }
    done();
    return words;
}

// The text of rows first to end - 1 of a block's question text, lines joined by
// a blank.
std::string text_rows(char (*t)[QUESTION_LINE_BYTES], int start, int first, int end)
{
    std::string s;
    for (int r = first; r < end; r++) s += std::string(t[start + 1 + r]) + " ";
    return s;
}

void check_cue_words(const char *name, int at, const char *label, char (*t)[QUESTION_LINE_BYTES], int start,
                     const question_header &h)
{
    int stem_end = h.text_lines, choice_end[5];
    for (int c = 1; c <= 4; c++) {
        stem_end = std::min(stem_end, h.choice_rows[c]);
        choice_end[c] = h.text_lines;
        for (int o = 1; o <= 4; o++)
            if (h.choice_rows[o] > h.choice_rows[c] && h.choice_rows[o] < choice_end[c])
                choice_end[c] = h.choice_rows[o];
    }
    std::vector<std::string> choice[5];
    for (int c = 1; c <= 4; c++) choice[c] = content_words(text_rows(t, start, h.choice_rows[c], choice_end[c]));
    auto in = [](const std::vector<std::string> &v, const std::string &w) {
        return std::find(v.begin(), v.end(), w) != v.end();
    };
    for (const std::string &w : content_words(text_rows(t, start, 0, stem_end))) {
        if (!in(choice[h.best_answer], w)) continue;
        bool elsewhere = false;
        for (int c = 1; c <= 4; c++) elsewhere = elsewhere || (c != h.best_answer && in(choice[c], w));
        if (!elsewhere)
            report(name, at, "%s: the stem's word \"%s\" comes back in the best answer and in no other choice: it "
                   "points to the key unread", label, w.c_str());
    }
}

// The best answers of a set in the order a student meets them, one list for
// each choice set: the same letter four times running among the questions of
// one choice set is a pattern a student can lean on.
constexpr int KEY_RUN_MAX = 3;
struct key_in_order {
    int choice_set, best;
    std::string label;
    const char *file;
    int line;
};
std::vector<key_in_order> keys_in_order;

void check_key_runs()
{
    for (int choices = 0; choices <= 1; choices++) {
        const char *letters = choice_set_letters[choices];
        std::vector<const key_in_order *> run;
        auto end_run = [&] {
            if (static_cast<int>(run.size()) > KEY_RUN_MAX)
                report(run[0]->file, run[0]->line,
                       "%s to %s: the best answer is %c in %d questions of the %s set running; at most %d",
                       run[0]->label.c_str(), run.back()->label.c_str(), letters[run[0]->best - 1],
                       static_cast<int>(run.size()), choices ? "F G H J" : "A B C D", KEY_RUN_MAX);
            run.clear();
        };
        for (const key_in_order &k : keys_in_order) {
            if (k.choice_set != choices) continue;
            if (!run.empty() && run.back()->best != k.best) end_run();
            run.push_back(&k);
        }
        end_run();
    }
    keys_in_order.clear();
}

// The header's numbers against the set: question, best answer, choice set,
// passage, topic and graph.
void check_header_numbers(const content_set &set, int file, const char *name, int at, const char *label, int block,
                          int q, const question_header &h)
{
    if (h.question_number != q)
        report(name, at, "block %d: question_number %d, but this block is question %d", block, h.question_number, q);
    if (h.best_answer < 1 || h.best_answer > 4)
        report(name, at, "%s: best_answer %d is not 1 to 4", label, h.best_answer);
    if (h.choice_set != 0 && h.choice_set != 1)
        report(name, at, "%s: choice_set %d is not 0 or 1", label, h.choice_set);
    else if (h.choice_set != (q % 2 == 0 ? 1 : 0))
        report(name, at, "%s: choice_set %d, but %s questions use %s", label, h.choice_set, q % 2 ? "odd" : "even",
               q % 2 ? "A B C D (0)" : "F G H J (1)");
    if (h.passage_number < 1 || h.passage_number > set.passages)
        report(name, at, "%s: passage_number %d is not 1 to %d", label, h.passage_number, set.passages);
    else if (set.skill && skill_kind_of_passage(h.passage_number) != skill_kind_of_file(file))
        report(name, at, "%s: passage_number %d is a %s passage, but this file's questions are %s (passages %d to %d)",
               label, h.passage_number, skill_kind_names[skill_kind_of_passage(h.passage_number)],
               skill_kind_names[skill_kind_of_file(file)], 4 * skill_kind_of_file(file) - 3,
               4 * skill_kind_of_file(file));
    if (set.skill) {
        int kind = skill_kind_of_file(file);
        if (h.topic_number != kind)
            report(name, at, "%s: topic_number %d, but the questions of %s are %s (topic %d)", label, h.topic_number,
                   name, skill_kind_names[kind], kind);
    } else if (h.topic_number < 1 || h.topic_number > 3) {
        report(name, at, "%s: topic_number %d is not 1 to 3", label, h.topic_number);
    }
    if (h.graph_number < 0 || h.graph_number > set.graphs)
        report(name, at, "%s: graph_number %d is not 0 to %d", label, h.graph_number, set.graphs);
}

// Does each part of the block fit the window that shows it?
void check_window_fits(const content_set &set, const char *name, int at, const char *label, const question_header &h)
{
    if (h.text_lines > QUESTION_WINDOW_ROWS)
        report(name, at, "%s: text of %d lines, the question window shows %d", label, h.text_lines,
               QUESTION_WINDOW_ROWS);
    for (int c = 1; c <= 4; c++) {
        int n = h.explain_lines[c];
        if (n < 1 || n > TUTOR_WINDOW_ROWS)
            report(name, at,
                   "%s: explanation of choice %d has %d lines; 1 to %d fit the tutorial window "
                   "(rows 20-n to 21)",
                   label, c, n, TUTOR_WINDOW_ROWS);
    }
    if (h.hint_lines < 1 || h.hint_lines > set.hint_rows)
        report(name, at, "%s: hint of %d lines; 1 to %d fit the %s%s", label, h.hint_lines, set.hint_rows,
               set.hint_window, set.skill ? "" : " (rows 20-n to 21)");
    if (set.explanation_mode && h.best_answer >= 1 && h.best_answer <= 4) {
        int best_rows = h.explain_lines[h.best_answer] + 1;
        for (int w = 1; w <= 4; w++) {
            if (w == h.best_answer) continue;
            int n = best_rows + h.explain_lines[w] + 1;
            if (n > EXPLANATION_MODE_ROWS)
                report(name, at,
                       "%s: the Explanation Mode window for choice %d against the best answer needs "
                       "%d rows, at most %d",
                       label, w, n, EXPLANATION_MODE_ROWS);
        }
        if (best_rows + 2 > EXPLANATION_MODE_ROWS)
            report(name, at, "%s: the Explanation Mode window for a skipped question needs %d rows, at most %d", label,
                   best_rows + 2, EXPLANATION_MODE_ROWS);
    }
}

// Does each choice's row of the question text start with its letter? Where
// the rows are right, the choices' lengths are weighed too.
void check_choice_rows(const content_set &set, int file, int block, int start, char (*t)[QUESTION_LINE_BYTES],
                       const loaded_lines &l, const char *label, int q, const question_header &h)
{
    const char *name = set.question_files[file];
    int entries = l.entries;
    int at = l.file_line[start];
    int choices = h.choice_set == 1 ? 1 : h.choice_set == 0 ? 0 : (q % 2 == 0 ? 1 : 0);
    const char *letters = choice_set_letters[choices];
    bool rows_ok = h.best_answer >= 1 && h.best_answer <= 4;
    for (int c = 1; c <= 4; c++) {
        int r = h.choice_rows[c];
        rows_ok = rows_ok && r >= 0 && r < h.text_lines && r < QUESTION_WINDOW_ROWS && start + 1 + r <= entries;
        if (r < 0 || r >= QUESTION_WINDOW_ROWS) {
            report(name, at, "%s: choice_rows[%d] = %d lies outside the question window (rows 0 to 10)", label, c, r);
            continue;
        }
        int entry = start + 1 + r;
        if (r >= h.text_lines || entry > entries) {
            report(name, at, "%s: choice_rows[%d] = %d is not a line of the question text", label, c, r);
            continue;
        }
        if (t[entry][0] != letters[c - 1] || t[entry][1] != ' ')
            report(name, l.file_line[entry], "%s: choice_rows[%d] = %d, but this line does not start with \"%c \"",
                   label, c, r, letters[c - 1]);
    }
    if (rows_ok && start + h.text_lines <= entries) {
        char short_label[8];
        snprintf(short_label, sizeof short_label, set.skill ? "q%02d" : "%d",
                 set.skill ? skill_source_number(file, block) : q);
        check_choice_lengths(name, at, label, short_label, t, start, h);
        check_cue_words(name, at, label, t, start, h);
        keys_in_order.push_back({choices, h.best_answer, label, name, at});
    }
}

// The block's lines, part by part, against the width and markup of their window.
void check_block_lines(const content_set &set, int start, char (*t)[QUESTION_LINE_BYTES], const loaded_lines &l,
                       const question_header &h)
{
    int entries = l.entries;
    int entry = start + 1;
    struct part {
        int lines;
        int cells;
        const char *window;
    } parts[6] = {{h.text_lines, QUESTION_WINDOW_CELLS, "question window"},
                  {h.explain_lines[1], QUESTION_WINDOW_CELLS, "explanation window"},
                  {h.explain_lines[2], QUESTION_WINDOW_CELLS, "explanation window"},
                  {h.explain_lines[3], QUESTION_WINDOW_CELLS, "explanation window"},
                  {h.explain_lines[4], QUESTION_WINDOW_CELLS, "explanation window"},
                  {h.hint_lines, set.hint_cells, set.hint_window}};
    for (const part &p : parts)
        for (int i = 0; i < p.lines && entry <= entries; i++, entry++) {
            check_cells(l, entry, t[entry], true, p.cells, p.window);
            check_markup(l, entry, t[entry], true);
        }
}

void check_block(const content_set &set, int file, int block, int start, char (*t)[QUESTION_LINE_BYTES],
                 const loaded_lines &l, int expected_size, bool last_block)
{
    const char *name = set.question_files[file];
    int entries = l.entries;
    int at = l.file_line[start];
    const char *header = t[start];
    for (int f = 0; f < 16; f++)
        if (!good_field(header, 3 * f, false)) {
            report(name, at, "block %d header: %s (\"%s\") is not a right-aligned number", block, header_field_names[f],
                   field_text(header, 3 * f).c_str());
            return;
        }
    question_header h = read_question_header(header);
    int size = 1 + h.text_lines + h.hint_lines;
    for (int c = 1; c <= 4; c++) size += h.explain_lines[c];
    if (expected_size > 0 && size != expected_size)
        report(name, at, "block %d: the file header counts %d lines, its header line adds up to %d", block,
               expected_size, size);
    if (last_block && start + size - 1 != entries)
        report(name, at, "block %d, the last, ends at line %d but the file has %d lines", block, start + size - 1,
               entries);

    int q = question_number_of(set, file, block);
    // In the skill builder the same numbers come back in every kind: name the source too.
    char label[40];
    if (set.skill)
        snprintf(label, sizeof label, "question %d (q%02d)", q, skill_source_number(file, block));
    else
        snprintf(label, sizeof label, "question %d", q);
    check_header_numbers(set, file, name, at, label, block, q, h);
    check_window_fits(set, name, at, label, h);

    // The lines themselves, as far as the file has them.
    check_choice_rows(set, file, block, start, t, l, label, q, h);
    check_block_lines(set, start, t, l, h);

    if (!set.skill && h.question_number == q) {
        found[q].present = true;
        found[q].best = h.best_answer;
        found[q].topic = h.topic_number;
        found[q].file = name;
        found[q].line = at;
    }
}

void check_question_file(const content_set &set, int file)
{
    const char *name = set.question_files[file];
    if (!usable(name)) return;
    int entries = count_entries(name, QUESTION_LINE_BYTES);
    memset(question_table, 0, sizeof question_table);
    for (short &s : question_start) s = -1;
    load_question_file(question_table, name, set.question_table_lines, set.header_fields);
    char(*t)[QUESTION_LINE_BYTES] = question_table;
    if (question_start[0] == -1) {
        report(name, 0,
               "%d lines, at most %d: the programs read only part of it and keep the blocks of the file "
               "loaded before",
               entries, set.question_table_lines - 2);
        if (entries >= LONG_TABLE_LINES - 1) return;
        memset(long_question_table, 0, sizeof long_question_table);
        load_question_file(long_question_table, name, LONG_TABLE_LINES, set.header_fields);
        t = long_question_table;
    }
    if (entries == 0) {
        report(name, 0, "empty");
        return;
    }
    loaded_lines l = map_lines(name, t, entries, QUESTION_LINE_CHARS);

    // File header: the counts at positions 4 onwards; after a count of 0 every
    // count must be 0, since a later one would restart the running sum.
    const char *file_header = t[1];
    int counts[QUESTION_BLOCKS - 1];
    int fields = set.header_fields;
    for (int j = 0; j < fields; j++) {
        if (!good_field(file_header, 3 * (j + 1), false)) {
            report(name, 1, "file header: the count of block %d (\"%s\") is not a right-aligned number", j,
                   field_text(file_header, 3 * (j + 1)).c_str());
            return;
        }
        counts[j] = header_field(file_header, j + 1);
    }
    int blocks = fields + 1;
    for (int j = 0; j < fields; j++)
        if (counts[j] == 0) {
            blocks = j + 1;
            for (int k = j + 1; k < fields; k++)
                if (counts[k] != 0) {
                    report(name, 1,
                           "file header: block %d counts %d lines after the zero count of block %d: the running "
                           "sum restarts and block %d would start at line %d",
                           k, counts[k], j, k + 1, question_start[k + 1]);
                    break;
                }
            break;
        }
    if (file <= set.full_files && blocks < QUESTION_BLOCKS) {
        if (set.skill)
            report(name, 1, "holds %d question block%s; every skill-builder question file holds 10", blocks,
                   blocks == 1 ? "" : "s");
        else
            report(name, 1, "holds %d question block%s; question files 1 to 3 hold 10", blocks, blocks == 1 ? "" : "s");
    }

    for (int k = 0; k < blocks; k++) {
        int start = question_start[k];
        if (start < 3 || start > entries) {
            report(name, 1, "block %d would start at line %d, but the file has %d lines", k, start, entries);
            break;
        }
        // the count of the last block is 0 (or absent, for block 9): it ends with the file
        check_block(set, file, k, start, t, l, k < fields ? counts[k] : 0, k == blocks - 1);
    }
}

// ---- passages ---------------------------------------------------------------------

char passage_table[TEST_PASSAGE_LINES][PASSAGE_LINE_BYTES];  // the larger of the two programs' tables

constexpr int PAGER_PAGE_LINES = 19;  // the full-passage pager shows lines 1-19, 20-38, ...

// A line of a table or text figure: it holds a shade, box-drawing or block
// character (code page 437, 176 to 223).
bool figure_line(const char *s)
{
    for (; *s; s++) {
        unsigned char u = static_cast<unsigned char>(*s);
        if (u >= 176 && u <= 223) return true;
    }
    return false;
}

bool blank_line(const char *s)
{
    for (; *s && *s != '\n'; s++)
        if (*s != ' ') return false;
    return true;
}

// A table or text figure is the run of non-blank lines around its drawn lines
// (with its title above and its notes below); the pager must show it whole.
void check_figure_pages(const loaded_lines &l, char (*t)[PASSAGE_LINE_BYTES], int shown)
{
    for (int i = 1; i <= shown;) {
        if (blank_line(t[i])) {
            i++;
            continue;
        }
        int first = i, drawn = 0;
        while (i <= shown && !blank_line(t[i])) drawn += figure_line(t[i++]);
        int last = i - 1;
        if (!drawn) continue;
        int page = (first - 1) / PAGER_PAGE_LINES;
        if (last - first + 1 > PAGER_PAGE_LINES)
            report(l.name, l.file_line[first],
                   "the table or figure of lines %d to %d has %d lines; the pager shows %d a page", first, last,
                   last - first + 1, PAGER_PAGE_LINES);
        else if ((last - 1) / PAGER_PAGE_LINES != page)
            report(l.name, l.file_line[first],
                   "the table or figure of lines %d to %d is cut by the pager: lines %d to %d end page %d, the "
                   "rest is on page %d",
                   first, last, first, (page + 1) * PAGER_PAGE_LINES, page + 1, page + 2);
    }
}

void check_passage(const content_set &set, int p)
{
    const char *name = set.passage_files[p];
    if (!usable(name)) return;
    const int max_lines = set.passage_table_lines - 1;  // 79 in the test, 59 in the skill builder
    int entries = count_entries(name, PASSAGE_LINE_BYTES);
    memset(passage_table, 0, sizeof passage_table);
    load_passage_file(passage_table, name, set.passage_table_lines);
    int loaded = entries < max_lines ? entries : max_lines;
    if (loaded == 0) {
        report(name, 0, "empty");
        return;
    }
    loaded_lines l = map_lines(name, passage_table, loaded, PASSAGE_LINE_CHARS);
    if (entries > max_lines)
        report(name, 0, "%d lines, at most %d (line 1 and %d passage lines): the rest is never loaded", entries,
               max_lines, max_lines - 1);
    for (int i = 1; i <= loaded; i++) check_markup(l, i, passage_table[i], true);

    const char *first = passage_table[1];
    const char *c = first;
    while (*c == ' ') c++;
    if (*c < '0' || *c > '9') {
        report(name, 1, "line 1 does not begin with the count of the lines after it");
        return;
    }
    int n = field_number(first);
    check_figure_pages(l, passage_table, n + 1 < loaded ? n + 1 : loaded);
    if (n > max_lines - 1)
        report(name, 1, "line 1 counts %d lines after it, at most %d", n, max_lines - 1);
    else if (entries <= max_lines && n + 1 != entries)
        report(name, 1, "line 1 counts %d line%s after it, the file has %d: %s", n, n == 1 ? "" : "s", entries - 1,
               n + 1 > entries ? "the pager would show lines left over from another passage"
                               : "the last lines are never shown");
}

// ---- help files -------------------------------------------------------------------

char help_table[HELP_LINES][HELP_LINE_BYTES];

struct help_rule {
    const char *name;
    bool degree_markup;  // shown by the question programs (markup '~')
    int rows, max_cells;
    int pages_shown;  // how many pages, from page 0, its programs show
    const char *window;
};
const help_rule help_rules[] = {
    {"menu1.hlp", false, 19, 64, 1, "menu help window"},
    {"vor_s.hlp", true, 20, 71, 2, "help window"},
    {"vor_sx.hlp", true, 20, 71, 2, "help window"},
    {"vor_st.hlp", true, 20, 71, 2, "help window"},
    {"vor_sts.hlp", true, 20, 71, 2, "help window"},
    {"vor_ss.hlp", false, 21, 74, 2, "score help window"},
};

void check_help(const help_rule &rule)
{
    const char *name = rule.name;
    if (!usable(name)) return;
    int entries = count_entries(name, HELP_LINE_BYTES);
    memset(help_table, 0, sizeof help_table);
    load_help_file(name, help_table);
    int loaded = entries < HELP_MAX_LINES ? entries : HELP_MAX_LINES;
    if (loaded == 0) {
        report(name, 0, "empty: it has no page index");
        return;
    }
    loaded_lines l = map_lines(name, help_table, loaded, HELP_LINE_CHARS);
    if (entries > HELP_MAX_LINES)
        report(name, 0, "%d lines, at most %d: the rest is never loaded", entries, HELP_MAX_LINES);
    for (int i = 2; i <= loaded; i++) check_markup(l, i, help_table[i], rule.degree_markup);

    const char *index = help_table[1];
    for (int f = 0; f < 18; f++)
        if (!good_field(index, 3 * f, true) || (index[3 * f] != ' ' && index[3 * f] != '\n' && index[3 * f] != 0)) {
            report(name, 1, "page index: field %d (\"%s\") is not a number right-aligned behind a blank", f,
                   field_text(index, 3 * f).c_str());
            return;
        }
    for (int page = 0; page < 9; page++) {
        int first, last;
        help_page_lines(help_table, page, &first, &last);
        bool shown = page < rule.pages_shown;
        bool valid = first >= 2 && first <= last && last <= loaded;
        if (!shown && !valid) continue;  // no page, and none of the programs asks for it
        if (first == 0 && last == 0) {
            report(name, 1, "page %d is not in the index: its window would stay empty", page);
            continue;
        }
        if (!valid) {
            report(name, 1, "page %d: lines %d to %d are not lines 2 to %d of the file", page, first, last, loaded);
            continue;
        }
        int rows = last - first + 1;
        if (rows > rule.rows)
            report(name, l.file_line[first], "page %d has %d lines; the %s shows %d rows", page, rows, rule.window,
                   rule.rows);
        for (int i = first; i <= last; i++) check_cells(l, i, help_table[i], rule.degree_markup, rule.max_cells, rule.window);
    }
}

// ---- answer key -------------------------------------------------------------------

void check_key()
{
    const char *name = KEY_FILE_NAME;
    if (!usable(name)) return;
    FILE *f = fopen(name, "r");
    char title[KEY_TITLE_CHARS + 2];  // 23 characters with the line end, as the score program reads it
    if (!read_text_line(title, sizeof title, f)) {
        report(name, 1, "empty: its first line can't be read");
        fclose(f);
        return;
    }
    if (!ends_line(title))
        report(name, 1, "line 1 is longer than %d characters: the rest of it is read as answers", KEY_TITLE_CHARS);
    int digits[80];
    int n = 0, c;
    while ((c = read_text_char(f)) != EOF) {
        if (n < 80) digits[n] = c;
        n++;
    }
    fclose(f);
    if (n < 80) report(name, 2, "%d characters after line 1; 80 digits are needed (40 answers, then 40 topics)", n);
    int have = n < 80 ? n : 80;
    for (int i = 0; i < have; i++)
        if (digits[i] < '0' || digits[i] > '9') {
            if (digits[i] == '\n')
                report(name, 2, "a line end at character %d after line 1: the 80 digits stand on one line", i + 1);
            else
                report(name, 2, "character %d after line 1 ('%c') is not a digit: it reads as 0", i + 1, digits[i]);
            break;
        }
    int topic_questions[10] = {};
    for (int q = 1; q <= QUESTION_COUNT; q++) {
        int best = q - 1 < have && digits[q - 1] >= '0' && digits[q - 1] <= '9' ? digits[q - 1] - '0' : 0;
        int topic = q + 39 < have && digits[q + 39] >= '0' && digits[q + 39] <= '9' ? digits[q + 39] - '0' : 0;
        if (q - 1 < have && (best < 1 || best > 4)) report(name, 2, "question %d: answer %d is not 1 to 4", q, best);
        if (q + 39 < have && (topic < 1 || topic > 3)) report(name, 2, "question %d: topic %d is not 1 to 3", q, topic);
        if (q + 39 < have) topic_questions[topic]++;
        if (!found[q].present) {
            if (!partial) report(name, 2, "question %d has a key, but no question file holds it", q);
            continue;
        }
        if (q - 1 < have && best != found[q].best)
            report(name, 2, "question %d: the key gives answer %d, %s line %d gives best_answer %d", q, best,
                   found[q].file, found[q].line, found[q].best);
        if (q + 39 < have && topic != found[q].topic)
            report(name, 2, "question %d: the key gives topic %d, %s line %d gives topic_number %d", q, topic,
                   found[q].file, found[q].line, found[q].topic);
    }
    if (have == 80)
        for (int t = 1; t <= 3; t++)
            if (topic_questions[t] == 0)
                report(name, 2, "no question of topic %d: its percentage would divide by zero", t);
}

// ---- pictures ---------------------------------------------------------------------

bool read_bytes(const char *name, std::vector<unsigned char> &bytes)
{
    FILE *f = fopen(name, "rb");
    if (!f) return false;
    int c;
    while ((c = getc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    fclose(f);
    return true;
}

void check_logo()
{
    const char *name = LOGO_FILE_NAME;
    if (!usable(name)) return;
    long size = file_size(name);
    if (size != LOGO_BYTES)
        report(name, 0, "%ld bytes; the logo is exactly %d, an image of display memory", size, LOGO_BYTES);
    std::vector<unsigned char> bytes;
    read_bytes(name, bytes);
    show_logo();  // as the opening program shows it
    bool flat = true;
    for (size_t i = 1; i < bytes.size() && i < static_cast<size_t>(LOGO_BYTES); i++) {
        bool visible = i < 8000 || (i >= 8192 && i < 16192);
        if (visible && bytes[i] != bytes[0]) flat = false;
    }
    if (flat) report(name, 0, "every visible byte is the same: the logo is one flat colour");
}

bool in_gap(unsigned offset) { return (offset >= 8000 && offset < 8192) || (offset >= 16192 && offset < 16384); }

void check_graph(const char *name)
{
    if (!usable(name)) return;
    std::vector<unsigned char> bytes;
    read_bytes(name, bytes);
    size_t records = bytes.size() / 3;
    if (bytes.size() % 3)
        report(name, 0, "%zu bytes: not a whole number of 3-byte records, the last one is cut short", bytes.size());
    if (records > static_cast<size_t>(GRAPH_MAX_RECORDS))
        report(name, 0, "%zu records; only the first %d are painted", records, GRAPH_MAX_RECORDS);
    int beyond = 0, gap = 0;
    for (size_t r = 0; r < records && r < static_cast<size_t>(GRAPH_MAX_RECORDS); r++) {
        unsigned offset = bytes[3 * r] | static_cast<unsigned>(bytes[3 * r + 1]) << 8;
        if (offset >= static_cast<unsigned>(LOGO_BYTES)) {
            if (beyond++ < 3)
                report(name, 0, "record %zu: offset %u lies beyond display memory (16384 bytes)", r + 1, offset);
        } else if (in_gap(offset)) {
            if (gap++ < 3)
                report(name, 0, "record %zu: offset %u lies in the unused bytes after a bank (8000-8191, 16192-16383)",
                       r + 1, offset);
        }
    }
    if (beyond > 3) report(name, 0, "%d more records beyond display memory", beyond - 3);
    if (gap > 3) report(name, 0, "%d more records in the unused bytes", gap - 3);

    load_graph_picture(name);  // as the graph display paints it
    const unsigned char *memory = video_segment(SEGMENT_COLOUR);
    bool black = true;
    for (int i = 0; i < CGA_BYTES; i++)
        if (memory[i]) black = false;
    if (black) report(name, 0, "paints nothing: the picture is black");
    set_video_mode(startup_video_mode);
}

}  // namespace

int main(int argc, char **argv)
{
    const char *dir = nullptr;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--partial") == 0)
            partial = true;
        else if (argv[i][0] == '-' || dir)
            dir = nullptr, i = argc;
        else
            dir = argv[i];
    }
    if (!dir) {
        fprintf(stderr, "usage: vorcheck [--partial] CONTENT_DIR\n");
        return 2;
    }
    if (chdir(dir) != 0) {
        fprintf(stderr, "vorcheck: can't enter %s\n", dir);
        return 2;
    }
    headless_use(3);
    start_up_checks(PROGRAM_VORSTART, HELP_WORK_BUFFERS);
    kit_style = QUESTION_WINDOW_STYLE;  // every text as the question programs write it, "~1" as the degree sign

    for (int f = 1; f <= test_set.files; f++) check_question_file(test_set, f);
    check_key_lengths(test_set);
    check_key_runs();
    for (int p = 1; p <= test_set.passages; p++) check_passage(test_set, p);
    for (const help_rule &rule : help_rules) check_help(rule);
    check_key();
    check_logo();
    for (int g = 1; g <= test_set.graphs; g++) check_graph(test_set.graph_files[g]);
    for (int f = 1; f <= skill_set.files; f++) check_question_file(skill_set, f);
    check_key_lengths(skill_set);
    check_key_runs();
    for (int p = 1; p <= skill_set.passages; p++) check_passage(skill_set, p);
    for (int g = 1; g <= skill_set.graphs; g++) check_graph(skill_set.graph_files[g]);

    platform_end();
    if (problems) {
        printf("vorcheck: %d problem%s in %s\n", problems, problems == 1 ? "" : "s", dir);
        return 1;
    }
    printf("vorcheck: %s: no problems\n", dir);
    return 0;
}
