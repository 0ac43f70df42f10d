// Every reader of the suite's input files: what is not a regular file is
// refused at once with the reader's context word (a FIFO would block the open,
// a device would never end), and a text file with CR LF line ends reads as the
// same file with LF line ends.
#include "data/content.h"
#include "present/picture.h"
#include "data/score.h"
#include "kit/test_support.h"
#include "score/analysis.h"
#include "testing/temp_dir.h"

#include <csignal>
#include <fstream>
#include <vector>
#include <sys/stat.h>

namespace {

char question_table[TEST_QUESTION_LINES][QUESTION_LINE_BYTES];
char passage_table[TEST_PASSAGE_LINES][PASSAGE_LINE_BYTES];
char help_table[HELP_LINES][HELP_LINE_BYTES];

struct reader {
    const char *file_name;
    const char *context;
    void (*load)();
};
const reader readers[] = {
    {"vors05.dat", "READ_FILE", [] { load_question_file(question_table, "vors05.dat"); }},
    {"vors01.p1", "PAR_FILE", [] { load_passage_file(passage_table, "vors01.p1"); }},
    {"vor_s.hlp", "HELP_FILE", [] { load_help_file("vor_s.hlp", help_table); }},
    {SCORE_FILE_NAME, "READ_SCORES", [] { read_scores(KEEP_ALL); }},
    {KEY_FILE_NAME, "KEY_FILE", [] { read_key_file(); }},
    {LOGO_FILE_NAME, "DISPLAY", [] { show_logo(); }},
    {"vors01.g2", "LOAD_GRAPH", [] { load_graph_picture("vors01.g2"); }},
};

class InputFiles : public KitTest {
protected:
    std::string dir, old_cwd;
    void SetUp() override
    {
        KitTest::SetUp();
        std::string tmpl = temp_path("input_test.XXXXXX");
        dir = mkdtemp(tmpl.data());
        char cwd[4096];
        old_cwd = getcwd(cwd, sizeof cwd);
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override
    {
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
        ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0);
    }
    static void write_file(const char *name, const std::string &bytes)
    {
        std::ofstream(name, std::ios::binary) << bytes;
    }
};

// A reader that blocked or read on and on would be ended by the alarm, and the
// death test would see a signal instead of the fatal error.
TEST_F(InputFiles, WhatIsNotARegularFileIsRefusedAtOnce)
{
    for (const reader &r : readers) {
        ASSERT_EQ(mkfifo(r.file_name, 0644), 0);
        EXPECT_FATAL((alarm(10), r.load()), MSG_IO_ERROR, r.context) << r.file_name << " as a FIFO";
        unlink(r.file_name);
        for (const char *device : {"/dev/zero", "/dev/urandom"}) {
            ASSERT_EQ(symlink(device, r.file_name), 0);
            EXPECT_FATAL((alarm(10), r.load()), MSG_IO_ERROR, r.context) << r.file_name << " -> " << device;
            unlink(r.file_name);
        }
        ASSERT_EQ(mkdir(r.file_name, 0755), 0);
        EXPECT_FATAL((alarm(10), r.load()), MSG_IO_ERROR, r.context) << r.file_name << " as a folder";
        rmdir(r.file_name);
    }
}

// The lines a table holds, each up to its terminating zero.
std::vector<std::string> stored_lines(const char *table, int entries, int bytes)
{
    std::vector<std::string> lines;
    for (int i = 0; i < entries; i++) lines.emplace_back(table + i * bytes, strnlen(table + i * bytes, bytes));
    return lines;
}

std::string with_crlf(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

TEST_F(InputFiles, CrLfLineEndsReadAsLineFeeds)
{
    // a line of 73 characters: with CR LF its carriage return fills the
    // passage loader's buffer and the line feed comes with the next read
    const std::string passage = "  3\n" + std::string(71, 'p') + "\n" + std::string(73, 'q') + "\nlast\n";
    const std::string question = "  5  0\nfixture\n  3  1\nA question line\n" + std::string(74, 'x') + "\n";
    const std::string help = "  2  3\nThe first help line\nand the second.\n";

    struct text_case {
        const char *file_name;
        std::string text;
        void (*load)();
        char *table;
        int entries, bytes;
    };
    const text_case cases[] = {
        {"vors01.p1", passage, [] { load_passage_file(passage_table, "vors01.p1"); }, &passage_table[0][0],
         TEST_PASSAGE_LINES, PASSAGE_LINE_BYTES},
        {"vors05.dat", question, [] { load_question_file(question_table, "vors05.dat"); },
         &question_table[0][0], TEST_QUESTION_LINES, QUESTION_LINE_BYTES},
        {"vor_s.hlp", help, [] { load_help_file("vor_s.hlp", help_table); }, &help_table[0][0],
         HELP_LINES, HELP_LINE_BYTES},
    };
    for (const text_case &c : cases) {
        size_t size = static_cast<size_t>(c.entries) * c.bytes;
        memset(c.table, 0, size);
        write_file(c.file_name, c.text);
        c.load();
        std::vector<std::string> with_lf = stored_lines(c.table, c.entries, c.bytes);
        memset(c.table, 0, size);
        write_file(c.file_name, with_crlf(c.text));
        c.load();
        std::vector<std::string> read = stored_lines(c.table, c.entries, c.bytes);
        EXPECT_EQ(read, with_lf) << c.file_name;
        for (const std::string &line : read) EXPECT_EQ(line.find('\r'), std::string::npos) << c.file_name;
    }

    // the answer key: its title line and the 80 digits after it
    std::string key = "VOR SCIENCE TEST KEY\n" + std::string(40, '3') + std::string(40, '2') + "\n";
    write_file(KEY_FILE_NAME, with_crlf(key));
    read_key_file();
    for (int q = 0; q < QUESTION_COUNT; q++) {
        EXPECT_EQ(answer_key[q], 3) << q;
        EXPECT_EQ(question_topics[q], 2) << q;
    }
}

}  // namespace
