// The terminal's updates as a terminal emulator shows them: every cell lands
// in its place with its character, colours and attributes, whatever look the
// cells before it were drawn in, on terminals of 16, 8 and no colours, and
// the bottom-right cell of a terminal that would scroll there stays put.
#include "terminal.h"
#include "terminal_colours.h"

#include <gtest/gtest.h>
#include <vterm.h>
// after the emulator's header, whose names the description's macros would take
#include <ncursesw/term.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ROWS = 25, COLS = 80;
constexpr int DEFAULT = -1;  // the terminal's own colour

// What the terminal is sent up to now, as bytes.
std::string flushed()
{
    fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    FILE *file = tmpfile();
    dup2(fileno(file), STDOUT_FILENO);
    terminal::output_flush();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string bytes;
    rewind(file);
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    fclose(file);
    return bytes;
}

bool start_terminal(const char *term, bool no_colour)
{
    int error = 0;
    if (setupterm(term, STDOUT_FILENO, &error) != 0) return false;
    if (no_colour)
        setenv("NO_COLOR", "1", 1);
    else
        unsetenv("NO_COLOR");
    terminal::window_rows = ROWS;
    terminal::window_cols = COLS;
    mono_adapter = false;
    if (!set_up_colours()) mono_adapter = true;
    unsetenv("NO_COLOR");
    terminal::output_begin();
    terminal::output_clear();
    return true;
}

struct appearance {
    int fg, bg;
    bool bold, underline, blink, reverse;
};

struct emulator {
    VTerm *vt;
    VTermScreen *screen;
    emulator()
    {
        vt = vterm_new(ROWS, COLS);
        vterm_set_utf8(vt, 1);
        screen = vterm_obtain_screen(vt);
        vterm_screen_reset(screen, 1);
    }
    ~emulator() { vterm_free(vt); }
    void feed(const std::string &bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }
    VTermScreenCell at(int row, int col)
    {
        VTermScreenCell c;
        vterm_screen_get_cell(screen, {row, col}, &c);
        return c;
    }
};

int colour_of(const VTermColor &c, bool foreground)
{
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return DEFAULT;
    return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -2;
}

// Looks as the suite uses them, and how each terminal shows them.
struct look_case {
    int look;
    appearance colours16, colours8, grey, mono;
};
const look_case looks[] = {
    // look                   16 colours                            8 colours                                shades of grey                                 monochrome adapter
    {0x07,                    {7, 0, 0, 0, 0, 0},                   {7, 0, 0, 0, 0, 0},                      {DEFAULT, DEFAULT, 0, 0, 0, 0},                {DEFAULT, DEFAULT, 0, 0, 0, 0}},
    {0x1F,                    {15, 4, 0, 0, 0, 0},                  {7, 4, 1, 0, 0, 0},                      {DEFAULT, DEFAULT, 1, 0, 0, 1},                {DEFAULT, DEFAULT, 1, 0, 0, 1}},
    {0x70,                    {0, 7, 0, 0, 0, 0},                   {0, 7, 0, 0, 0, 0},                      {DEFAULT, DEFAULT, 0, 0, 0, 1},                {DEFAULT, DEFAULT, 0, 0, 0, 1}},
    {0x4E,                    {11, 1, 0, 0, 0, 0},                  {3, 1, 1, 0, 0, 0},                      {DEFAULT, DEFAULT, 1, 0, 0, 1},                {DEFAULT, DEFAULT, 1, 0, 0, 1}},
    {0x8F,                    {15, 0, 0, 0, 1, 0},                  {7, 0, 1, 0, 1, 0},                      {DEFAULT, DEFAULT, 1, 0, 1, 0},                {DEFAULT, DEFAULT, 1, 0, 1, 0}},
    {0x01,                    {4, 0, 0, 0, 0, 0},                   {4, 0, 0, 0, 0, 0},                      {DEFAULT, DEFAULT, 0, 0, 0, 0},                {DEFAULT, DEFAULT, 0, 1, 0, 0}},
    {0x0B,                    {14, 0, 0, 0, 0, 0},                  {6, 0, 1, 0, 0, 0},                      {DEFAULT, DEFAULT, 1, 0, 0, 0},                {DEFAULT, DEFAULT, 1, 0, 0, 0}},
    {0x30 + LOOK_REVERSE,     {0, 6, 0, 0, 0, 1},                   {0, 6, 0, 0, 0, 1},                      {DEFAULT, DEFAULT, 0, 0, 0, 1},                {DEFAULT, DEFAULT, 0, 0, 0, 1}},
    {0x25 + LOOK_REVERSE,     {5, 2, 0, 0, 0, 1},                   {5, 2, 0, 0, 0, 1},                      {DEFAULT, DEFAULT, 0, 0, 0, 1},                {DEFAULT, DEFAULT, 0, 0, 0, 1}},
    {LOOK_NORMAL,             {DEFAULT, DEFAULT, 0, 0, 0, 0},       {DEFAULT, DEFAULT, 0, 0, 0, 0},          {DEFAULT, DEFAULT, 0, 0, 0, 0},                {DEFAULT, DEFAULT, 0, 0, 0, 0}},
};
constexpr int LOOKS = sizeof looks / sizeof looks[0];

