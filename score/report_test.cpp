// vorscience report: the page and the CSV made from score files, the messages
// for files that are missing or damaged, and that no file is ever written.
#include "score/report.h"
#include "testing/silent_socket.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

std::string question_columns()
{
    std::string columns;
    for (int q = 1; q <= 40; q++) columns += ",q" + std::to_string(q);
    for (int q = 1; q <= 40; q++) columns += ",q" + std::to_string(q) + " right";
    return columns;
}
const std::string csv_header_line =
    "folder,name,status,time left (seconds),correct,"
    "Data Representation questions,Data Representation correct,Data Representation percent,"
    "Research Summaries questions,Research Summaries correct,Research Summaries percent,"
    "Conflicting Viewpoints questions,Conflicting Viewpoints correct,Conflicting Viewpoints percent,"
    "percent,wrong,skipped,unseen" +
    question_columns() + "\r\n";

// The 40 answers of a row as letters (A-D on odd questions, F-J on even ones,
// skip, empty for unseen), then 1 or 0 for right against key_answers.
std::string answer_columns(const std::string &answers)
{
    std::string letters, rights;
    for (int q = 1; q <= 40; q++) {
        char c = answers[q - 1];
        letters += c == '9' ? ",skip" : c == '0' ? "," : std::string(",") + (q % 2 ? "ABCD" : "FGHJ")[c - '1'];
        rights += c == key_answers[q - 1] ? ",1" : ",0";
    }
    return letters + rights;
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
        fs::create_directories(dir + "/" + name);
        std::ofstream(dir + "/" + name + "/ss_vor.dat", std::ios::binary) << bytes;
        return name;
    }
    // vorreport KEY-DIR DEFAULT-WORKSPACE ARGS, run from the test's folder.
    void run(const std::string &args, const std::string &key_dir = "key", const std::string &fallback = "home",
             const std::string &environment = "")
    {
        std::string command = "cd '" + dir + "' && " + environment + "'" VORREPORT_PROGRAM "' " + key_dir + " " +
                              fallback + " " + args + " >out.txt 2>err.txt";
        int raw = system(command.c_str());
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
    workspace("a", score_file("Smith, \"Jo\"", "0754", 4, key_answers));
    workspace("b", score_file("Maximiliana Oberholzer", "2100", 5, mixed_answers, "\r\n"));
    workspace("c", score_file("NEW STUDENT", "2100", 0, std::string(40, '0')));
    workspace("d/e", score_file("=cmd|' /C calc'!A0", "0100", 1, std::string(40, '1')));
    run("--csv --workspace a --workspace=b --workspace c --workspace ./d/e");
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(out, csv_header_line +
                       "a,\"Smith, \"\"Jo\"\"\",Test Mode completed,754,40,15,15,100.0,15,15,100.0,10,10,100.0,"
                       "100.0,0,0,0" + answer_columns(key_answers) + "\r\n" +
                       // a tutorial has no time left to show
                       "b,Maximiliana Oberholzer,Tutorial Mode in progress,,20,15,5,33.3,15,15,100.0,10,0,0.0,"
                       "50.0,0,10,10" + answer_columns(mixed_answers) + "\r\n" +
                       "c,NEW STUDENT,No options in progress,2100,0,15,0,0.0,15,0,0.0,10,0,0.0,"
                       "0.0,0,0,40" + answer_columns(std::string(40, '0')) + "\r\n" +
                       // choice 1 everywhere: right on every fourth question
                       "./d/e,'=cmd|' /C calc'!A0,Test Mode in progress,100,10,15,4,26.7,15,4,26.7,10,2,20.0,"
                       "25.0,30,0,0" + answer_columns(std::string(40, '1')) + "\r\n");
    // the letters of one row as they stand
    EXPECT_NE(out.find(",100.0,0,0,0,A,G,C,J,A,G,C,J,"), std::string::npos);
    EXPECT_NE(out.find(",50.0,0,10,10,A,G,C,J,A,skip,skip,"), std::string::npos);
    EXPECT_NE(out.find(",25.0,30,0,0,A,F,A,F,"), std::string::npos);
    EXPECT_NE(out.find(",G,,,,,,,,,,,1,1,1,1,1,0,0,"), std::string::npos) << "unseen questions are empty";
    // every line ends in CR LF, and no line feed stands alone
    size_t lines = 0;
    for (size_t i = 0; i < out.size(); i++)
        if (out[i] == '\n') {
            lines++;
            EXPECT_TRUE(i > 0 && out[i - 1] == '\r') << "line " << lines;
        }
    EXPECT_EQ(lines, 5u);
}

