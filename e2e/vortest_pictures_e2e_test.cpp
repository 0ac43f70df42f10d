// vortest end to end: the graphs, in the 80x25 screen and in a larger window, and asking the terminal about pictures.
#include "e2e/vortest_e2e.h"

#include <gtest/gtest.h>

using namespace e2e;
using namespace vortest_e2e;
namespace fs = std::filesystem;

namespace {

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
    // beside the picture too, where its 4:3 area leaves the window's columns
    auto beside_blank = [](const frame &p) {
        for (int row = 0; row < p.rows; row++)
            if (frame_text(p, row, 0, 5) != "     " || frame_text(p, row, p.cols - 5, 5) != "     ") return false;
        return true;
    };
    EXPECT_TRUE(beside_blank(g)) << frame_dump(g);

    act({ESC, ENTER, typed("a"), F3, F9, F8, UP, HOME, END});
    EXPECT_TRUE(is_running(s));
    EXPECT_TRUE(same_screen(g, capture(s))) << "keys other than the Space bar are ignored";

    set_time_left(FULL_TIME, 2000);
    act({SPACE});
    ASSERT_TRUE(question(c.question, 2));
    ASSERT_TRUE(clock_shows(2000)) << "the clock went on";
    EXPECT_TRUE(same_screen(was, capture(s), {{CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH}}));
    // and the second time it is shown, when it is drawn as it was
    act({F9});
    ASSERT_TRUE(settled(picture_shown, "the picture again"));
    EXPECT_TRUE(beside_blank(capture(s))) << frame_dump(capture(s));
    act({SPACE});
    ASSERT_TRUE(question(c.question, 2));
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
                   {{2, 6, "UV Visible    Infrared"}, {4, 8, "violet red"}, {10, 8, "6000 K"},
                    {20, 10, "5000  7000 10000 15000"}, {21, 10, "Wavelength (angstroms)"}, {4, 1, "I 25"}, {12, 1, "y"},
                    {16, 3, " 5"}},
                   typed("b"), '2'},
        graph_case{"diagrams_on_question_22", 22, 3,
                   {{2, 9, "INNER OUTER"}, {4, 8, "F)"}, {13, 20, "J)"}, {20, 6, "Solid bar: from the bacterium"},
                    {21, 6, "Dotted bar: from the host cell"}},
                   typed("g"), '2'}),
    case_name<graph_case>);

// ---- a larger window ---------------------------------------------------------------------------
// The question screen stands centred; the picture takes the largest 4:3 area
// (cells of unknown size are taken as 1:2) and each word of its labels stands
// on the cells the scaling gives it: centred on them, a vertical scale's
// number ended at the axis.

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
    ASSERT_TRUE(settled([&](const frame &g) { return frame_text(g, title.row, title.col, static_cast<int>(title.text.size())) == title.text; },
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
                                  {{0, 13, "QUESTION"},
                                   {4, 28, "80"},
                                   {29, 23, "mg/l"},
                                   {32, 42, "12"},
                                   {32, 104, "hours"},
                                   {2, 55, "A"},
                                   {37, 38, "<SPACE"},
                                   {37, 72, "CONTINUE"}}},
                      window_case{"200x60", 60, 200, 20, 160,
                                  {{1, 32, "QUESTION"},
                                   {6, 54, "80"},
                                   {44, 46, "mg/l"},
                                   {49, 75, "12"},
                                   {49, 168, "hours"},
                                   {3, 94, "A"},
                                   {56, 69, "<SPACE"},
                                   {56, 120, "CONTINUE"}}}),
    case_name<window_case>);

// ---- one image carries its place ----------------------------------------------------------
// A sixel image stands at the cursor, which is put where the picture goes: in
// a window only wider, the picture keeps its size but moves right, and the
// image sent must be the one placed anew, not the one drawn for the old window.

// The size ("1;1;width;height) of the last sixel image in bytes from `from`,
// and the cursor move (ESC [ row ; col H) just before it.
struct sixel_sent {
    int width = 0, height = 0, row = 0, col = 0;
};
sixel_sent last_sixel(const std::string &bytes, size_t from)
{
    sixel_sent out;
    size_t start = bytes.rfind("\033P", std::string::npos);
    if (start == std::string::npos || start < from) return out;
    size_t raster = bytes.find('"', start);
    int pan, pad;
    if (raster == std::string::npos ||
        sscanf(bytes.c_str() + raster, "\"%d;%d;%d;%d", &pan, &pad, &out.width, &out.height) != 4)
        return {};
    size_t move = bytes.rfind("\033[", start);
    if (move == std::string::npos || move < from ||
        sscanf(bytes.c_str() + move, "\033[%d;%dH", &out.row, &out.col) != 2)
        out.row = out.col = 0;
    return out;
}

