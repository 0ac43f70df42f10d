// vortest, the Test Mode program, as a student meets it: the real program on a
// terminal with the shipped content, keys typed as the terminal sends them, the
// screen read as it is shown, and the score file it leaves behind.
//
// The program's clock is moved by libfaketime, preloaded into the program only:
// the clock stands still at a time read from a file that the test rewrites, so
// every jump of the clock is exact and costs no waiting. A few cases run on the
// real clock to see it tick by itself.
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

using namespace e2e;
namespace fs = std::filesystem;

namespace {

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
std::string shown(const std::string &line)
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
std::string fitted(const std::string &text, size_t width)
{
    size_t n = 0, i = 0;
    for (; i < text.size(); i++)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && n++ == width) break;
    return padded(text.substr(0, i), width);
}

std::vector<std::string> split_lines(const std::string &bytes)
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
int field_at(const std::string &line, size_t pos)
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
std::vector<int> block_starts(const std::vector<std::string> &lines)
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

std::string question_file_name(int q)
{
    char name[32];
    snprintf(name, sizeof name, "vors%02d.dat", (q - 1) / 10 + 5);
    return name;
}

std::string passage_file_name(int p)
{
    char name[32];
    snprintf(name, sizeof name, "vors%02d.p1", p);
    return name;
}

std::string two_digits(int n)
{
    char text[8];
    snprintf(text, sizeof text, "%2d", n);
    return text;
}

// "TIME LEFT: mm:ss" as the clock shows it.
std::string clock_text(int seconds)
{
    char text[32];
    snprintf(text, sizeof text, "TIME LEFT: %2d:%02d", seconds / 60, seconds % 60);
    return text;
}

// The score file: name, time left twice, status, the spare number, the codes.
std::string score_file(int time_left, int status, const std::string &codes, const std::string &name = NAME)
{
    char numbers[64];
    snprintf(numbers, sizeof numbers, "\n%04d\n%04d\n%d\n99\n", time_left, time_left, status);
    return name + numbers + codes;
}

// Forty answer codes: the given ones, then zeros.
std::string codes(const std::string &first)
{
    return first + std::string(40 - first.size(), '0');
}

// Codes for questions 1 to 39: 1 2 3 4 9 over and over.
const std::string P39 = "123491234912349123491234912349123491234";

// ---- keys ------------------------------------------------------------------------

// ---- the screen --------------------------------------------------------------------

// The box that holds the "X" on the selector row: 0 (SKIP) to 4, -1 for none,
// -2 for more than one.
int x_box(const frame &f)
{
    int found = -1;
    for (int b = 0; b < 5; b++)
        if (frame_cell(f, SELECTOR_ROW, BOX_COLS[b]).text == "X") found = found == -1 ? b : -2;
    return found;
}

bool question_on_screen(const frame &f, int q, int box)
{
    return frame_text(f, NUMBER_ROW, NUMBER_COL, 10) == "QUESTION: " &&
           frame_text(f, NUMBER_ROW, DIGITS_COL, 2) == two_digits(q) && (box < 0 ? x_box(f) >= 0 : x_box(f) == box);
}

// The same text and colours in every cell, but for the listed rectangles
// (row, first column, count).
struct area {
    int row, col, count;
};
::testing::AssertionResult same_screen(const frame &expected, const frame &actual, const std::vector<area> &except = {})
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
::testing::AssertionResult coloured(const frame &f, int row, int col, int count, int colour)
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
file_identity identity(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return {};
    return {true, st.st_ino, st.st_mtim};
}

// A line of the passages the strip and pager cases write: passage p of n + 1
// lines, line i.
std::string passage_text(int p, int n, int i)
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
                "FAKETIME_NO_CACHE=1",
                "DONT_FAKE_MONOTONIC=1",  // the terminal's key timing keeps the real clock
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
::testing::AssertionResult strip_shows(const frame &f, int first, int last, const std::function<std::string(int)> &line)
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
std::string case_name(const ::testing::TestParamInfo<T> &info)
{
    return info.param.name;
}

// ---- the introduction and the question screen --------------------------------------

TEST_F(Vortest, IntroductionPageFirstThenQuestionOneWithTheWholeFrame)
{
    write_scores(FULL_TIME, codes(""), 0);
    ASSERT_TRUE(start());
    ASSERT_TRUE(intro());
    frame f = capture(s);
    EXPECT_FALSE(frame_find(f, "TIME LEFT", nullptr, nullptr)) << "the clock starts after the introduction\n"
                                                              << frame_dump(f);
    EXPECT_FALSE(frame_find(f, "QUESTION: ", nullptr, nullptr)) << frame_dump(f);
    // Only the Space bar leaves the page.
    act({ENTER, ESC, typed("a"), typed("s"), F3, F1, DOWN, HOME, END});
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS)) << s.error;
    EXPECT_TRUE(is_running(s)) << screen_dump(s);
    EXPECT_TRUE(same_screen(f, capture(s)));
    act({SPACE});
    ASSERT_TRUE(question(1, 0));
    f = capture(s);
    const std::string dump = frame_dump(f);

    // The frame: the title, the student, the clock.
    int row = -1, col = -1;
    ASSERT_TRUE(frame_find(f, TITLE, &row, &col)) << dump;
    EXPECT_EQ(row, 0) << dump;
    EXPECT_EQ(frame_text(f, NAME_ROW, STUDENT_COL, 9), "STUDENT: ") << dump;
    EXPECT_TRUE(coloured(f, NAME_ROW, STUDENT_COL, 9, LIGHT_GREY));
    EXPECT_EQ(frame_text(f, NAME_ROW, NAME_COL, 8), padded(NAME, 8)) << dump;
    EXPECT_TRUE(coloured(f, NAME_ROW, NAME_COL, 7, CYAN));
    EXPECT_EQ(frame_text(f, CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH), "TIME LEFT: 35:00") << dump;
    EXPECT_TRUE(coloured(f, CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH, LIGHT_RED));

    // The passage strip: lines 2 to 7 of the first passage, framed.
    std::vector<std::string> passage = content_lines(passage_file_name(header(1, PASSAGE_NUMBER)));
    EXPECT_EQ(frame_cell(f, 2, 3).text, "┌") << dump;
    EXPECT_EQ(frame_cell(f, 9, 75).text, "┘") << dump;
    EXPECT_TRUE(strip_shows(f, 2, 99, [&](int i) { return shown(passage.at(static_cast<size_t>(i - 1))); }));

    // The question number, and no graph hint on a question without a graph.
    EXPECT_EQ(frame_text(f, NUMBER_ROW, NUMBER_COL, 10), "QUESTION: ") << dump;
    EXPECT_TRUE(coloured(f, NUMBER_ROW, NUMBER_COL, 10, LIGHT_GREY));
    EXPECT_EQ(frame_text(f, NUMBER_ROW, DIGITS_COL, 2), " 1") << dump;
    EXPECT_EQ(frame_cell(f, NUMBER_ROW, DIGITS_COL + 1).fg, YELLOW) << dump;
    ASSERT_EQ(header(1, GRAPH_NUMBER), 0);
    EXPECT_EQ(frame_text(f, NUMBER_ROW, GRAPH_HINT_COL, GRAPH_HINT_WIDTH), std::string(GRAPH_HINT_WIDTH, ' '))
        << dump;

    // The question text in cyan, the rest of its window blank.
    block b = question_block(1);
    ASSERT_LE(b.text.size(), static_cast<size_t>(TEXT_ROWS));
    for (int r = 0; r < TEXT_ROWS; r++) {
        std::string expected = r < static_cast<int>(b.text.size()) ? shown(b.text[static_cast<size_t>(r)]) : "";
        EXPECT_EQ(frame_text(f, TEXT_TOP + r, TEXT_COL, TEXT_WIDTH), padded(expected, TEXT_WIDTH)) << dump;
        EXPECT_TRUE(coloured(f, TEXT_TOP + r, TEXT_COL, TEXT_WIDTH, CYAN));
    }

    // The letter row, the selector with the X on SKIP, the key hints.
    EXPECT_EQ(frame_text(f, LETTER_ROW, 1, 30), padded(LETTER_ROWS[0], 30)) << dump;
    EXPECT_TRUE(coloured(f, LETTER_ROW, 1, 30, LIGHT_GREY));
    EXPECT_EQ(frame_text(f, SELECTOR_ROW, 1, 31), " [X]   [ ]   [ ]   [ ]   [ ]  :") << dump;
    EXPECT_EQ(frame_cell(f, SELECTOR_ROW, BOX_COLS[0]).fg, CYAN);
    EXPECT_TRUE(coloured(f, SELECTOR_ROW, 1, 2, LIGHT_GREY));
    EXPECT_EQ(frame_text(f, PASSAGE_HINT_ROW, PASSAGE_HINT_COL, 34), PASSAGE_HINT) << dump;
    EXPECT_EQ(frame_text(f, KEY_ROW, 0, 80), padded(KEY_HINT, 80)) << dump;

    // Esc: the file keeps the fresh answers, with the status of a test in progress.
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes("")));
    EXPECT_EQ(files().count("ss_vor.dat"), 1u);
    EXPECT_FALSE(s.alternate_screen) << "the terminal was not given back";
    EXPECT_TRUE(s.cursor_visible);
}

TEST_F(Vortest, QuestionTwoUsesTheLettersFGHJ)
{
    write_scores(FULL_TIME, codes("1"));
    ASSERT_TRUE(begin(2));
    frame f = capture(s);
    EXPECT_EQ(frame_text(f, LETTER_ROW, 1, 30), padded(LETTER_ROWS[1], 30)) << frame_dump(f);
    EXPECT_EQ(frame_text(f, NUMBER_ROW, DIGITS_COL, 2), " 2");
    EXPECT_EQ(frame_text(f, TEXT_TOP, TEXT_COL, TEXT_WIDTH), padded(shown(question_block(2).text.at(0)), TEXT_WIDTH));
}

TEST_F(Vortest, GraphHintOnlyOnQuestionsWithAGraph)
{
    write_scores(FULL_TIME, codes("12"));
    ASSERT_TRUE(begin(3));
    for (int q = 3; q <= 10; q++) {
        ASSERT_TRUE(question(q, 0));
        frame f = capture(s);
        if (header(q, GRAPH_NUMBER) > 0) {
            EXPECT_EQ(frame_text(f, NUMBER_ROW, GRAPH_HINT_COL, GRAPH_HINT_WIDTH), GRAPH_HINT)
                << "question " << q << "\n" << frame_dump(f);
            EXPECT_TRUE(coloured(f, NUMBER_ROW, GRAPH_HINT_COL, GRAPH_HINT_WIDTH, LIGHT_MAGENTA));
        } else {
            EXPECT_EQ(frame_text(f, NUMBER_ROW, GRAPH_HINT_COL, GRAPH_HINT_WIDTH), std::string(GRAPH_HINT_WIDTH, ' '))
                << "question " << q << "\n" << frame_dump(f);
        }
        act({ENTER});
    }
}

struct resume_case {
    std::string name;
    std::string file;  // the score file as it is before the run
    int question;      // where the run starts
    int time_left;     // what the clock shows
};
void PrintTo(const resume_case &c, std::ostream *os) { *os << c.name; }

class ResumePoint : public Vortest, public ::testing::WithParamInterface<resume_case> {};

TEST_P(ResumePoint, FirstQuestionWithoutACodeAndTheTimeThatWasLeft)
{
    const resume_case &c = GetParam();
    write_file("ss_vor.dat", c.file);
    ASSERT_TRUE(begin(c.question));
    ASSERT_TRUE(question(c.question, 0)) << "a question not yet seen opens on SKIP";
    ASSERT_TRUE(clock_shows(c.time_left));
    frame f = capture(s);
    EXPECT_TRUE(coloured(f, CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH, LIGHT_RED));
    // The right file and block: the question's own text and letters.
    EXPECT_EQ(frame_text(f, TEXT_TOP, TEXT_COL, TEXT_WIDTH),
              padded(shown(question_block(c.question).text.at(0)), TEXT_WIDTH))
        << frame_dump(f);
    EXPECT_EQ(frame_text(f, LETTER_ROW, 1, 30), padded(LETTER_ROWS[header(c.question, CHOICE_SET)], 30));
    EXPECT_EQ(frame_text(f, LETTER_ROW, 1, 30), padded(LETTER_ROWS[(c.question + 1) % 2], 30))
        << "odd questions use A B C D, even ones F G H J";
    EXPECT_EQ(frame_text(f, NAME_ROW, NAME_COL, 8), padded(NAME, 8));
}

