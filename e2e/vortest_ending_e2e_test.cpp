// vortest end to end: the test ended from outside, by damaged or missing files, by a signal while the program is busy.
#include "e2e/vortest_e2e.h"

#include <gtest/gtest.h>

using namespace e2e;
using namespace vortest_e2e;
namespace fs = std::filesystem;

namespace {

// ---- the session ended from outside ---------------------------------------------------

struct signal_case {
    std::string name;
    int sig;
    // Must agree with question below: codes("3") goes with a start on question 2, P39 + "0" with a
    // start on question 40.
    std::string answer_codes;  // before the run
    int question;              // where it starts
    std::vector<step> keys;     // after the clock has moved to 33:20
    // Awaited after the keys, so that the signal arrives in the very window the case is named
    // after and not while the keys are still being handled.
    std::function<bool(const frame &)> ready;
    int expire;  // the time runs out before the signal: NOT_RUN_OUT, NOTICE_SHOWN or DEADLINE_PASSED
    // Expected in the score file. In the cases below status is 1 when the signal comes in
    // mid-test, and 4 at the last question choice or once the time has run out.
    int time_left, status;
    std::string codes_after;
};
void PrintTo(const signal_case &c, std::ostream *os) { *os << c.name; }

// The test has a branch for the last two only; NOT_RUN_OUT falls through both and leaves the clock
// at 2000.
enum { NOT_RUN_OUT, NOTICE_SHOWN, DEADLINE_PASSED };

// The last argument is the answer marked on the question, 0 for none: the case that goes back to
// question 2 expects 3 there.
bool on_question_2(const frame &f) { return question_on_screen(f, 2, 0); }
bool clock_hidden_on_question_2(const frame &f)
{
    // Both parts are needed: 16 blank cells alone would also match a screen that is not drawn yet.
    return on_question_2(f) && frame_text(f, CLOCK_ROW, CLOCK_COL, 16) == std::string(16, ' ');
}
bool last_question_choice(const frame &f)
{
    // The choice is spread over two rows; asking for both keeps a half-drawn screen from passing.
    return frame_text(f, STATUS_LINE_ROW, STATUS_LINE_COL, 34) == LAST_QUESTION &&
           frame_text(f, STATUS_PROMPT_ROW, REVIEW_COL, 37) == REVIEW_CHOICE;
}

class EndedFromOutside : public Vortest, public ::testing::WithParamInterface<signal_case> {};

// Brings the program to a known screen with a known clock, sends the signal there, then checks
// three things left behind: how the process ended, what is on disk and the state of the terminal.
TEST_P(EndedFromOutside, WritesTheScoreFileAsEscWouldAndGivesTheTerminalBack)
{
    const signal_case &c = GetParam();
    write_scores(FULL_TIME, c.answer_codes);
    // Taken after write_scores and before the program starts, so the set already holds ss_vor.dat,
    // and a file the program leaves or removes shows as a difference at the end.
    std::set<std::string> files_before = files();
    ASSERT_TRUE(begin(c.question));
    // ESC O A is what Up sends in application mode. Seeing it here proves that the program changed
    // the terminal, so that giving it back later means something.
    EXPECT_EQ(key_bytes(s, VTERM_KEY_UP), "\x1bOA") << "the program reads the keypad in application mode";
    // 2000 seconds are the 33:20 on the clock. Moving the time away from what write_scores stored
    // shows that the saved time comes from the running clock.
    set_time_left(FULL_TIME, 2000);
    ASSERT_TRUE(clock_shows(2000));
    act(c.keys);
    ASSERT_TRUE(settled(c.ready, "the screen to signal on"));
    if (c.expire == NOTICE_SHOWN) {
        // Two steps: the clock is first seen at 0, and only then is the time moved past the end,
        // which brings the notice.
        set_time_left(FULL_TIME, 0);
        ASSERT_TRUE(clock_shows(0));
        set_time_left(FULL_TIME, -1);
        ASSERT_TRUE(notice(TIME_EXPIRED, 2500));
    } else if (c.expire == DEADLINE_PASSED) {
        set_time_left(FULL_TIME, -1);  // while a window is open: no notice yet
        // Nothing on the screen changes to wait for here, so a quiet spell has to do.
        wait_quiet(s, 300);
    }
    send_signal(s, c.sig);
    ASSERT_TRUE(wait_exit(s)) << s.error;
    // The process must die of the signal itself. A handler that saved and then called exit would
    // set exited instead, and a parent could not tell what ended the test.
    EXPECT_TRUE(s.end.signalled && s.end.status == c.sig)
        << "ended " << (s.end.exited ? "with exit status " : "by signal ") << s.end.status;
    // The whole file is compared. For the first case, b on question 1 gives code 2, so time 2000,
    // status 1 and codes("2") are expected.
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(c.time_left, c.status, c.codes_after));
    EXPECT_EQ(files(), files_before) << "no temporary file is left behind";
    // The terminal as it was before the program.
    ASSERT_NO_FATAL_FAILURE(expect_terminal_given_back());
}

