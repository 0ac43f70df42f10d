// Question and passage files: what the loaders store, how they index the
// question blocks, and where they stop.
#include "data/content.h"
#include "kit/test_support.h"
#include "testing/temp_dir.h"

#include <fstream>
#include <sys/stat.h>
#include <vector>

namespace {

// Loads small question and passage files, written on the spot into a temporary directory, and
// compares the result byte for byte with what the tables and the global index should hold. Each
// test starts with both tables filled with one marker character, writes a file under a bare name,
// calls a loader and then looks at three things: the stored entries, the entries that must still
// hold the marker, and the guard bytes behind the table. The block index and the two copied header
// lines are globals outside the tables, so a test that loads twice also sees what the second load
// left alone.
constexpr char UNTOUCHED = '#';  // what the tables hold before a load

// The tables of the test programs, each followed by guard bytes that a load
// must never reach.
struct question_table {
    char lines[TEST_QUESTION_LINES][QUESTION_LINE_BYTES];
    // Lies directly behind the last entry, so a loader that runs past the table changes these
    // bytes instead of unrelated memory, and the overrun shows up as a failed comparison.
    char guard[4 * QUESTION_LINE_BYTES];
};
struct passage_table {
    char lines[TEST_PASSAGE_LINES][PASSAGE_LINE_BYTES];
    char guard[4 * PASSAGE_LINE_BYTES];
};

// Gives each test its own empty working directory and freshly marked tables, because the tests
// pass the loaders bare file names that are looked up in the current directory.
class ContentFiles : public KitTest {
protected:
    std::string dir, old_cwd;
    question_table q;
    passage_table p;
    void SetUp() override
    {
        KitTest::SetUp();
        std::string tmpl = temp_path("content_test.XXXXXX");
        // mkdtemp replaces the X's inside the string itself, which is why it gets the writable
        // buffer; dir then holds the name really created.
        dir = mkdtemp(tmpl.data());
        char cwd[4096];
        old_cwd = getcwd(cwd, sizeof cwd);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        // The fill covers lines and guard together, so an entry no load has reached differs even
        // from one that holds an empty string.
        memset(&q, UNTOUCHED, sizeof q);
        memset(&p, UNTOUCHED, sizeof p);
    }
    void TearDown() override
    {
        // The process has to leave the directory before it is deleted; otherwise later tests would
        // start in a working directory that no longer exists.
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
        ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0);
    }
    static void write_file(const char *name, const std::string &bytes)
    {
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // file before a loader opens it. Binary mode keeps line ends as given, and an existing
        // file of that name is replaced.
        std::ofstream(name, std::ios::binary) << bytes;
    }
    // A question file: the header line, then "line 2" to "line N".
    static std::string question_file(const std::string &header, int lines)
    {
        std::string s = header + "\n";
        for (int i = 2; i <= lines; i++) s += "line " + std::to_string(i) + "\n";
        return s;
    }
    // A single changed byte is enough to fail, a terminating zero included.
    bool untouched(const char *entry, int bytes) const
    {
        for (int i = 0; i < bytes; i++)
            if (entry[i] != UNTOUCHED) return false;
        return true;
    }
    bool guards_intact() const
    {
        return untouched(q.guard, sizeof q.guard) && untouched(p.guard, sizeof p.guard);
    }
    // Copies the global index, so that a whole set of starts is compared and printed at once.
    std::vector<short> starts() const { return std::vector<short>(question_start, question_start + QUESTION_BLOCKS); }
};

