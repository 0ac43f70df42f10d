// vortest end to end: the terminal's own ways, keys as terminals send them, keys typed where nothing asks for them.
#include "e2e/vortest_e2e.h"

#include <gtest/gtest.h>

using namespace e2e;
using namespace vortest_e2e;
namespace fs = std::filesystem;

namespace {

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
// back as it was: the shell's screen, the cursor, the plain text attributes,
// the keypad, the line modes. The Linux console has no alternate screen whose
// leaving would bring the shell's colours back: the restore must.
struct crash_case {
    const char *name;
    int sig;
    const char *term;
};
void PrintTo(const crash_case &c, std::ostream *os) { *os << c.name; }

class Crash : public Vortest, public ::testing::WithParamInterface<crash_case> {};

TEST_P(Crash, GivesTheTerminalBack)
{
    const crash_case &c = GetParam();
    // on a graph, where the cursor is hidden
    write_scores(FULL_TIME, codes(P39.substr(0, 3)));
    const std::string file_before = read_file("ss_vor.dat");
    ASSERT_TRUE(begin(4, true, {"VOR_PICTURES=symbols", std::string("TERM=") + c.term}));
    ASSERT_GT(header(4, GRAPH_NUMBER), 0);
    act({F9});
    ASSERT_TRUE(wait_until(s, [](const session &t) { return !t.cursor_visible; }, "the cursor hidden")) << s.error;
    const bool console = std::string(c.term) == "linux";  // no alternate screen, no keypad modes
    ASSERT_EQ(s.alternate_screen, !console);
    if (!console) ASSERT_EQ(key_bytes(s, VTERM_KEY_UP), "\x1bOA") << "the program reads the keypad in application mode";
    send_signal(s, c.sig);
    ASSERT_TRUE(wait_exit(s)) << s.error;
    EXPECT_TRUE(s.end.signalled && s.end.status == c.sig)
        << "ended " << (s.end.exited ? "with exit status " : "by signal ") << s.end.status;
    EXPECT_EQ(read_file("ss_vor.dat"), file_before);
    ASSERT_NO_FATAL_FAILURE(expect_terminal_given_back());
}

INSTANTIATE_TEST_SUITE_P(Vortest, Crash,
                         ::testing::Values(crash_case{"SIGSEGV", SIGSEGV, "xterm-256color"},
                                           crash_case{"SIGBUS", SIGBUS, "xterm-256color"},
                                           crash_case{"SIGFPE", SIGFPE, "xterm-256color"},
                                           crash_case{"SIGABRT", SIGABRT, "xterm-256color"},
                                           crash_case{"SIGSEGV_on_the_linux_console", SIGSEGV, "linux"}),
                         case_name<crash_case>);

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

// Keys typed before the program has put up its first screen (here while it
// is still loading its help file) were meant for nothing on it: the Space bar
// among them does not pass the introduction unseen.
TEST_F(Vortest, KeysTypedBeforeTheFirstScreenAreDropped)
{
    write_scores(FULL_TIME, codes(""));
    preload = HELD_OPEN_LIBRARY;
    ASSERT_TRUE(start(true, {"VOR_TEST_HELD_FILE=vor_s.hlp"}));
    bool opened = false;
    for (long long until = now_ns() + 5000000000LL; !opened && now_ns() < until;) {
        opened = access(path("vor_s.hlp.opened").c_str(), F_OK) == 0;
        if (!opened) pump(s, 10);
    }
    ASSERT_TRUE(opened) << "the program never opened its help file\n" << screen_dump(s);
    send_text(s, " b ");
    wait_quiet(s, 100);
    write_bytes(path("vor_s.hlp.go"), "");
    ASSERT_TRUE(intro());
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS)) << s.error;
    EXPECT_TRUE(intro()) << "a key typed before the first screen passed the introduction";
    act({SPACE});
    ASSERT_TRUE(question(1, 0));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes("")));
}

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

}  // namespace
