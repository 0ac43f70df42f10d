// The item analysis of a class, on small classes whose answers are chosen so
// that every figure can be worked out by hand.
#include "score/analysis.h"
#include "score/item_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every best answer is choice 1 (A on odd questions, F on even ones).
// Questions 1-4 are Conflicting Viewpoints, the rest Data Representation.
void set_key()
{
    for (int q = 0; q < QUESTION_COUNT; q++) {
        answer_key[q] = 1;
        question_topics[q] = q < 4 ? 3 : 1;
    }
}

// A student: the codes of questions 1-4 as given, then `filler` of questions
// 5-40 right and the rest answered with choice 2.
std::string student(const std::string &first_four, int filler)
{
    std::string codes = first_four;
    for (int q = 5; q <= QUESTION_COUNT; q++) codes += q - 5 < filler ? '1' : '2';
    return codes;
}

class_tally tally(const std::vector<std::string> &students)
{
    set_key();
    class_tally c = {};
    for (const std::string &s : students) {
        short codes[QUESTION_COUNT];
        for (int q = 0; q < QUESTION_COUNT; q++) codes[q] = static_cast<short>(s[q] - '0');
        tally_student(c, codes);
    }
    return c;
}

// Ten students with totals 2, 5, 7, 10, 13, 17, 20, 23, 26 and 29 (fillers 0,
// 3, ... 27): the upper and lower 27% are three students each, 7-9 and 0-2.
//   question 1: all right;
//   question 2: only the top half (students 5-9) right;
//   question 3: only the two lowest right, 20% of the class (not under 20%);
//   question 4: nobody right: choice 3 twice, choice 2 once, three skipped,
//               four never reached.
class_tally ten_students()
{
    const char *const first_four[10] = {"1213", "1213", "1222", "1229", "1229",
                                        "1129", "1120", "1120", "1120", "1120"};
    std::vector<std::string> students;
    for (int i = 0; i < 10; i++) students.push_back(student(first_four[i], 3 * i));
    return tally(students);
}

TEST(ItemAnalysis, TheQuestionsOfAClassOfTen)
{
    class_tally c = ten_students();
    ASSERT_EQ(c.students, 10);
    const struct {
        int q;
        double facility, discrimination;
        int flags;
        int most_wrong, most_wrong_count, skipped, unseen;
    } cases[] = {
        {1, 1.0, 0.0, FLAG_EASY, 0, 0, 0, 0},
        {2, 0.5, 1.0, 0, 2, 5, 0, 0},
        {3, 0.2, -2.0 / 3, FLAG_NEGATIVE, 2, 8, 0, 0},
        {4, 0.0, 0.0, FLAG_HARD, 3, 2, 3, 4},
        // the fillers: question 5 right for all but student 0, question 40 for none
        {5, 0.9, 1.0 / 3, 0, 2, 1, 0, 0},
        {40, 0.0, 0.0, FLAG_HARD, 2, 10, 0, 0},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE("question " + std::to_string(k.q));
        EXPECT_NEAR(facility(c, k.q), k.facility, 1e-9);
        EXPECT_NEAR(discrimination(c, k.q), k.discrimination, 1e-9);
        EXPECT_EQ(item_flags(c, k.q), k.flags);
        EXPECT_EQ(most_chosen_wrong(c, k.q), k.most_wrong);
        if (k.most_wrong) {
            EXPECT_EQ(c.codes[k.q - 1][k.most_wrong], k.most_wrong_count);
        }
        EXPECT_EQ(c.codes[k.q - 1][ANSWER_SKIPPED], k.skipped);
        EXPECT_EQ(c.codes[k.q - 1][ANSWER_UNSEEN], k.unseen);
    }
    class_summary s = summarise(c);
    EXPECT_DOUBLE_EQ(s.mean, 15.2);
    EXPECT_DOUBLE_EQ(s.median, 15.0);  // between 13 and 17
    EXPECT_NEAR(s.deviation, 8.7841, 1e-4);  // the square root of 771.6 / 10
    EXPECT_EQ(s.highest, 29);
    EXPECT_EQ(s.lowest, 2);
    // questions 1-4: 10 + 5 + 2 + 0 right of 40
    EXPECT_DOUBLE_EQ(kind_percent(c, 3), 42.5);
    EXPECT_DOUBLE_EQ(kind_percent(c, 2), 0.0) << "a kind without questions";
}