TEST_F(ContentFiles, BlockStartsFollowTheFileHeaderCounts)
{
    struct start_case {
        const char *what;
        const char *header;
        std::vector<short> starts;
    };
    const start_case cases[] = {
        {"counts 5, 8, 12, then tens", " 10  5  8 12 10 10 10 10 10 10", {3, 8, 16, 28, 38, 48, 58, 68, 78, 88}},
        {"a zero count ends the blocks", " 10  5  8 12  0  0  0  0  0  0", {3, 8, 16, 28, 0, 0, 0, 0, 0, 0}},
        {"a count after a zero restarts from 0", " 10  5  0  7  0  0  0  0  0  0", {3, 8, 0, 7, 0, 0, 0, 0, 0, 0}},
        {"a short header line reads 0 beyond its end", " 10  5", {3, 8, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"an empty header line", "", {3, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"the first field is not used", "999  4", {3, 7, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const start_case &c : cases) {
        SCOPED_TRACE(c.what);
        // 100 lines lie beyond the highest expected start, 88, so the end of the file plays no
        // part in these cases.
        write_file("vors05.dat", question_file(c.header, 100));
        load_question_file(q.lines, "vors05.dat");
        EXPECT_EQ(starts(), c.starts);
        EXPECT_EQ(std::string(question_file_header), std::string(c.header) + "\n");
        EXPECT_STREQ(question_file_line_two, "line 2\n");
    }
}

// Only the range is checked, not which starts survive. In the first header 3 + 10 = 13 is a line
// of the file, but 13 + 90 = 103 is not.
TEST_F(ContentFiles, DamagedCountsNeverPointBeyondTheLinesRead)
{
    const char *headers[] = {
        " 10 10 90 10 10 10 10 10 10 10",  // the third block would start after the end
        " 10 99 99 99 99 99 99 99 99 99",  // the sum runs past the table
        " 1099999999999999999999999999",   // fields read on into their neighbours
    };
    for (const char *header : headers) {
        SCOPED_TRACE(header);
        write_file("vors05.dat", question_file(header, 40));
        load_question_file(q.lines, "vors05.dat");
        // The file has 40 lines, so 41 is the first number without a line; 0 stands for no block.
        for (short start : starts()) EXPECT_TRUE(start == 0 || (start >= 1 && start < 41)) << start;
        EXPECT_TRUE(guards_intact());
    }
}

// 248 lines is the longest file that still gets a new index. Longer ones replace the stored lines
// but leave the starts and the header copies of the previous load.
TEST_F(ContentFiles, A248LineFileIsIndexedA249LineFileKeepsTheOldIndex)
{
    write_file("vors05.dat", question_file(" 10  5  8", 248));
    load_question_file(q.lines, "vors05.dat");
    EXPECT_EQ(starts(), (std::vector<short>{3, 8, 16, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_STREQ(q.lines[248], "line 248\n");
    EXPECT_TRUE(untouched(q.lines[249], QUESTION_LINE_BYTES));
    EXPECT_TRUE(untouched(q.lines[0], QUESTION_LINE_BYTES));

    for (int lines : {249, 300}) {
        SCOPED_TRACE(lines);
        // These counts would give 3, 23, 43, 63, so a rebuilt index could not be mistaken for the
        // old 3, 8, 16.
        write_file("vors06.dat", question_file(" 10 20 20 20", lines));
        load_question_file(q.lines, "vors06.dat");
        EXPECT_EQ(starts(), (std::vector<short>{3, 8, 16, 0, 0, 0, 0, 0, 0, 0}));  // the old index
        EXPECT_STREQ(question_file_header, " 10  5  8\n");                       // and the old copies
        EXPECT_STREQ(q.lines[1], " 10 20 20 20\n");                              // but the new lines
        EXPECT_STREQ(q.lines[249], "line 249\n");
        EXPECT_TRUE(guards_intact());
    }
}

// One read takes at most 74 characters for a question file and 71 for a passage, line end
// included. A question line of 73 fits with its line end; at 74 the line end becomes an entry of
// its own. Every later line then moves down one entry, which the "next" line makes visible.
TEST_F(ContentFiles, ALineLongerThanTheLoaderReadsIsStoredAsTwo)
{
    struct split_case {
        bool passage;
        int length;
        std::vector<std::string> stored;  // the entries from line 2 on, then the next line
    };
    const std::string x(80, 'x');
    const split_case cases[] = {
        {false, 73, {x.substr(0, 73) + "\n", "next\n"}},
        {false, 74, {x.substr(0, 74), "\n", "next\n"}},
        {false, 75, {x.substr(0, 74), "x\n", "next\n"}},
        {true, 70, {x.substr(0, 70) + "\n", "next\n"}},
        {true, 71, {x.substr(0, 71), "\n", "next\n"}},
        {true, 75, {x.substr(0, 71), "xxxx\n", "next\n"}},
    };
    for (const split_case &c : cases) {
        SCOPED_TRACE(std::string(c.passage ? "passage" : "question file") + " line of " + std::to_string(c.length));
        std::string text = "  3 first\n" + x.substr(0, static_cast<size_t>(c.length)) + "\nnext\n";
        if (c.passage) {
            write_file("vors01.p1", text);
            load_passage_file(p.lines, "vors01.p1");
        } else {
            write_file("vors05.dat", text);
            load_question_file(q.lines, "vors05.dat");
        }
        for (size_t i = 0; i < c.stored.size(); i++)
            EXPECT_EQ(std::string(c.passage ? p.lines[2 + i] : q.lines[2 + i]), c.stored[i]) << "entry " << 2 + i;
    }
}

TEST_F(ContentFiles, PassageLineOneBeginsWithItsCount)
{
    std::string text = "18                  PASSAGE II\n";
    for (int i = 2; i <= 19; i++) text += "passage line " + std::to_string(i) + "\n";
    write_file("vors02.p1", text);
    load_passage_file(p.lines, "vors02.p1");
    EXPECT_EQ(field_number(p.lines[1]), 18);
    EXPECT_STREQ(p.lines[1], "18                  PASSAGE II\n");
    EXPECT_STREQ(p.lines[19], "passage line 19\n");
    EXPECT_TRUE(untouched(p.lines[20], PASSAGE_LINE_BYTES));
}

TEST_F(ContentFiles, APassageStopsAfter79LinesAndAShorterOneLeavesTheRest)
{
    std::string text;
    for (int i = 1; i <= 85; i++) text += "line " + std::to_string(i) + "\n";
    write_file("vors03.p1", text);
    load_passage_file(p.lines, "vors03.p1");
    EXPECT_STREQ(p.lines[79], "line 79\n");
    EXPECT_TRUE(guards_intact());

    write_file("vors04.p1", "2 short\na\nb\n");
    load_passage_file(p.lines, "vors04.p1");
    EXPECT_STREQ(p.lines[3], "b\n");
    EXPECT_STREQ(p.lines[4], "line 4\n");  // left from the longer passage
    EXPECT_STREQ(p.lines[79], "line 79\n");
}

TEST_F(ContentFiles, MissingOrUnreadableFilesAreFatal)
{
    // Nothing has been written to the new directory yet, so here it is the open that fails, not
    // the read.
    EXPECT_FATAL(load_question_file(q.lines, "vors05.dat"), MSG_CANT_OPEN, "READ_FILE");
    EXPECT_FATAL(load_passage_file(p.lines, "vors01.p1"), MSG_CANT_OPEN, "PAR_FILE");
    // A directory opens but can't be read.
    ASSERT_EQ(mkdir("vors06.dat", 0755), 0);
    ASSERT_EQ(mkdir("vors02.p1", 0755), 0);
    EXPECT_FATAL(load_question_file(q.lines, "vors06.dat"), MSG_IO_ERROR, "READ_FILE");
    EXPECT_FATAL(load_passage_file(p.lines, "vors02.p1"), MSG_IO_ERROR, "PAR_FILE");
}

// Fields are three characters wide, field n beginning at character 3 * n. The question number 40,
// for example, is field 6, at characters 18 to 20.
TEST_F(ContentFiles, QuestionHeaderFieldsInTheirPlaces)
{
    // text_lines, explain 1-4, hint, number, best, choice rows 1-4, passage, set, topic, graph
    question_header h = read_question_header("  9  3  4  5  6  2 40  4  1  3  5  7 14  1  3  2\n");
    EXPECT_EQ(h.text_lines, 9);
    // The explanation and choice arrays are used from index 1, hence the range + 1 up to, but not
    // including, + 5.
    EXPECT_EQ(std::vector<int>(h.explain_lines + 1, h.explain_lines + 5), (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(h.hint_lines, 2);
    EXPECT_EQ(h.question_number, 40);
    EXPECT_EQ(h.best_answer, 4);
    EXPECT_EQ(std::vector<int>(h.choice_rows + 1, h.choice_rows + 5), (std::vector<int>{1, 3, 5, 7}));
    EXPECT_EQ(h.passage_number, 14);
    EXPECT_EQ(h.choice_set, 1);
    EXPECT_EQ(h.topic_number, 3);
    EXPECT_EQ(h.graph_number, 2);

    struct field_case {
        const char *line;
        int field, value;
    };
    // The field width fixes only where reading begins, not where it ends: blanks are skipped and
    // digits taken until something else comes. In "  1234" field 0 therefore yields 1234, while
    // field 1 begins at the 2 and yields 234.
    const field_case cases[] = {
        {"100  5", 0, 100},     // all three positions, the next field led by a blank
        {"100  5", 1, 5},
        {"  1234", 0, 1234},    // a full next field is read on
        {"  1234", 1, 234},
        {" 7x  4", 0, 7},       // reading stops at a non-digit
        {"  3", 1, 0},          // beyond the line
        {"  3\n", 1, 0},
        {"     8", 0, 8},       // a blank field reads the next number
    };
    for (const field_case &c : cases) EXPECT_EQ(header_field(c.line, c.field), c.value) << c.line << " " << c.field;
}

}  // namespace