// Letters alternate between questions: b on question 1 is code 2, while h on question 2 is 3 and j
// on question 40 is 4. Each answer moves on by itself, which is why most cases wait for question 2
// or a window opened from it.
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
                        // The answer 3 just given with h must be marked when F3 returns from
                        // question 3; on_question_2 would not match, as it expects no answer.
                        return question_on_screen(f, 2, 3);
                    }, NOT_RUN_OUT, 2000, 1, codes("33")},
        signal_case{"SIGTERM_at_the_last_question_choice", SIGTERM, P39 + "0", 40, {typed("j")}, last_question_choice,
                    NOT_RUN_OUT, 2000, 4, P39 + "4"},
        signal_case{"SIGHUP_on_the_time_expired_notice", SIGHUP, codes(""), 1, {typed("b")}, on_question_2, NOTICE_SHOWN,
                    0, 4, codes("2")},
        signal_case{"SIGHUP_on_the_help_page_after_the_deadline", SIGHUP, codes(""), 1, {typed("b"), F1}, help_open,
                    DEADLINE_PASSED, 0, 4, codes("2")}),
    case_name<signal_case>);

// A terminating signal in a key wait is taken up by the key wait itself, at
// once: with no watcher thread to fall back on, the program still ends, having
// saved as Esc would, on a question, in a window and in the pager.
struct key_wait_case {
    std::string name;
    int sig;
    std::vector<step> keys;  // after answering question 1
    std::function<bool(const frame &)> ready;
};
void PrintTo(const key_wait_case &c, std::ostream *os) { *os << c.name; }

class SignalInAKeyWait : public Vortest, public ::testing::WithParamInterface<key_wait_case> {};

TEST_P(SignalInAKeyWait, EndsTheTestWithoutTheWatcher)
{
    const key_wait_case &c = GetParam();
    write_scores(FULL_TIME, codes(""));
    preload = HELD_OPEN_LIBRARY;
    ASSERT_TRUE(begin(1, true, {"VOR_TEST_NO_THREADS=1"}));
    act({typed("b")});
    act(c.keys);
    ASSERT_TRUE(settled(c.ready, "the screen to signal on"));
    set_time_left(FULL_TIME, 2000);
    send_signal(s, c.sig);
    ASSERT_TRUE(wait_exit(s, 3000)) << "the key wait did not end the program\n" << s.error;
    EXPECT_TRUE(s.end.signalled && s.end.status == c.sig)
        << "ended " << (s.end.exited ? "with exit status " : "by signal ") << s.end.status;
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(2000, 1, codes("2")));
    ASSERT_NO_FATAL_FAILURE(expect_terminal_given_back());
}

INSTANTIATE_TEST_SUITE_P(
    Vortest, SignalInAKeyWait,
    ::testing::Values(key_wait_case{"SIGTERM_on_a_question", SIGTERM, {}, on_question_2},
                      key_wait_case{"SIGHUP_in_the_status_window", SIGHUP, {F8}, status_open},
                      key_wait_case{"SIGINT_in_the_pager", SIGINT, {HOME}, pager_open},
                      key_wait_case{"SIGQUIT_on_the_help_page", SIGQUIT, {F1}, help_open}),
    case_name<key_wait_case>);

// A terminal that goes away without a hang-up signal: the program runs in a
// session of its own (setsid, which waits for it: the terminal stays until
// closed), on a terminal it was handed that is not its controlling one, so
// closing the terminal sends it no SIGHUP. The end of its input alone ends
// it, the answers and the time saved as Esc would.
TEST_F(Vortest, ATerminalGoneWithoutAHangUpSignalEndsTheTestAndSavesIt)
{
    write_scores(FULL_TIME, codes(""));
    program = "/usr/bin/setsid";
    program_args = {"--wait", VORTEST_PROGRAM};
    ASSERT_TRUE(begin(1));
    act({typed("b")});
    ASSERT_TRUE(question(2, 0));
    set_time_left(FULL_TIME, 2000);
    // the program's own process number, from the lock it holds on the folder
    const pid_t test = static_cast<pid_t>(std::atoi(read_file("ss_vor.lck").c_str()));
    ASSERT_GT(test, 0);
    ASSERT_NE(test, s.pid) << "the program runs in the session setsid made";
    close(s.master);
    s.master = -1;
    bool gone = false;
    for (int i = 0; i < 300 && !gone; i++) {
        gone = kill(test, 0) != 0;
        if (!gone) usleep(10000);
    }
    if (!gone) kill(test, SIGKILL);  // nothing is left behind, whatever happened
    EXPECT_TRUE(gone) << "the program runs on with its terminal gone";
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(2000, 1, codes("2")));
}

// ---- damaged or missing files ----------------------------------------------------------

