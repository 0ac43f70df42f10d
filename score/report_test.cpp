// vorscience report: the page and the CSV made from score files, the messages
// for files that are missing or damaged, and that no file is ever written.
#include "score/report.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A key of our own, so that the expected figures can be worked out by hand:
// best answers 1 2 3 4 over and over; questions 1-15 Data Representation,
// 16-30 Research Summaries, 31-40 Conflicting Viewpoints.
const std::string key_answers = "1234123412341234123412341234123412341234";
// After the heading line the 40 answers and the 40 topic digits follow as one unbroken run of 80
// digits.
const std::string key_file = "ANSWER KEY\n" + key_answers + std::string(15, '1') + std::string(15, '2') +
                             std::string(10, '3');

// 5 of the first topic right and 10 skipped, the second all right, the third unseen.
const std::string mixed_answers = key_answers.substr(0, 5) + std::string(10, '9') + key_answers.substr(15, 15) +
                                  std::string(10, '0');

// Builds a file in the order the suite expects: name, the time twice, status, 99 on the spare
// line, then the answers. Nothing follows the last answer, so a case that wants a closing line end
// adds it itself.
std::string score_file(const std::string &name, const std::string &time, int status, const std::string &answers,
                       const std::string &line_end = "\n")
{
    return name + line_end + time + line_end + time + line_end + std::to_string(status) + line_end + "99" +
           line_end + answers;
}

// Line ends are bare line feeds, although the printer stream has carriage returns. Neither the
// time nor the status appears on the page, so files that differ just there would share it.
const std::string all_right_page =
    "      VOR SCIENCE - [Score & Analysis]\n"
    "\n"
    "STUDENT: ANNA\n"
    "\n"
    "\n"
    "   Total Questions      = 40\n"
    "   Questions Correct    = 40\n"
    "   Questions Incorrect  =  0\n"
    "   Percent Correct      = 100.0\n"
    "\n"
    "     TOPIC                         QUESTIONS   CORRECT  PERCENT\n"
    "  Data Representation                  15        15     100.0\n"
    "  Research Summaries                   15        15     100.0\n"
    "  Conflicting Viewpoints               10        10     100.0\n"
    "\n";

// Worked from mixed_answers: 5 + 15 + 0 = 20 right of 40 is 50.0 percent, and 5 of 15 is 33.3.
// Skipped (9) and unseen (0) questions both count as incorrect.
const std::string mixed_page =
    "      VOR SCIENCE - [Score & Analysis]\n"
    "\n"
    "STUDENT: Maximiliana Oberholzer\n"
    "\n"
    "\n"
    "   Total Questions      = 40\n"
    "   Questions Correct    = 20\n"
    "   Questions Incorrect  = 20\n"
    "   Percent Correct      = 50.0\n"
    "\n"
    "     TOPIC                         QUESTIONS   CORRECT  PERCENT\n"
    "  Data Representation                  15         5      33.3\n"
    "  Research Summaries                   15        15     100.0\n"
    "  Conflicting Viewpoints               10         0       0.0\n"
    "\n";

// 4 leading columns, 3 for each of 3 topics and 40 answers make 53. The topic names stand here
// without the blanks that pad them on the page.
const std::string csv_header_line =
    "name,status,time left (seconds),correct,"
    "Data Representation questions,Data Representation correct,Data Representation percent,"
    "Research Summaries questions,Research Summaries correct,Research Summaries percent,"
    "Conflicting Viewpoints questions,Conflicting Viewpoints correct,Conflicting Viewpoints percent,"
    "q1,q2,q3,q4,q5,q6,q7,q8,q9,q10,q11,q12,q13,q14,q15,q16,q17,q18,q19,q20,"
    "q21,q22,q23,q24,q25,q26,q27,q28,q29,q30,q31,q32,q33,q34,q35,q36,q37,q38,q39,q40\n";