const char32_t characters[] = {U'A', U'z', U'7', U'\u2502', U'\u2588', U'\u2591', U'\u28FF', U'\u2845', U'\u00E9', U'\u03C0'};
constexpr int CHARACTERS = sizeof characters / sizeof characters[0];

enum kind { COLOURS_16, COLOURS_8, GREY, MONO };
struct terminal_case {
    const char *name, *term;
    bool no_colour;
    kind shows;
};

void PrintTo(const terminal_case &t, std::ostream *os) { *os << t.name; }

class Shown : public ::testing::TestWithParam<terminal_case> {};

const appearance &expected(const look_case &l, kind k)
{
    return k == COLOURS_16 ? l.colours16 : k == COLOURS_8 ? l.colours8 : k == GREY ? l.grey : l.mono;
}

// Every cell of the window is drawn in a scrambled order, a third of them
// again, so that each look follows every other and the cursor comes from
// anywhere, the last column and the bottom-right cell included.
TEST_P(Shown, EveryCellInItsPlaceWithItsCharacterColoursAndAttributes)
{
    const terminal_case &t = GetParam();
    if (!start_terminal(t.term, t.no_colour)) GTEST_SKIP() << "no description for " << t.term;
    emulator e;
    std::vector<int> look_at(ROWS * COLS), char_at(ROWS * COLS);
    unsigned seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % 1000003u);
    };
    for (int pass = 0; pass < 2; pass++) {
        for (int n = 0; n < ROWS * COLS; n++) {
            int cell = (n * 7919 + pass * 131) % (ROWS * COLS);  // 7919 is prime to 2000: every cell once
            if (pass == 1 && next() % 3) continue;
            look_at[cell] = next() % LOOKS;
            char_at[cell] = next() % CHARACTERS;
            terminal::output_cell(cell / COLS, cell % COLS, characters[char_at[cell]], looks[look_at[cell]].look);
            if (next() % 17 == 0) e.feed(flushed());  // updates of every size
        }
        terminal::output_look(LOOK_NORMAL);
        e.feed(flushed());
    }
    // Then rows of blanks in runs of every length, which may go as erases.
    std::vector<bool> blank(ROWS * COLS, false);
    for (int row = 4; row < ROWS; row += 3)
        for (int col = 0, length = 1; col < COLS; col += length, length = length % 23 + 5)
            for (int i = 0, look = next() % LOOKS; i < length && col + i < COLS; i++) {
                int cell = row * COLS + col + i;
                look_at[cell] = look;
                blank[cell] = true;
                terminal::output_cell(row, col + i, U' ', looks[look].look);
            }
    terminal::output_look(LOOK_NORMAL);
    e.feed(flushed());
    int wrong = 0;
    for (int cell = 0; cell < ROWS * COLS && wrong < 5; cell++) {
        int row = cell / COLS, col = cell % COLS;
        VTermScreenCell c = e.at(row, col);
        const appearance &want = expected(looks[look_at[cell]], t.shows);
        appearance got = {colour_of(c.fg, true), colour_of(c.bg, false), c.attrs.bold != 0, c.attrs.underline != 0,
                          c.attrs.blink != 0, c.attrs.reverse != 0};
        bool same = blank[cell] ? (c.chars[0] == 0 || c.chars[0] == U' ') && got.bg == want.bg &&
                                      got.underline == want.underline && got.reverse == want.reverse &&
                                      (!got.reverse || got.fg == want.fg)  // a blank shows its background alone
                                : c.chars[0] == characters[char_at[cell]] && got.fg == want.fg && got.bg == want.bg &&
                                      got.bold == want.bold && got.underline == want.underline && got.blink == want.blink &&
                                      got.reverse == want.reverse;
        if (!same) {
            wrong++;
            ADD_FAILURE() << "row " << row << " column " << col << (blank[cell] ? " (a blank)" : "") << ": look " << std::hex << looks[look_at[cell]].look
                          << std::dec << " char U+" << std::hex << static_cast<unsigned>(characters[char_at[cell]])
                          << " shows U+" << static_cast<unsigned>(c.chars[0]) << std::dec << " fg " << got.fg << "/"
                          << want.fg << " bg " << got.bg << "/" << want.bg << " bold " << got.bold << "/" << want.bold
                          << " underline " << got.underline << "/" << want.underline << " blink " << got.blink << "/"
                          << want.blink << " reverse " << got.reverse << "/" << want.reverse;
        }
    }
    // the update ends in the terminal's own colours and no attribute
    VTermState *state = vterm_obtain_state(e.vt);
    VTermValue bold, reverse, blink, underline;
    vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &bold);
    vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &reverse);
    vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &blink);
    vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &underline);
    EXPECT_FALSE(bold.boolean || reverse.boolean || blink.boolean || underline.number);
}

