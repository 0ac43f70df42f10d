// Score & Analysis: the key file reader, the tallies and the figures as the
// result screen and the printed report give them.
#include "score/analysis.h"
#include "kit/test_support.h"
#include "testing/temp_dir.h"

#include <fstream>

namespace {

// Gives each test a temporary directory of its own as the current one, because the key file is
// opened by its bare name there. The key, topics, tallies and score record are globals, so SetUp
// resets them; otherwise one test's figures would leak into the next.
class Analysis : public KitTest {
protected:
    std::string dir, old_cwd;
    void SetUp() override
    {
        KitTest::SetUp();
        // mkdtemp writes the final name over the X's, so tmpl has to be a writable string, and dir
        // is taken from it only afterwards.
        std::string tmpl = temp_path("analysis_test.XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        char cwd[4096];
        old_cwd = getcwd(cwd, sizeof cwd);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        // The reader stores only 0 to 9, so a -1 left in either table shows an entry it did not
        // write. As a topic, -1 also lies outside the tallies.
        for (short &k : answer_key) k = -1;
        for (short &t : question_topics) t = -1;
        clear_tallies();
        memset(&scores, 0, sizeof scores);
    }
    void TearDown() override
    {
        // The directory is left before it is removed, and the next test starts from the original
        // one.
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
        ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0);
    }
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // read_key_file opens the file. Binary mode keeps CR LF bytes as the case gives them.
    static void write_key(const std::string &bytes) { std::ofstream(KEY_FILE_NAME, std::ios::binary) << bytes; }
    static std::string digits(const short *values)
    {
        std::string s;
        // An entry still at -1 comes out as '/', the character before '0', so it can't pass for a
        // digit that was read.
        for (int q = 0; q < QUESTION_COUNT; q++) s += static_cast<char>('0' + values[q]);
        return s;
    }
    // The key and topics from 40-digit strings, then the answers graded.
    static void grade(const std::string &key, const std::string &topics, const std::string &answers)
    {
        // Sets the tables directly, without a key file. Each string needs at least QUESTION_COUNT
        // characters, as no length is checked.
        for (int q = 0; q < QUESTION_COUNT; q++) {
            answer_key[q] = static_cast<short>(key[q] - '0');
            question_topics[q] = static_cast<short>(topics[q] - '0');
            scores.answer_codes[q] = static_cast<short>(answers[q] - '0');
        }
        // tally_answers adds to what is there, so a second grade in the same test would otherwise
        // include the first.
        clear_tallies();
        tally_answers(scores.answer_codes);
    }
    static std::string count_text(int n)
    {
        char out[80];
        format_count(out, n);
        return out;
    }
    static std::string percent_text()
    {
        char out[80];
        format_percent_correct(out);
        return out;
    }
    static std::string topic_line(int t)
    {
        char out[80];
        format_topic_line(out, t);
        return out;
    }
};

// Every digit is 1 to 4, so each question can be answered correctly and a full match gives 40.
const std::string KEY = "2113241142313312433124433324133323432133";
const std::string TOPICS = "1112221113332221112223322211122211133222";  // 15 of topic 1, 18 of 2, 7 of 3

// The answers that match the key on the questions marked 'x'; the others get a
// wrong choice, a skip and unseen codes in turn.
std::string answers_matching(const std::string &marks)
{
    std::string answers;
    const char others[] = {'9', '0'};
    // The wrong choice is the next one round: key 2 gives 3, key 4 gives 1. For the rest, q = 1
    // gets 0 (unseen) and q = 2 gets 9 (skipped), neither of which is in KEY.
    for (int q = 0; q < QUESTION_COUNT; q++) {
        if (marks[q] == 'x')
            answers += KEY[q];
        else if (q % 3 == 0)
            answers += static_cast<char>('1' + (KEY[q] - '0') % 4);  // a wrong choice
        else
            answers += others[q % 2];
    }
    return answers;
}

// ---- the key file -------------------------------------------------------------

TEST_F(Analysis, KeyFileReader)
{
    struct key_case {
        const char *what;
        std::string bytes;
    };
    const key_case cases[] = {
        {"the 80 digits after the first line", "VOR SCIENCE answer key\n" + KEY + TOPICS + "\n"},
        {"CR LF line ends", "VOR SCIENCE answer key\r\n" + KEY + TOPICS + "\r\n"},
        {"an empty first line", "\n" + KEY + TOPICS},
        {"anything after the 80 digits is ignored", "key\n" + KEY + TOPICS + "99999\nmore text\n"},
        {"a first line of 22 characters and CR LF", std::string(22, 'h') + "\r\n" + KEY + TOPICS},
    };
    for (const key_case &c : cases) {
        SCOPED_TRACE(c.what);
        for (short &k : answer_key) k = -1;
        for (short &t : question_topics) t = -1;
        write_key(c.bytes);
        read_key_file();
        EXPECT_EQ(digits(answer_key), KEY);
        EXPECT_EQ(digits(question_topics), TOPICS);
    }
}

// A key the suite could not have shipped grades nothing: it stops the program
// with the key file's own word.
TEST_F(Analysis, ADamagedKeyFileIsRefused)
{
    std::string noise;
    unsigned state = 777;
    for (int i = 0; i < 300; i++) noise += static_cast<char>((state = state * 1103515245 + 12345) >> 16);
    const struct {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"a first line without its line end", "key"},
        {"a first line only", "key\n"},
        {"a first line of 23 characters", std::string(23, 'h') + "\n" + KEY + TOPICS},
        {"cut among the answers", "key\n" + KEY.substr(0, 25)},
        {"answers only", "key\n" + KEY + "\n"},
        {"cut before the last topic", "key\n" + KEY + TOPICS.substr(0, 39)},
        {"a line end between the two groups", "key\n" + KEY + "\n" + TOPICS},
        {"a best answer 0", "key\n0" + KEY.substr(1) + TOPICS},
        {"a best answer 5", "key\n" + KEY.substr(0, 39) + "5" + TOPICS},
        {"a letter among the answers", "key\n1a3" + KEY.substr(3) + TOPICS},
        {"a topic 4", "key\n" + KEY + "4" + TOPICS.substr(1)},
        {"a topic 0", "key\n" + KEY + TOPICS.substr(0, 39) + "0"},
        {"noise", noise},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(key_file_damage(c.bytes), "");
    }
    EXPECT_EQ(key_file_damage("key\n" + KEY + TOPICS), "");
    EXPECT_FATAL(read_key_file(), MSG_CANT_OPEN, "KEY_FILE");
    write_key("");
    EXPECT_FATAL(read_key_file(), MSG_IO_ERROR, "KEY_FILE");
    write_key("key\n" + KEY.substr(0, 20));
    EXPECT_FATAL(read_key_file(), MSG_IO_ERROR, "KEY_FILE");
    write_key(noise);
    EXPECT_FATAL(read_key_file(), MSG_IO_ERROR, "KEY_FILE");
}