// Puts the comma before each code, so "12" gives ",1,2" and the result can be joined straight to
// the last percentage of a row.
std::string codes_csv(const std::string &answers)
{
    std::string out;
    for (char c : answers) out += std::string(",") + c;
    return out;
}

// Binary mode keeps line ends as they are, so a stray carriage return shows up in a comparison. A
// file that can't be opened reads as an empty string.
std::string read_all(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder of the test's own with the key in key/ and one folder per workspace.
class Report : public ::testing::Test {
protected:
    std::string dir;
    // What the latest run wrote to standard output and standard error; the next run replaces both.
    std::string out, err;
    int status = -1;

    void SetUp() override
    {
        // The process id and the random suffix keep test programs running side by side apart. The
        // check below stops the set-up before an empty name could turn "/key" into a path at the
        // root.
        dir = make_temp_dir(temp_path("report_test." + std::to_string(getpid()) + ".XXXXXX"));
        ASSERT_FALSE(dir.empty());
        fs::create_directory(dir + "/key");
        std::ofstream(dir + "/key/as_vor.dat", std::ios::binary) << key_file;
    }
    void TearDown() override { fs::remove_all(dir); }

    // A workspace folder holding the given score file.
    std::string workspace(const std::string &name, const std::string &bytes)
    {
        // An existing folder is accepted and an old score file is overwritten, so a loop can use
        // one name for all its cases. The name comes back relative, as run changes into dir first.
        fs::create_directories(dir + "/" + name);
        std::ofstream(dir + "/" + name + "/ss_vor.dat", std::ios::binary) << bytes;
        return name;
    }
    // vorreport KEY-DIR DEFAULT-WORKSPACE ARGS, run from the test's folder.
    void run(const std::string &args, const std::string &key_dir = "key", const std::string &fallback = "home")
    {
        // The arguments reach the shell unquoted and are split at blanks, so workspace names in
        // these tests must hold no blanks or shell characters. The two output files lie beside the
        // workspaces, not in them.
        std::string command = "cd '" + dir + "' && '" VORREPORT_PROGRAM "' " + key_dir + " " + fallback + " " +
                              args + " >out.txt 2>err.txt";
        int raw = system(command.c_str());
        // A program ended by a signal has no exit code; -1 then matches none of the expected 0, 1
        // or 2.
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        out = read_all(dir + "/out.txt");
        err = read_all(dir + "/err.txt");
    }
};

TEST(CsvField, QuotesWhatASpreadsheetWouldSplitOrRun)
{
    // The pair "-Al" and "Al-Amin" shows that a formula sign counts only at the front. "=A1,B1"
    // needs both treatments, with the apostrophe inside the quotes.
    const struct {
        const char *text, *field;
    } cases[] = {
        {"ANNA", "ANNA"},
        {"Smith, Jo", "\"Smith, Jo\""},
        {"Jo \"JJ\" Smith", "\"Jo \"\"JJ\"\" Smith\""},
        {"\"", "\"\"\"\""},
        {" Bo", "\" Bo\""},
        {"Bo ", "\"Bo \""},
        {"two\nlines", "\"two\nlines\""},
        {"=1+2", "'=1+2"},
        {"+Al", "'+Al"},
        {"-Al", "'-Al"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"=A1,B1", "\"'=A1,B1\""},
        {"Al-Amin", "Al-Amin"},
        {"", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(csv_field(c.text), c.field) << c.text;
}

// Score files that the suite reads alike give the same page.
TEST_F(Report, ThePageOfEachScoreFile)
{
    const struct {
        const char *what;
        std::string file;
        std::string page;
    } cases[] = {
        {"every answer right", score_file("ANNA", "0754", 4, key_answers), all_right_page},
        {"CR LF line ends", score_file("ANNA", "0754", 4, key_answers, "\r\n"), all_right_page},
        {"a line end after the 40th answer", score_file("ANNA", "0754", 4, key_answers) + "\n", all_right_page},
        {"a name of 22 characters, skipped and unseen questions",
         score_file("Maximiliana Oberholzer", "2100", 1, mixed_answers), mixed_page},
    };
    for (const auto &c : cases) {
        // Overwrites the previous case's score file, so the same command line serves for all of
        // them.
        workspace("ws", c.file);
        run("--workspace ws");
        EXPECT_EQ(status, 0) << c.what << ": " << err;
        EXPECT_EQ(out, c.page) << c.what;
        EXPECT_EQ(err, "") << c.what;
    }
}

TEST_F(Report, WithoutWorkspaceTheDefaultOneIsReported)
{
    // "home" is the fallback folder that run passes by default, and the empty argument list leaves
    // the program nothing else to report.
    workspace("home", score_file("ANNA", "0754", 4, key_answers));
    run("");
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(out, all_right_page);
}

TEST_F(Report, CsvHasAHeaderAndOneRowPerWorkspace)
{
    // Three rows in one run show that the tallies start afresh for each file: 40 right, then 20,
    // then 0, while the topic sizes stay 15, 15 and 10. The name in a needs quoting for both its
    // comma and its quotes.
    workspace("a", score_file("Smith, \"Jo\"", "0754", 4, key_answers));
    workspace("b", score_file("Maximiliana Oberholzer", "2100", 5, mixed_answers, "\r\n"));
    workspace("c", score_file("NEW STUDENT", "2100", 0, std::string(40, '0')));
    // Both spellings of the option are used, with the folder as the next argument and after an
    // equals sign.
    run("--csv --workspace a --workspace=b --workspace c");
    EXPECT_EQ(status, 0) << err;
    // The time is written as a number, so "0754" in the file becomes 754, and statuses 4, 5 and 0
    // appear as their texts.
    EXPECT_EQ(out, csv_header_line +
                       "\"Smith, \"\"Jo\"\"\",Test Mode completed,754,40,15,15,100.0,15,15,100.0,10,10,100.0" +
                       codes_csv(key_answers) + "\n" +
                       "Maximiliana Oberholzer,Tutorial Mode in progress,2100,20,15,5,33.3,15,15,100.0,10,0,0.0" +
                       codes_csv(mixed_answers) + "\n" +
                       "NEW STUDENT,No options in progress,2100,0,15,0,0.0,15,0,0.0,10,0,0.0" +
                       codes_csv(std::string(40, '0')) + "\n");
}

// Each bad workspace gets one line naming its file and what is wrong; the
// good ones are still reported, and the exit status tells.
TEST_F(Report, MissingAndDamagedFilesAreNamedInOneLine)
{
    // The damaged files have one fault apiece, so the message does not hang on which check runs
    // first. In the letters case A and B still count towards the 40 codes, which is why the
    // complaint is about 2 stray ones and not a short file. Code 7 falls in the gap between the
    // choices, which end at 4, and 9 for skipped.
    const struct {
        const char *what;
        const char *bytes;  // nullptr: no score file at all
        const char *message;
    } cases[] = {
        {"no file", nullptr, "vorscience report: no score file bad/ss_vor.dat (the suite makes it on its first start there)\n"},
        {"empty", "", "vorscience report: bad/ss_vor.dat is damaged: it is empty\n"},
        {"only a name", "ANNA\n", "vorscience report: bad/ss_vor.dat is damaged: its time, status and spare number lines are not all there\n"},
        {"a name too long", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\n2100\n2100\n0\n99\n0000000000000000000000000000000000000000",
         "vorscience report: bad/ss_vor.dat is damaged: its time, status and spare number lines are not all there\n"},
        {"10 answers", "ANNA\n2100\n2100\n1\n99\n1234123412",
         "vorscience report: bad/ss_vor.dat is damaged: it holds 10 of the 40 answer codes\n"},
        {"letters among the answers", "ANNA\n2100\n2100\n4\n99\n12341234123412341234123412341234123412AB",
         "vorscience report: bad/ss_vor.dat is damaged: 2 of its answer codes are not digits\n"},
        {"a status never written", "ANNA\n2100\n2100\n3\n99\n0000000000000000000000000000000000000000",
         "vorscience report: bad/ss_vor.dat is damaged: its session status 3 is none that the programs write\n"},
        {"an answer code never written", "ANNA\n2100\n2100\n4\n99\n1234123412341234123412341234123412341237",
         "vorscience report: bad/ss_vor.dat is damaged: the answer code 7 of question 40 is none that the programs write\n"},
    };
    workspace("good", score_file("ANNA", "0754", 4, key_answers));
    for (const auto &c : cases) {
        // Starts from an empty folder, or the "no file" case could find a score file left by an
        // earlier one.
        fs::remove_all(dir + "/bad");
        fs::create_directory(dir + "/bad");
        if (c.bytes) workspace("bad", c.bytes);
        // The bad workspace is named first, so the good page in the output proves that the run
        // went on past the failure. The exit status is 1 all the same.
        run("--workspace bad --workspace good");
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(err, c.message) << c.what;
        EXPECT_EQ(out, all_right_page) << c.what;
    }
}

TEST_F(Report, WhatIsNotAScoreFileOrNotThereIsNamed)
{
    // Makes a directory where the score file belongs, so the path exists but can't be read as a
    // file.
    fs::create_directories(dir + "/folder/ss_vor.dat");
    run("--workspace folder");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "vorscience report: folder/ss_vor.dat is not a file\n");

    run("--workspace nowhere");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "vorscience report: no workspace nowhere (No such file or directory)\n");

    // A sound score file, so that the failures below can come from the key alone: first its folder
    // is missing, then the folder is there without as_vor.dat.
    workspace("ws", score_file("ANNA", "0754", 4, key_answers));
    run("--workspace ws", "nokey");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "vorscience report: no answer key folder nokey (No such file or directory)\n");
    fs::create_directory(dir + "/emptykey");
    run("--workspace ws", "emptykey");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "vorscience report: emptykey/as_vor.dat: can't open file\n");
    EXPECT_EQ(out, "");
}