TEST_F(Vortest, ASixelPictureInAWindowOnlyWiderGetsItsNewPlace)
{
    if (!fs::exists(graph_file(1))) GTEST_SKIP() << graph_file(1) << " is not there yet";
    write_scores(FULL_TIME, codes(P39.substr(0, 3)));
    ASSERT_TRUE(begin(4, true, {"VOR_PICTURES=sixel"}));
    // Cells of 8x16 pixels (the window tells no size): 40 rows hold a 4:3
    // picture area 107 cells wide, 856x640 pixels, centred; the image ends
    // above the last row, 834x624, a cell in from the area's left.
    struct window {
        int cols, image_col;  // the image's first column, from 1
    };
    for (window w : {window{130, 13}, window{120, 8}}) {
        SCOPED_TRACE(w.cols);
        resize_session(s, 40, w.cols);
        const int left = (w.cols - 80) / 2;
        ASSERT_TRUE(settled([&](const frame &f) { return question_on_screen(frame_part(f, 7, left, 25, 80), 4, -1); },
                            "question 4 centred"));
        size_t from = s.output.size();
        act({F9});
        ASSERT_TRUE(wait_until(s, [&](const session &t) { return t.output.find("\033\\", from) != std::string::npos; },
                               "a sixel image"));
        ASSERT_TRUE(wait_quiet(s));
        sixel_sent sent = last_sixel(s.output, from);
        EXPECT_EQ(sent.width, 834);
        EXPECT_EQ(sent.height, 624);
        EXPECT_EQ(sent.row, 1);
        EXPECT_EQ(sent.col, w.image_col);
        act({SPACE});
    }
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
}

// ---- sixel within the terminal's limit ------------------------------------------------------

struct sixel_case {
    std::string name;
    int rows, cols;
    std::vector<std::string> environment;
    int limit_width, limit_height;
};
void PrintTo(const sixel_case &c, std::ostream *os) { *os << c.name; }

class SixelLimit : public Vortest, public ::testing::WithParamInterface<sixel_case> {};

// The image sent is never larger than the terminal takes (a terminal refuses
// a larger one and shows nothing): what it stated, else 1000x1000; it stands
// at the cursor, which is put in the picture's area.
TEST_P(SixelLimit, TheImageIsWithinWhatTheTerminalTakes)
{
    const sixel_case &c = GetParam();
    write_scores(FULL_TIME, codes(P39.substr(0, 3)));
    std::vector<std::string> env = c.environment;
    env.push_back("VOR_PICTURES=sixel");
    ASSERT_TRUE(begin(4, true, env));
    resize_session(s, c.rows, c.cols);
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS));
    size_t from = s.output.size();
    act({F9});
    ASSERT_TRUE(wait_until(s, [&](const session &t) { return t.output.find("\033\\", from) != std::string::npos; },
                           "the sixel image"));
    ASSERT_TRUE(wait_quiet(s));
    size_t at = s.output.find("\033P", from);
    ASSERT_NE(at, std::string::npos);
    // its size: the raster attributes, " 1 ; 1 ; width ; height
    size_t raster = s.output.find('"', at);
    ASSERT_NE(raster, std::string::npos);
    int aspect_num = 0, aspect_den = 0, width = 0, height = 0;
    ASSERT_EQ(sscanf(s.output.c_str() + raster, "\"%d;%d;%d;%d", &aspect_num, &aspect_den, &width, &height), 4);
    EXPECT_GT(width, 0);
    EXPECT_LE(width, c.limit_width);
    EXPECT_LE(height, c.limit_height);
    EXPECT_GT(width, c.limit_width * 6 / 10) << "as large as the terminal takes";
    EXPECT_EQ(s.output.find("\033[?80h", from), std::string::npos) << "placed at the cursor, not the screen's corner";
    act({SPACE});
    const int top = (c.rows - 25) / 2, left = (c.cols - 80) / 2;
    ASSERT_TRUE(settled([&](const frame &f) { return question_on_screen(frame_part(f, top, left, 25, 80), 4, 0); },
                        "question 4 back"));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
}