// ---- tallies and the figures on the screen ------------------------------------------

TEST_F(Analysis, TalliesAndScreenFigures)
{
    struct tally_case {
        const char *what;
        std::string answers;
        int correct;
        const char *correct_text, *incorrect_text, *percent;
        // Indexed by topic number, so entry 0 is only a filler and the checks start at 1.
        int topic_correct[4];
        const char *topic_percent[4];
    };
    const std::string all(40, 'x'), none(40, '.');
    std::string thirty_three = all;
    // The missed questions fall 2 in topic 1, 4 in topic 2 and 1 in topic 3, which leaves 13 of
    // 15, 14 of 18 and 6 of 7.
    for (int q : {0, 5, 10, 15, 20, 25, 30}) thirty_three[q] = '.';
    std::string first_only = none;
    first_only[0] = 'x';
    const tally_case cases[] = {
        {"all 40", answers_matching(all), 40, "40", " 0", "100.0", {0, 15, 18, 7}, {"", "100.0", "100.0", "100.0"}},
        {"none", answers_matching(none), 0, " 0", "40", " 0.0", {0, 0, 0, 0}, {"", "  0.0", "  0.0", "  0.0"}},
        {"33 of 40", answers_matching(thirty_three), 33, "33", " 7", "82.5", {0, 13, 14, 6},
         {"", " 86.7", " 77.8", " 85.7"}},
        {"one", answers_matching(first_only), 1, " 1", "39", " 2.5", {0, 1, 0, 0}, {"", "  6.7", "  0.0", "  0.0"}},
        {"skipped and unseen only", std::string(20, '9') + std::string(20, '0'), 0, " 0", "40", " 0.0",
         {0, 0, 0, 0}, {"", "  0.0", "  0.0", "  0.0"}},
    };
    // The same for all cases, since a topic's questions count whatever was answered.
    const int questions[4] = {0, 15, 18, 7};
    for (const tally_case &c : cases) {
        SCOPED_TRACE(c.what);
        grade(KEY, TOPICS, c.answers);
        EXPECT_EQ(correct_count, c.correct);
        EXPECT_EQ(count_text(correct_count), c.correct_text);
        EXPECT_EQ(count_text(QUESTION_COUNT - correct_count), c.incorrect_text);
        EXPECT_EQ(percent_text(), c.percent);
        for (int t = 1; t <= 3; t++) {
            SCOPED_TRACE(t);
            EXPECT_EQ(topic_questions[t], questions[t]);
            EXPECT_EQ(topic_correct[t], c.topic_correct[t]);
            EXPECT_EQ(topic_line(t).substr(56, 5), c.topic_percent[t]);
        }
    }
}