INSTANTIATE_TEST_SUITE_P(
    Vortest, ResumePoint,
    ::testing::Values(
        resume_case{"fresh_file", score_file(2100, 0, codes("")), 1, 2100},
        resume_case{"codes_1_to_16_set", score_file(1500, 1, codes("1234912349123491")), 17, 1500},
        resume_case{"first_file_done", score_file(307, 1, codes("1111111111")), 11, 307},
        resume_case{"gap_at_question_5", score_file(754, 1, "1234" + std::string("0") + std::string(35, '9')), 5, 754},
        resume_case{"only_question_40_left", score_file(60, 1, P39 + "0"), 40, 60},
        resume_case{"only_10_answer_characters", score_file(2100, 1, "1234123412"), 11, 2100},
        resume_case{"dos_line_ends", "Ann Lee\r\n0754\r\n0754\r\n1\r\n99\r\n" + codes("12") + "\r\n", 3, 754},
        resume_case{"tutorial_status_is_not_consulted", score_file(2100, 8, codes("12341234123412341234")), 21,
                    2100},
        resume_case{"one_second_left", score_file(1, 1, codes("99")), 3, 1}),
    case_name<resume_case>);

struct completed_case {
    std::string name;
    std::string answer_codes;
};
void PrintTo(const completed_case &c, std::ostream *os) { *os << c.name; }

class CompletedTest : public Vortest, public ::testing::WithParamInterface<completed_case> {};

TEST_P(CompletedTest, IntroductionThenTestCompletedAndTheFileUntouched)
{
    const std::string before = score_file(1234, 4, GetParam().answer_codes);
    write_file("ss_vor.dat", before);
    age_score_file();
    file_identity was = identity(path("ss_vor.dat"));
    std::set<std::string> files_before = files();
    ASSERT_TRUE(start());
    ASSERT_TRUE(intro());
    act({SPACE});
    ASSERT_TRUE(notice(TEST_COMPLETED));
    frame f = capture(s);
    EXPECT_TRUE(coloured(f, STATUS_LINE_ROW, STATUS_LINE_COL, 34, LIGHT_RED));
    EXPECT_EQ(frame_text(f, STATUS_PROMPT_ROW, CONTINUE_COL, 20), CONTINUE) << frame_dump(f);
    EXPECT_TRUE(frame_find(f, STATUS_TITLE, nullptr, nullptr)) << frame_dump(f);
    EXPECT_FALSE(frame_find(f, "QUESTION: ", nullptr, nullptr)) << "no question is shown\n" << frame_dump(f);
    act({ESC, ENTER, typed("a")});
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS)) << s.error;
    EXPECT_TRUE(is_running(s)) << "only the Space bar closes the notice\n" << screen_dump(s);
    act({SPACE});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), before);
    file_identity now = identity(path("ss_vor.dat"));
    EXPECT_EQ(now.inode, was.inode) << "the file was replaced";
    EXPECT_EQ(now.modified.tv_sec, was.modified.tv_sec) << "the file was written";
    EXPECT_EQ(now.modified.tv_nsec, was.modified.tv_nsec) << "the file was written";
    EXPECT_EQ(files(), files_before);
}

INSTANTIATE_TEST_SUITE_P(Vortest, CompletedTest,
                         ::testing::Values(completed_case{"all_answered", P39 + "4"},
                                           completed_case{"all_skipped", std::string(40, '9')},
                                           completed_case{"tutorial_answers", std::string(40, '5')}),
                         case_name<completed_case>);

// ---- answering ---------------------------------------------------------------------------

struct answer_case {
    std::string name;
    int question;  // 1 (A B C D) or 2 (F G H J)
    std::vector<step> keys;
    char code;  // recorded for the question
};
void PrintTo(const answer_case &c, std::ostream *os) { *os << c.name; }

class Answering : public Vortest, public ::testing::WithParamInterface<answer_case> {};

TEST_P(Answering, RecordsTheCodeAndGoesOnToTheNextQuestion)
{
    const answer_case &c = GetParam();
    const std::string before = c.question == 2 ? "3" : "";
    write_scores(FULL_TIME, codes(before));
    ASSERT_TRUE(begin(c.question));
    act(c.keys);
    ASSERT_TRUE(question(c.question + 1, 0));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes(before + c.code)));
}

INSTANTIATE_TEST_SUITE_P(
    Vortest, Answering,
    ::testing::Values(
        answer_case{"a", 1, {typed("a")}, '1'}, answer_case{"b", 1, {typed("b")}, '2'},
        answer_case{"capital_C", 1, {typed("C")}, '3'}, answer_case{"d", 1, {typed("d")}, '4'},
        answer_case{"s_skips", 1, {typed("s")}, '9'}, answer_case{"capital_S_skips", 1, {typed("S")}, '9'},
        answer_case{"Enter_on_SKIP", 1, {ENTER}, '9'},
        answer_case{"Right_twice_then_Enter", 1, {RIGHT, RIGHT, ENTER}, '2'},
        answer_case{"Space_three_times_then_Enter", 1, {SPACE, SPACE, SPACE, ENTER}, '3'},
        answer_case{"Left_from_SKIP_to_the_last_box", 1, {LEFT, ENTER}, '4'},
        answer_case{"Right_from_the_last_box_to_SKIP", 1, repeat(RIGHT, 5) + std::vector<step>{ENTER}, '9'},
        answer_case{"Space_from_the_last_box_to_SKIP", 1, repeat(SPACE, 5) + std::vector<step>{ENTER}, '9'},
        answer_case{"Left_twice_then_Enter", 1, {LEFT, LEFT, ENTER}, '3'},
        answer_case{"letter_after_moving_the_X", 1, {RIGHT, RIGHT, RIGHT, typed("a")}, '1'},
        answer_case{"s_with_the_X_on_an_answer", 1, {RIGHT, typed("s")}, '9'},
        answer_case{"f_does_nothing_on_A_B_C_D", 1, {typed("f"), typed("b")}, '2'},
        answer_case{"f", 2, {typed("f")}, '1'}, answer_case{"g", 2, {typed("g")}, '2'},
        answer_case{"capital_H", 2, {typed("H")}, '3'}, answer_case{"j", 2, {typed("j")}, '4'},
        answer_case{"s_on_F_G_H_J", 2, {typed("s")}, '9'},
        answer_case{"Right_then_Enter_on_F_G_H_J", 2, {RIGHT, ENTER}, '1'},
        answer_case{"b_does_nothing_on_F_G_H_J", 2, {typed("b"), typed("j")}, '4'}),
    case_name<answer_case>);

struct x_case {
    std::string name;
    std::vector<step> keys;
    int box;
};
void PrintTo(const x_case &c, std::ostream *os) { *os << c.name; }

class MovingTheX : public Vortest, public ::testing::WithParamInterface<x_case> {};

TEST_P(MovingTheX, OneXInCyanInsideItsBrackets)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    act(GetParam().keys);
    ASSERT_TRUE(question(1, GetParam().box));
    frame f = capture(s);
    EXPECT_EQ(frame_cell(f, SELECTOR_ROW, BOX_COLS[GetParam().box]).fg, CYAN) << frame_dump(f);
    for (int b = 0; b < 5; b++) {
        EXPECT_EQ(frame_cell(f, SELECTOR_ROW, BOX_COLS[b] - 1).text, "[") << frame_dump(f);
        EXPECT_EQ(frame_cell(f, SELECTOR_ROW, BOX_COLS[b] + 1).text, "]") << frame_dump(f);
    }
    EXPECT_EQ(frame_text(f, LETTER_ROW, 1, 30), padded(LETTER_ROWS[0], 30)) << "the letter row stays";
}

INSTANTIATE_TEST_SUITE_P(
    Vortest, MovingTheX,
    ::testing::Values(x_case{"nothing_pressed", {}, 0}, x_case{"Right", {RIGHT}, 1}, x_case{"Right_twice", {RIGHT, RIGHT}, 2},
                      x_case{"Right_four_times", repeat(RIGHT, 4), 4}, x_case{"Right_five_times_wraps", repeat(RIGHT, 5), 0},
                      x_case{"Space", {SPACE}, 1}, x_case{"Space_five_times_wraps", repeat(SPACE, 5), 0},
                      x_case{"Left_wraps_to_the_last_box", {LEFT}, 4}, x_case{"Left_twice", {LEFT, LEFT}, 3},
                      x_case{"Left_five_times", repeat(LEFT, 5), 0}, x_case{"Right_then_Left", {RIGHT, LEFT}, 0},
                      x_case{"Space_then_Left", {SPACE, LEFT}, 0}, x_case{"Right_seven_times", repeat(RIGHT, 7), 2}),
    case_name<x_case>);

struct ignored_case {
    std::string name;
    int question;
    std::vector<step> keys;
    std::vector<std::string> environment;
};
void PrintTo(const ignored_case &c, std::ostream *os) { *os << c.name; }

class KeysWithoutMeaning : public Vortest, public ::testing::WithParamInterface<ignored_case> {};

TEST_P(KeysWithoutMeaning, ChangeNothingOnTheQuestion)
{
    const ignored_case &c = GetParam();
    const std::string before = P39.substr(0, static_cast<size_t>(c.question - 1));
    write_scores(FULL_TIME, codes(before));
    ASSERT_TRUE(begin(c.question, true, c.environment));
    frame was = capture(s);
    if (header(c.question, GRAPH_NUMBER) > 0) {
        EXPECT_EQ(frame_text(was, NUMBER_ROW, GRAPH_HINT_COL, GRAPH_HINT_WIDTH), GRAPH_HINT)
            << "the hint shows whether or not pictures can be shown\n" << frame_dump(was);
    }
    act(c.keys);
    ASSERT_TRUE(sync_on_selector(c.question));
    EXPECT_TRUE(same_screen(was, capture(s)));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes(before))) << "no answer was recorded";
}

INSTANTIATE_TEST_SUITE_P(
    Vortest, KeysWithoutMeaning,
    ::testing::Values(
        ignored_case{"F_G_H_J_on_an_A_B_C_D_question", 1, {typed("f"), typed("G"), typed("h"), typed("J")}, {}},
        ignored_case{"A_B_C_D_on_an_F_G_H_J_question", 2, {typed("a"), typed("B"), typed("c"), typed("D")}, {}},
        ignored_case{"other_characters", 1, {typed("x"), typed("e"), typed("1"), typed("9"), typed("\t"), typed("?")}, {}},
        ignored_case{"other_function_keys", 1, {function_key(2), function_key(4), function_key(5), function_key(6)}, {}},
        ignored_case{"F9_without_a_graph", 1, {F9}, {"VOR_PICTURES=symbols"}},
        ignored_case{"Pg_Up_Pg_Dn_End_outside_the_pager", 1, {PGUP, PGDN, END}, {}},
        ignored_case{"F9_on_a_terminal_without_colours", 4, {F9}, {"TERM=xterm-mono"}}),
    case_name<ignored_case>);

// ---- moving through the test -------------------------------------------------------------

struct back_case {
    std::string name;
    std::string answer_codes;  // the run starts at the first 0
    int from, to;
    int box;  // where the X stands on the earlier question
};
void PrintTo(const back_case &c, std::ostream *os) { *os << c.name; }

class GoingBack : public Vortest, public ::testing::WithParamInterface<back_case> {};

TEST_P(GoingBack, F3ShowsThePreviousQuestionWithItsAnswerSelected)
{
    const back_case &c = GetParam();
    write_scores(FULL_TIME, c.answer_codes);
    ASSERT_TRUE(begin(c.from));
    act({F3});
    ASSERT_TRUE(question(c.to, c.box));
    frame f = capture(s);
    EXPECT_EQ(frame_text(f, TEXT_TOP, TEXT_COL, TEXT_WIDTH), padded(shown(question_block(c.to).text.at(0)), TEXT_WIDTH))
        << frame_dump(f);
    EXPECT_EQ(frame_text(f, LETTER_ROW, 1, 30), padded(LETTER_ROWS[header(c.to, CHOICE_SET)], 30));
    // Enter keeps the answer and goes forward again.
    act({ENTER});
    ASSERT_TRUE(question(c.from, 0));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, c.answer_codes));
}