INSTANTIATE_TEST_SUITE_P(
    Vortest, SixelLimit,
    ::testing::Values(sixel_case{"200x60_a_terminal_that_states_no_limit", 60, 200, {}, 1000, 1000},
                      sixel_case{"120x40_a_terminal_that_states_no_limit", 40, 120, {}, 1000, 1000},
                      sixel_case{"200x60_a_terminal_that_stated_640x480",
                                 60,
                                 200,
                                 {"VOR_PICTURES_LEARNT=sixel 8x16 640x480"},
                                 640,
                                 480}),
    case_name<sixel_case>);

// A kitty image goes at the picture's own 320x200 pixels, the terminal
// scaling it to the cells it is placed over: a large window costs no more.
TEST_F(Vortest, AKittyImageGoesAtThePicturesOwnPixels)
{
    write_scores(FULL_TIME, codes(P39.substr(0, 3)));
    ASSERT_TRUE(begin(4, true, {"VOR_PICTURES=kitty"}));
    resize_session(s, 60, 200);
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS));
    size_t from = s.output.size();
    act({F9});
    ASSERT_TRUE(wait_until(s, [&](const session &t) { return t.output.find("m=0;", from) != std::string::npos; },
                           "the kitty image"));
    ASSERT_TRUE(wait_quiet(s));
    // 60 rows of cells of unknown size (taken as 1:2): a 4:3 area 160 cells wide
    EXPECT_NE(s.output.find("\033_Ga=T,f=24,o=z,s=320,v=200,c=160,r=60,", from), std::string::npos)
        << s.output.substr(from, 200);
    act({SPACE});
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
}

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
    size_t queries;  // device attributes requests sent with the first screen, and in all
};
void PrintTo(const asking_case &c, std::ostream *os) { *os << c.name; }

class Asking : public Vortest, public ::testing::WithParamInterface<asking_case> {};

