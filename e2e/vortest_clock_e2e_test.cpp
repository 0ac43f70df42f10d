// vortest end to end: the clock, and the time a file takes to load.
#include "e2e/vortest_e2e.h"

#include <gtest/gtest.h>

using namespace e2e;
using namespace vortest_e2e;
namespace fs = std::filesystem;

namespace {

// ---- the clock -----------------------------------------------------------------------------

TEST_F(Vortest, ClockCountsDownAsTimePasses)
{
    // Forty zeros mean that no question has been dealt with, so the run begins at question 1 with
    // the full 35 minutes.
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    ASSERT_TRUE(clock_shows(2100));
    EXPECT_TRUE(coloured(capture(s), CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH, LIGHT_RED));
    set_clock(T0 + 1);
    ASSERT_TRUE(clock_shows(2099)) << "no key was pressed";
    set_clock(T0 + 2);
    ASSERT_TRUE(clock_shows(2098));
    // The fake clock is set to the moment when 307 seconds are left, 1793 seconds after the start.
    // That is 5:07, a time with one digit of minutes, which must keep its blank in front.
    set_clock(T0 + 2100 - 307);
    ASSERT_TRUE(clock_shows(307));
    EXPECT_EQ(text_at(s, CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH), "TIME LEFT:  5:07");
    EXPECT_TRUE(coloured(capture(s), CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH, LIGHT_RED));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    // Esc saves the time that was on the clock. The question left without an answer keeps its
    // zero.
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
        // Twenty values are tried, 2100 down to 2081. Anything else on the screen, a clock not yet
        // drawn included, gives -1.
        for (int t = 2100; t > 2080; t--)
            if (text == clock_text(t)) return t;
        return -1;
    };
    int shown_seconds = shown(capture(s));
    ASSERT_GE(shown_seconds, 0) << screen_dump(s);
    for (int tick = 0; tick < 2; tick++) {
        int before = shown_seconds;
        // The test for -1 is needed because -1 is also less than any time: an unreadable clock
        // would otherwise pass as one that went down. From 2098 both 2097 and 2095 are accepted.
        ASSERT_TRUE(settled([&](const frame &f) { return shown(f) >= 0 && shown(f) < before; },
                            "the clock to go down from " + clock_text(before), 4000));
        // Read afresh, since the clock may have moved on again after the wait; the next round must
        // go below what is shown now.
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
    // That the clock stays hidden can't be waited for. Seeing the X move right and back proves
    // that the program has dealt with the keys sent before, and the check that follows then means
    // something.
    ASSERT_TRUE(sync_on_selector(1));  // the clock has been read since
    EXPECT_TRUE(hidden(capture(s))) << screen_dump(s);
    act({F7});
    ASSERT_TRUE(clock_shows(2000));
    EXPECT_TRUE(coloured(capture(s), CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH, LIGHT_RED));
    act({F7});
    ASSERT_TRUE(settled(hidden, "the clock hidden again"));
    // The time moves once more while the clock is hidden, so the saved 1999 can't be the last
    // value that was shown, 2000.
    set_time_left(FULL_TIME, 1999);
    ASSERT_TRUE(sync_on_selector(1));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(1999, 1, codes(""))) << "the true time left, though hidden";
}

struct status_case {
    std::string name;
    // Just the codes that matter; codes() fills them up to forty with zeros. The run starts at the
    // first zero, so question must be one more than the number of codes given.
    std::string answer_codes;
    int question;             // where the run starts
    std::vector<step> before;  // pressed first
    int at;                   // the question on screen then
    bool hide_clock;
    int viewed, answered, skipped;
};
// googletest prints a parameter through this function when a case fails; without it the message
// would show the raw bytes of the struct.
void PrintTo(const status_case &c, std::ostream *os) { *os << c.name; }

class SessionStatus : public Vortest, public ::testing::WithParamInterface<status_case> {};

TEST_P(SessionStatus, F8ShowsTheTimeAndTheCounts)
{
    const status_case &c = GetParam();
    write_scores(FULL_TIME, c.answer_codes);
    ASSERT_TRUE(begin(c.question));
    act(c.before);
    ASSERT_TRUE(question(c.at, 0));
    // 1320 seconds are 22:00, the text expected in the status window further down.
    set_time_left(FULL_TIME, 1320);
    ASSERT_TRUE(clock_shows(1320));
    if (c.hide_clock) {
        act({F7});
        ASSERT_TRUE(settled([](const frame &f) { return frame_text(f, CLOCK_ROW, CLOCK_COL, 16) == std::string(16, ' '); },
                            "the clock hidden"));
    }
    // Kept for the end of the case, where the screen must come back cell for cell. The fake clock
    // stands still in between, so even the time has to match.
    frame was = capture(s);
    act({F8});
    // Expected in the hide_clock case too: F7 hides the time on the question screen, not in this
    // window.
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
        // A label of 21 characters, three blanks and a figure of two cells fill the 26 cells; a
        // count below ten has a blank in front.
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
                      status_case{"after_answering_and_skipping_here", codes(""), 1, {typed("b"), typed("s")}, 3, false, 2,
                                  1, 1},
                      status_case{"all_but_question_40", P39 + "0", 40, {}, 40, false, 39, 32, 7},
                      status_case{"with_the_clock_hidden", codes("4"), 2, {}, 2, true, 1, 1, 0}),
    case_name<status_case>);