INSTANTIATE_TEST_SUITE_P(
    Vortest, GoingBack,
    ::testing::Values(back_case{"from_11_to_10_across_files", codes("1234912343"), 11, 10, 3},
                      back_case{"from_3_to_a_skipped_2", codes("19"), 3, 2, 0},
                      back_case{"from_21_to_20", codes("12349123491234912344"), 21, 20, 4},
                      back_case{"from_31_to_30", codes("123491234912349123491234912341"), 31, 30, 1},
                      back_case{"from_40_to_39", P39 + "0", 40, 39, 4}),
    case_name<back_case>);

TEST_F(Vortest, F3TwiceGoesBackTwoQuestions)
{
    write_scores(FULL_TIME, codes("1234912342"));
    ASSERT_TRUE(begin(11));
    act({F3});
    ASSERT_TRUE(question(10, 2));
    act({F3});
    ASSERT_TRUE(question(9, 4));
    act({typed("b")});  // a new answer replaces the old one
    ASSERT_TRUE(question(10, 2));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes("1234912322")));
}

TEST_F(Vortest, F3OnQuestionOneShowsFirstQuestionThenQuestionOneAgain)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    frame was = capture(s);
    act({F3});
    ASSERT_TRUE(notice(FIRST_QUESTION));
    frame f = capture(s);
    EXPECT_TRUE(coloured(f, STATUS_LINE_ROW, STATUS_LINE_COL, 34, LIGHT_RED));
    EXPECT_EQ(frame_text(f, STATUS_PROMPT_ROW, CONTINUE_COL, 20), CONTINUE) << frame_dump(f);
    act({ESC, ENTER, typed("a"), F3});
    EXPECT_TRUE(is_running(s));
    EXPECT_TRUE(notice(FIRST_QUESTION)) << "only the Space bar closes the notice";
    act({SPACE});
    ASSERT_TRUE(question(1, 0));
    EXPECT_TRUE(same_screen(was, capture(s)));
    act({typed("b")});
    ASSERT_TRUE(question(2, 0));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes("2")));
}

struct last_case {
    std::string name;
    step answer;  // on question 40
    char code;
};
void PrintTo(const last_case &c, std::ostream *os) { *os << c.name; }

class PastQuestion40 : public Vortest, public ::testing::WithParamInterface<last_case> {};

TEST_P(PastQuestion40, LastQuestionThenEscWritesStatus4)
{
    write_scores(FULL_TIME, P39 + "0");
    ASSERT_TRUE(begin(40));
    act({GetParam().answer});
    ASSERT_TRUE(notice(LAST_QUESTION));
    frame f = capture(s);
    EXPECT_TRUE(coloured(f, STATUS_LINE_ROW, STATUS_LINE_COL, 34, LIGHT_RED));
    EXPECT_EQ(frame_text(f, STATUS_PROMPT_ROW, REVIEW_COL, 37), REVIEW_CHOICE) << frame_dump(f);
    act({ENTER, typed("a"), F3});
    EXPECT_TRUE(is_running(s));
    EXPECT_TRUE(notice(LAST_QUESTION));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 4, P39 + GetParam().code));
}

INSTANTIATE_TEST_SUITE_P(Vortest, PastQuestion40,
                         ::testing::Values(last_case{"answered_J", typed("j"), '4'},
                                           last_case{"answered_G", typed("G"), '2'},
                                           last_case{"skipped_with_s", typed("s"), '9'},
                                           last_case{"skipped_with_Enter", ENTER, '9'}),
                         case_name<last_case>);

TEST_F(Vortest, SpaceAtLastQuestionReviewsFromQuestionOneWithTheAnswersSelected)
{
    write_scores(FULL_TIME, P39 + "0");
    ASSERT_TRUE(begin(40));
    act({typed("h")});
    ASSERT_TRUE(notice(LAST_QUESTION));
    act({SPACE});
    // P39 begins 1 2 3 4 9: boxes 1 2 3 4 and SKIP.
    ASSERT_TRUE(question(1, 1));
    frame f = capture(s);
    EXPECT_EQ(frame_text(f, TEXT_TOP, TEXT_COL, TEXT_WIDTH), padded(shown(question_block(1).text.at(0)), TEXT_WIDTH))
        << frame_dump(f);
    act({ENTER});
    ASSERT_TRUE(question(2, 2));
    act({ENTER});
    ASSERT_TRUE(question(3, 3));
    act({typed("s")});  // an answer can be changed to a skip in the review
    ASSERT_TRUE(question(4, 4));
    act({ENTER});
    ASSERT_TRUE(question(5, 0));
    act({typed("a")});  // and a skip to an answer
    ASSERT_TRUE(question(6, 1));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    std::string expected = P39 + "3";
    expected[2] = '9';
    expected[4] = '1';
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 4, expected));
}

TEST_F(Vortest, SkippingEveryQuestionWalksTheWholeTestInOrder)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    for (int q = 1; q <= 40; q++) {
        ASSERT_TRUE(question(q, 0));
        frame f = capture(s);
        EXPECT_EQ(frame_text(f, TEXT_TOP, TEXT_COL, TEXT_WIDTH), padded(shown(question_block(q).text.at(0)), TEXT_WIDTH))
            << "question " << q << "\n" << frame_dump(f);
        EXPECT_EQ(frame_text(f, LETTER_ROW, 1, 30), padded(LETTER_ROWS[(q + 1) % 2], 30)) << "question " << q;
        act({ENTER});
    }
    ASSERT_TRUE(notice(LAST_QUESTION));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 4, std::string(40, '9')));
}

TEST_F(Vortest, EscAt1234LeftWrites0754AndTheNextRunResumesThere)
{
    write_scores(FULL_TIME, codes("123491234912349123491234"));
    ASSERT_TRUE(begin(25));
    set_time_left(FULL_TIME, 754);
    ASSERT_TRUE(clock_shows(754));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(754, 1, codes("123491234912349123491234")));
    EXPECT_FALSE(s.alternate_screen);

    ASSERT_TRUE(begin(25));
    ASSERT_TRUE(question(25, 0));
    ASSERT_TRUE(clock_shows(754));
}

// Every answer is saved the moment it is given: killed at random moments of a
// walk, the program never loses one, and the next run begins after the last.
TEST_F(Vortest, KilledAtRandomMomentsItLosesNoAnswerAndResumesAfterTheLast)
{
    ASSERT_EQ(access(FAKETIME_LIBRARY, R_OK), 0) << FAKETIME_LIBRARY << " is missing: install libfaketime";
    launch l;
    l.program = VORTEST_PROGRAM;
    l.directory = dir;
    l.environment = fake_clock_environment();
    kill_walk_result r = kill_walk(l, 50, 20261225);
    EXPECT_EQ(r.first_failure, "");
    EXPECT_EQ(r.kills, 50);
    EXPECT_EQ(r.answers_lost, 0);
    EXPECT_EQ(r.torn_files, 0);
    EXPECT_EQ(r.wrong_resumes, 0);
    EXPECT_GE(r.answers_recorded, 50) << "the walk answered too little to tell";
    // the next write clears whatever temporary files the kills left
    ASSERT_TRUE(begin(static_cast<int>(walk_score_codes(read_file("ss_vor.dat")).find('0')) + 1));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    for (const std::string &name : files()) EXPECT_NE(name.compare(0, 11, "ss_vor.dat."), 0) << name;
}

TEST_F(Vortest, AReadOnlyScoreFileIsRefusedBeforeTheFirstQuestion)
{
    write_scores(FULL_TIME, codes("12"));
    ASSERT_EQ(chmod(path("ss_vor.dat").c_str(), 0444), 0);
    const std::string before = read_file("ss_vor.dat");
    ASSERT_TRUE(start());
    ASSERT_TRUE(ends_with(FAILED));
    EXPECT_TRUE(screen_contains(s, "ERROR : can't open file WRITE_SCORES")) << screen_dump(s);
    EXPECT_EQ(read_file("ss_vor.dat"), before);
}

TEST_F(Vortest, StartedAloneItTakesTheFoldersLockAndRefusesOneHeldByAnother)
{
    write_scores(FULL_TIME, codes("12"));
    age_score_file();
    const std::string before = read_file("ss_vor.dat");
    // another copy of the suite, as its lock file shows it
    int held = open(path("ss_vor.lck").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(write(held, "4321\n", 5), 5);
    ASSERT_TRUE(start());
    ASSERT_TRUE(ends_with(FAILED));
    EXPECT_TRUE(screen_contains(s, "VOR SCIENCE is already running in this folder (process 4321).")) << screen_dump(s);
    EXPECT_FALSE(s.entered_alternate_screen);
    EXPECT_EQ(read_file("ss_vor.dat"), before);
    EXPECT_EQ(identity(path("ss_vor.dat")).modified.tv_sec, 1000000000) << "the score file was written";
    stop_session(s);

    // once that copy has gone, the lock is free: Test Mode takes it and holds it
    close(held);
    ASSERT_TRUE(begin(3));
    held = open(path("ss_vor.lck").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    EXPECT_NE(flock(held, LOCK_EX | LOCK_NB), 0) << "Test Mode runs without the lock";
    close(held);
    EXPECT_EQ(read_file("ss_vor.lck"), std::to_string(s.pid) + "\n");
}

// An endless or blocking input in a file's place: the program stops at once
// with the reader's message, as for a damaged file, instead of reading on at
// full speed or waiting at the open.
TEST_F(Vortest, AnEndlessOrBlockingInputStopsItAtOnce)
{
    struct input_case {
        const char *file;
        const char *message;
        bool fifo;  // else a link to /dev/zero
    };
    const input_case cases[] = {
        {"ss_vor.dat", "ERROR : I/O error READ_SCORES", false},
        {"ss_vor.dat", "ERROR : I/O error READ_SCORES", true},
        {"vors05.dat", "ERROR : I/O error READ_FILE", true},
        {"vors05.dat", "ERROR : I/O error READ_FILE", false},
    };
    for (const input_case &c : cases) {
        write_scores(FULL_TIME, codes(""));
        fs::remove(path(c.file));
        if (c.fifo)
            ASSERT_EQ(mkfifo(path(c.file).c_str(), 0644), 0);
        else
            fs::create_symlink("/dev/zero", path(c.file));
        ASSERT_TRUE(start());
        if (std::string(c.file) != "ss_vor.dat") {
            ASSERT_TRUE(intro());
            act({SPACE});
        }
        ASSERT_TRUE(ends_with(FAILED)) << c.file << (c.fifo ? " as a FIFO" : " -> /dev/zero");
        EXPECT_TRUE(screen_contains(s, c.message)) << screen_dump(s);
        stop_session(s);
        fs::remove(path(c.file));
        copy_regular_files(VOR_CONTENT_DIR, dir);
    }
}

struct short_file_case {
    std::string name;
    bool review;  // Space at the choice, then Esc on question 1
};
void PrintTo(const short_file_case &c, std::ostream *os) { *os << c.name; }

class ShortLastFile : public Vortest, public ::testing::WithParamInterface<short_file_case> {};

TEST_P(ShortLastFile, EndsTheTestAfterItsLastBlock)
{
    keep_blocks(31, 5);  // questions 31 to 35 only
    const std::string before = P39.substr(0, 34);
    write_scores(FULL_TIME, codes(before));
    ASSERT_TRUE(begin(35));
    act({typed("c")});
    ASSERT_TRUE(notice(LAST_QUESTION));
    EXPECT_EQ(text_at(s, STATUS_PROMPT_ROW, REVIEW_COL, 37), REVIEW_CHOICE);
    if (GetParam().review) {
        act({SPACE});
        ASSERT_TRUE(question(1, 1));
    }
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    // Question 40 has no code: the status is that of a test in progress.
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes(before + "3")));
}

INSTANTIATE_TEST_SUITE_P(Vortest, ShortLastFile,
                         ::testing::Values(short_file_case{"Esc_at_the_choice", false},
                                           short_file_case{"review_then_Esc", true}),
                         case_name<short_file_case>);

// ---- the passage strip and the pager --------------------------------------------------
// The cases write their own passages: passage 1 (questions 1 to 3) of 41 lines,
// passage 2 (questions 4 to 6) of 19 lines, passage 3 (questions 7 to 9) of 5.

constexpr int PASSAGE_N[4] = {0, 40, 18, 4};

void write_test_passages(const Vortest &t)
{
    for (int p = 1; p <= 3; p++) t.write_passage(p, PASSAGE_N[p]);
}

