// What the end-to-end cases of vortest, the Test Mode program, share: the
// real program on a terminal with the shipped content, keys typed as the
// terminal sends them, the screen read as it is shown, and the score file it
// leaves behind.
//
// The program's clock is moved by libfaketime, preloaded into the program only:
// the clock stands still at a time read from a file that the test rewrites, so
// every jump of the clock is exact and costs no waiting. A few cases run on the
// real clock to see it tick by itself.
#pragma once

#include "e2e/base.h"
#include "e2e/kill_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace vortest_e2e {

using namespace e2e;
namespace fs = std::filesystem;

// ---- where things stand on the screen ------------------------------------------
// The frame window spans rows 0-24 and columns 0-78 without a border; a position
// (r, c) inside it is screen position (r + 1, c + 1).
constexpr int NAME_ROW = 1, STUDENT_COL = 3, NAME_COL = 12;
constexpr int CLOCK_ROW = 1, CLOCK_COL = 56, CLOCK_WIDTH = 16;
constexpr int STRIP_TOP = 3, STRIP_ROWS = 6, STRIP_COL = 4, STRIP_WIDTH = 71;  // inside the strip's frame
constexpr int DIGITS_COL = 13, GRAPH_HINT_COL = 25, GRAPH_HINT_WIDTH = 30;  // on NUMBER_ROW
constexpr int TEXT_TOP = TEXT_ROW, TEXT_ROWS = 11, TEXT_WIDTH = 73;
constexpr int BOX_COLS[5] = {3, 9, 15, 21, 27};  // SKIP and the four answers
constexpr int PASSAGE_HINT_ROW = 23, PASSAGE_HINT_COL = 34;
// The pop-up of the help pages and the pager: rows 3-24, columns 4-77, framed.
constexpr int POPUP_TOP = 4, POPUP_COL = 5, PAGE_LINES = 19, PAGER_KEYS_ROW = 23;
// The status window: rows 16-24, columns 10-62, framed; inside from row 17, column 11.
constexpr int STATUS_TOP = 16, STATUS_LEFT = 10, STATUS_RIGHT = 62;
constexpr int STATUS_LINE_ROW = 18, STATUS_LINE_COL = 11;  // the notices
constexpr int STATUS_TIME_COL = 28;                        // the time, on the same row
constexpr int COUNT_ROW = 19, COUNT_COL = 25;              // viewed, answered, skipped
constexpr int STATUS_PROMPT_ROW = 23, CONTINUE_COL = 26, REVIEW_COL = 18;

const char TITLE[] = " VOR SCIENCE - [Test Mode] ";
const char KEY_HINT[] = " <ESC> EXIT :  <F1> HELP :  <F3> PREVIOUS :  <F7> TIME :  <F8> STATUS";
const char PASSAGE_HINT[] = "PASSAGE| Line <↑> <↓>, Full <Home>";
const char GRAPH_HINT[] = " <F9> for GRAPH or SEE MANUAL ";
const char SELECTOR[] = " [ ]   [ ]   [ ]   [ ]   [ ]  :";
const char *const LETTER_ROWS[2] = {" SKIP   A     B     C     D", " SKIP   F     G     H     J"};
const char PAGER_KEYS[] = " <Pg Up> :  <Pg Dn> :  <End> ";
const char CONTINUE[] = "<SPACE BAR> CONTINUE";
const char REVIEW_CHOICE[] = "<SPACE BAR> REVIEW TEST :  <ESC> EXIT";
const char STATUS_TITLE[] = " SESSION STATUS ";
const char TEST_COMPLETED[] = "                 -TEST COMPLETED- ";
const char FIRST_QUESTION[] = "                 -FIRST QUESTION- ";
const char LAST_QUESTION[] = "                  -LAST QUESTION- ";
const char TIME_EXPIRED[] = "                  -TIME EXPIRED-  ";
const char INTRO_LAST_LINE[] = "Press the SPACE BAR to continue.";

const char NAME[] = "Ann Lee";
constexpr int FULL_TIME = 2100;

// The fake clock starts at 2024-01-01 12:00:00 UTC.
constexpr time_t T0 = 1704110400;

// ---- text of the content files as the screen shows it ------------------------------

// The upper half of the PC character set.
const char *const CP437_HIGH[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " ",
};