TEST_F(Analysis, TopicLineColumns)
{
    // topic 2: 3 correct of 9
    std::string topics = std::string(9, '2') + std::string(20, '1') + std::string(11, '3');
    // The first three answers are right and all the others skipped. They fall in topic 2's nine
    // questions, so topic 2 gets 3 / 9 = 33.3 and the other topics 0.
    std::string answers = KEY.substr(0, 3) + std::string(37, '9');
    grade(KEY, topics, answers);
    // Two blanks lead the row: one from the format, one from the topic name itself.
    EXPECT_EQ(topic_line(2), "  Research Summaries                   9         3       33.3     ");
    EXPECT_EQ(topic_line(1), "  Data Representation                 20         0        0.0     ");
    std::string line = topic_line(3);
    EXPECT_EQ(line.substr(38, 2), "11");  // questions
    EXPECT_EQ(line.substr(48, 2), " 0");  // correct
    EXPECT_EQ(line.substr(56, 5), "  0.0");
}

TEST_F(Analysis, KeyDigitsOutsideTheChoicesAndTopicsOutsideTheTallies)
{
    // question 1 has no usable best answer (0, as a non-digit reads) and is
    // unseen; question 2's key is 9 and it is skipped: neither is correct.
    std::string key = "09" + KEY.substr(2);
    // questions 3 and 4 belong to topics 7 and 9, which have no tally, but a
    // right answer there still counts in the total.
    std::string topics = "1179" + TOPICS.substr(4);
    // The first two answers equal their key digits, 0 and 9, so only the 1 to 4 test in
    // tally_answers keeps them from counting.
    std::string answers = "0" + std::string("9") + KEY.substr(2, 2) + std::string(36, '9');
    grade(key, topics, answers);
    // The two are questions 3 and 4. Their topics have no tally, so the topics add up to 38
    // questions, not 40, and none of them has a correct answer.
    EXPECT_EQ(correct_count, 2);
    EXPECT_EQ(topic_questions[1] + topic_questions[2] + topic_questions[3], 38);
    EXPECT_EQ(topic_correct[1] + topic_correct[2] + topic_correct[3], 0);
}

TEST_F(Analysis, ATopicWithoutQuestionsShowsZero)
{
    // no question of topic 3
    std::string topics = std::string(20, '1') + std::string(20, '2');
    grade(KEY, topics, answers_matching(std::string(40, 'x')));
    EXPECT_EQ(topic_questions[3], 0);
    // Without the test for no questions this would be 0 / 0, which is not a number and would
    // compare unequal.
    EXPECT_EQ(topic_percent(3), 0.0f);
    EXPECT_EQ(topic_line(3), "  Conflicting Viewpoints               0         0        0.0     ");
    EXPECT_EQ(topic_line(1).substr(56, 5), "100.0");
}