// The passage of question q among those, and the codes that start a run there.
int passage_of(int q) { return (q - 1) / 3 + 1; }
std::string codes_before(int q) { return codes(P39.substr(0, static_cast<size_t>(q - 1))); }

// A passage shorter than the strip shows lines up to N only (the initial strip
// stops at line N, and only the Up arrow draws further lines).
::testing::AssertionResult strip_of(const frame &f, int p, int first)
{
    int n = PASSAGE_N[p];
    return strip_shows(f, first, n < 7 ? n : n + 1, [&](int i) { return passage_text(p, n, i); });
}

struct strip_case {
    std::string name;
    int question;  // 1: a passage of 41 lines; 7: a passage of 5 lines
    std::vector<step> keys;
    int first;  // the passage line on the strip's top row afterwards
};
void PrintTo(const strip_case &c, std::ostream *os) { *os << c.name; }

class Strip : public Vortest, public ::testing::WithParamInterface<strip_case> {};

TEST_P(Strip, ScrollsALineAtATimeAndStopsAtTheEnds)
{
    const strip_case &c = GetParam();
    write_test_passages(*this);
    write_scores(FULL_TIME, codes_before(c.question));
    ASSERT_TRUE(begin(c.question));
    ASSERT_TRUE(strip_of(capture(s), passage_of(c.question), 2)) << "the strip opens on lines 2 to 7";
    act(c.keys);
    ASSERT_TRUE(sync_on_selector(c.question));
    frame f = capture(s);
    EXPECT_TRUE(strip_of(f, passage_of(c.question), c.first));
    EXPECT_EQ(frame_cell(f, 2, 3).text, "┌") << "the strip's frame stays\n" << frame_dump(f);
    EXPECT_EQ(frame_cell(f, 9, 3).text, "└") << frame_dump(f);
    EXPECT_EQ(frame_text(f, TEXT_TOP, TEXT_COL, TEXT_WIDTH),
              padded(shown(question_block(c.question).text.at(0)), TEXT_WIDTH))
        << "the question stays\n" << frame_dump(f);
}

INSTANTIATE_TEST_SUITE_P(
    Vortest, Strip,
    ::testing::Values(strip_case{"nothing_pressed", 1, {}, 2}, strip_case{"Up_moves_forward", 1, {UP}, 3},
                      strip_case{"Up_three_times", 1, repeat(UP, 3), 5}, strip_case{"Down_shows_line_1", 1, {DOWN}, 1},
                      strip_case{"Down_stops_at_line_1", 1, repeat(DOWN, 3), 1},
                      strip_case{"Up_until_the_last_line", 1, repeat(UP, 34), 36},
                      strip_case{"Up_stops_at_the_last_line", 1, repeat(UP, 38), 36},
                      strip_case{"Up_to_the_end_then_Down", 1, repeat(UP, 38) + std::vector<step>{DOWN}, 35},
                      strip_case{"Up_then_Down_as_often", 1, repeat(UP, 3) + repeat(DOWN, 3), 2},
                      strip_case{"Down_to_line_1_then_Up", 1, repeat(DOWN, 2) + std::vector<step>{UP}, 2},
                      strip_case{"short_passage", 7, {}, 2}, strip_case{"short_passage_Up_does_nothing", 7, repeat(UP, 3), 2},
                      strip_case{"short_passage_Down", 7, {DOWN}, 1},
                      strip_case{"short_passage_Down_then_Up", 7, {DOWN, DOWN, UP}, 1}),
    case_name<strip_case>);

TEST_F(Vortest, StripStaysForQuestionsOfTheSamePassageAndResetsForANewOne)
{
    write_test_passages(*this);
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    act(repeat(UP, 3));
    ASSERT_TRUE(settled([](const frame &f) { return strip_of(f, 1, 5); }, "the strip on line 5"));
    act({typed("a")});
    ASSERT_TRUE(question(2, 0));
    EXPECT_TRUE(strip_of(capture(s), 1, 5)) << "question 2 shares the passage";
    act({UP});
    ASSERT_TRUE(settled([](const frame &f) { return strip_of(f, 1, 6); }, "the strip on line 6"));
    act({typed("f")});
    ASSERT_TRUE(question(3, 0));
    EXPECT_TRUE(strip_of(capture(s), 1, 6));
    act({typed("a")});
    ASSERT_TRUE(question(4, 0));
    EXPECT_TRUE(strip_of(capture(s), 2, 2)) << "question 4 has a passage of its own";
    act({UP});
    ASSERT_TRUE(settled([](const frame &f) { return strip_of(f, 2, 3); }, "the second passage on line 3"));
    act({F3});
    ASSERT_TRUE(question(3, 1));
    EXPECT_TRUE(strip_of(capture(s), 1, 2)) << "the first passage is shown from its start again";
}

TEST_F(Vortest, StripShowsTheShippedPassageAsWritten)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    std::vector<std::string> passage = content_lines(passage_file_name(header(1, PASSAGE_NUMBER)));
    auto line = [&](int i) { return shown(passage.at(static_cast<size_t>(i - 1))); };
    act({DOWN});
    ASSERT_TRUE(settled([&](const frame &f) { return strip_shows(f, 1, 99, line); }, "the passage from line 1"));
    act(repeat(UP, 4));
    ASSERT_TRUE(settled([&](const frame &f) { return strip_shows(f, 5, 99, line); }, "the passage from line 5"));
}

struct pager_case {
    std::string name;
    int question;  // 1: 41 lines; 4: 19 lines
    std::vector<step> keys;  // after Home
    int first, last;
};
void PrintTo(const pager_case &c, std::ostream *os) { *os << c.name; }

class Pager : public Vortest, public ::testing::WithParamInterface<pager_case> {};

bool pager_shows(const frame &f, int p, int first, int last)
{
    std::vector<std::string> lines;
    for (int i = first; i <= last; i++) lines.push_back(passage_text(p, PASSAGE_N[p], i));
    return Vortest::popup_shows(f, lines, PAGE_LINES) &&
           frame_text(f, PAGER_KEYS_ROW, POPUP_COL, 72) == padded(PAGER_KEYS, 72);
}

TEST_P(Pager, ShowsPagesOf19LinesAndEndRestoresTheScreen)
{
    const pager_case &c = GetParam();
    const int p = passage_of(c.question);
    write_test_passages(*this);
    write_scores(FULL_TIME, codes_before(c.question));
    ASSERT_TRUE(begin(c.question));
    act({UP});  // the strip is not where it started
    ASSERT_TRUE(settled([&](const frame &f) { return strip_of(f, p, 3); }, "the strip on line 3"));
    frame was = capture(s);
    act({HOME});
    ASSERT_TRUE(settled([&](const frame &f) { return pager_shows(f, p, 1, std::min(19, PASSAGE_N[p] + 1)); },
                        "the first page"));
    act(c.keys);
    ASSERT_TRUE(settled([&](const frame &f) { return pager_shows(f, p, c.first, c.last); },
                        "lines " + std::to_string(c.first) + " to " + std::to_string(c.last)));
    frame f = capture(s);
    for (int r = 0; r <= c.last - c.first; r++) EXPECT_TRUE(coloured(f, POPUP_TOP + r, POPUP_COL, 72, CYAN));
    EXPECT_TRUE(is_running(s));
    act({END});
    ASSERT_TRUE(settled([&](const frame &g) { return question_on_screen(g, c.question, 0); }, "the question"));
    EXPECT_TRUE(same_screen(was, capture(s)));
}

const std::vector<step> KEYS_THE_PAGER_IGNORES = {ESC, typed("a"), ENTER, SPACE, UP, DOWN, LEFT, RIGHT, F1, F3, F8, HOME};

INSTANTIATE_TEST_SUITE_P(
    Vortest, Pager,
    ::testing::Values(pager_case{"first_page", 1, {}, 1, 19}, pager_case{"Pg_Up_is_the_next_page", 1, {PGUP}, 20, 38},
                      pager_case{"last_page_ends_at_the_last_line", 1, {PGUP, PGUP}, 39, 41},
                      pager_case{"Pg_Up_on_the_last_page_stays", 1, repeat(PGUP, 4), 39, 41},
                      pager_case{"Pg_Dn_from_the_last_page", 1, {PGUP, PGUP, PGDN}, 20, 38},
                      pager_case{"back_to_the_first_page", 1, {PGUP, PGUP, PGDN, PGDN}, 1, 19},
                      pager_case{"Pg_Dn_on_the_first_page_stays", 1, {PGDN}, 1, 19},
                      pager_case{"Pg_Up_then_Pg_Dn", 1, {PGUP, PGDN}, 1, 19},
                      pager_case{"Pg_Dn_three_times_from_the_last_page", 1, {PGUP, PGUP, PGDN, PGDN, PGDN}, 1, 19},
                      pager_case{"other_keys_are_ignored", 1, KEYS_THE_PAGER_IGNORES, 1, 19},
                      pager_case{"Pg_Up_after_ignored_keys", 1, KEYS_THE_PAGER_IGNORES + std::vector<step>{PGUP}, 20, 38},
                      pager_case{"one_page_passage", 4, {}, 1, 19},
                      pager_case{"one_page_passage_Pg_Up", 4, {PGUP}, 1, 19},
                      pager_case{"one_page_passage_Pg_Dn", 4, {PGDN}, 1, 19}),
    case_name<pager_case>);

TEST_F(Vortest, PagerOpensOnTheFirstPageEveryTime)
{
    write_test_passages(*this);
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    act({HOME, PGUP, PGUP});
    ASSERT_TRUE(settled([](const frame &f) { return pager_shows(f, 1, 39, 41); }, "the last page"));
    act({END});
    ASSERT_TRUE(question(1, 0));
    act({HOME});
    ASSERT_TRUE(settled([](const frame &f) { return pager_shows(f, 1, 1, 19); }, "the first page"));
}

TEST_F(Vortest, PagerShowsTheShippedPassageAsWritten)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    std::vector<std::string> passage = content_lines(passage_file_name(header(1, PASSAGE_NUMBER)));
    const int last = field_at(passage.at(0), 0) + 1;
    ASSERT_GT(last, 38) << "the shipped passage of question 1 has three pages";
    auto lines = [&](int first, int to) {
        return std::vector<std::string>(passage.begin() + first - 1, passage.begin() + std::min(to, last));
    };
    act({HOME});
    ASSERT_TRUE(settled([&](const frame &f) { return Vortest::popup_shows(f, lines(1, 19), PAGE_LINES); }, "page 1"));
    act({PGUP, PGUP});
    ASSERT_TRUE(settled([&](const frame &f) { return Vortest::popup_shows(f, lines(39, 57), PAGE_LINES); }, "page 3"));
}

// ---- the clock -----------------------------------------------------------------------------

TEST_F(Vortest, ClockCountsDownAsTimePasses)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    ASSERT_TRUE(clock_shows(2100));
    EXPECT_TRUE(coloured(capture(s), CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH, LIGHT_RED));
    set_clock(T0 + 1);
    ASSERT_TRUE(clock_shows(2099)) << "no key was pressed";
    set_clock(T0 + 2);
    ASSERT_TRUE(clock_shows(2098));
    set_clock(T0 + 2100 - 307);
    ASSERT_TRUE(clock_shows(307));
    EXPECT_EQ(text_at(s, CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH), "TIME LEFT:  5:07");
    EXPECT_TRUE(coloured(capture(s), CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH, LIGHT_RED));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(307, 1, codes("")));
}

TEST_F(Vortest, ClockTicksOnTheRealClockWithoutAKey)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1, false));
    // The first value shown: the clock may have moved on since the question came.
    // On a busy machine a wake-up may come late and the display skip a
    // second: what counts is that it goes down, by itself, twice.
    auto shown = [](const frame &f) {
        std::string text = frame_text(f, CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH);
        for (int t = 2100; t > 2080; t--)
            if (text == clock_text(t)) return t;
        return -1;
    };
    int shown_seconds = shown(capture(s));
    ASSERT_GE(shown_seconds, 0) << screen_dump(s);
    for (int tick = 0; tick < 2; tick++) {
        int before = shown_seconds;
        ASSERT_TRUE(settled([&](const frame &f) { return shown(f) >= 0 && shown(f) < before; },
                            "the clock to go down from " + clock_text(before), 4000));
        shown_seconds = shown(capture(s));
    }
}

