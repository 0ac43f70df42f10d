// Small test content for Explanation Mode's tests: question files, passages,
// a help file and score files in the formats the programs read, with texts
// that say what they are ("Q12 choice G line 2") so that a test can tell from
// the screen which question, choice and line it is looking at.
#pragma once

#include "data/content.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace test_content {

constexpr int TEXT_LINES = 5;  // the question's line and its four choices
constexpr int PASSAGE_LENGTH = 12;

// The fixture's best answer of question q: 1 to 4 in turn.
inline int best_of(int q) { return (q - 1) % 4 + 1; }
// A wrong choice of question q.
inline int wrong_of(int q) { return best_of(q) % 4 + 1; }
// Three questions share a passage: 1-3 passage 1, ..., 40 passage 14.
inline int passage_of(int q) { return (q - 1) / 3 + 1; }
// Odd questions use A B C D, even ones F G H J.
inline int choice_set_of(int q) { return q % 2 == 0 ? 1 : 0; }
inline char letter(int q, int choice) { return choice_set_letters[choice_set_of(q)][choice - 1]; }

struct question {
    int number;
    int best;
    int passage;
    int graph = 0;
    int explain[5] = {0, 1, 1, 1, 1};  // lines of the explanation of choice 1-4
    int topic = 1;
};

inline question test_question(int q) { return {q, best_of(q), passage_of(q)}; }

inline std::string field(int n)
{
    char s[16];
    snprintf(s, sizeof s, "%3d", n);
    return s;
}

inline int block_lines(const question &q) { return 1 + TEXT_LINES + q.explain[1] + q.explain[2] + q.explain[3] + q.explain[4] + 1; }

// One question block: header, text with the four choices on rows 1 to 4,
// the explanations of choices 1 to 4, a one-line hint.
inline std::string block(const question &q)
{
    std::string s = field(TEXT_LINES);
    for (int c = 1; c <= 4; c++) s += field(q.explain[c]);
    s += field(1) + field(q.number) + field(q.best);
    for (int c = 1; c <= 4; c++) s += field(c);
    s += field(q.passage) + field(choice_set_of(q.number)) + field(q.topic) + field(q.graph) + "\n";
    const std::string n = std::to_string(q.number);
    s += "Q" + n + " asks which choice is best.\n";
    for (int c = 1; c <= 4; c++) s += std::string(1, letter(q.number, c)) + "  Q" + n + " choice " + letter(q.number, c) + "\n";
    for (int c = 1; c <= 4; c++)
        for (int i = 1; i <= q.explain[c]; i++)
            s += "Q" + n + " choice " + letter(q.number, c) + " line " + std::to_string(i) + "\n";
    s += "Q" + n + " hint.\n";
    return s;
}

// A question file of the given blocks (at most 10): the header with the line
// counts of all blocks but the last (0 for blocks the file does not have).
inline std::string question_file(const std::vector<question> &blocks)
{
    std::string s = " 10";
    for (size_t k = 0; k < 9; k++) s += field(k + 1 < blocks.size() ? block_lines(blocks[k]) : 0);
    s += "\nTest questions\n";
    for (const question &q : blocks) s += block(q);
    return s;
}

// Question file 1 to 4 with its ten questions as test_question gives them.
inline std::vector<question> file_questions(int file, int count = 10)
{
    std::vector<question> qs;
    for (int k = 0; k < count; k++) qs.push_back(test_question(10 * (file - 1) + k + 1));
    return qs;
}

// "P3 line 7" on line 7 of passage 3; line 1 holds the count and a title.
inline std::string passage_file(int p)
{
    std::string s = std::to_string(PASSAGE_LENGTH) + "  PASSAGE " + std::to_string(p) + " TITLE\n";
    for (int k = 2; k <= PASSAGE_LENGTH + 1; k++) s += "P" + std::to_string(p) + " line " + std::to_string(k) + "\n";
    return s;
}

const char HELP_PAGE_0[] = "Explanation help, first page.";
const char HELP_PAGE_1[] = "Explanation help, keys page.";
inline std::string help_file()
{
    return std::string("  2  4  0  0  0  0  0  0  0  3  5  0  0  0  0  0  0  0\n") + HELP_PAGE_0 +
           "\n Press the Space bar.\n" + HELP_PAGE_1 + "\n Press the Space bar.\n";
}

// A completed test: the name and the forty answer codes ('0' to '9').
inline std::string score_file(const std::string &name, const std::string &codes)
{
    return name + "\n0000\n0000\n4\n99\n" + codes;
}

// Answer codes: every question answered with the best answer, or with a wrong one.
inline std::string all_correct()
{
    std::string codes;
    for (int q = 1; q <= 40; q++) codes += static_cast<char>('0' + best_of(q));
    return codes;
}
inline std::string all_wrong()
{
    std::string codes;
    for (int q = 1; q <= 40; q++) codes += static_cast<char>('0' + wrong_of(q));
    return codes;
}

inline void write(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

const char *const QUESTION_FILE_NAMES[5] = {"", "vors05.dat", "vors06.dat", "vors07.dat", "vors08.dat"};

// The whole test content in dir: four question files, 14 passages, the help file.
inline void write_test_content(const std::string &dir)
{
    for (int f = 1; f <= 4; f++) write(dir + "/" + QUESTION_FILE_NAMES[f], question_file(file_questions(f)));
    for (int p = 1; p <= 14; p++) {
        char name[16];
        snprintf(name, sizeof name, "vors%02d.p1", p);
        write(dir + "/" + name, passage_file(p));
    }
    write(dir + "/vor_sx.hlp", help_file());
}

}  // namespace test_content
