// What every end-to-end test of a program shares: the keys a student
// presses, the palette colours and exit statuses the programs show and
// leave, where the question screen of the four question programs puts
// things, and a test fixture that runs one program in a folder of its own.
#pragma once

#include "e2e/fixture.h"
#include "e2e/harness.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace e2e {

// ---- colours: the palette indexes of the text attributes ------------------

constexpr int BLACK = 0, RED = 1, CYAN = 6, LIGHT_GREY = 7, LIGHT_RED = 9, LIGHT_GREEN = 10, YELLOW = 11,
              LIGHT_MAGENTA = 13, WHITE = 15;

// ---- how a program ends ----------------------------------------------------

constexpr int LEFT_NORMALLY = 157;      // exit(-99)
constexpr int LEFT_TITLE_SCREEN = 168;  // exit(-88)
constexpr int FAILED = 99;              // a fatal error

// ---- the question screen of vortest, vorexpl, vortutor and vorskill -------

constexpr int NUMBER_ROW = 10, NUMBER_COL = 3;  // "QUESTION: " and the number
constexpr int TEXT_ROW = 11, TEXT_COL = 3;      // the question text's first row
constexpr int LETTER_ROW = 22, SELECTOR_ROW = 23, KEY_ROW = 24;
// The column of box 0-4 of the two-try selector (Tutorial Mode, the Skill
// Builder), where its X stands.
inline int box_col(int box) { return 3 + 7 * box; }

// ---- text ------------------------------------------------------------------

// The characters of UTF-8 text (the cells it takes, none of it wide).
inline size_t utf8_length(const std::string &s)
{
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) n++;
    return n;
}

// The text with blanks after it to width characters; longer text as it is.
inline std::string padded(const std::string &text, size_t width)
{
    size_t n = utf8_length(text);
    return n >= width ? text : text + std::string(width - n, ' ');
}

// ---- screens ---------------------------------------------------------------

// The two screens hold the same text on every row.
inline ::testing::AssertionResult same_text(const frame &expected, const frame &actual)
{
    for (int row = 0; row < expected.rows || row < actual.rows; row++)
        if (frame_row_text(expected, row) != frame_row_text(actual, row))
            return ::testing::AssertionFailure() << "row " << row << " differs; expected:\n"
                                                 << frame_dump(expected) << "shown:\n" << frame_dump(actual);
    return ::testing::AssertionSuccess();
}

// ---- keys ------------------------------------------------------------------

// One thing the student does at the keyboard: characters typed, a key
// pressed, or a letter typed with Ctrl held.
struct step {
    std::string text;  // typed, when key is NONE and ctrl is 0
    VTermKey key = VTERM_KEY_NONE;
    uint32_t ctrl = 0;
    std::string name;  // for messages
};
inline step typed(const std::string &text) { return {text, VTERM_KEY_NONE, 0, "\"" + text + "\""}; }
inline step press(VTermKey key, const std::string &name = "") { return {"", key, 0, name}; }
inline step with_ctrl(uint32_t letter) { return {"", VTERM_KEY_NONE, letter, std::string("Ctrl+") + char(letter)}; }
inline step function_key(int n)
{
    return press(static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), "F" + std::to_string(n));
}
inline const step ENTER = press(VTERM_KEY_ENTER, "Enter");
inline const step ESC = press(VTERM_KEY_ESCAPE, "Esc");
inline const step SPACE = typed(" ");
inline const step TAB = press(VTERM_KEY_TAB, "Tab");
inline const step BACKSPACE = press(VTERM_KEY_BACKSPACE, "Backspace");
inline const step UP = press(VTERM_KEY_UP, "Up");
inline const step DOWN = press(VTERM_KEY_DOWN, "Down");
inline const step LEFT = press(VTERM_KEY_LEFT, "Left");
inline const step RIGHT = press(VTERM_KEY_RIGHT, "Right");
inline const step HOME = press(VTERM_KEY_HOME, "Home");
inline const step END = press(VTERM_KEY_END, "End");
inline const step PGUP = press(VTERM_KEY_PAGEUP, "PgUp");
inline const step PGDN = press(VTERM_KEY_PAGEDOWN, "PgDn");
inline const step F1 = function_key(1), F2 = function_key(2), F3 = function_key(3), F4 = function_key(4),
                  F5 = function_key(5), F6 = function_key(6),
                  F7 = function_key(7), F8 = function_key(8), F9 = function_key(9);