struct damage_case {
    std::string name;
    // Takes the fixture, since the damage is done through its helpers. It runs after the score
    // file is recorded and before the program starts.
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
    c.damage(*this);
    age_score_file();
    const std::string before = read_file("ss_vor.dat");
    file_identity was = identity(path("ss_vor.dat"));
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
const char IO_ERROR_READ_SCORES[] = "ERROR : I/O error READ_SCORES";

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
                    "ERROR : can't open file HELP_FILE"},
        // score files the programs could not have written: never a test at 0:00
        // marked completed, or one of 3:29
        damage_case{"score_file_of_noise", [](Vortest &t) { t.write_file("ss_vor.dat", noise(300, 5)); }, codes(""), {},
                    IO_ERROR_READ_SCORES},
        damage_case{"score_file_cut_after_20_bytes",
                    [](Vortest &t) { t.write_file("ss_vor.dat", score_file(FULL_TIME, 0, codes(""), "NEW STUDENT").substr(0, 20)); },
                    codes(""), {}, IO_ERROR_READ_SCORES},
        damage_case{"score_file_with_answer_code_5", [](Vortest &) {}, codes("59"), {}, IO_ERROR_READ_SCORES},
        damage_case{"score_file_with_status_7", [](Vortest &t) { t.write_scores(FULL_TIME, codes("1"), 7); }, codes(""),
                    {}, IO_ERROR_READ_SCORES}),
    case_name<damage_case>);

// ---- a signal while the program is busy elsewhere ---------------------------------------

// Output held up (Ctrl-S) keeps the program in its write to the terminal, not
// in a key wait: a terminating signal still ends it within about a second,
// the answers saved, and the terminal comes back whole once output goes on.
TEST_F(Vortest, ASignalWhileTheOutputIsHeldUpStillEndsTheTest)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1));
    send_text(s, "b");
    // Question 2 must be drawn before the output is stopped, for afterwards the screen can no
    // longer confirm anything.
    ASSERT_TRUE(question(2, 0));
    send_char(s, 's', VTERM_MOD_CTRL);  // XOFF: the terminal takes no more output
    wait_quiet(s, 100);
    // The macro gives an int, which C++ does not turn into a VTermKey without the cast.
    send_key(s, static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));  // the help page: the program blocks writing it
    wait_quiet(s, 300);
    // Read before the signal is sent, so the whole delay is measured. The loop polls every 5 ms
    // and gives up after 3000 ms, twice the limit checked below, which tells a slow end from none.
    long long sent = now_ns();
    send_signal(s, SIGTERM);
    while (is_running(s) && now_ns() - sent < 3000LL * 1000000) usleep(5000);
    long long ended_ms = (now_ns() - sent) / 1000000;
    ASSERT_FALSE(is_running(s)) << "the program did not end while its output was held up";
    EXPECT_LT(ended_ms, 1500) << "about a second at most";
    RecordProperty("held_up_signal_to_exit_ms", static_cast<int>(ended_ms));
    printf("signal to exit with the output held up: %lld ms\n", ended_ms);
    // Read while the output is still held: saving must not depend on the terminal. No case step
    // moves the clock here, so FULL_TIME is expected.
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(FULL_TIME, 1, codes("2")));
    // What the program wrote on its way out can reach the screen only now, so the terminal checks
    // have to follow this.
    send_char(s, 'q', VTERM_MOD_CTRL);  // XON
    wait_quiet(s, 300);
    EXPECT_FALSE(s.alternate_screen) << "the alternate screen was not left\n" << screen_dump(s);
    // ESC [ A is the normal-mode form of Up, against ESC O A while the program runs.
    EXPECT_EQ(key_bytes(s, VTERM_KEY_UP), "\x1b[A") << "the keypad stays in application mode";
}

// The same with the clock moved on while the output is held and no Ctrl-Q
// from the student: the watcher saves the time left as it stands when it steps
// in, starts the stopped output itself, and the terminal is given back whole,
// its text attributes plain on the Linux console too, which has no alternate
// screen to leave.
class HeldOutput : public Vortest, public ::testing::WithParamInterface<std::string> {};

TEST_P(HeldOutput, TheWatcherSavesTheTimeAsItStandsAndStartsTheOutputAgain)
{
    write_scores(FULL_TIME, codes(""));
    ASSERT_TRUE(begin(1, true, {"TERM=" + GetParam()}));
    send_text(s, "b");
    ASSERT_TRUE(question(2, 0));
    send_char(s, 's', VTERM_MOD_CTRL);  // XOFF
    wait_quiet(s, 100);
    send_key(s, static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));  // the help page: the program blocks writing it
    wait_quiet(s, 300);
    set_time_left(FULL_TIME, 1900);
    send_signal(s, SIGTERM);
    ASSERT_TRUE(wait_exit(s, 3000)) << s.error;
    EXPECT_EQ(read_file("ss_vor.dat"), score_file(1900, 1, codes("2")));
    ASSERT_TRUE(wait_quiet(s, 300)) << s.error;
    ASSERT_NO_FATAL_FAILURE(expect_terminal_given_back());
}

INSTANTIATE_TEST_SUITE_P(Vortest, HeldOutput, ::testing::Values("xterm-256color", "linux"),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             std::string name = info.param;
                             for (char &c : name) c = isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
