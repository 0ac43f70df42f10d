// Small question, passage, help and graph files for the tests of Tutorial Mode
// and the Skill Builder, in the formats the programs read. Every line says
// what it is ("Q7 choice 2 explained, line 1"), so a test can tell from the
// screen which line of which block is shown.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace fixture {

constexpr int TEXT_LINES = 5;  // the question line and the four choices

struct question {
    int number = 1;
    int best = 1;        // 1-4
    int choice_set = 0;  // 0: A B C D, 1: F G H J
    int topic = 1;
    int passage = 1;
    int graph = 0;
    int explain[5] = {0, 2, 3, 1, 2};  // lines of the explanations of choices 1-4
    int hint = 2;
};

inline char letter(const question &q, int choice) { return (q.choice_set ? "FGHJ" : "ABCD")[choice - 1]; }
inline char key_of(const question &q, int choice) { return (q.choice_set ? "fghj" : "abcd")[choice - 1]; }

inline std::string question_line(int number)
{
    return "Question " + std::to_string(number) + ": which choice is best?";
}
inline std::string choice_line(const question &q, int choice)
{
    return std::string(1, letter(q, choice)) + "  choice " + std::to_string(choice) + " of question " +
           std::to_string(q.number);
}
inline std::string explanation_line(int number, int choice, int line)
{
    return "Q" + std::to_string(number) + " choice " + std::to_string(choice) + " explained, line " +
           std::to_string(line);
}
inline std::string hint_line(int number, int line)
{
    return "Q" + std::to_string(number) + " hint, line " + std::to_string(line);
}

inline std::string field3(int n)
{
    char text[8];
    snprintf(text, sizeof text, "%3d", n);
    return text;
}

// The lines of one question block, without their line ends.
inline std::vector<std::string> block(const question &q)
{
    std::string header = field3(TEXT_LINES);
    for (int c = 1; c <= 4; c++) header += field3(q.explain[c]);
    header += field3(q.hint) + field3(q.number) + field3(q.best);
    for (int c = 1; c <= 4; c++) header += field3(c);  // choice c stands on row c of the question window
    header += field3(q.passage) + field3(q.choice_set) + field3(q.topic) + field3(q.graph);
    std::vector<std::string> lines = {header, question_line(q.number)};
    for (int c = 1; c <= 4; c++) lines.push_back(choice_line(q, c));
    for (int c = 1; c <= 4; c++)
        for (int i = 1; i <= q.explain[c]; i++) lines.push_back(explanation_line(q.number, c, i));
    for (int i = 1; i <= q.hint; i++) lines.push_back(hint_line(q.number, i));
    return lines;
}

// A question file: the counts of the first header_fields blocks on line 1 (a
// file of fewer blocks gets 0 for the block after its last, which ends it),
// a free line 2, then the blocks. padding_lines blank lines go after the last
// block, to try a file's length limit.
inline std::string question_file(const std::vector<question> &questions, int header_fields = 9, int padding_lines = 0)
{
    std::string text = field3(0);
    for (int j = 0; j < header_fields; j++)
        text += field3(j + 1 < static_cast<int>(questions.size()) ? static_cast<int>(block(questions[j]).size()) : 0);
    text += "\nfixture questions\n";
    for (const question &q : questions)
        for (const std::string &line : block(q)) text += line + "\n";
    for (int i = 0; i < padding_lines; i++) text += "\n";
    return text;
}

inline int file_lines(const std::vector<question> &questions)
{
    int n = 2;
    for (const question &q : questions) n += static_cast<int>(block(q).size());
    return n;
}

inline std::string passage_line(int passage, int line)
{
    return "passage " + std::to_string(passage) + " line " + std::to_string(line);
}
// A passage of n lines after its first: line 1 "n PASSAGE p", line k "passage p line k".
inline std::string passage_file(int passage, int n)
{
    std::string text = std::to_string(n) + "  PASSAGE " + std::to_string(passage) + "\n";
    for (int k = 2; k <= n + 1; k++) text += passage_line(passage, k) + "\n";
    return text;
}

// A help file: page 0 is one line (introduction), page 1 another.
inline const char *help_page_text(int page) { return page == 0 ? "FIXTURE INTRODUCTION PAGE" : "FIXTURE KEYS PAGE"; }
inline std::string help_file()
{
    return std::string("  2  3  0  0  0  0  0  0  0  2  3  0  0  0  0  0  0  0\n") + help_page_text(0) + "\n" +
           help_page_text(1) + "\n";
}

// A graph picture: a few records of (offset low byte, high byte, value).
inline std::string graph_file()
{
    std::string bytes;
    for (int offset = 0; offset < 80; offset++) {
        bytes += static_cast<char>(offset & 0xFF);
        bytes += static_cast<char>(offset >> 8);
        bytes += static_cast<char>(0x55);
    }
    return bytes;
}

inline void write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace fixture