// A name with control characters (an edited or planted score file) reaches
// neither the terminal nor the spreadsheet as controls: it is shown as the
// suite's screens show it, each byte as its glyph of the PC character set. A
// folder's name keeps its UTF-8 letters and loses its controls.
TEST_F(Report, ControlCharactersNeverLeaveAsControls)
{
    const struct {
        const char *what;
        std::string name, shown;
    } cases[] = {
        {"a title and a clear-screen sequence", "Eve\x1b]0;owned\x07\x1b[2J", "Eve←]0;owned•←[2J"},
        {"C1 controls", "A\x9b" "31m\x90x\x9c", "A¢31mÉx£"},
        {"a tab, a carriage return, a delete", "A\tB\rC\x7f", "A○B♪C⌂"},
        {"letters of the PC character set", "Jos\x82", "José"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        workspace("ws", score_file(c.name, "0754", 4, key_answers));
        run("--workspace ws");
        EXPECT_EQ(status, 0) << err;
        EXPECT_NE(out.find("STUDENT: " + c.shown + "\n"), std::string::npos) << out;
        run("--csv --workspace ws");
        EXPECT_NE(out.find("\nws," + c.shown + ",Test Mode completed,"), std::string::npos) << out;
        for (const std::string *text : {&out, &err})
            for (size_t i = 0; i < text->size(); i++) {
                unsigned char b = static_cast<unsigned char>((*text)[i]);
                bool line_end = b == '\n' || (b == '\r' && i + 1 < text->size() && (*text)[i + 1] == '\n');
                EXPECT_TRUE(line_end || (b >= 0x20 && b != 0x7f)) << "control byte " << int(b) << " at " << i;
                if (b == 0xC2 && i + 1 < text->size()) {
                    unsigned char next = static_cast<unsigned char>((*text)[i + 1]);
                    EXPECT_FALSE(next >= 0x80 && next <= 0x9f) << "a C1 control at " << i;
                }
            }
    }
    const struct {
        const char *what;
        std::string folder, shown;
    } folders[] = {
        {"an escape", "a\x1b[2Jb", "a\xEF\xBF\xBD[2Jb"},
        {"a C1 control in UTF-8", "a\xC2\x9b" "b", "a\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
        {"a byte that is not UTF-8", "a\x9b" "b", "a\xEF\xBF\xBD" "b"},
        {"UTF-8 letters", "Jos\xC3\xA9", "Jos\xC3\xA9"},
        {"a UTF-8 sequence cut short", "Jos\xC3", "Jos\xEF\xBF\xBD"},
    };
    for (const auto &f : folders) {
        SCOPED_TRACE(f.what);
        EXPECT_EQ(printable(f.folder), f.shown);
        workspace("class/" + f.folder, score_file("ANNA", "0754", 4, key_answers));
    }
    run("--csv --class-folder class");
    EXPECT_EQ(status, 0) << err;
    for (const auto &f : folders) EXPECT_NE(out.find("\nclass/" + f.shown + ",ANNA,"), std::string::npos) << f.what;
    run("--workspace 'gone\x1b[2J'");
    EXPECT_EQ(err, "vorscience report: no workspace gone\xEF\xBF\xBD[2J (No such file or directory)\n");
}

// Several students' pages in a file: a form feed between them, none before
// the first or after the last.
TEST_F(Report, PagesInAFileAreSeparatedByAFormFeed)
{
    workspace("a", score_file("ANNA", "0754", 4, key_answers));
    workspace("b", score_file("Maximiliana Oberholzer", "2100", 1, mixed_answers));
    run("--workspace a --workspace b --workspace a");
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(out, all_right_page + "\f" + mixed_page + "\f" + all_right_page);
}

// A class folder: its folders in name order, numbers by value; a folder
// without a score file named, the others reported all the same.
TEST_F(Report, AClassFolderIsEveryFolderInIt)
{
    for (const char *name : {"s10", "s2", "s1"})
        workspace(std::string("class/") + name, score_file(name, "0754", 4, key_answers));
    workspace("class/.hidden", score_file("HIDDEN", "0754", 4, key_answers));
    workspace("elsewhere", score_file("LINKED", "0754", 4, key_answers));
    fs::create_directory_symlink("../elsewhere", dir + "/class/linked");
    fs::create_symlink("nowhere", dir + "/class/dangling");
    fs::create_directory(dir + "/class/absent");
    fs::create_directory(dir + "/class/unreadable");
    fs::create_directory(dir + "/class/unreadable/ss_vor.dat");
    std::ofstream(dir + "/class/notes.txt") << "not a workspace";
    const struct {
        const char *what, *args;
        const char *rows;  // the first field of each row, in order
        const char *errors;
        int status;
    } cases[] = {
        {"the class", "--csv --class-folder class", "class/linked class/s1 class/s2 class/s10 ",
         "vorscience report: no score file class/absent/ss_vor.dat (the suite makes it on its first start there)\n"
         "vorscience report: class/unreadable/ss_vor.dat is not a file\n",
         1},
        {"a slash after the folder", "--csv --class-folder=class/", "class/linked class/s1 class/s2 class/s10 ",
         "vorscience report: no score file class/absent/ss_vor.dat (the suite makes it on its first start there)\n"
         "vorscience report: class/unreadable/ss_vor.dat is not a file\n",
         1},
        {"with a workspace before it", "--csv --workspace elsewhere --class-folder class/s1/..",
         "elsewhere class/s1/../linked class/s1/../s1 class/s1/../s2 class/s1/../s10 ",
         "vorscience report: no score file class/s1/../absent/ss_vor.dat (the suite makes it on its first start "
         "there)\nvorscience report: class/s1/../unreadable/ss_vor.dat is not a file\n",
         1},
        {"no such class folder", "--csv --class-folder nowhere --workspace elsewhere", "elsewhere ",
         "vorscience report: no class folder nowhere (No such file or directory)\n", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        run(c.args);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(err, c.errors);
        std::string rows;
        size_t at = out.find("\r\n");
        while (at != std::string::npos && at + 2 < out.size()) {
            rows += out.substr(at + 2, out.find(',', at) - at - 2) + " ";
            at = out.find("\r\n", at + 2);
        }
        EXPECT_EQ(rows, c.rows);
    }
}

// Each bad workspace gets one line naming its file and what is wrong; the
// good ones are still reported, and the exit status tells.
TEST_F(Report, MissingAndDamagedFilesAreNamedInOneLine)
{
    const struct {
        const char *what;
        const char *bytes;  // nullptr: no score file at all
        const char *message;
    } cases[] = {
        {"no file", nullptr, "vorscience report: no score file bad/ss_vor.dat (the suite makes it on its first start there)\n"},
        {"empty", "", "vorscience report: bad/ss_vor.dat is damaged: it is empty\n"},
        {"only a name", "ANNA\n", "vorscience report: bad/ss_vor.dat is damaged: line 2, the time left, is not a number on a line of its own\n"},
        {"a name too long", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\n2100\n2100\n0\n99\n0000000000000000000000000000000000000000",
         "vorscience report: bad/ss_vor.dat is damaged: its first line, the name, has no line end within 22 characters\n"},
        {"cut in the spare number's line", "ANNA\n2100\n2100\n1\n99",
         "vorscience report: bad/ss_vor.dat is damaged: line 5, the spare number, is not a number on a line of its own\n"},
        {"letters among the answers", "ANNA\n2100\n2100\n4\n99\n12341234123412341234123412341234123412AB",
         "vorscience report: bad/ss_vor.dat is damaged: the answer code 'A' of question 39 is none that the programs write\n"},
        {"a status never written", "ANNA\n2100\n2100\n3\n99\n0000000000000000000000000000000000000000",
         "vorscience report: bad/ss_vor.dat is damaged: its session status 3 is none that the programs write\n"},
        {"an answer code never written", "ANNA\n2100\n2100\n4\n99\n1234123412341234123412341234123412341237",
         "vorscience report: bad/ss_vor.dat is damaged: the answer code '7' of question 40 is none that the programs write\n"},
    };
    workspace("good", score_file("ANNA", "0754", 4, key_answers));
    for (const auto &c : cases) {
        fs::remove_all(dir + "/bad");
        fs::create_directory(dir + "/bad");
        if (c.bytes) workspace("bad", c.bytes);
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
    const struct {
        const char *args, *message;
    } cases[] = {
        {"--pdf", "unknown option '--pdf'"},
        {"--workspace", "--workspace needs a folder"},
        {"--workspace=", "--workspace needs a folder"},
        {"--class-folder", "--class-folder needs a folder"},
        {"--class-folder ''", "--class-folder needs a folder"},
        {"--csv --print", "--print prints pages, not CSV"},
        {"--class --csv --print", "--print prints pages, not CSV"},
    };
    for (const auto &c : cases) {
        run(c.args);
        EXPECT_EQ(status, 2) << c.args;
        EXPECT_EQ(err, std::string("vorscience report: ") + c.message + " (see vorscience report --help)\n") << c.args;
        EXPECT_EQ(out, "") << c.args;
    }
}

TEST_F(Report, HelpNamesEveryOption)
{
    run("--help");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "");
    for (const char *option : {"--workspace DIR", "--class-folder DIR", "--csv", "--class", "--class --csv", "--print",
                               "--help"})
        EXPECT_NE(out.find("\n  " + std::string(option) + " "), std::string::npos) << option;
}

// The class report through the command: who is counted, and its question
// table as CSV.
TEST_F(Report, TheClassReportCountsTheTests)
{
    workspace("class/a", score_file("A", "0754", 4, key_answers));
    workspace("class/b", score_file("B", "0100", 1, mixed_answers));
    workspace("class/c", score_file("C", "2100", 8, key_answers));  // a tutorial: left out
    run("--class --class-folder class");
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(out.rfind("      VOR SCIENCE - [Class Analysis]\n\n"
                        "   Students             =  2\n"
                        "   Left out             =  1 (no test in progress or completed)\n"
                        "   Mean correct         = 30.0\n",
                        0),
              0u)
        << out;
    EXPECT_NE(out.find("\n    6  DR     G      50.0  +1.00        1            0  -\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n   40  CV     J      50.0  +1.00        0            1  -\n"), std::string::npos) << out;
    run("--class --csv --class-folder class");
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(out.substr(0, out.find("\r\n") + 2),
              "question,passage kind,key,right,percent right,discrimination,skipped,not reached,most chosen wrong,"
              "most chosen wrong count,look at\r\n");
    EXPECT_NE(out.find("\r\n6,Data Representation,G,1,50.0,1.00,1,0,,,\r\n"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 41);
}

// The printer not ready: one line on standard error, the notice as the
// suite's screen shows it, and nothing printed or written. No spooler at all
// is no printer selected; one that takes the connection and never answers
// (stopped) is busy.
TEST_F(Report, PrintingWithoutAPrinterSaysSo)
{
    workspace("ws", score_file("ANNA", "0754", 4, key_answers));
    int listener = silent_socket(dir + "/silent.sock");
    ASSERT_GE(listener, 0);
    const struct {
        const char *spooler, *args, *message;
    } cases[] = {
        {"no-spooler.sock", "--print --workspace ws", "PRINTER NOT SELECTED"},
        {"no-spooler.sock", "--class --print --workspace ws", "PRINTER NOT SELECTED"},
        {"silent.sock", "--print --workspace ws", "PRINTER BUSY"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        run(c.args, "key", "home", std::string("HOME=. CUPS_SERVER=$PWD/") + c.spooler + " ");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err, std::string("vorscience report: ") + c.message + "\n");
        EXPECT_EQ(out, "");
    }
    close(listener);
}

TEST_F(Report, NothingIsEverWritten)
{
    std::string ws = workspace("ws", score_file("ANNA", "0754", 4, key_answers));
    std::string path = dir + "/ws/ss_vor.dat";
    std::string before = read_all(path);
    struct stat st_before;
    ASSERT_EQ(stat(path.c_str(), &st_before), 0);
    ASSERT_EQ(chmod((dir + "/ws").c_str(), 0555), 0);  // a read-only workspace is reported all the same
    run("--class --class-folder .");
    run("--workspace ws");
    run("--csv --workspace ws");
    run("--class --csv --workspace ws");
    chmod((dir + "/ws").c_str(), 0755);
    EXPECT_EQ(status, 0) << err;
    struct stat st_after;
    ASSERT_EQ(stat(path.c_str(), &st_after), 0);
    EXPECT_EQ(read_all(path), before);
    EXPECT_EQ(st_after.st_mtim.tv_nsec, st_before.st_mtim.tv_nsec);
    EXPECT_EQ(st_after.st_ino, st_before.st_ino);
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir + "/ws")) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"ss_vor.dat"});
}

}  // namespace
