// The score file: its exact bytes, the reader's tolerance, the atomic writer.
#include "data/score.h"
#include "kit/test_support.h"
#include "testing/temp_dir.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

// The file calls of the writer, as they happen: which file (by its inode) was
// flushed to the disk, and which took the score file's place. The test binary's
// own definitions stand in front of the C library's and pass every call on.
namespace {
// The inode ties the calls together: a rename changes a file's name but not its inode, so one
// number links a flush of the temporary file, its rename and the score file found afterwards.
struct file_call {
    bool flush;       // fsync or fdatasync; else a rename
    ino_t inode;      // the file flushed, or the one renamed
    std::string to;   // the new name of a rename
};
// Off except around the one write_scores call under test, so that file calls made elsewhere in the
// test binary leave no entries.
bool recording = false;
std::vector<file_call> file_calls;

// RTLD_NEXT looks up the definition that comes after this binary's own. Calling the function by
// its plain name from a wrapper would enter the wrapper again without end. F is the exact pointer
// type, since dlsym returns only a void pointer.
template <typename F>
F next_definition(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Logs before the real call is made, so an entry means that a flush was asked for, not that it
// succeeded.
void record_flush(int fd)
{
    struct stat st;
    if (recording && fstat(fd, &st) == 0) file_calls.push_back({true, st.st_ino, ""});
}

// Has to run before the real rename, while the old name still leads to the file. The link is not
// followed because a rename moves a symbolic link itself, not what it points to.
void record_rename(int dirfd, const char *from, const char *to)
{
    struct stat st;
    if (recording && fstatat(dirfd, from, &st, AT_SYMLINK_NOFOLLOW) == 0) file_calls.push_back({false, st.st_ino, to});
}
}  // namespace

// C linkage gives the wrapper the C library's own symbol name; with a mangled C++ name it would
// not stand in front of anything.
extern "C" int fsync(int fd)
{
    record_flush(fd);
    return next_definition<int (*)(int)>("fsync")(fd);
}
extern "C" int fdatasync(int fd)
{
    record_flush(fd);
    return next_definition<int (*)(int)>("fdatasync")(fd);
}
extern "C" int rename(const char *from, const char *to)
{
    // AT_FDCWD makes the lookup start at the current directory, where a plain rename resolves
    // relative names too.
    record_rename(AT_FDCWD, from, to);
    return next_definition<int (*)(const char *, const char *)>("rename")(from, to);
}
extern "C" int renameat(int from_dir, const char *from, int to_dir, const char *to)
{
    record_rename(from_dir, from, to);
    return next_definition<int (*)(int, const char *, int, const char *)>("renameat")(from_dir, from, to_dir, to);
}
extern "C" int renameat2(int from_dir, const char *from, int to_dir, const char *to, unsigned flags)
{
    record_rename(from_dir, from, to);
    return next_definition<int (*)(int, const char *, int, const char *, unsigned)>("renameat2")(from_dir, from,
                                                                                               to_dir, to, flags);
}

namespace {

// Each test works in an empty folder of its own, because the score file is named relative to the
// current directory. Changing folder is therefore what keeps the tests apart.
class ScoreFile : public KitTest {
protected:
    std::string dir;
    std::string old_cwd;
    void SetUp() override
    {
        KitTest::SetUp();
        std::string tmpl = temp_path("score_test.XXXXXX");
        dir = mkdtemp(tmpl.data());
        char cwd[4096];
        old_cwd = getcwd(cwd, sizeof cwd);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        // scores is global and outlives a test. The reader leaves a field alone when it finds no
        // number for it, so values of an earlier test could otherwise pass for values read.
        memset(&scores, 0, sizeof scores);
    }
    // The process leaves the folder before it is deleted. Write permission is given back first
    // because some tests make the folder read-only, and entries of such a folder cannot be removed
    // by an ordinary user.
    void TearDown() override
    {
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
        std::string cmd = "chmod -R u+w " + dir + " && rm -rf " + dir;
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // The unnamed stream is closed at the end of the statement, so the bytes are in the file when
    // this returns. An existing file is emptied and refilled, which keeps its permissions.
    static void write_file(const std::string &bytes) { std::ofstream(SCORE_FILE_NAME, std::ios::binary) << bytes; }
    // A file that cannot be opened gives an empty string, so a comparison with expected contents
    // fails instead of stopping the test.
    static std::string file_bytes()
    {
        std::ifstream in(SCORE_FILE_NAME, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Turns the codes back into the file's form, one digit each: 1, 0, 3, 0 becomes "1030".
    static std::string codes()
    {
        std::string s;
        for (short c : scores.answer_codes) s += static_cast<char>('0' + c);
        return s;
    }
};

const std::string forty_zeros(40, '0');

// The expected bytes are spelled out and not taken from score_bytes, so a change of the format
// shows here. The time stands on two lines, and no line end follows the codes.
TEST_F(ScoreFile, FreshFileHasExactlyTheseBytes)
{
    fresh_scores("abc");
    write_scores();
    EXPECT_EQ(file_bytes(), "abc\n2100\n2100\n0\n99\n" + forty_zeros);
}

TEST_F(ScoreFile, RoundTrip)
{
    // 22 characters, the line feed and the terminating zero fill the 24 bytes of student_name
    // exactly. No unused bytes remain after the name, so the memcmp below compares only meaningful
    // data.
    fresh_scores("Maria Lopez-Garcia 22c");
    scores.time_left = 75;
    scores.session_status = STATUS_TEST_IN_PROGRESS;
    scores.reserved_code = 7;
    // Gives 9, 1, 2, 9, 4, 0, 9, 2, 3 and so on, so the codes 0 to 4 and 9 all occur.
    for (int i = 0; i < QUESTION_COUNT; i++) scores.answer_codes[i] = static_cast<short>(i % 3 == 0 ? 9 : i % 5);
    score_record written = scores;
    write_scores();
    // 38 bytes are the five lines before the codes: 23 + 5 + 5 + 2 + 3. They show the zero
    // padding, four digits for the time and two for the reserved number.
    EXPECT_EQ(file_bytes().substr(0, 38), "Maria Lopez-Garcia 22c\n0075\n0075\n1\n07\n");
    memset(&scores, 0, sizeof scores);
    read_scores(KEEP_ALL);
    EXPECT_EQ(memcmp(&scores, &written, sizeof scores), 0);
}

TEST_F(ScoreFile, ReaderTolerance)
{
    struct reader_case {
        const char *what;
        std::string bytes;
        std::string name;
        int time_left, status;
        std::string codes;
    };
    const reader_case cases[] = {
        {"line feeds", "ab\n1234\n1234\n1\n99\n1299" + std::string(36, '0'), "ab\n", 1234, 1,
         "1299" + std::string(36, '0')},
        {"CR LF", "ab\r\n1234\r\n1234\r\n1\r\n99\r\n1299" + std::string(36, '0'), "ab\n", 1234, 1,
         "1299" + std::string(36, '0')},
        {"line end after the codes", "ab\n0100\n0100\n4\n99\n" + std::string(40, '3') + "\n", "ab\n", 100, 4,
         std::string(40, '3')},
        {"only ten codes", "ab\n0100\n0100\n1\n99\n1234123412", "ab\n", 100, 1, "1234123412" + std::string(30, '0')},
        {"ten codes and a line end", "ab\r\n0100\r\n0100\r\n1\r\n99\r\n9234123412\r\n", "ab\n", 100, 1,
         "9234123412" + std::string(30, '0')},
        {"no codes yet", "ab\n0000\n0000\n5\n99\n", "ab\n", 0, 5, forty_zeros},
        {"anything after the fortieth code", "ab\n0100\n0100\n4\n99\n" + std::string(40, '9') + "x\n?", "ab\n", 100,
         4, std::string(40, '9')},
        {"an empty name, short numbers", "\n7\n7\n8\n0\n4", "\n", 7, 8, "4" + std::string(39, '0')},
    };
    for (const reader_case &c : cases) {
        SCOPED_TRACE(c.what);
        memset(&scores, 0, sizeof scores);
        write_file(c.bytes);
        read_scores(KEEP_ALL);
        EXPECT_STREQ(scores.student_name, c.name.c_str());
        EXPECT_EQ(scores.time_left, c.time_left);
        EXPECT_EQ(scores.session_status, c.status);
        EXPECT_EQ(codes(), c.codes);
    }
}

TEST_F(ScoreFile, TwentyTwoCharacterNameKeepsItsLineFeed)
{
    std::string name(22, 'N');
    write_file(name + "\n2100\n2100\n0\n99\n" + forty_zeros);
    read_scores(KEEP_ALL);
    EXPECT_STREQ(scores.student_name, (name + "\n").c_str());
    EXPECT_EQ(scores.time_left, 2100);
}

// With the carriage return the line needs 25 bytes, one more than student_name holds. A leftover
// line feed would count as a line and shift all later fields, so the time and the first codes are
// checked too.
TEST_F(ScoreFile, TwentyTwoCharacterNameWithCrLfReadsAsWithLf)
{
    std::string name(22, 'N');
    write_file(name + "\r\n1234\r\n1234\r\n1\r\n99\r\n12" + std::string(38, '0'));
    read_scores(KEEP_ALL);
    EXPECT_STREQ(scores.student_name, (name + "\n").c_str());
    EXPECT_EQ(scores.time_left, 1234);
    EXPECT_EQ(scores.answer_codes[0], 1);
    EXPECT_EQ(scores.answer_codes[1], 2);
}

TEST_F(ScoreFile, EachProgramKeepsOnlyItsFields)
{
    write_file("ab\n0100\n0100\n4\n12\n" + std::string(40, '2'));
    // Values that the file does not hold, so finding them unchanged proves that the field was read
    // past and not stored.
    scores.time_left = -5;
    scores.reserved_code = -6;
    scores.answer_codes[0] = 7;
    read_scores(KEEP_STATUS);  // the menus
    EXPECT_EQ(scores.session_status, 4);
    EXPECT_EQ(scores.time_left, -5);
    EXPECT_EQ(scores.reserved_code, -6);
    EXPECT_EQ(scores.answer_codes[0], 7);
    read_scores(KEEP_ANSWERS);  // Explanation Mode, Score & Analysis
    EXPECT_EQ(codes(), std::string(40, '2'));
    EXPECT_EQ(scores.time_left, -5);
}

// A file the programs could not have written is refused, whatever program
// reads it.
TEST_F(ScoreFile, AFileTheProgramsCouldNotHaveWrittenIsRefused)
{
    const std::string codes = "1234912349" + std::string(30, '0');
    const struct {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"a name of 23 characters", std::string(23, 'N') + "\n2100\n2100\n0\n99\n" + codes},
        {"a name line without its line end", "Ann Lee"},
        {"a zero byte in the name", std::string("Ann\0Lee\n2100\n2100\n0\n99\n", 23) + codes},
        {"letters for the time", "ab\nxx\n2100\n0\n99\n" + codes},
        {"a negative time", "ab\n-001\n-001\n1\n99\n" + codes},
        {"more time than the test has", "ab\n2101\n2101\n1\n99\n" + codes},
        {"two times that differ", "ab\n0100\n0042\n5\n99\n" + codes},
        {"a blank before a number", "ab\n2100\n 2100\n1\n99\n" + codes},
        {"the numbers on one line", "ab\n2100 2100 1 99\n" + codes},
        {"the spare number's line end missing", "ab\n2100\n2100\n1\n99" + codes},
        {"status 3, never written", "ab\n2100\n2100\n3\n99\n" + codes},
        {"status 6, never written", "ab\n2100\n2100\n6\n99\n" + codes},
        {"status 14", "ab\n2100\n2100\n14\n99\n" + codes},
        {"a spare number of three digits", "ab\n2100\n2100\n1\n100\n" + codes},
        {"answer code 5", "ab\n2100\n2100\n1\n99\n5" + codes.substr(1)},
        {"answer code 8 last", "ab\n2100\n2100\n4\n99\n" + codes.substr(0, 39) + "8"},
        {"a letter among the codes", "ab\n2100\n2100\n1\n99\n12x4"},
        {"something after the line end of short codes", "ab\n2100\n2100\n1\n99\n1234\n1"},
    };
    for (const auto &c : cases) EXPECT_NE(score_file_damage(c.bytes), "") << c.what;
    // 300 bytes of noise, as from a disk that failed
    std::string noise;
    unsigned state = 12345;
    for (int i = 0; i < 300; i++) noise += static_cast<char>((state = state * 1103515245 + 12345) >> 16);
    EXPECT_NE(score_file_damage(noise), "");
    // every program stops on one, with the score file's own word
    write_file(noise);
    EXPECT_FATAL(read_scores(KEEP_STATUS), MSG_IO_ERROR, "READ_SCORES");
    write_file(cases[4].bytes);
    EXPECT_FATAL(read_scores(KEEP_ANSWERS), MSG_IO_ERROR, "READ_SCORES");
    write_file(cases[10].bytes);
    EXPECT_FATAL(read_scores(KEEP_ALL), MSG_IO_ERROR, "READ_SCORES");
}

// A file cut short anywhere before its answer codes is damaged; one cut among
// its codes is a file with fewer codes, read as one.
TEST_F(ScoreFile, AFileCutShortIsRefusedUnlessOnlyCodesAreMissing)
{
    const std::string head = "Ann Lee\n1234\n1234\n1\n99\n", codes = "1234912349" + std::string(30, '0');
    const std::string whole = head + codes;
    for (size_t n = 1; n <= whole.size(); n++) {
        SCOPED_TRACE(n);
        std::string damage = score_file_damage(whole.substr(0, n));
        if (n < head.size()) {
            EXPECT_NE(damage, "");
            continue;
        }
        EXPECT_EQ(damage, "");
        write_file(whole.substr(0, n));
        memset(&scores, 0, sizeof scores);
        read_scores(KEEP_ALL);
        EXPECT_EQ(scores.time_left, 1234);
        EXPECT_EQ(this->codes(), codes.substr(0, n - head.size()) + std::string(whole.size() - n, '0'));
    }
}

// The order matters: the folder starts empty, so the first read finds no file, and only then is an
// empty one made.
TEST_F(ScoreFile, MissingOrEmptyFileIsFatal)
{
    EXPECT_FATAL(read_scores(KEEP_ALL), MSG_CANT_OPEN, "READ_SCORES");
    write_file("");
    EXPECT_FATAL(read_scores(KEEP_ALL), MSG_IO_ERROR, "READ_SCORES");
}

TEST_F(ScoreFile, WriterReplacesTheOldFileWholeAndLeavesNoTemporaryFile)
{
    write_file("old\n2100\n2100\n0\n99\n" + forty_zeros);
    fresh_scores("new");
    // A change in the very last code shows that the writer reaches the end of the record.
    scores.answer_codes[39] = 4;
    write_scores();
    EXPECT_EQ(file_bytes(), "new\n2100\n2100\n0\n99\n" + std::string(39, '0') + "4");
    DIR *d = opendir(".");
    int entries = 0;
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.') entries++;
    closedir(d);
    EXPECT_EQ(entries, 1);
}

// Modes that neither a new temporary file (0600) nor the usual mode under the
// umask (0644) would give.
TEST_F(ScoreFile, TheNewFileKeepsTheOldOnesPermissions)
{
    // The umask belongs to the whole process, so it is fixed for a predictable result and put back
    // at the end.
    mode_t mask = umask(022);
    // 0664 has the group write bit, which a umask of 022 takes from any newly created file; it can
    // only come from setting the mode expressly.
    for (mode_t mode : {0640, 0664, 0600}) {
        SCOPED_TRACE(mode);
        write_file("old\n2100\n2100\n0\n99\n" + forty_zeros);
        ASSERT_EQ(chmod(SCORE_FILE_NAME, mode), 0);
        fresh_scores("new");
        write_scores();
        struct stat st;
        ASSERT_EQ(stat(SCORE_FILE_NAME, &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode);
    }
    umask(mask);
}

// The new contents are on the disk before they take the old file's place, so
// that a crash leaves the old file or the new one, never an empty one.
TEST_F(ScoreFile, TheNewContentsReachTheDiskBeforeTheyReplaceTheOldFile)
{
    write_file("old\n2100\n2100\n0\n99\n" + forty_zeros);
    fresh_scores("new");
    file_calls.clear();
    recording = true;
    write_scores();
    recording = false;
    ASSERT_EQ(file_bytes(), "new\n2100\n2100\n0\n99\n" + forty_zeros);
    struct stat st;
    ASSERT_EQ(stat(SCORE_FILE_NAME, &st), 0);
    size_t renamed = file_calls.size();
    for (size_t i = 0; i < file_calls.size(); i++)
        if (!file_calls[i].flush && file_calls[i].inode == st.st_ino &&
            std::string(file_calls[i].to).find(SCORE_FILE_NAME) != std::string::npos)
            renamed = i;
    ASSERT_LT(renamed, file_calls.size()) << "the new file never took the score file's name";
    bool flushed = false;
    for (size_t i = 0; i < renamed; i++)
        if (file_calls[i].flush && file_calls[i].inode == st.st_ino) flushed = true;
    EXPECT_TRUE(flushed) << "the new contents were not flushed before the rename";
    // and the rename itself reaches the disk: the folder is flushed after it
    struct stat folder;
    ASSERT_EQ(stat(".", &folder), 0);
    bool folder_flushed = false;
    for (size_t i = renamed + 1; i < file_calls.size(); i++)
        if (file_calls[i].flush && file_calls[i].inode == folder.st_ino) folder_flushed = true;
    EXPECT_TRUE(folder_flushed) << "the folder was not flushed after the rename";
}

// A first score file (none there before) gets the mode the umask leaves of
// 0666, as any file the user makes; not the temporary file's 0600.
TEST_F(ScoreFile, AFirstFileGetsItsModeFromTheUmask)
{
    for (mode_t mask : {022, 002, 077, 026}) {
        SCOPED_TRACE(mask);
        unlink(SCORE_FILE_NAME);
        mode_t before = umask(mask);
        fresh_scores("new");
        write_scores();
        umask(before);
        struct stat st;
        ASSERT_EQ(stat(SCORE_FILE_NAME, &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    }
}

// In the dying child of a death test: go on as an ordinary user, for whom the
// permissions of the folder and the files hold (root writes anywhere).
void become_ordinary_user()
{
    // Root is given up only after the folder has changed owner, since the later chmod needs
    // ownership. The group goes before the user, because without root the group could no longer be
    // changed. Status 3 sets a failed preparation apart from the 0 and 99 that the tests expect.
    if (geteuid() != 0) return;
    const uid_t nobody = 65534;
    if (system("chown -R 65534:65534 .") != 0 || chown(".", nobody, nobody) != 0) _exit(3);
    if (setresgid(nobody, nobody, nobody) != 0 || setresuid(nobody, nobody, nobody) != 0) _exit(3);
}

TEST_F(ScoreFile, InAReadOnlyFolderTheFileItselfIsWrittenInPlace)
{
    write_file("old\n2100\n2100\n0\n99\n" + forty_zeros);
    fresh_scores("new");
    scores.answer_codes[0] = 2;
    // The statement runs in a child process, so the change of user ends with it, while the file it
    // wrote remains for the parent to compare.
    EXPECT_EXIT(
        {
            become_ordinary_user();
            if (chmod(".", 0555) != 0) _exit(3);
            check_scores_writable();
            write_scores();
            _exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(file_bytes(), "new\n2100\n2100\n0\n99\n2" + std::string(39, '0'));
    // with no file to write in place, the folder's refusal is the last word
    ASSERT_EQ(unlink(SCORE_FILE_NAME), 0);
    // A death test matches its text against standard error only, so standard output is joined to
    // it first. Should write_scores return, the test fails, as the child has not exited.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            become_ordinary_user();
            if (chmod(".", 0555) != 0) _exit(3);
            write_scores();
        },
        testing::ExitedWithCode(99), "ERROR : can't open file WRITE_SCORES");
    // The early check must refuse in the same way as the write itself, so that a program learns of
    // it before the first answer.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            become_ordinary_user();
            if (chmod(".", 0555) != 0) _exit(3);
            check_scores_writable();
        },
        testing::ExitedWithCode(99), "ERROR : can't open file WRITE_SCORES");
}

// The user is not changed here: root could open a 0444 file for writing, so even then the refusal
// has to come from the mode itself.
TEST_F(ScoreFile, AFileItsOwnerMadeReadOnlyIsNeitherReplacedNorWritten)
{
    const std::string old = "old\n2100\n2100\n1\n99\n1" + std::string(39, '0');
    write_file(old);
    ASSERT_EQ(chmod(SCORE_FILE_NAME, 0444), 0);
    fresh_scores("new");
    EXPECT_FATAL(write_scores(), MSG_CANT_OPEN, "WRITE_SCORES");
    EXPECT_FATAL(check_scores_writable(), MSG_CANT_OPEN, "WRITE_SCORES");
    EXPECT_EQ(file_bytes(), old);
    struct stat st;
    ASSERT_EQ(stat(SCORE_FILE_NAME, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    ASSERT_EQ(chmod(SCORE_FILE_NAME, 0644), 0);
    check_scores_writable();  // a writable one passes
}

TEST_F(ScoreFile, AWriteGoesThroughASymbolicLinkWhichStays)
{
    ASSERT_EQ(mkdir("shared", 0755), 0);
    std::ofstream("shared/student.dat", std::ios::binary) << "old\n2100\n2100\n0\n99\n" + forty_zeros;
    // a link to a link, the second one relative to the folder it stands in
    ASSERT_EQ(symlink("student.dat", "shared/current"), 0);
    // The chain runs from ss_vor.dat to shared/current to shared/student.dat. The second link says
    // only "student.dat", so resolving it against the current directory would miss the file.
    ASSERT_EQ(symlink("shared/current", SCORE_FILE_NAME), 0);
    fresh_scores("new");
    check_scores_writable();
    write_scores();
    struct stat st;
    // lstat looks at the link itself. A rename onto the link's own name would have put a regular
    // file here.
    ASSERT_EQ(lstat(SCORE_FILE_NAME, &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat("shared/current", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    std::ifstream in("shared/student.dat", std::ios::binary);
    std::stringstream target;
    target << in.rdbuf();
    EXPECT_EQ(target.str(), "new\n2100\n2100\n0\n99\n" + forty_zeros);
    read_scores(KEEP_ALL);
    EXPECT_STREQ(scores.student_name, "new\n");
    for (const char *folder : {".", "shared"}) {
        DIR *d = opendir(folder);
        while (dirent *e = readdir(d)) EXPECT_EQ(strchr(e->d_name, 'X'), nullptr) << folder << "/" << e->d_name;
        closedir(d);
    }
    // a link whose file is not there yet gets the file made where it points
    ASSERT_EQ(unlink("shared/student.dat"), 0);
    // The links now lead to a name without a file, so the writer has to find the target's place
    // without the target existing.
    write_scores();
    ASSERT_EQ(lstat(SCORE_FILE_NAME, &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat("shared/student.dat", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(ScoreFile, TheWritingProgramsStartByRemovingTheTemporaryFilesOfWritesCutShort)
{
    write_file("old\n2100\n2100\n0\n99\n" + forty_zeros);
    const char *leftovers[] = {"ss_vor.dat.a1B2c3", "ss_vor.dat.XXXXXX", "ss_vor.dat.000000"};
    const char *others[] = {"ss_vor.dat.a1B2c", "ss_vor.dat.a1B2c3d", "ss_vor.dat.keep.1", "xs_vor.dat.a1B2c3",
                            "ss_vor.dat.a1-2c3"};
    for (const char *name : leftovers) std::ofstream(name) << "ss";
    for (const char *name : others) std::ofstream(name) << "other";
    ASSERT_EQ(mkdir("ss_vor.dat.folder", 0755), 0);  // not a file: left alone
    check_scores_writable();
    for (const char *name : leftovers) EXPECT_NE(access(name, F_OK), 0) << name;
    fresh_scores("new");
    write_scores();
    for (const char *name : others) EXPECT_EQ(access(name, F_OK), 0) << name;
    EXPECT_EQ(access("ss_vor.dat.folder", F_OK), 0);
    EXPECT_EQ(file_bytes(), "new\n2100\n2100\n0\n99\n" + forty_zeros);
}

TEST_F(ScoreFile, AWriteThatFailsHalfwayIsReportedAndTheOldFileStays)
{
    std::string old = "old\n2100\n2100\n0\n99\n" + forty_zeros;
    write_file(old);
    fresh_scores("new");
    // Ignoring SIGXFSZ makes a write beyond the limit fail with an error; otherwise the signal
    // would kill the child and there would be no exit status 99. Ten bytes end inside the third
    // line, after "new", "2100" and one digit. The limit is set in the child, so the parent can go
    // on writing.
    EXPECT_EXIT(
        {
            // the limit holds for every file the child writes, so its message
            // would be cut short too: only the status is looked at
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit;  // room for the name line, not for the rest
            limit.rlim_cur = limit.rlim_max = 10;
            setrlimit(RLIMIT_FSIZE, &limit);
            write_scores();
        },
        testing::ExitedWithCode(99), "");
    EXPECT_EQ(file_bytes(), old);
    DIR *d = opendir(".");
    int entries = 0;
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.') entries++;
    closedir(d);
    EXPECT_EQ(entries, 1);  // the temporary file is gone
}

}  // namespace