// What is open while the deadline passes.
// An answer that reaches the program after the deadline (the time ran out
// while the pager was open; the key that closes it and the answer typed at
// once) is saved with no time left, never less.
TEST_F(Vortest, AnAnswerAfterTheDeadlineIsSavedWithNoTimeLeft)
{
    write_scores(FULL_TIME, codes(P39));
    ASSERT_TRUE(begin(40));
    act({HOME});
    ASSERT_TRUE(settled(pager_open, "the pager"));
    set_time_left(FULL_TIME, -7);
    wait_quiet(s, 1200, 3000);  // the deadline is not looked at while the pager is open
    send_text(s, key_bytes(s, VTERM_KEY_END) + "j");
    ASSERT_TRUE(notice(LAST_QUESTION));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(0, 4, P39 + "4"));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(0, 4, P39 + "4"));
}

// What is open while the deadline passes.
struct timeout_case {
    std::string name;
    int question;  // where the run starts
    std::vector<std::string> environment;
    bool via_zero;          // the clock shows 0:00 before it runs out
    std::vector<step> open;  // opens a window, or nothing
    // Tells from a frame whether the window stands; null in the cases that open nothing, where
    // close isn't used either.
    std::function<bool(const frame &)> is_open;
    step close;
    int graph;  // the picture file the case needs, or 0
};
void PrintTo(const timeout_case &c, std::ostream *os) { *os << c.name; }

// The picture's title carries the number of the question, not of the graph: the case that uses
// this shows graph 1 from question 4.
bool graph_4_open(const frame &f) { return picture_words_shown(f, 0, 0, "QUESTION #4"); }

class TimeOut : public Vortest, public ::testing::WithParamInterface<timeout_case> {};

TEST_P(TimeOut, ShowsTimeExpiredAndWritesStatus4WithNoTimeLeft)
{
    const timeout_case &c = GetParam();
    if (c.graph && !fs::exists(graph_file(c.graph))) GTEST_SKIP() << graph_file(c.graph) << " is not there yet";
    // One code for each question before the starting one: for question 4 these are 123 and 37
    // zeros, and the program takes up the run there.
    const std::string before = codes(P39.substr(0, static_cast<size_t>(c.question - 1)));
    write_scores(FULL_TIME, before);
    ASSERT_TRUE(begin(c.question, true, c.environment));
    if (c.via_zero) {
        // Nothing left is not yet too late: at exactly 2100 seconds the clock stands at 0:00 and
        // the question stays open. The test runs out one second later, with the -1 further down.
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
    // Closing the notice must not change the record written when the time ran out.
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
    // Two codes and no time: the run still gets as far as showing question 3 before the time is
    // found to be up.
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

// ---- the time a file takes to load ------------------------------------------------------

// The next question file comes through a pipe that the test fills two minutes
// later by the program's clock: the student loses none of that time.
TEST_F(Vortest, TheTimeAQuestionFileTakesToLoadCostsNoTestTime)
{
    const std::string name = question_file_name(11);
    // Nine codes start the run at question 10, the last one of its file, so that the next answer
    // makes the program open the file of question 11, vors06.dat.
    write_scores(FULL_TIME, codes(P39.substr(0, 9)));
    // the opening of question file 2 is held up until the test lets it go
    preload = HELD_OPEN_LIBRARY;
    ASSERT_TRUE(begin(10, true, {"VOR_TEST_HELD_FILE=" + name}));
    ASSERT_TRUE(clock_shows(FULL_TIME));
    // Question 10 has the letters F to J, so "g" is the second answer; it is the 2 added to the
    // codes in the last check.
    act({typed("g")});
    bool opened = false;
    // Waits up to five seconds for the mark that the program has reached the opening of the file.
    // The terminal is served in steps of 10 ms meanwhile, so the program's output is still taken
    // in.
    for (long long until = now_ns() + 5000000000LL; !opened && now_ns() < until;) {
        opened = access(path(name + ".opened").c_str(), F_OK) == 0;
        if (!opened) pump(s, 10);
    }
    ASSERT_TRUE(opened) << "the program never opened " << name << "\n" << screen_dump(s);
    // The clock must jump while the file is still held. After the release the load could be over
    // before the two minutes had passed, and the case would prove nothing.
    set_clock(T0 + 120);
    write_bytes(path(name + ".go"), "");
    ASSERT_TRUE(question(11));
    // Two minutes have gone by on the program's clock and all 2100 seconds must still be there;
    // with the load counted it would show 1980.
    EXPECT_TRUE(clock_shows(FULL_TIME)) << "the load was taken from the test time";
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes(P39.substr(0, 9) + "2")));
}

// ---- what the clock counts --------------------------------------------------------------