// Students with the same total at the edge of a group each count in equal
// part, whichever order they were read in.
TEST(ItemAnalysis, TiesAtTheCut)
{
    const struct {
        const char *what;
        std::vector<std::string> students;
        int q;
        double upper, lower;
    } cases[] = {
        // four students, one in each group: the lowest two tie at 10, one of
        // them right on question 2
        {"a tie at the lower cut",
         {student("1100", 8), student("1000", 9), student("1100", 18), student("1100", 28)},
         2, 1.0, 0.5},
        {"the same class read in another order",
         {student("1100", 28), student("1000", 9), student("1100", 18), student("1100", 8)},
         2, 1.0, 0.5},
        // ten students, three in each group: the top four tie at 30, two of
        // them right on question 3
        {"a tie at the upper cut",
         {student("1110", 27), student("1100", 28), student("1110", 27), student("1100", 28),
          student("1100", 20), student("1100", 10), student("1100", 9), student("1100", 8),
          student("1100", 7), student("1100", 6)},
         3, 0.5, 0.0},
        // everybody tied: both groups are the whole class in part
        {"the whole class tied",
         {student("1000", 8), student("0100", 8), student("1000", 8), student("0100", 8), student("1000", 8)},
         1, 0.6, 0.6},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        class_tally c = tally(k.students);
        EXPECT_NEAR(group_share_right(c, k.q, true), k.upper, 1e-9);
        EXPECT_NEAR(group_share_right(c, k.q, false), k.lower, 1e-9);
        EXPECT_NEAR(discrimination(c, k.q), k.upper - k.lower, 1e-9);
        EXPECT_FALSE(item_flags(c, k.q) & FLAG_NEGATIVE);
    }
    class_summary s = summarise(tally(cases[3].students));
    EXPECT_EQ(s.median, 9.0) << "five students: the third";
    EXPECT_EQ(s.deviation, 0.0);
}

TEST(ItemAnalysis, TheGroupsAre27PercentOfTheClass)
{
    const struct {
        int students, group;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {5, 1}, {6, 2}, {10, 3}, {30, 8}, {100, 27}, {10000, 2700}};
    for (const auto &k : cases) EXPECT_EQ(group_size(k.students), k.group) << k.students << " students";
}

// Fewer than two students: what can be said is said, with no division by zero
// anywhere (no "nan" or "inf" on the page).
TEST(ItemAnalysis, FewerThanTwoStudents)
{
    const struct {
        const char *what;
        std::vector<std::string> students;
        const char *says;
        double facility_q1;
    } cases[] = {
        {"none", {}, "No student has a test in progress or completed: there is nothing to analyse.", 0.0},
        {"one", {student("1200", 20)}, "One student only: the spread and the discrimination need two or more.", 1.0},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        class_tally c = tally(k.students);
        std::string page = class_page(c);
        std::string csv = class_csv(c);
        EXPECT_NE(page.find(k.says), std::string::npos) << page;
        for (const std::string *text : {&page, &csv}) {
            EXPECT_EQ(text->find("nan"), std::string::npos) << *text;
            EXPECT_EQ(text->find("inf"), std::string::npos) << *text;
        }
        EXPECT_EQ(discrimination(c, 1), 0.0);
        EXPECT_EQ(facility(c, 1), k.facility_q1);
        EXPECT_EQ(item_flags(c, 2), k.students.empty() ? 0 : FLAG_HARD) << "no negative discrimination alone";
    }
    // one student: the counts and the facility, no discrimination
    class_tally one = tally({student("1290", 20)});
    std::string csv = class_csv(one);
    EXPECT_NE(csv.find("\r\n1,Conflicting Viewpoints,A,1,100.0,,0,0,,,EASY\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n2,Conflicting Viewpoints,F,0,0.0,,0,0,G,1,HARD\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n3,Conflicting Viewpoints,A,0,0.0,,1,0,,,HARD\r\n"), std::string::npos) << csv;
    summarise(one);
    EXPECT_EQ(summarise(one).median, 21.0);
    EXPECT_EQ(summarise(tally({})).mean, 0.0);
}

// The page of the class of ten: the spread, a bar for each four numbers
// correct, and a row per question with its flag.
TEST(ItemAnalysis, ThePageOfAClassOfTen)
{
    std::string page = class_page(ten_students());
    const char *const lines[] = {
        "   Students             = 10\n",
        "   Mean correct         = 15.2\n",
        "   Median correct       = 15.0\n",
        "   Standard deviation   =  8.8\n",
        "   Highest correct      = 29\n",
        "   Lowest correct       =  2\n",
        "       0 -  3         1  #\n",
        "       4 -  7         2  ##\n",
        "      28 - 31         1  #\n",
        "      36 - 39         0\n",
        "      40              0\n",
        "  Conflicting Viewpoints                4            42.5\n",
        "    1  CV     A     100.0  +0.00        0            0  -           EASY\n",
        "    2  CV     F      50.0  +1.00        0            0  G (5)\n",
        "    3  CV     A      20.0  -0.67        0            0  B (8)       NEGATIVE\n",
        "    4  CV     F       0.0  +0.00        3            4  H (2)       HARD\n",
        "DISCR: the share right among the 3 students with the most correct answers\n",
    };
    for (const char *line : lines) EXPECT_NE(page.find(line), std::string::npos) << line << "\n" << page;
    EXPECT_EQ(page.find(" \n"), std::string::npos) << "no blanks at a line's end";
    EXPECT_EQ(page.find('\r'), std::string::npos);
}

TEST(ItemAnalysis, ALongBarIsScaled)
{
    std::vector<std::string> students(120, student("1111", 30));
    std::string page = class_page(tally(students));
    EXPECT_NE(page.find("      32 - 35       120  " + std::string(40, '#') + "\n"), std::string::npos) << page;
    EXPECT_NE(page.find("   (each # stands for up to 3 students)\n"), std::string::npos) << page;
}

}  // namespace