TEST_F(Report, AWrongCommandLineIsRefused)
{
    // A wrong command line gives exit status 2, which sets it apart from the 1 for files and
    // folders that can't be used.
    run("--pdf");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, "vorscience report: unknown option '--pdf' (see vorscience --help)\n");
    // The redirections that run appends are taken out by the shell, so the option really is the
    // last argument and has no value.
    run("--workspace");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, "vorscience report: --workspace needs a folder (see vorscience --help)\n");
}

TEST_F(Report, NothingIsEverWritten)
{
    std::string ws = workspace("ws", score_file("ANNA", "0754", 4, key_answers));
    std::string path = dir + "/ws/ss_vor.dat";
    // Contents and file data are taken before the first run, to be compared after both the page
    // and the CSV have been made.
    std::string before = read_all(path);
    struct stat st_before;
    ASSERT_EQ(stat(path.c_str(), &st_before), 0);
    ASSERT_EQ(chmod((dir + "/ws").c_str(), 0555), 0);  // a read-only workspace is reported all the same
    run("--workspace ws");
    run("--csv --workspace ws");
    // Write permission comes back before any check can end the test, because TearDown can't delete
    // the file from a folder that is read-only.
    chmod((dir + "/ws").c_str(), 0755);
    EXPECT_EQ(status, 0) << err;
    struct stat st_after;
    ASSERT_EQ(stat(path.c_str(), &st_after), 0);
    EXPECT_EQ(read_all(path), before);
    // Equal bytes alone would not reveal a rewrite: writing in place moves the modification time,
    // and putting a new file in its place changes the inode.
    EXPECT_EQ(st_after.st_mtim.tv_nsec, st_before.st_mtim.tv_nsec);
    EXPECT_EQ(st_after.st_ino, st_before.st_ino);
    // Listing the folder catches an extra file left beside the score file, which the checks on the
    // score file itself would miss.
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir + "/ws")) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"ss_vor.dat"});
}

}  // namespace