TEST_F(Analysis, PercentagesAre32BitFloats)
{
    // 1 of 3 is 33.33333206... as a float: the figures are those of the float
    std::string topics = "111" + std::string(37, '2');
    grade(KEY, topics, KEY.substr(0, 1) + std::string(39, '9'));
    // Compared exactly, so topic_percent must keep both its float type and its order, dividing
    // first and multiplying by 100 after. A calculation in double could differ in the last digits
    // and fail here.
    EXPECT_EQ(topic_percent(1), static_cast<float>(1) / 3.0f * 100);
    EXPECT_EQ(topic_line(1).substr(56, 5), " 33.3");
}

// ---- the printed report ---------------------------------------------------------------

std::string printed;
// write_report takes a plain function pointer, which can carry no data of its own, so the pieces
// are joined in a global. Each test clears it before its report.
void collect(const char *bytes, size_t n) { printed.append(bytes, n); }

TEST_F(Analysis, ReportBytes)
{
    strcpy(scores.student_name, "Maria Lopez\n");
    std::string thirty_three(40, 'x');
    for (int q : {0, 5, 10, 15, 20, 25, 30}) thirty_three[q] = '.';
    grade(KEY, TOPICS, answers_matching(thirty_three));
    printed.clear();
    write_report(scores.student_name, collect);
    EXPECT_EQ(printed,
              "      VOR SCIENCE - [Score & Analysis]\r\n"
              "\r\n"
              "STUDENT: Maria Lopez\r\n"
              "\r\n"
              "\r\n"
              "   Total Questions      = 40\r\n"
              "   Questions Correct    = 33\r\n"
              "   Questions Incorrect  =  7\r\n"
              "   Percent Correct      = 82.5\r\n"
              "\r\n"
              "     TOPIC                         QUESTIONS   CORRECT  PERCENT\r\n"
              "  Data Representation                  15        13      86.7\r\n"
              "  Research Summaries                   18        14      77.8\r\n"
              "  Conflicting Viewpoints                7         6      85.7\r\n"
              "\r\n");
}

TEST_F(Analysis, ReportColumnsAndLineEnds)
{
    strcpy(scores.student_name, "ab\n");
    grade(KEY, TOPICS, answers_matching(std::string(40, 'x')));
    printed.clear();
    write_report(scores.student_name, collect);
    EXPECT_EQ(printed.find('\f'), std::string::npos) << "no form feed";
    // every line end is CR LF, and there is no other CR or LF
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < printed.size(); i++) {
        if (printed[i] == '\n') {
            ASSERT_GT(i, 0u);
            ASSERT_EQ(printed[i - 1], '\r') << "line " << lines.size() + 1;
            lines.push_back(printed.substr(start, i - 1 - start));
            start = i + 1;
        } else if (printed[i] == '\r') {
            ASSERT_TRUE(i + 1 < printed.size() && printed[i + 1] == '\n') << "a carriage return alone";
        }
    }
    EXPECT_EQ(start, printed.size()) << "the report ends with a line end";
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[8], "   Percent Correct      = 100.0") << "100.0 is one wider than its format and not cut";
    const std::string &heading = lines[10];
    EXPECT_EQ(heading.find("QUESTIONS"), 35u);
    EXPECT_EQ(heading.find("CORRECT"), 47u);
    EXPECT_EQ(heading.find("PERCENT"), 56u);
    const char *const counts[] = {"15", "18", " 7"};
    for (int t = 1; t <= 3; t++) {
        const std::string &line = lines[10 + t];
        SCOPED_TRACE(line);
        EXPECT_EQ(line.substr(1, 30), topic_names[t]);
        EXPECT_EQ(line.substr(39, 2), counts[t - 1]);
        EXPECT_EQ(line.substr(49, 2), counts[t - 1]);
        EXPECT_EQ(line.substr(56), "100.0") << "a topic's 100 fills its five columns";
    }
}

TEST_F(Analysis, ReportOfANameWithoutLineEnd)
{
    // a name line cut at 23 characters keeps no line end: one empty line less
    strcpy(scores.student_name, "ABCDEFGHIJKLMNOPQRSTUVW");
    grade(KEY, TOPICS, std::string(40, '0'));
    printed.clear();
    write_report(scores.student_name, collect);
    EXPECT_NE(printed.find("\r\nSTUDENT: ABCDEFGHIJKLMNOPQRSTUVW\r\n\r\n   Total Questions"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("   Percent Correct      =  0.0\r\n"), std::string::npos) << printed;
}

}  // namespace