INSTANTIATE_TEST_SUITE_P(Terminals, Shown,
                         ::testing::Values(terminal_case{"xterm_256_colours", "xterm-256color", false, COLOURS_16},
                                           terminal_case{"xterm_8_colours", "xterm", false, COLOURS_8},
                                           terminal_case{"linux_console", "linux", false, COLOURS_8},
                                           terminal_case{"tmux", "tmux-256color", false, COLOURS_16},
                                           terminal_case{"NO_COLOR", "xterm-256color", true, GREY},
                                           terminal_case{"vt100_without_colours", "vt100", false, MONO},
                                           terminal_case{"ansi_without_the_wrap_glitch", "ansi", false, COLOURS_8}),
                         [](const ::testing::TestParamInfo<terminal_case> &i) { return std::string(i.param.name); });

// A terminal that wraps as soon as its last column is written (no
// eat-newline glitch, no way to turn its margin off) would scroll the whole
// screen up a line at the bottom-right cell: that cell's character is written
// in the cell before it and pushed into place by inserting that cell's own.
TEST(BottomRightCell, OfATerminalThatWouldScrollIsPushedIntoPlace)
{
    if (!start_terminal("ansi", false)) GTEST_SKIP() << "no description for ansi";
    ASSERT_TRUE(auto_right_margin && !eat_newline_glitch);
    emulator e;
    e.feed(flushed());
    terminal::output_cell(0, 0, U'T', 0x07);
    for (int col = 0; col < COLS; col++) terminal::output_cell(ROWS - 1, col, col == COLS - 1 ? U'R' : U'a' + col % 26, 0x1F);
    terminal::output_look(LOOK_NORMAL);
    std::string bytes = flushed();
    e.feed(bytes);
    EXPECT_EQ(e.at(ROWS - 1, COLS - 1).chars[0], U'R');
    EXPECT_EQ(e.at(ROWS - 1, COLS - 2).chars[0], U'a' + (COLS - 2) % 26);
    EXPECT_EQ(e.at(ROWS - 1, COLS - 3).chars[0], U'a' + (COLS - 3) % 26);
    EXPECT_EQ(colour_of(e.at(ROWS - 1, COLS - 1).bg, false), 4);
    // The emulator wraps late, as most terminals do: a character written at
    // the last column leaves it waiting to wrap, and the next one scrolls the
    // screen there, as this terminal would have at once.
    e.feed("x");
    EXPECT_EQ(e.at(0, 0).chars[0], U'T') << "the screen scrolled";
}

}  // namespace