TEST_F(Vortest, F7HidesTheClockAndShowsItAgainWhileTheTimeRunsOn)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    ASSERT_TRUE(clock_shows(2100));
    act({F7});
    auto hidden = [](const frame &f) { return frame_text(f, CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH) == std::string(16, ' '); };
    ASSERT_TRUE(settled(hidden, "16 blanks in place of the clock"));
    set_time_left(FULL_TIME, 2000);
    act({typed("x")});
    ASSERT_TRUE(sync_on_selector(1));  // the clock has been read since
    EXPECT_TRUE(hidden(capture(s))) << screen_dump(s);
    act({F7});
    ASSERT_TRUE(clock_shows(2000));
    EXPECT_TRUE(coloured(capture(s), CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH, LIGHT_RED));
    act({F7});
    ASSERT_TRUE(settled(hidden, "the clock hidden again"));
    set_time_left(FULL_TIME, 1999);
    ASSERT_TRUE(sync_on_selector(1));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(1999, 1, codes(""))) << "the true time left, though hidden";
}

struct status_case {
    std::string name;
    std::string answer_codes;
    int question;             // where the run starts
    std::vector<step> before;  // pressed first
    int at;                   // the question on screen then
    bool hide_clock;
    int viewed, answered, skipped;
};
void PrintTo(const status_case &c, std::ostream *os) { *os << c.name; }

class SessionStatus : public Vortest, public ::testing::WithParamInterface<status_case> {};

TEST_P(SessionStatus, F8ShowsTheTimeAndTheCounts)
{
    const status_case &c = GetParam();
    write_scores(FULL_TIME, c.answer_codes);
    ASSERT_TRUE(begin(c.question));
    act(c.before);
    ASSERT_TRUE(question(c.at, 0));
    set_time_left(FULL_TIME, 1320);
    ASSERT_TRUE(clock_shows(1320));
    if (c.hide_clock) {
        act({F7});
        ASSERT_TRUE(settled([](const frame &f) { return frame_text(f, CLOCK_ROW, CLOCK_COL, 16) == std::string(16, ' '); },
                            "the clock hidden"));
    }
    frame was = capture(s);
    act({F8});
    ASSERT_TRUE(settled([](const frame &f) { return frame_text(f, STATUS_LINE_ROW, STATUS_TIME_COL, 16) == "TIME LEFT: 22:00"; },
                        "the status window with the time"));
    frame f = capture(s);
    const std::string dump = frame_dump(f);
    int row = -1, col = -1;
    ASSERT_TRUE(frame_find(f, STATUS_TITLE, &row, &col)) << dump;
    EXPECT_EQ(row, STATUS_TOP) << dump;
    EXPECT_EQ(frame_cell(f, STATUS_TOP, STATUS_LEFT).text, "╔") << dump;
    EXPECT_EQ(frame_cell(f, 24, STATUS_RIGHT).text, "╝") << dump;
    EXPECT_TRUE(coloured(f, STATUS_LINE_ROW, STATUS_TIME_COL, 16, LIGHT_RED));
    const char *labels[3] = {" Questions viewed    ", " Questions answered  ", " Questions skipped   "};
    const int counts[3] = {c.viewed, c.answered, c.skipped};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(frame_text(f, COUNT_ROW + i, COUNT_COL, 26), labels[i] + std::string("   ") + two_digits(counts[i]))
            << dump;
        EXPECT_TRUE(coloured(f, COUNT_ROW + i, COUNT_COL, 26, LIGHT_MAGENTA));
    }
    EXPECT_EQ(frame_text(f, STATUS_PROMPT_ROW, CONTINUE_COL, 20), CONTINUE) << dump;
    act({ESC, ENTER, typed("a"), F3, F8});
    EXPECT_TRUE(is_running(s));
    EXPECT_TRUE(same_screen(f, capture(s))) << "only the Space bar closes the window";
    act({SPACE});
    ASSERT_TRUE(settled([&](const frame &g) { return question_on_screen(g, c.at, 0); }, "the question again"));
    EXPECT_TRUE(same_screen(was, capture(s)));
}

INSTANTIATE_TEST_SUITE_P(
    Vortest, SessionStatus,
    ::testing::Values(status_case{"nothing_answered", codes(""), 1, {}, 1, false, 0, 0, 0},
                      status_case{"codes_1_9_4", codes("194"), 4, {}, 4, false, 3, 2, 1},
                      status_case{"codes_1_2_9_9", codes("1299"), 5, {}, 5, false, 4, 2, 2},
                      status_case{"code_5_counts_as_answered", codes("59"), 3, {}, 3, false, 2, 1, 1},
                      status_case{"after_answering_and_skipping_here", codes(""), 1, {typed("b"), typed("s")}, 3, false, 2,
                                  1, 1},
                      status_case{"all_but_question_40", P39 + "0", 40, {}, 40, false, 39, 32, 7},
                      status_case{"with_the_clock_hidden", codes("4"), 2, {}, 2, true, 1, 1, 0}),
    case_name<status_case>);

// What is open while the deadline passes.
struct timeout_case {
    std::string name;
    int question;  // where the run starts
    std::vector<std::string> environment;
    bool via_zero;          // the clock shows 0:00 before it runs out
    std::vector<step> open;  // opens a window, or nothing
    std::function<bool(const frame &)> is_open;
    step close;
    int graph;  // the picture file the case needs, or 0
};
void PrintTo(const timeout_case &c, std::ostream *os) { *os << c.name; }

bool help_open(const frame &f) { return frame_find(f, "TEST MODE - KEYS", nullptr, nullptr); }
bool pager_open(const frame &f) { return frame_text(f, PAGER_KEYS_ROW, POPUP_COL, 29) == PAGER_KEYS; }
bool status_open(const frame &f)
{
    return frame_text(f, STATUS_LINE_ROW, STATUS_TIME_COL, 10) == "TIME LEFT:" &&
           frame_find(f, " Questions viewed", nullptr, nullptr);
}
bool graph_4_open(const frame &f) { return picture_words_shown(f, 0, 0, "QUESTION #4"); }

std::string graph_file(int g)
{
    char name[32];
    snprintf(name, sizeof name, "vors%02d.g2", g);
    return std::string(VOR_CONTENT_DIR) + "/" + name;
}

class TimeOut : public Vortest, public ::testing::WithParamInterface<timeout_case> {};

TEST_P(TimeOut, ShowsTimeExpiredAndWritesStatus4WithNoTimeLeft)
{
    const timeout_case &c = GetParam();
    if (c.graph && !fs::exists(graph_file(c.graph))) GTEST_SKIP() << graph_file(c.graph) << " is not there yet";
    const std::string before = codes(P39.substr(0, static_cast<size_t>(c.question - 1)));
    write_scores(FULL_TIME, before);
    ASSERT_TRUE(begin(c.question, true, c.environment));
    if (c.via_zero) {
        set_time_left(FULL_TIME, 0);
        ASSERT_TRUE(clock_shows(0));
        EXPECT_EQ(text_at(s, CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH), "TIME LEFT:  0:00");
        EXPECT_FALSE(screen_contains(s, "-TIME EXPIRED-")) << "the last second is still there";
    }
    if (!c.open.empty()) {
        act(c.open);
        ASSERT_TRUE(settled(c.is_open, "the window open"));
    }
    set_time_left(FULL_TIME, -1);
    if (!c.open.empty()) {
        // The deadline is looked at only while the question waits for a key.
        wait_quiet(s, 1200, 3000);
        EXPECT_TRUE(c.is_open(capture(s))) << screen_dump(s);
        EXPECT_FALSE(screen_contains(s, "-TIME EXPIRED-")) << screen_dump(s);
        act({c.close});
        ASSERT_TRUE(notice(TIME_EXPIRED, 1500)) << "the notice comes at once after returning";
    } else {
        ASSERT_TRUE(notice(TIME_EXPIRED, 2500));
    }
    frame f = capture(s);
    EXPECT_TRUE(coloured(f, STATUS_LINE_ROW, STATUS_LINE_COL, 34, LIGHT_RED));
    EXPECT_EQ(frame_text(f, STATUS_PROMPT_ROW, CONTINUE_COL, 20), CONTINUE) << frame_dump(f);
    // Written before the notice is shown.
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(0, 4, before));
    act({ESC, ENTER, typed("a")});
    EXPECT_TRUE(is_running(s)) << "only the Space bar closes the notice";
    act({SPACE});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(0, 4, before));
}

INSTANTIATE_TEST_SUITE_P(
    Vortest, TimeOut,
    ::testing::Values(timeout_case{"on_a_question_after_0_00", 1, {}, true, {}, nullptr, SPACE, 0},
                      timeout_case{"on_a_question_jumping_past_the_deadline", 1, {}, false, {}, nullptr, SPACE, 0},
                      timeout_case{"while_the_help_page_is_open", 2, {}, false, {F1}, help_open, SPACE, 0},
                      timeout_case{"while_the_pager_is_open", 2, {}, false, {HOME}, pager_open, END, 0},
                      timeout_case{"while_the_status_window_is_open", 2, {}, false, {F8}, status_open, SPACE, 0},
                      timeout_case{"help_page_opened_at_0_00", 2, {}, true, {F1}, help_open, SPACE, 0},
                      timeout_case{"while_the_graph_is_shown", 4, {"VOR_PICTURES=symbols"}, false, {F9}, graph_4_open,
                                   SPACE, 1}),
    case_name<timeout_case>);

TEST_F(Vortest, NoTimeLeftAtStartEndsWithinASecondOfTheFirstQuestion)
{
    write_scores(0, codes("12"));
    ASSERT_TRUE(start(false));  // the real clock
    ASSERT_TRUE(intro());
    act({SPACE});
    ASSERT_TRUE(question(3));
    ASSERT_TRUE(notice(TIME_EXPIRED, 2500));
    EXPECT_EQ(text_at(s, CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH), "TIME LEFT:  0:00") << screen_dump(s);
    act({SPACE});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(0, 4, codes("12")));
}

// ---- the session ended from outside ---------------------------------------------------

struct signal_case {
    std::string name;
    int sig;
    std::string answer_codes;  // before the run
    int question;              // where it starts
    std::vector<step> keys;     // after the clock has moved to 33:20
    std::function<bool(const frame &)> ready;
    int expire;  // the time runs out before the signal: NOT_RUN_OUT, NOTICE_SHOWN or DEADLINE_PASSED
    int time_left, status;
    std::string codes_after;
};
void PrintTo(const signal_case &c, std::ostream *os) { *os << c.name; }

enum { NOT_RUN_OUT, NOTICE_SHOWN, DEADLINE_PASSED };

bool on_question_2(const frame &f) { return question_on_screen(f, 2, 0); }
bool clock_hidden_on_question_2(const frame &f)
{
    return on_question_2(f) && frame_text(f, CLOCK_ROW, CLOCK_COL, 16) == std::string(16, ' ');
}
bool last_question_choice(const frame &f)
{
    return frame_text(f, STATUS_LINE_ROW, STATUS_LINE_COL, 34) == LAST_QUESTION &&
           frame_text(f, STATUS_PROMPT_ROW, REVIEW_COL, 37) == REVIEW_CHOICE;
}

class EndedFromOutside : public Vortest, public ::testing::WithParamInterface<signal_case> {};

TEST_P(EndedFromOutside, WritesTheScoreFileAsEscWouldAndGivesTheTerminalBack)
{
    const signal_case &c = GetParam();
    write_scores(FULL_TIME, c.answer_codes);
    std::set<std::string> files_before = files();
    ASSERT_TRUE(begin(c.question));
    EXPECT_EQ(key_bytes(s, VTERM_KEY_UP), "\x1bOA") << "the program reads the keypad in application mode";
    set_time_left(FULL_TIME, 2000);
    ASSERT_TRUE(clock_shows(2000));
    act(c.keys);
    ASSERT_TRUE(settled(c.ready, "the screen to signal on"));
    if (c.expire == NOTICE_SHOWN) {
        set_time_left(FULL_TIME, 0);
        ASSERT_TRUE(clock_shows(0));
        set_time_left(FULL_TIME, -1);
        ASSERT_TRUE(notice(TIME_EXPIRED, 2500));
    } else if (c.expire == DEADLINE_PASSED) {
        set_time_left(FULL_TIME, -1);  // while a window is open: no notice yet
        wait_quiet(s, 300);
    }
    send_signal(s, c.sig);
    ASSERT_TRUE(wait_exit(s)) << s.error;
    EXPECT_TRUE(s.end.signalled && s.end.status == c.sig)
        << "ended " << (s.end.exited ? "with exit status " : "by signal ") << s.end.status;
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(c.time_left, c.status, c.codes_after));
    EXPECT_EQ(files(), files_before) << "no temporary file is left behind";
    // The terminal as it was before the program.
    EXPECT_FALSE(s.alternate_screen) << "the alternate screen was not left\n" << screen_dump(s);
    EXPECT_TRUE(s.cursor_visible) << "the cursor stays hidden";
    EXPECT_EQ(key_bytes(s, VTERM_KEY_UP), "\x1b[A") << "the keypad stays in application mode";
    struct termios modes;
    ASSERT_EQ(tcgetattr(s.master, &modes), 0);
    EXPECT_TRUE(modes.c_lflag & ECHO) << "typing is not echoed any more";
    EXPECT_TRUE(modes.c_lflag & ICANON) << "lines are not edited any more";
}