// The terminal is asked how it shows pictures with the first screen of a
// program that shows them, once, without waiting for the answer: a terminal
// that never answers still gets the picture (in symbols), and an answer
// learnt by the program that started this one is taken without asking.
TEST_P(Asking, WithTheFirstScreenAndOnce)
{
    const asking_case &c = GetParam();
    terminal_answers = c.terminal_answers;
    write_scores(FULL_TIME, codes(P39.substr(0, 3)));
    ASSERT_TRUE(begin(4, true, c.environment));
    EXPECT_EQ(occurrences(s.output, DEVICE_ATTRIBUTES_QUERY), c.queries) << "asked with the first screen";
    const std::string title = "QUESTION #4";
    auto picture_shown = [&](const frame &g) { return picture_words_shown(g, 0, 0, title); };
    for (int time = 1; time <= 2; time++) {
        SCOPED_TRACE(time);
        act({F9});
        ASSERT_TRUE(settled(picture_shown, "the picture titled " + title));
        EXPECT_EQ(occurrences(s.output, DEVICE_ATTRIBUTES_QUERY), c.queries) << "asked again";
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

// A terminal that never answers keeps nobody waiting; a key typed at once
// after F9 is read as a key, in its order.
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

// The terminal's answers as a slow terminal (or one over a long line) sends
// them: long after the question, between the student's keys.
void late_answer(session &s, const std::string &bytes)
{
    ASSERT_EQ(write(s.master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

struct late_case {
    std::string name;
    std::string answers;
    std::string image_start;  // what the next F9 sends; "" symbols
};
void PrintTo(const late_case &c, std::ostream *os) { *os << c.name; }

class LateAnswer : public Vortest, public ::testing::WithParamInterface<late_case> {};

// Answers that come long after the question are taken as answers, never as
// keys (a kitty answer begins with Esc, which would leave the test), keys
// around them keep their order, and what they say is used from the next
// picture on.
TEST_P(LateAnswer, IsTakenAsAnAnswerAndUsedForTheNextPicture)
{
    const late_case &c = GetParam();
    terminal_answers = false;
    const std::string before = P39.substr(0, 3);
    write_scores(FULL_TIME, codes(before));
    ASSERT_TRUE(begin(4));
    frame was = capture(s);
    late_answer(s, c.answers);
    ASSERT_TRUE(wait_quiet(s, NOTHING_MORE_MS));
    EXPECT_TRUE(is_running(s)) << "an answer was read as Esc";
    EXPECT_TRUE(same_screen(was, capture(s))) << "an answer was read as keys\n" << frame_dump(capture(s));
    size_t from = s.output.size();
    act({F9});
    if (c.image_start.empty()) {
        ASSERT_TRUE(settled([](const frame &g) { return picture_words_shown(g, 0, 0, "QUESTION #4"); },
                            "the picture in symbols"));
    } else {
        ASSERT_TRUE(wait_until(s, [&](const session &t) { return t.output.find(c.image_start, from) != std::string::npos; },
                               "the image"));
        ASSERT_TRUE(wait_quiet(s));
    }
    act({SPACE});
    ASSERT_TRUE(question(4));
    // the answer and a key in one read: the key is the student's
    late_answer(s, c.answers + "j");
    ASSERT_TRUE(question(5, 0));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes(before + '4')));
}

INSTANTIATE_TEST_SUITE_P(
    Vortest, LateAnswer,
    ::testing::Values(late_case{"a_sixel_terminal", "\033[?2;0;1000;1000S\033[?63;1;2;4;6;9;15;16;22;28c", "\033P"},
                      late_case{"a_kitty_terminal", "\033_Gi=31;OK\033\\\033[?62;4;22c", "\033_Ga=T"},
                      late_case{"a_terminal_without_pictures", "\033[6;16;8t\033[?1;2c", ""}),
    case_name<late_case>);

// The answer arriving while a picture is shown (the logo at a program's very
// first screen, an F9 at once): the picture is drawn again as it says.
TEST_F(Vortest, AnAnswerWhileAPictureIsShownDrawsItAgainAsItSays)
{
    terminal_answers = false;
    write_scores(FULL_TIME, codes(P39.substr(0, 3)));
    ASSERT_TRUE(begin(4));
    act({F9});
    ASSERT_TRUE(settled([](const frame &g) { return picture_words_shown(g, 0, 0, "QUESTION #4"); },
                        "the picture in symbols"));
    size_t from = s.output.size();
    late_answer(s, "\033[?63;1;2;4;6;9;15;16;22;28c");
    ASSERT_TRUE(wait_until(s, [&](const session &t) { return t.output.find("\033P", from) != std::string::npos; },
                           "the picture as a sixel image"));
    ASSERT_TRUE(wait_quiet(s));
    act({SPACE});
    ASSERT_TRUE(question(4));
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

struct sixel_module_case {
    std::string name;
    const char *pictures;  // VOR_PICTURES
    bool module_there;     // vorsixel.so beside the program
    bool libsixel_mapped;
    std::string image;  // what the image sent begins with; "" the picture in symbols
};
void PrintTo(const sixel_module_case &c, std::ostream *os) { *os << c.name; }

class SixelModule : public Vortest, public ::testing::WithParamInterface<sixel_module_case> {};

// libsixel is loaded only when a picture is drawn as a sixel image; without
// its module the picture is shown in symbols.
TEST_P(SixelModule, IsLoadedOnlyForASixelImage)
{
    const sixel_module_case &c = GetParam();
    const std::string bin = top + "/bin";
    fs::create_directory(bin);
    program = bin + "/vortest";
    fs::copy_file(VORTEST_PROGRAM, program);
    fs::copy_file(PICTURE_MODULE, bin + "/vorpictures.so");
    if (c.module_there) fs::copy_file(SIXEL_MODULE, bin + "/vorsixel.so");
    write_scores(FULL_TIME, codes(P39.substr(0, 3)));
    ASSERT_TRUE(begin(4, true, {std::string("VOR_PICTURES=") + c.pictures}));
    size_t from = s.output.size();
    act({F9});
    if (!c.image.empty()) {
        ASSERT_TRUE(wait_until(s, [&](const session &t) { return t.output.find(c.image, from) != std::string::npos; },
                               "the image"));
        ASSERT_TRUE(wait_quiet(s));
    } else {
        ASSERT_TRUE(settled([](const frame &g) { return picture_words_shown(g, 0, 0, "QUESTION #4"); },
                            "the picture in symbols"));
        EXPECT_EQ(s.output.find("\033P", from), std::string::npos);
    }
    std::string maps = read_bytes("/proc/" + std::to_string(s.pid) + "/maps");
    ASSERT_FALSE(maps.empty());
    EXPECT_EQ(maps.find("libsixel") != std::string::npos, c.libsixel_mapped);
    act({SPACE});
    ASSERT_TRUE(question(4));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
}

INSTANTIATE_TEST_SUITE_P(
    Vortest, SixelModule,
    ::testing::Values(sixel_module_case{"symbols", "symbols", true, false, ""},
                      sixel_module_case{"kitty", "kitty", true, false, "\033_Ga=T"},
                      sixel_module_case{"sixel", "sixel", true, true, "\033P"},
                      sixel_module_case{"sixel_without_its_module", "sixel", false, false, ""}),
    case_name<sixel_module_case>);

}  // namespace