// The seconds the clock shows, or -1.
int clock_seconds_shown(const frame &f)
{
    std::string text = frame_text(f, CLOCK_ROW, CLOCK_COL, CLOCK_WIDTH);
    int minutes = 0, seconds = 0;
    if (sscanf(text.c_str(), "TIME LEFT: %d:%d", &minutes, &seconds) != 2) return -1;
    return minutes * 60 + seconds;
}

// The time of day changed while the test runs (a time-sync step, a hand
// change): the test's time does not move with it. The time of day is faked
// here and the monotonic clock left as it runs.
struct clock_change_case {
    const char *name;
    int change;  // seconds added to the time of day
};
void PrintTo(const clock_change_case &c, std::ostream *os) { *os << c.name; }
class SystemClockChange : public Vortest, public ::testing::WithParamInterface<clock_change_case> {};

TEST_P(SystemClockChange, MovesNoTestTime)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1, true, {"DONT_FAKE_MONOTONIC=1"}));
    set_clock(T0 + GetParam().change);
    // the clock is drawn again within a second; a few seconds of real time may pass
    ASSERT_TRUE(settled([](const frame &f) { return clock_seconds_shown(f) >= 0 && clock_seconds_shown(f) < 2100; },
                        "the clock to go on from 35:00", 4000));
    int shown_seconds = clock_seconds_shown(capture(s));
    EXPECT_GE(shown_seconds, 2090) << screen_dump(s);
    act({typed("b")});
    ASSERT_TRUE(question(2));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    std::vector<std::string> lines = split_lines(read_file("ss_vor.dat"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_GE(std::stoi(lines[1]), 2090) << "the time left saved";
}

INSTANTIATE_TEST_SUITE_P(Vortest, SystemClockChange,
                         ::testing::Values(clock_change_case{"an_hour_on", 3600}, clock_change_case{"an_hour_back", -3600}),
                         case_name<clock_change_case>);

// Under a shell, the time Test Mode stands stopped (Ctrl-Z to fg) is no test
// time; the time it runs counts, the help page's included.
TEST_F(Vortest, TheTimeStoppedByCtrlZIsNoTestTime)
{
    write_scores(FULL_TIME, codes(""));
    launch l;
    l.program = "/bin/bash";
    l.args = {"--norc", "--noprofile", "-i"};
    l.directory = dir;
    for (const std::string &e : fake_clock_environment())
        if (e.rfind("LD_PRELOAD=", 0) != 0) l.environment.push_back(e);  // for the program only, not the shell
    l.environment.push_back("PS1=$ ");
    l.environment.push_back("HISTFILE=/dev/null");
    ASSERT_TRUE(start_session(s, l)) << s.error;
    ASSERT_TRUE(shows("$ "));
    send_text(s, std::string("LD_PRELOAD='") + FAKETIME_LIBRARY + "' '" + VORTEST_PROGRAM + "'\r");
    ASSERT_TRUE(intro());
    act({SPACE});
    ASSERT_TRUE(question(1));
    ASSERT_TRUE(clock_shows(2100));
    act({F1});
    set_time_left(FULL_TIME, 2080);  // 20 seconds on a help page
    act({SPACE});
    ASSERT_TRUE(clock_shows(2080));
    send_char(s, 'z', VTERM_MOD_CTRL);
    ASSERT_TRUE(shows("Stopped"));
    set_time_left(FULL_TIME, 2080 - 600);  // ten minutes stopped
    send_text(s, "fg\r");
    ASSERT_TRUE(question(1));
    ASSERT_TRUE(clock_shows(2080)) << "the time stopped was counted";
    set_time_left(FULL_TIME, 2080 - 600 - 5);
    ASSERT_TRUE(clock_shows(2075));
    act({ESC});
    ASSERT_TRUE(shows("$ "));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(2075, 1, codes("")));
}

// ---- the save after an answer -----------------------------------------------------

// The answer is saved after the next question is on the screen and before the
// next key is taken: with the save's last step (the folder's flush) held up,
// the next question is already shown, a key typed then waits, and once the
// save is let go the file holds the answer and the key is answered.
TEST_F(Vortest, TheNextQuestionIsShownBeforeTheSaveAndNoKeyIsTakenUntilItIsDone)
{
    write_scores(FULL_TIME, codes(""));
    preload = HELD_OPEN_LIBRARY;
    ASSERT_TRUE(begin(1, true, {"VOR_TEST_HELD_FILE=."}));  // the score file's folder, opened to flush it
    act({typed("b")});
    EXPECT_TRUE(question(2, -1, 3000)) << "the next question waited for the save";
    bool opened = false;
    for (long long until = now_ns() + 5000000000LL; !opened && now_ns() < until;) {
        opened = access(path("..opened").c_str(), F_OK) == 0;
        if (!opened) pump(s, 10);
    }
    ASSERT_TRUE(opened) << "the save never flushed the folder\n" << screen_dump(s);
    act({typed("h")});
    pump(s, 300);
    EXPECT_TRUE(question_on_screen(capture(s), 2, -1)) << "a key was taken while the save was held up";
    write_bytes(path("..go"), "");
    ASSERT_TRUE(question(3));
    act({ESC});
    ASSERT_TRUE(ends_with(LEFT_NORMALLY));
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes("23")));
}

}  // namespace