INSTANTIATE_TEST_SUITE_P(
    Vortest, EndedFromOutside,
    ::testing::Values(
        signal_case{"SIGHUP_on_a_question", SIGHUP, codes(""), 1, {typed("b")}, on_question_2, NOT_RUN_OUT, 2000, 1, codes("2")},
        signal_case{"SIGTERM_on_a_question", SIGTERM, codes(""), 1, {typed("b")}, on_question_2, NOT_RUN_OUT, 2000, 1,
                    codes("2")},
        signal_case{"SIGTERM_with_the_clock_hidden", SIGTERM, codes(""), 1, {typed("b"), F7}, clock_hidden_on_question_2,
                    NOT_RUN_OUT, 2000, 1, codes("2")},
        signal_case{"SIGTERM_in_the_status_window", SIGTERM, codes(""), 1, {typed("b"), F8}, status_open, NOT_RUN_OUT, 2000, 1,
                    codes("2")},
        signal_case{"SIGHUP_in_the_pager", SIGHUP, codes(""), 1, {typed("b"), HOME}, pager_open, NOT_RUN_OUT, 2000, 1,
                    codes("2")},
        signal_case{"SIGHUP_on_the_help_page", SIGHUP, codes(""), 1, {typed("b"), F1}, help_open, NOT_RUN_OUT, 2000, 1,
                    codes("2")},
        signal_case{"SIGHUP_after_going_back", SIGHUP, codes("3"), 2, {typed("h"), F3}, [](const frame &f) {
                        return question_on_screen(f, 2, 3);
                    }, NOT_RUN_OUT, 2000, 1, codes("33")},
        signal_case{"SIGTERM_at_the_last_question_choice", SIGTERM, P39 + "0", 40, {typed("j")}, last_question_choice,
                    NOT_RUN_OUT, 2000, 4, P39 + "4"},
        signal_case{"SIGHUP_on_the_time_expired_notice", SIGHUP, codes(""), 1, {typed("b")}, on_question_2, NOTICE_SHOWN,
                    0, 4, codes("2")},
        signal_case{"SIGHUP_on_the_help_page_after_the_deadline", SIGHUP, codes(""), 1, {typed("b"), F1}, help_open,
                    DEADLINE_PASSED, 0, 4, codes("2")}),
    case_name<signal_case>);

// ---- damaged or missing files ----------------------------------------------------------

struct damage_case {
    std::string name;
    std::function<void(Vortest &)> damage;
    std::string answer_codes;
    std::vector<step> keys;  // after the introduction; none: the introduction never comes
    std::string message;
    // the codes saved before the failure ("": the score file is not written)
    std::string saved_codes = "";
};
void PrintTo(const damage_case &c, std::ostream *os) { *os << c.name; }

class DamagedFiles : public Vortest, public ::testing::WithParamInterface<damage_case> {};

TEST_P(DamagedFiles, StopWithTheMessage23TimesAndExit99)
{
    const damage_case &c = GetParam();
    write_scores(FULL_TIME, c.answer_codes);
    age_score_file();
    const std::string before = read_file("ss_vor.dat");
    file_identity was = identity(path("ss_vor.dat"));
    c.damage(*this);
    ASSERT_TRUE(start());
    if (!c.keys.empty()) {
        ASSERT_TRUE(intro());
        act(c.keys);
    }
    ASSERT_TRUE(ends_with(FAILED));
    frame f = capture(s);
    for (int row = 0; row < 23; row++) EXPECT_EQ(frame_row_text(f, row), padded(c.message, 80)) << frame_dump(f);
    for (int row = 23; row < 25; row++) EXPECT_EQ(frame_row_text(f, row), std::string(80, ' ')) << frame_dump(f);
    EXPECT_FALSE(s.alternate_screen) << "the message is on the screen the student is left with";
    EXPECT_TRUE(s.cursor_visible);
    if (!c.saved_codes.empty()) {
        // the answer given before the damaged question was saved at once
        EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, c.saved_codes));
        return;
    }
    EXPECT_EQ(read_file("ss_vor.dat"), before);
    file_identity now = identity(path("ss_vor.dat"));
    EXPECT_EQ(now.modified.tv_sec, was.modified.tv_sec) << "the score file was written";
}

const char IO_ERROR_READ_FILE[] = "ERROR : I/O error READ_FILE";
const char CANT_OPEN_READ_FILE[] = "ERROR : can't open file READ_FILE";
const char CANT_OPEN_PAR_FILE[] = "ERROR : can't open file PAR_FILE";

INSTANTIATE_TEST_SUITE_P(
    Vortest, DamagedFiles,
    ::testing::Values(
        damage_case{"passage_number_15", [](Vortest &t) { t.set_header(1, PASSAGE_NUMBER, 15); }, codes(""), {SPACE},
                    IO_ERROR_READ_FILE},
        damage_case{"graph_number_4", [](Vortest &t) { t.set_header(1, GRAPH_NUMBER, 4); }, codes(""), {SPACE},
                    IO_ERROR_READ_FILE},
        damage_case{"choice_set_2", [](Vortest &t) { t.set_header(1, CHOICE_SET, 2); }, codes(""), {SPACE},
                    IO_ERROR_READ_FILE},
        damage_case{"question_number_0", [](Vortest &t) { t.set_header(1, QUESTION_NUMBER, 0); }, codes(""), {SPACE},
                    IO_ERROR_READ_FILE},
        damage_case{"question_number_41", [](Vortest &t) { t.set_header(1, QUESTION_NUMBER, 41); }, codes(""), {SPACE},
                    IO_ERROR_READ_FILE},
        damage_case{"passage_number_0", [](Vortest &t) { t.set_header(1, PASSAGE_NUMBER, 0); }, codes(""), {SPACE},
                    CANT_OPEN_PAR_FILE},
        damage_case{"passage_number_15_on_the_resume_question",
                    [](Vortest &t) { t.set_header(17, PASSAGE_NUMBER, 15); }, codes(P39.substr(0, 16)), {SPACE},
                    IO_ERROR_READ_FILE},
        damage_case{"choice_set_2_on_the_next_question", [](Vortest &t) { t.set_header(2, CHOICE_SET, 2); }, codes(""),
                    {SPACE, typed("a")}, IO_ERROR_READ_FILE, codes("1")},
        damage_case{"graph_number_4_reached_by_F3", [](Vortest &t) { t.set_header(10, GRAPH_NUMBER, 4); },
                    codes(P39.substr(0, 10)), {SPACE, F3}, IO_ERROR_READ_FILE},
        damage_case{"missing_block_in_file_1", [](Vortest &t) { t.keep_blocks(1, 5); }, codes("1234"),
                    {SPACE, typed("a")}, IO_ERROR_READ_FILE, codes("12341")},
        damage_case{"missing_block_in_file_3", [](Vortest &t) { t.keep_blocks(21, 9); }, codes(P39.substr(0, 28)),
                    {SPACE, typed("a")}, IO_ERROR_READ_FILE, codes(P39.substr(0, 28) + "1")},
        damage_case{"missing_question_file", [](Vortest &t) { fs::remove(t.path("vors05.dat")); }, codes(""), {SPACE},
                    CANT_OPEN_READ_FILE},
        damage_case{"missing_second_question_file", [](Vortest &t) { fs::remove(t.path("vors06.dat")); },
                    codes(P39.substr(0, 9)), {SPACE, typed("f")}, CANT_OPEN_READ_FILE, codes(P39.substr(0, 9) + "1")},
        damage_case{"missing_passage_file", [](Vortest &t) { fs::remove(t.path(passage_file_name(t.header(1, PASSAGE_NUMBER)))); },
                    codes(""), {SPACE}, CANT_OPEN_PAR_FILE},
        damage_case{"missing_help_file", [](Vortest &t) { fs::remove(t.path("vor_s.hlp")); }, codes(""), {},
                    "ERROR : can't open file HELP_FILE"}),
    case_name<damage_case>);

// ---- graphs --------------------------------------------------------------------------------

struct label {
    int row, col;
    std::string text;
};

struct graph_case {
    std::string name;
    int question, graph;
    std::vector<label> labels;  // some of those drawn over the picture
    step answer;
    char code;
};
void PrintTo(const graph_case &c, std::ostream *os) { *os << c.name; }

bool picture_has(const frame &f, const label &l) { return picture_words_shown(f, l.row, l.col, l.text); }

class Graph : public Vortest, public ::testing::WithParamInterface<graph_case> {};

TEST_P(Graph, F9ShowsThePictureWithItsLabelsAndSpaceBringsBackTheQuestion)
{
    const graph_case &c = GetParam();
    if (!fs::exists(graph_file(c.graph))) GTEST_SKIP() << graph_file(c.graph) << " is not there yet";
    ASSERT_EQ(header(c.question, GRAPH_NUMBER), c.graph);
    const std::string before = P39.substr(0, static_cast<size_t>(c.question - 1));
    write_scores(FULL_TIME, codes(before));
    ASSERT_TRUE(begin(c.question, true, {"VOR_PICTURES=symbols"}));
    frame f = capture(s);
    EXPECT_EQ(frame_text(f, NUMBER_ROW, GRAPH_HINT_COL, GRAPH_HINT_WIDTH), GRAPH_HINT) << frame_dump(f);
    EXPECT_TRUE(coloured(f, NUMBER_ROW, GRAPH_HINT_COL, GRAPH_HINT_WIDTH, LIGHT_MAGENTA));
    // Something to come back to: the strip moved, the X on an answer.
    act({UP, UP, RIGHT, RIGHT});
    ASSERT_TRUE(question(c.question, 2));
    frame was = capture(s);

    act({F9});
    const std::string title = "QUESTION #" + std::to_string(c.question);
    auto picture_shown = [&](const frame &g) { return picture_words_shown(g, 0, 0, title); };
    ASSERT_TRUE(settled(picture_shown, "the picture titled " + title));
    frame g = capture(s);
    for (const label &l : c.labels) EXPECT_TRUE(picture_has(g, l)) << "\"" << l.text << "\"\n" << frame_dump(g);
    EXPECT_TRUE(picture_has(g, {23, 0, "          <SPACE BAR> CONTINUE"})) << frame_dump(g);
    EXPECT_FALSE(frame_find(g, "QUESTION: ", nullptr, nullptr)) << "the text screen is gone\n" << frame_dump(g);

    act({ESC, ENTER, typed("a"), F3, F9, F8, UP, HOME, END});
    EXPECT_TRUE(is_running(s));
    EXPECT_TRUE(same_screen(g, capture(s))) << "keys other than the Space bar are ignored";

    set_time_left(FULL_TIME, 2000);
    act({SPACE});
    ASSERT_TRUE(question(c.question, 2));
    ASSERT_TRUE(clock_shows(2000)) << "the clock went on";
    EXPECT_TRUE(same_screen(was, capture(s), {{CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH}}));
    act({c.answer});
    ASSERT_TRUE(question(c.question + 1, 0));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(2000, 1, codes(before + c.code)));
}

INSTANTIATE_TEST_SUITE_P(
    Vortest, Graph,
    ::testing::Values(
        graph_case{"drug_levels_on_question_4", 4, 1,
                   {{2, 7, "80"}, {16, 7, "10"}, {18, 5, "mg/l"}, {20, 13, "12 24 36 48 60 72     hours"}, {1, 18, "A"},
                    {17, 33, "D"}, {9, 0, " DRUG "}, {11, 0, "LEVELS"}},
                   typed("j"), '4'},
        graph_case{"spectrum_on_question_7", 7, 2,
                   {{1, 5, "Ultra"}, {2, 5, "violet |Visible|    Infrared"}, {8, 23, "6000 K"},
                    {20, 10, "5000  7000 10000 15000"}, {21, 10, "Wavelength (angstroms)"}, {4, 1, "I 25"}, {12, 1, "y"},
                    {16, 3, " 5"}},
                   typed("b"), '2'},
        graph_case{"diagrams_on_question_22", 22, 3,
                   {{2, 9, "INNER OUTER"}, {4, 8, "F)"}, {13, 20, "J)"}, {20, 0, "Which of the following diagrams best"},
                    {21, 0, "depicts the hypothesis of Biologist 2?"}},
                   typed("g"), '2'}),
    case_name<graph_case>);