// One stored line of a content file as the window output shows it: the
// markup characters take no cell, "~1" is the degree sign, the line end goes.
inline std::string shown(const std::string &line)
{
    std::string out;
    for (size_t i = 0; i < line.size(); i++) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (c == '\n' || c == '\r' || c == '{' || c == '}' || c == '@') continue;
        if (c == '~' && i + 1 < line.size() && line[i + 1] == '1') {
            out += "°";
            i++;
            continue;
        }
        if (c >= 128)
            out += CP437_HIGH[c - 128];
        else
            out += static_cast<char>(c);
    }
    return out;
}

// The text as a window of that width shows it: cut at its right edge, blanks after.
inline std::string fitted(const std::string &text, size_t width)
{
    size_t n = 0, i = 0;
    for (; i < text.size(); i++)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && n++ == width) break;
    return padded(text.substr(0, i), width);
}

inline std::vector<std::string> split_lines(const std::string &bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A 3-character number field: blanks skipped, then digits.
inline int field_at(const std::string &line, size_t pos)
{
    size_t i = pos;
    while (i < line.size() && i < pos + 3 && line[i] == ' ') i++;
    int n = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') n = n * 10 + (line[i++] - '0');
    return n;
}

// Fields of a question's header line.
enum header_field {
    TEXT_LINES = 0,
    QUESTION_NUMBER = 6,
    PASSAGE_NUMBER = 12,
    CHOICE_SET = 13,
    GRAPH_NUMBER = 15,
};

// The first (header) line of each question block of a question file, 1-based;
// 0 for a block that is absent.
inline std::vector<int> block_starts(const std::vector<std::string> &lines)
{
    std::vector<int> starts{3};
    int s = 3;
    for (int j = 0; j < 9; j++) {
        int n = field_at(lines.at(0), static_cast<size_t>(3 * j + 3));
        s = n ? s + n : 0;
        starts.push_back(s);
    }
    return starts;
}

inline std::string question_file_name(int q)
{
    char name[32];
    snprintf(name, sizeof name, "vors%02d.dat", (q - 1) / 10 + 5);
    return name;
}

inline std::string passage_file_name(int p)
{
    char name[32];
    snprintf(name, sizeof name, "vors%02d.p1", p);
    return name;
}

inline std::string two_digits(int n)
{
    char text[8];
    snprintf(text, sizeof text, "%2d", n);
    return text;
}

// "TIME LEFT: mm:ss" as the clock shows it.
inline std::string clock_text(int seconds)
{
    char text[32];
    snprintf(text, sizeof text, "TIME LEFT: %2d:%02d", seconds / 60, seconds % 60);
    return text;
}

// The score file: name, time left twice, status, the spare number, the codes.
inline std::string score_file(int time_left, int status, const std::string &codes, const std::string &name = NAME)
{
    char numbers[64];
    snprintf(numbers, sizeof numbers, "\n%04d\n%04d\n%d\n99\n", time_left, time_left, status);
    return name + numbers + codes;
}

// Forty answer codes: the given ones, then zeros.
inline std::string codes(const std::string &first)
{
    return first + std::string(40 - first.size(), '0');
}

// Codes for questions 1 to 39: 1 2 3 4 9 over and over.
const std::string P39 = "123491234912349123491234912349123491234";

// ---- keys ------------------------------------------------------------------------

// ---- the screen --------------------------------------------------------------------

// The box that holds the "X" on the selector row: 0 (SKIP) to 4, -1 for none,
// -2 for more than one.
inline int x_box(const frame &f)
{
    int found = -1;
    for (int b = 0; b < 5; b++)
        if (frame_cell(f, SELECTOR_ROW, BOX_COLS[b]).text == "X") found = found == -1 ? b : -2;
    return found;
}

inline bool question_on_screen(const frame &f, int q, int box)
{
    return frame_text(f, NUMBER_ROW, NUMBER_COL, 10) == "QUESTION: " &&
           frame_text(f, NUMBER_ROW, DIGITS_COL, 2) == two_digits(q) && (box < 0 ? x_box(f) >= 0 : x_box(f) == box);
}

// The same text and colours in every cell, but for the listed rectangles
// (row, first column, count).
struct area {
    int row, col, count;
};
inline ::testing::AssertionResult same_screen(const frame &expected, const frame &actual, const std::vector<area> &except = {})
{
    for (int r = 0; r < expected.rows; r++)
        for (int c = 0; c < expected.cols; c++) {
            bool skipped = false;
            for (const area &a : except)
                if (r == a.row && c >= a.col && c < a.col + a.count) skipped = true;
            if (skipped) continue;
            const cell &e = frame_cell(expected, r, c), &a = frame_cell(actual, r, c);
            if (e.text != a.text || e.fg != a.fg || e.bg != a.bg || e.reverse != a.reverse || e.bold != a.bold)
                return ::testing::AssertionFailure() << "row " << r << " column " << c << " differs (\"" << e.text
                                                     << "\" colour " << e.fg << " expected, \"" << a.text
                                                     << "\" colour " << a.fg << " shown); expected:\n"
                                                     << frame_dump(expected) << "shown:\n" << frame_dump(actual);
        }
    return ::testing::AssertionSuccess();
}

// Every non-blank cell of count cells from (row, col) has the colour.
inline ::testing::AssertionResult coloured(const frame &f, int row, int col, int count, int colour)
{
    for (int c = col; c < col + count; c++) {
        const cell &x = frame_cell(f, row, c);
        if (x.text != " " && x.fg != colour)
            return ::testing::AssertionFailure() << "row " << row << " column " << c << " (\"" << x.text
                                                 << "\") has colour " << x.fg << ", not " << colour << "\n"
                                                 << frame_dump(f);
    }
    return ::testing::AssertionSuccess();
}

struct file_identity {
    bool exists = false;
    ino_t inode = 0;
    struct timespec modified = {0, 0};
};
inline file_identity identity(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return {};
    return {true, st.st_ino, st.st_mtim};
}

// A line of the passages the strip and pager cases write: passage p of n + 1
// lines, line i.
inline std::string passage_text(int p, int n, int i)
{
    if (i == 1) return std::to_string(n) + "   passage " + std::to_string(p) + ", title line 1";
    return "passage " + std::to_string(p) + ", line " + std::to_string(i);
}

// ---- the fixture -----------------------------------------------------------------------

class Vortest : public program_test {
public:
    std::string top;  // the case's folder: the working directory and the clock file
    std::string clock_path;
    std::string program = VORTEST_PROGRAM;  // what start() runs
    std::vector<std::string> program_args;  // and its arguments
    bool terminal_answers = true;          // false: a terminal that answers no query

    void SetUp() override
    {
        ASSERT_TRUE(make_dir("vortest-e2e"));
        top = dir;
        dir = top + "/work";  // the program's working directory
        clock_path = top + "/clock";
        fs::create_directory(dir);
        copy_regular_files(VOR_CONTENT_DIR, dir);
        set_clock(T0);
    }

    void TearDown() override
    {
        stop_session(s);
        remove_dir(top);
    }

    // ---- files

    void write_scores(int time_left, const std::string &answer_codes, int status = 1) const
    {
        write_file("ss_vor.dat", score_file(time_left, status, answer_codes));
    }

    // Gives the score file an old modification time, so that any write shows.
    void age_score_file() const
    {
        struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        utimensat(AT_FDCWD, path("ss_vor.dat").c_str(), times, 0);
    }

    // The stored lines of a content file in the working directory.
    std::vector<std::string> content_lines(const std::string &name) const { return split_lines(read_file(name)); }

    void write_lines(const std::string &name, const std::vector<std::string> &lines) const
    {
        std::string bytes;
        for (const std::string &l : lines) bytes += l + "\n";
        write_file(name, bytes);
    }

    // The header line and the text of test question q.
    struct block {
        std::string header;
        std::vector<std::string> text;
    };
    block question_block(int q) const
    {
        std::vector<std::string> lines = content_lines(question_file_name(q));
        int start = block_starts(lines).at(static_cast<size_t>((q - 1) % 10));
        block b;
        b.header = lines.at(static_cast<size_t>(start - 1));
        int n = field_at(b.header, 3 * TEXT_LINES);
        for (int i = 0; i < n; i++) b.text.push_back(lines.at(static_cast<size_t>(start + i)));
        return b;
    }
    int header(int q, header_field f) const { return field_at(question_block(q).header, 3 * static_cast<size_t>(f)); }

    // Rewrites one header field of question q in its question file.
    void set_header(int q, header_field f, int value) const
    {
        std::string name = question_file_name(q);
        std::vector<std::string> lines = content_lines(name);
        int start = block_starts(lines).at(static_cast<size_t>((q - 1) % 10));
        char text[8];
        snprintf(text, sizeof text, "%3d", value);
        lines.at(static_cast<size_t>(start - 1)).replace(3 * static_cast<size_t>(f), 3, text);
        write_lines(name, lines);
    }

    // Cuts the question file that holds question q down to its first n blocks:
    // the count of block n - 1 and every count after it become 0.
    void keep_blocks(int q, int n) const
    {
        std::string name = question_file_name(q);
        std::vector<std::string> lines = content_lines(name);
        int end = block_starts(lines).at(static_cast<size_t>(n)) - 1;  // the last line of block n - 1
        for (int j = n - 1; j < 9; j++) lines.at(0).replace(static_cast<size_t>(3 * j + 3), 3, "  0");
        lines.resize(static_cast<size_t>(end));
        write_lines(name, lines);
    }

    // A passage of n + 1 lines, each telling its number.
    void write_passage(int p, int n) const
    {
        std::vector<std::string> lines;
        for (int i = 1; i <= n + 1; i++) lines.push_back(passage_text(p, n, i));
        write_lines(passage_file_name(p), lines);
    }

    // The lines of help page `page` of the help file.
    std::vector<std::string> help_page(int page) const
    {
        std::vector<std::string> lines = content_lines("vor_s.hlp");
        int first = field_at(lines.at(0), static_cast<size_t>(3 * page));
        int last = field_at(lines.at(0), static_cast<size_t>(27 + 3 * page));
        std::vector<std::string> out;
        for (int n = first; n <= last; n++) out.push_back(lines.at(static_cast<size_t>(n - 1)));
        return out;
    }

    // ---- the clock

    std::string preload;  // a library preloaded before the fake clock's

    // The fake clock: the program reads this time until it is set again.
    void set_clock(time_t t) const
    {
        struct tm parts;
        gmtime_r(&t, &parts);
        char text[64];
        strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S\n", &parts);
        std::string tmp = clock_path + ".new";
        write_bytes(tmp, text);
        fs::rename(tmp, clock_path);  // never seen half written
    }
    // For a test whose clock started at T0 with start_left seconds: the clock
    // when left seconds remain.
    void set_time_left(int start_left, int left) const { set_clock(T0 + start_left - left); }

    std::vector<std::string> fake_clock_environment() const
    {
        const char *asan = getenv("ASAN_OPTIONS");
        return {"LD_PRELOAD=" + (preload.empty() ? std::string() : preload + ":") + FAKETIME_LIBRARY,
                "FAKETIME_TIMESTAMP_FILE=" + clock_path,
                "FAKETIME_NO_CACHE=1",  // the monotonic clock, which the test's time is read from, moves too
                "FAKETIME",               // would win over the file
                "TZ=UTC",
                // the preloaded library comes before the sanitizer's run-time
                std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                    "verify_asan_link_order=0"};
    }

    // ---- the session

    ::testing::AssertionResult start(bool fake_clock = true, const std::vector<std::string> &extra = {})
    {
        if (fake_clock && access(FAKETIME_LIBRARY, R_OK) != 0)
            return ::testing::AssertionFailure() << FAKETIME_LIBRARY << " is missing: install libfaketime";
        launch l;
        l.program = program;
        l.args = program_args;
        l.directory = dir;
        l.answers_queries = terminal_answers;
        if (fake_clock) l.environment = fake_clock_environment();
        for (const std::string &e : extra) l.environment.push_back(e);
        if (!start_session(s, l)) return ::testing::AssertionFailure() << s.error;
        return ::testing::AssertionSuccess();
    }

    // Waits until pred holds and the output has paused with it still holding.
    ::testing::AssertionResult settled(const std::function<bool(const frame &)> &pred, const std::string &what,
                                       int timeout_ms = DEFAULT_TIMEOUT_MS)
    {
        long long deadline = now_ns() + static_cast<long long>(timeout_ms) * 1000000;
        for (;;) {
            int left = static_cast<int>((deadline - now_ns()) / 1000000);
            if (!wait_until(s, [&](const session &t) { return pred(capture(t)); }, what, left > 0 ? left : 0) ||
                !wait_quiet(s))
                return ::testing::AssertionFailure() << s.error;
            if (pred(capture(s))) return ::testing::AssertionSuccess();
        }
    }

    // The rows of a pop-up page: lines (as stored) from row POPUP_TOP, then
    // blank rows up to rows in all.
    static bool popup_shows(const frame &f, const std::vector<std::string> &lines, int rows)
    {
        for (int r = 0; r < rows; r++) {
            std::string expected = r < static_cast<int>(lines.size()) ? shown(lines[static_cast<size_t>(r)]) : "";
            if (frame_text(f, POPUP_TOP + r, POPUP_COL, 72) != fitted(expected, 72)) return false;
        }
        return true;
    }

    ::testing::AssertionResult help_shown(int page)
    {
        std::vector<std::string> lines = help_page(page);
        return settled([&](const frame &f) { return popup_shows(f, lines, 20); },
                       "help page " + std::to_string(page));
    }

    // The introduction page, waiting for the Space bar.
    ::testing::AssertionResult intro() { return help_shown(0); }

    // Question q on the screen with the "X" in box (any box when box < 0).
    ::testing::AssertionResult question(int q, int box = -1, int timeout_ms = DEFAULT_TIMEOUT_MS)
    {
        return settled([&](const frame &f) { return question_on_screen(f, q, box); },
                       "question " + std::to_string(q) + (box >= 0 ? " with the X in box " + std::to_string(box) : ""),
                       timeout_ms);
    }

    // Starts the program, passes the introduction and waits for question q.
    ::testing::AssertionResult begin(int q, bool fake_clock = true, const std::vector<std::string> &extra = {})
    {
        ::testing::AssertionResult r = start(fake_clock, extra);
        if (!r) return r;
        if (!(r = intro())) return r;
        act({SPACE});
        return question(q);
    }

    // Waits for the clock display to read the time.
    ::testing::AssertionResult clock_shows(int seconds, int timeout_ms = 3000)
    {
        std::string expected = padded(clock_text(seconds), CLOCK_WIDTH);
        return settled([&](const frame &f) { return frame_text(f, CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH) == expected; },
                       "the clock to show " + clock_text(seconds), timeout_ms);
    }

    // The status window with one of its notices.
    ::testing::AssertionResult notice(const char *message, int timeout_ms = DEFAULT_TIMEOUT_MS)
    {
        return settled([&](const frame &f) { return frame_text(f, STATUS_LINE_ROW, STATUS_LINE_COL, 34) == message; },
                       std::string("the notice \"") + message + "\"", timeout_ms);
    }

    // Moves the X to box 1 and back to SKIP, waiting for each: every key sent
    // before has been read by then.
    ::testing::AssertionResult sync_on_selector(int q)
    {
        act({RIGHT});
        ::testing::AssertionResult r = question(q, 1);
        if (!r) return r;
        act({LEFT});
        return question(q, 0);
    }
};

// The strip shows passage lines first to first + 5 (blank beyond last), in cyan;
// line(i) gives the text of line i.
inline ::testing::AssertionResult strip_shows(const frame &f, int first, int last, const std::function<std::string(int)> &line)
{
    for (int r = 0; r < STRIP_ROWS; r++) {
        int i = first + r;
        std::string expected = i > last ? "" : line(i);
        if (frame_text(f, STRIP_TOP + r, STRIP_COL, STRIP_WIDTH) != padded(expected, STRIP_WIDTH))
            return ::testing::AssertionFailure() << "strip row " << r << " is not \"" << expected << "\"\n"
                                                 << frame_dump(f);
        ::testing::AssertionResult c = coloured(f, STRIP_TOP + r, STRIP_COL, STRIP_WIDTH, CYAN);
        if (!c) return c;
    }
    return ::testing::AssertionSuccess();
}

template <typename T>
inline std::string case_name(const ::testing::TestParamInfo<T> &info)
{
    return info.param.name;
}

// The windows that open over the question screen, each as it shows.
inline bool help_open(const frame &f) { return frame_find(f, "TEST MODE - KEYS", nullptr, nullptr); }
inline bool pager_open(const frame &f) { return frame_text(f, PAGER_KEYS_ROW, POPUP_COL, 29) == PAGER_KEYS; }
inline bool status_open(const frame &f)
{
    return frame_text(f, STATUS_LINE_ROW, STATUS_TIME_COL, 10) == "TIME LEFT:" &&
           frame_find(f, " Questions viewed", nullptr, nullptr);
}

// The shipped picture file of graph g.
inline std::string graph_file(int g)
{
    char name[32];
    snprintf(name, sizeof name, "vors%02d.g2", g);
    return std::string(VOR_CONTENT_DIR) + "/" + name;
}

}  // namespace vortest_e2e