inline std::vector<step> repeat(const step &k, int times) { return std::vector<step>(static_cast<size_t>(times), k); }
inline std::vector<step> operator+(std::vector<step> a, const std::vector<step> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Sends the bytes of one step, as the terminal sends them.
inline void send_step(session &s, const step &st)
{
    if (st.ctrl)
        send_char(s, st.ctrl, VTERM_MOD_CTRL);
    else if (st.key != VTERM_KEY_NONE)
        send_key(s, st.key);
    else
        send_text(s, st.text);
}

// ---- the fixture -----------------------------------------------------------

// One program under a terminal, in a folder of the case's own under
// temp_base() that goes when the case ends.
class program_test : public ::testing::Test {
public:
    std::string dir;
    session s;

    // Makes the case's folder, named from prefix, under a $TMPDIR shorter
    // than max_base characters; false when it cannot.
    ::testing::AssertionResult make_dir(const std::string &prefix, size_t max_base = std::string::npos)
    {
        const std::string pattern = temp_base(max_base) + "/" + prefix + "-XXXXXX";
        dir = make_temp_dir(pattern);
        if (dir.empty()) return ::testing::AssertionFailure() << "cannot make a directory from " << pattern;
        return ::testing::AssertionSuccess();
    }

    void TearDown() override
    {
        stop_session(s);
        remove_dir(dir);
    }

    std::string path(const std::string &name) const { return dir + "/" + name; }
    void write_file(const std::string &name, const std::string &bytes) const { write_bytes(path(name), bytes); }
    std::string read_file(const std::string &name) const { return read_bytes(path(name)); }
    std::set<std::string> files() const { return student_files(dir); }

    ::testing::AssertionResult shows(const std::string &text, int timeout_ms = DEFAULT_TIMEOUT_MS)
    {
        if (!wait_for_text(s, text, timeout_ms)) return ::testing::AssertionFailure() << s.error;
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult gone(const std::string &text)
    {
        if (!wait_for_text_gone(s, text)) return ::testing::AssertionFailure() << s.error;
        return ::testing::AssertionSuccess();
    }

    // Does the steps one by one, letting the program answer each; every step
    // is sent, and the first that the program did not answer is reported.
    ::testing::AssertionResult act(const std::vector<step> &steps)
    {
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        for (const step &st : steps) {
            send_step(s, st);
            if (!wait_quiet(s) && result) result = ::testing::AssertionFailure() << s.error;
        }
        return result;
    }

    // After the program has ended: the terminal as the shell needs it, the
    // main screen, the cursor shown, what the shell writes next in plain
    // text, the keypad in its normal mode, typing echoed and edited by lines.
    void expect_terminal_given_back()
    {
        EXPECT_FALSE(s.alternate_screen) << "the alternate screen was not left\n" << screen_dump(s);
        EXPECT_TRUE(s.cursor_visible) << "the cursor stays hidden";
        VTermState *state = vterm_obtain_state(s.vt);
        VTermValue v;
        for (VTermAttr attr : {VTERM_ATTR_BOLD, VTERM_ATTR_REVERSE, VTERM_ATTR_BLINK, VTERM_ATTR_UNDERLINE}) {
            vterm_state_get_penattr(state, attr, &v);
            EXPECT_FALSE(attr == VTERM_ATTR_UNDERLINE ? v.number != 0 : v.boolean) << "text attribute " << attr << " left on";
        }
        vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &v);
        EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&v.color)) << "a text colour left on";
        vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &v);
        EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&v.color)) << "a background colour left on";
        EXPECT_EQ(key_bytes(s, VTERM_KEY_UP), "\x1b[A") << "the keypad stays in application mode";
        struct termios modes;
        ASSERT_EQ(tcgetattr(s.master, &modes), 0);
        EXPECT_TRUE(modes.c_lflag & ECHO) << "typing is not echoed any more";
        EXPECT_TRUE(modes.c_lflag & ICANON) << "lines are not edited any more";
    }

    ::testing::AssertionResult ends_with(int status)
    {
        if (!wait_exit(s)) return ::testing::AssertionFailure() << s.error;
        if (!s.end.exited || s.end.status != status)
            return ::testing::AssertionFailure() << "expected exit status " << status << ", got "
                                                 << (s.end.exited ? "exit status " : "signal ") << s.end.status
                                                 << "\n" << screen_dump(s);
        return ::testing::AssertionSuccess();
    }
};

}  // namespace e2e