// ---- a larger window ---------------------------------------------------------------------------
// The question screen stands centred; the picture takes the largest 4:3 area
// (cells of unknown size are taken as 1:2) and its labels stand where the
// scaling puts their cells.

struct window_case {
    std::string name;
    int rows, cols;
    int picture_left, picture_cols;  // the picture's area: all the rows
    std::vector<label> labels;       // (terminal row, terminal column, text)
};
void PrintTo(const window_case &c, std::ostream *os) { *os << c.name; }

class LargeWindow : public Vortest, public ::testing::WithParamInterface<window_case> {};

TEST_P(LargeWindow, F9FillsTheWindowAndSpaceGivesBackTheCentredScreen)
{
    const window_case &c = GetParam();
    if (!fs::exists(graph_file(1))) GTEST_SKIP() << graph_file(1) << " is not there yet";
    write_scores(FULL_TIME, codes("123"));
    ASSERT_TRUE(begin(4, true, {"VOR_PICTURES=symbols"}));
    act({UP, UP, RIGHT, RIGHT});
    ASSERT_TRUE(question(4, 2));
    frame small = capture(s);

    resize_session(s, c.rows, c.cols);
    const int top = (c.rows - 25) / 2, left = (c.cols - 80) / 2;
    ASSERT_TRUE(settled([&](const frame &f) { return question_on_screen(frame_part(f, top, left, 25, 80), 4, 2); },
                        "question 4 centred"));
    frame big = capture(s);
    EXPECT_TRUE(same_screen(small, frame_part(big, top, left, 25, 80), {{CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH}}));
    EXPECT_TRUE(blank_outside(big, top, left, 25, 80)) << frame_dump(big);
    // the question screen shows no cursor; where one shows, it moves with the screen
    EXPECT_EQ(big.cursor_visible, small.cursor_visible);
    if (small.cursor_visible) {
        EXPECT_EQ(big.cursor_row - top, small.cursor_row);
        EXPECT_EQ(big.cursor_col - left, small.cursor_col);
    }

    act({F9});
    const label &title = c.labels[0];
    ASSERT_TRUE(settled([&](const frame &g) { return frame_text(g, title.row, title.col, 11) == title.text; },
                        "the title at " + std::to_string(title.row) + "," + std::to_string(title.col)));
    frame g = capture(s);
    for (const label &l : c.labels) {
        EXPECT_EQ(frame_text(g, l.row, l.col, static_cast<int>(l.text.size())), l.text) << frame_dump(g);
        EXPECT_EQ(frame_cell(g, l.row, l.col - 1).text, " ") << l.text << " stands alone";
        EXPECT_TRUE(coloured(g, l.row, l.col, static_cast<int>(l.text.size()), WHITE)) << l.text;
    }
    // the picture reaches across its area and nothing is drawn beside it
    EXPECT_TRUE(blank_outside(g, 0, c.picture_left, c.rows, c.picture_cols)) << frame_dump(g);
    int right_ink = 0;
    for (int r = 0; r < c.rows; r++)
        for (int col = c.picture_left + c.picture_cols * 3 / 4; col < c.picture_left + c.picture_cols; col++)
            if (frame_cell(g, r, col).text != " ") right_ink++;
    EXPECT_GT(right_ink, 0) << "the picture's right quarter is empty\n" << frame_dump(g);

    act({SPACE});
    ASSERT_TRUE(settled([&](const frame &f) { return question_on_screen(frame_part(f, top, left, 25, 80), 4, 2); },
                        "question 4 centred again"));
    frame back = capture(s);
    EXPECT_TRUE(same_screen(big, back, {{top + CLOCK_ROW, left + CLOCK_COL, CLOCK_WIDTH}}));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
}

INSTANTIATE_TEST_SUITE_P(
    Vortest, LargeWindow,
    ::testing::Values(window_case{"120x40", 40, 120, 6, 107,
                                  {{0, 6, "QUESTION #4"},
                                   {3, 28, "80"},
                                   {28, 19, "mg/l"},
                                   {32, 42, "12"},
                                   {32, 99, "hours"},
                                   {1, 54, "A"},
                                   {36, 32, "<SPACE BAR> CONTINUE"}}},
                      window_case{"200x60", 60, 200, 20, 160,
                                  {{0, 20, "QUESTION #4"},
                                   {5, 54, "80"},
                                   {43, 40, "mg/l"},
                                   {48, 75, "12"},
                                   {48, 160, "hours"},
                                   {2, 93, "A"},
                                   {55, 60, "<SPACE BAR> CONTINUE"}}}),
    case_name<window_case>);

// ---- asking the terminal about pictures ----------------------------------------------------

const std::string DEVICE_ATTRIBUTES_QUERY = "\033[c";

size_t occurrences(const std::string &in, const std::string &what)
{
    size_t n = 0;
    for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) n++;
    return n;
}

struct asking_case {
    std::string name;
    bool terminal_answers;
    std::vector<std::string> environment;
    size_t queries_at_f9;  // device attributes requests sent by the first F9
};
void PrintTo(const asking_case &c, std::ostream *os) { *os << c.name; }

class Asking : public Vortest, public ::testing::WithParamInterface<asking_case> {};

// The terminal is asked how it shows pictures only when the first picture is
// about to be shown, once; a terminal that never answers still gets the
// picture (in symbols), and an answer learnt by the program that started this
// one is taken without asking.
TEST_P(Asking, OnlyAtTheFirstPictureAndOnce)
{
    const asking_case &c = GetParam();
    terminal_answers = c.terminal_answers;
    write_scores(FULL_TIME, codes(P39.substr(0, 3)));
    ASSERT_TRUE(begin(4, true, c.environment));
    EXPECT_EQ(occurrences(s.output, DEVICE_ATTRIBUTES_QUERY), 0u) << "nothing asked before a picture is wanted";
    const std::string title = "QUESTION #4";
    auto picture_shown = [&](const frame &g) { return picture_words_shown(g, 0, 0, title); };
    for (int time = 1; time <= 2; time++) {
        SCOPED_TRACE(time);
        act({F9});
        ASSERT_TRUE(settled(picture_shown, "the picture titled " + title));
        EXPECT_EQ(occurrences(s.output, DEVICE_ATTRIBUTES_QUERY), c.queries_at_f9);
        act({SPACE});
        ASSERT_TRUE(question(4));
    }
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
}

INSTANTIATE_TEST_SUITE_P(
    Vortest, Asking,
    ::testing::Values(asking_case{"a_terminal_that_answers", true, {}, 1},
                      asking_case{"a_terminal_that_never_answers", false, {}, 1},
                      asking_case{"learnt_by_the_program_before", false, {"VOR_PICTURES_LEARNT=symbols 0x0"}, 0}),
    case_name<asking_case>);

// A terminal that never answers keeps the program waiting for the answer a
// moment; a key typed meanwhile is read as a key, not lost with the wait.
TEST_F(Vortest, AKeyTypedWhileTheTerminalIsAskedIsKept)
{
    terminal_answers = false;
    write_scores(FULL_TIME, codes(P39.substr(0, 3)));
    ASSERT_TRUE(begin(4));
    send_key(s, F9.key);
    send_text(s, " ");  // at once, before the picture is there
    ASSERT_TRUE(question(4)) << "the Space bar took the picture away again";
    EXPECT_NE(s.output.find(DEVICE_ATTRIBUTES_QUERY), std::string::npos) << "the terminal was asked";
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
}

struct missing_pictures_case {
    std::string name;
    const char *module;  // what stands in the programs' directory as the picture module; nullptr: nothing
};
void PrintTo(const missing_pictures_case &c, std::ostream *os) { *os << c.name; }

class PicturesMissing : public Vortest, public ::testing::WithParamInterface<missing_pictures_case> {};

// The picture presentation missing or broken at run time: no picture, as on a
// terminal without colours; the hint stays, F9 does nothing, the test goes on.
TEST_P(PicturesMissing, F9ChangesNothingAndTheTestGoesOn)
{
    const missing_pictures_case &c = GetParam();
    const std::string bin = top + "/bin";
    fs::create_directory(bin);
    program = bin + "/vortest";
    fs::copy_file(VORTEST_PROGRAM, program);
    if (c.module) write_bytes(bin + "/vorpictures.so", c.module);
    const std::string before = P39.substr(0, 3);
    write_scores(FULL_TIME, codes(before));
    ASSERT_TRUE(begin(4));
    frame was = capture(s);
    EXPECT_EQ(frame_text(was, NUMBER_ROW, GRAPH_HINT_COL, GRAPH_HINT_WIDTH), GRAPH_HINT) << frame_dump(was);
    act({F9});
    ASSERT_TRUE(sync_on_selector(4));
    EXPECT_TRUE(same_screen(was, capture(s)));
    act({F9});
    ASSERT_TRUE(sync_on_selector(4));
    EXPECT_TRUE(same_screen(was, capture(s)));
    act({typed("j")});
    ASSERT_TRUE(question(5, 0));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes(before + '4')));
}

INSTANTIATE_TEST_SUITE_P(Vortest, PicturesMissing,
                         ::testing::Values(missing_pictures_case{"no_module", nullptr},
                                           missing_pictures_case{"a_module_that_will_not_load", "not a shared object"}),
                         case_name<missing_pictures_case>);

// ---- help ------------------------------------------------------------------------------------

TEST_F(Vortest, F1ShowsTheKeysPageUntilSpaceAndTheQuestionComesBackAsItWas)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    act({UP, RIGHT});
    ASSERT_TRUE(question(1, 1));
    frame was = capture(s);
    act({F1});
    ASSERT_TRUE(help_shown(1));
    frame f = capture(s);
    act({ESC, ENTER, typed("b"), F3, PGUP, END, F1});
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS)) << s.error;
    EXPECT_TRUE(is_running(s));
    EXPECT_TRUE(same_screen(f, capture(s))) << "only the Space bar closes the page";
    act({SPACE});
    ASSERT_TRUE(question(1, 1));
    EXPECT_TRUE(same_screen(was, capture(s)));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes(""))) << "no key reached the question";
}

// ---- the terminal's own ways ----------------------------------------------------------

// Alt with a digit is the function key of that number (Alt+0 is F10): it
// brings what the function key brings, and Alt+0, like F10, nothing.
struct alt_case {
    std::string name;
    int question;
    char digit;
    step function;  // its function key
};
void PrintTo(const alt_case &c, std::ostream *os) { *os << c.name; }

class AltDigit : public Vortest, public ::testing::WithParamInterface<alt_case> {};

TEST_P(AltDigit, IsTheFunctionKey)
{
    const alt_case &c = GetParam();
    const std::string before = P39.substr(0, static_cast<size_t>(c.question - 1));
    frame shown_by[2];
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE(run == 0 ? c.function.name : std::string("Alt+") + c.digit);
        write_scores(FULL_TIME, codes(before));
        ASSERT_TRUE(begin(c.question));
        frame was = capture(s);
        if (run == 0)
            send_key(s, c.function.key);
        else
            send_char(s, static_cast<uint32_t>(c.digit), VTERM_MOD_ALT);
        ASSERT_TRUE(settled([&](const frame &f) { return !same_screen(was, f); }, "the key's screen"));
        shown_by[run] = capture(s);
        EXPECT_TRUE(is_running(s));
        stop_session(s);
    }
    EXPECT_TRUE(same_screen(shown_by[0], shown_by[1]));
}

INSTANTIATE_TEST_SUITE_P(Vortest, AltDigit,
                         ::testing::Values(alt_case{"Alt_1_is_F1", 1, '1', F1}, alt_case{"Alt_3_is_F3", 2, '3', F3},
                                           alt_case{"Alt_7_is_F7", 1, '7', F7}, alt_case{"Alt_8_is_F8", 1, '8', F8}),
                         case_name<alt_case>);

TEST_F(Vortest, Alt0IsF10AndChangesNothing)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    frame was = capture(s);
    send_char(s, '0', VTERM_MOD_ALT);
    ASSERT_TRUE(sync_on_selector(1)) << "Alt+0 was read as Esc";
    EXPECT_TRUE(same_screen(was, capture(s)));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
}

// Home and End as the terminals send them that do not use the keypad forms:
// the VT220 and the Linux console (ESC [ 1 ~, ESC [ 4 ~), rxvt (ESC [ 7 ~,
// ESC [ 8 ~), whatever TERM names.
struct home_end_case {
    std::string name;
    std::string term;
    std::string home, end;
};
void PrintTo(const home_end_case &c, std::ostream *os) { *os << c.name; }

class HomeAndEndForms : public Vortest, public ::testing::WithParamInterface<home_end_case> {};

TEST_P(HomeAndEndForms, OpenAndCloseThePager)
{
    const home_end_case &c = GetParam();
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1, true, {"TERM=" + c.term}));
    frame was = capture(s);
    send_text(s, c.home);
    ASSERT_TRUE(settled(pager_open, "the pager"));
    send_text(s, c.end);
    ASSERT_TRUE(settled([&](const frame &f) { return !pager_open(f) && question_on_screen(f, 1, 0); }, "the question"));
    EXPECT_TRUE(same_screen(was, capture(s)));
}

INSTANTIATE_TEST_SUITE_P(
    Vortest, HomeAndEndForms,
    ::testing::Values(home_end_case{"vt220", "vt220", "\x1b[1~", "\x1b[4~"},
                      home_end_case{"linux_console", "linux", "\x1b[1~", "\x1b[4~"},
                      home_end_case{"vt220_forms_on_xterm", "xterm-256color", "\x1b[1~", "\x1b[4~"},
                      home_end_case{"rxvt_forms_on_xterm", "xterm-256color", "\x1b[7~", "\x1b[8~"}),
    case_name<home_end_case>);

// A bright colour on a terminal of eight colours is its dark colour in bold:
// the yellow question number must not show brown.
struct colour_case {
    std::string name;
    std::string term;
    int number_fg;  // the question number's colour
    bool number_bold;
};
void PrintTo(const colour_case &c, std::ostream *os) { *os << c.name; }

class BrightColours : public Vortest, public ::testing::WithParamInterface<colour_case> {};

TEST_P(BrightColours, ShowAsTheTerminalCan)
{
    const colour_case &c = GetParam();
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1, true, {"TERM=" + c.term}));
    frame f = capture(s);
    const cell &number = frame_cell(f, NUMBER_ROW, DIGITS_COL + 1);
    ASSERT_EQ(number.text, "1") << frame_dump(f);
    EXPECT_EQ(number.fg, c.number_fg);
    EXPECT_EQ(number.bold, c.number_bold);
    // a dark colour stays plain
    const cell &strip = frame_cell(f, STRIP_TOP, STRIP_COL);
    EXPECT_EQ(strip.fg, CYAN);
    EXPECT_FALSE(strip.bold);
}

INSTANTIATE_TEST_SUITE_P(Vortest, BrightColours,
                         ::testing::Values(colour_case{"xterm_8_colours", "xterm", 3, true},
                                           colour_case{"linux_console", "linux", 3, true},
                                           colour_case{"xterm_256_colours", "xterm-256color", YELLOW, false}),
                         case_name<colour_case>);

// A crash ends the program at once, writing nothing, but the terminal is given
// back as it was: the shell's screen, the cursor, the keypad, the line modes.
class Crash : public Vortest, public ::testing::WithParamInterface<int> {};

TEST_P(Crash, GivesTheTerminalBack)
{
    // on a graph, where the cursor is hidden
    write_scores(FULL_TIME, codes(P39.substr(0, 3)));
    const std::string file_before = read_file("ss_vor.dat");
    ASSERT_TRUE(begin(4, true, {"VOR_PICTURES=symbols"}));
    ASSERT_GT(header(4, GRAPH_NUMBER), 0);
    act({F9});
    ASSERT_TRUE(wait_until(s, [](const session &t) { return !t.cursor_visible; }, "the cursor hidden")) << s.error;
    ASSERT_TRUE(s.alternate_screen);
    ASSERT_EQ(key_bytes(s, VTERM_KEY_UP), "\x1bOA") << "the program reads the keypad in application mode";
    send_signal(s, GetParam());
    ASSERT_TRUE(wait_exit(s)) << s.error;
    EXPECT_TRUE(s.end.signalled && s.end.status == GetParam())
        << "ended " << (s.end.exited ? "with exit status " : "by signal ") << s.end.status;
    EXPECT_EQ(read_file("ss_vor.dat"), file_before);
    EXPECT_FALSE(s.alternate_screen) << "the alternate screen was not left\n" << screen_dump(s);
    EXPECT_TRUE(s.cursor_visible) << "the cursor stays hidden";
    EXPECT_EQ(key_bytes(s, VTERM_KEY_UP), "\x1b[A") << "the keypad stays in application mode";
    struct termios modes;
    ASSERT_EQ(tcgetattr(s.master, &modes), 0);
    EXPECT_TRUE(modes.c_lflag & ECHO) << "typing is not echoed any more";
    EXPECT_TRUE(modes.c_lflag & ICANON) << "lines are not edited any more";
}

INSTANTIATE_TEST_SUITE_P(Vortest, Crash, ::testing::Values(SIGSEGV, SIGBUS, SIGFPE, SIGABRT),
                         [](const ::testing::TestParamInfo<int> &info) { return std::string(sigabbrev_np(info.param)); });

// ---- the time a file takes to load ------------------------------------------------------

// The next question file comes through a pipe that the test fills two minutes
// later by the program's clock: the student loses none of that time.
TEST_F(Vortest, TheTimeAQuestionFileTakesToLoadCostsNoTestTime)
{
    const std::string name = question_file_name(11);
    write_scores(FULL_TIME, codes(P39.substr(0, 9)));
    // the opening of question file 2 is held up until the test lets it go
    preload = HELD_OPEN_LIBRARY;
    ASSERT_TRUE(begin(10, true, {"VOR_TEST_HELD_FILE=" + name}));
    ASSERT_TRUE(clock_shows(FULL_TIME));
    act({typed("g")});
    bool opened = false;
    for (long long until = now_ns() + 5000000000LL; !opened && now_ns() < until;) {
        opened = access(path(name + ".opened").c_str(), F_OK) == 0;
        if (!opened) pump(s, 10);
    }
    ASSERT_TRUE(opened) << "the program never opened " << name << "\n" << screen_dump(s);
    set_clock(T0 + 120);
    write_bytes(path(name + ".go"), "");
    ASSERT_TRUE(question(11));
    EXPECT_TRUE(clock_shows(FULL_TIME)) << "the load was taken from the test time";
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes(P39.substr(0, 9) + "2")));
}

// ---- keys as terminals send them ------------------------------------------------------

// Bytes a terminal sends for a key, whatever the description TERM names says.
// A terminal that calls itself vt100 knows no F5-F10 and names other bytes
// for F1-F4 than an xterm sends: the common sequences still give the keys,
// and an unknown sequence is read whole and ignored, never taken as Esc,
// which would leave the test.
struct raw_key_case {
    const char *name;
    const char *term;
    std::string bytes;
    std::function<bool(const frame &)> after;
};
void PrintTo(const raw_key_case &c, std::ostream *os) { *os << c.name; }
class RawKeys : public Vortest, public ::testing::WithParamInterface<raw_key_case> {};

bool clock_hidden_on_question_1(const frame &f)
{
    return question_on_screen(f, 1, 0) && frame_text(f, CLOCK_ROW, CLOCK_COL, 16) == std::string(16, ' ');
}
bool still_on_question_1(const frame &f)
{
    return question_on_screen(f, 1, 0) && frame_text(f, CLOCK_ROW, CLOCK_COL, 16) != std::string(16, ' ');
}

TEST_P(RawKeys, AreTheKeysTheyStandFor)
{
    const raw_key_case &c = GetParam();
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1, true, {std::string("TERM=") + c.term}));
    send_text(s, c.bytes);
    ASSERT_TRUE(settled(c.after, "the screen after the key"));
    wait_quiet(s, 200);
    EXPECT_TRUE(c.after(capture(s))) << screen_dump(s);
    EXPECT_TRUE(is_running(s)) << "the test was left";
}

INSTANTIATE_TEST_SUITE_P(
    Vortest, RawKeys,
    ::testing::Values(raw_key_case{"xterm_F7_on_vt100", "vt100", "\033[18~", clock_hidden_on_question_1},
                      raw_key_case{"xterm_F8_on_vt100", "vt100", "\033[19~", status_open},
                      raw_key_case{"xterm_F1_on_vt100", "vt100", "\033OP", help_open},
                      raw_key_case{"vt220_F1_on_vt100", "vt100", "\033[11~", help_open},
                      raw_key_case{"linux_console_F1_on_xterm", "xterm-256color", "\033[[A", help_open},
                      raw_key_case{"Alt_7_is_F7", "xterm-256color", "\0337", clock_hidden_on_question_1},
                      raw_key_case{"shift_F7_is_F7", "xterm-256color", "\033[18;2~", clock_hidden_on_question_1},
                      raw_key_case{"unknown_csi_is_ignored", "vt100", "\033[99~", still_on_question_1},
                      raw_key_case{"unknown_ss3_is_ignored", "xterm-256color", "\033OZ", still_on_question_1},
                      raw_key_case{"focus_report_is_ignored", "xterm-256color", "\033[I", still_on_question_1}),
    [](const ::testing::TestParamInfo<raw_key_case> &info) { return std::string(info.param.name); });

// ---- what is typed where nothing asks for it --------------------------------------------

// Keys pressed while the notice asks for a larger terminal were not meant for
// the question under it: once the terminal is large enough again, question 1
// stands as it was, unanswered.
TEST_F(Vortest, KeysPressedAtTheSizeNoticeAreDropped)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    resize_session(s, 20, 70);
    ASSERT_TRUE(wait_for_text(s, "Please enlarge the terminal")) << s.error;
    send_text(s, "b");
    wait_quiet(s, 200);
    resize_session(s, 25, 80);
    ASSERT_TRUE(question(1, 0));
    wait_quiet(s, 200);
    EXPECT_TRUE(question_on_screen(capture(s), 1, 0)) << screen_dump(s);
    send_key(s, VTERM_KEY_ESCAPE);
    ASSERT_TRUE(wait_exit(s));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes(""))) << "question 1 was answered unseen";
}

// The terminal's cursor stands only where the student types: not on the
// question screen.
TEST_F(Vortest, NoCursorOnTheQuestionScreen)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    EXPECT_FALSE(s.cursor_visible) << screen_dump(s);
    send_key(s, static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));
    ASSERT_TRUE(settled(help_open, "the help page"));
    EXPECT_FALSE(s.cursor_visible);
}

// ---- a signal while the program is busy elsewhere ---------------------------------------

// Output held up (Ctrl-S) keeps the program in its write to the terminal, not
// in a key wait: a terminating signal still ends it within about a second,
// the answers saved, and the terminal comes back whole once output goes on.
TEST_F(Vortest, ASignalWhileTheOutputIsHeldUpStillEndsTheTest)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    send_text(s, "b");
    ASSERT_TRUE(question(2, 0));
    send_char(s, 's', VTERM_MOD_CTRL);  // XOFF: the terminal takes no more output
    wait_quiet(s, 100);
    send_key(s, static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));  // the help page: the program blocks writing it
    wait_quiet(s, 300);
    long long sent = now_ns();
    send_signal(s, SIGTERM);
    while (is_running(s) && now_ns() - sent < 3000LL * 1000000) usleep(5000);
    long long ended_ms = (now_ns() - sent) / 1000000;
    ASSERT_FALSE(is_running(s)) << "the program did not end while its output was held up";
    EXPECT_LT(ended_ms, 1500) << "about a second at most";
    RecordProperty("held_up_signal_to_exit_ms", static_cast<int>(ended_ms));
    printf("signal to exit with the output held up: %lld ms\n", ended_ms);
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes("2")));
    send_char(s, 'q', VTERM_MOD_CTRL);  // XON
    wait_quiet(s, 300);
    EXPECT_FALSE(s.alternate_screen) << "the alternate screen was not left\n" << screen_dump(s);
    EXPECT_EQ(key_bytes(s, VTERM_KEY_UP), "\x1b[A") << "the keypad stays in application mode";
}

}  // namespace
