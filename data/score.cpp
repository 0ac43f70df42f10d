#include "score.h"
#include "kit/kit.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

score_record scores;
const char *const status_texts[STATUS_CODES] = {
    "No options in progress", "Test Mode in progress", " ", " ", "Test Mode completed",
    "Tutorial Mode in progress", " ", " ", "Tutorial Mode completed",
};

namespace {

int bytes_left;

int next_char(FILE *f)
{
    if (bytes_left <= 0) return EOF;
    int c = getc_unlocked(f);  // the programs are single-threaded
    if (c != EOF) bytes_left--;
    return c;
}

void give_back(int c, FILE *f)
{
    if (c == EOF) return;
    ungetc(c, f);
    bytes_left++;
}

// A decimal number as the C library's "%d" reads it: white space skipped, an
// optional sign, the digits. Without digits the field is left as it was and the
// character that did not fit stays to be read.
bool read_number(FILE *f, short *field, bool keep)
{
    int c;
    do c = next_char(f);
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f');
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        int d = next_char(f);
        if (d < '0' || d > '9') {
            give_back(d, f);
            return false;
        }
        c = d;
    }
    if (c < '0' || c > '9') {
        give_back(c, f);
        return false;
    }
    long value = 0;
    while (c >= '0' && c <= '9') {
        if (value < 1000000) value = value * 10 + (c - '0');
        c = next_char(f);
    }
    give_back(c, f);
    if (keep) *field = static_cast<short>(negative ? -value : value);
    return true;
}

// The file the score file's name stands for: through symbolic links (also one
// whose file is not there yet) to the file itself, so that a write lands in it
// and leaves the links as they are.
std::string score_target()
{
    std::string path = SCORE_FILE_NAME;
    for (int hops = 0; hops < 40; hops++) {
        char link[4096];
        ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        if (n <= 0) break;  // not a link
        link[n] = 0;
        size_t slash = path.rfind('/');
        path = link[0] == '/' || slash == std::string::npos ? std::string(link) : path.substr(0, slash + 1) + link;
    }
    return path;
}

std::string folder_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The owner took the write permission away (or the file is another user's and
// not ours to write): the file is not written, as an open for writing would
// have failed on it.
bool made_read_only(const std::string &target)
{
    struct stat st;
    if (stat(target.c_str(), &st) != 0) return false;  // no file yet: it is made
    return !(st.st_mode & S_IWUSR) || access(target.c_str(), W_OK) != 0;
}

bool write_all(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

[[noreturn]] void write_failed(int fd, const std::string &temp, int message = MSG_IO_ERROR)
{
    if (fd >= 0) close(fd);
    if (!temp.empty()) unlink(temp.c_str());
    fatal_error(message, "WRITE_SCORES");
}

// No temporary file can be made beside the score file (a folder we may not
// write in): the file itself is truncated and written, as a plain
// create-or-truncate would.
void write_in_place(const std::string &target, const std::string &bytes)
{
    int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) fatal_error(MSG_CANT_OPEN, "WRITE_SCORES");
    if (!write_all(fd, bytes) || fsync(fd) != 0) write_failed(fd, "");
    if (close(fd) != 0) write_failed(-1, "");
}

// A temporary file of a write that was cut short (the program killed in the
// middle of it) has the score file's name and six letters or digits after a dot.
bool is_leftover(const char *entry, const std::string &base)
{
    size_t n = base.size();
    if (strncmp(entry, base.c_str(), n) != 0 || entry[n] != '.' || strlen(entry) != n + 7) return false;
    for (const char *c = entry + n + 1; *c; c++)
        if (!isalnum(static_cast<unsigned char>(*c))) return false;
    return true;
}

void remove_leftovers(const std::string &folder, const std::string &base)
{
    DIR *d = opendir(folder.c_str());
    if (!d) return;
    while (dirent *e = readdir(d)) {
        if (!is_leftover(e->d_name, base)) continue;
        std::string path = folder + "/" + e->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
    }
    closedir(d);
}

}  // namespace

namespace {

bool status_written(int status)
{
    return status == STATUS_NONE || status == STATUS_TEST_IN_PROGRESS || status == STATUS_TEST_COMPLETED ||
           status == STATUS_TUTORIAL_IN_PROGRESS || status == STATUS_TUTORIAL_COMPLETED;
}

bool code_written(char c) { return (c >= '0' && c <= '4') || c == '0' + ANSWER_SKIPPED; }

// A line end at bytes[at]: its length (LF, or CR LF), else 0.
size_t line_end_at(const std::string &bytes, size_t at)
{
    if (bytes.compare(at, 1, "\n") == 0) return 1;
    if (bytes.compare(at, 2, "\r\n") == 0) return 2;
    return 0;
}

// A number line as the programs write it, from bytes[*at]: digits and the
// line end straight after them. Moves *at past it; false when it is not one.
bool number_line(const std::string &bytes, size_t *at, long *value)
{
    size_t i = *at;
    *value = 0;
    while (i < bytes.size() && i - *at < 6 && bytes[i] >= '0' && bytes[i] <= '9') *value = *value * 10 + (bytes[i++] - '0');
    size_t end = line_end_at(bytes, i);
    if (i == *at || end == 0) return false;
    *at = i + end;
    return true;
}

}  // namespace

bool first_line_fits(const std::string &bytes, size_t most, size_t *end)
{
    *end = bytes.find('\n');
    if (*end == std::string::npos) return false;
    size_t length = *end > 0 && bytes[*end - 1] == '\r' ? *end - 1 : *end;
    return length <= most;
}

std::string score_file_damage(const std::string &bytes)
{
    char why[112];
    size_t name_end;
    if (!first_line_fits(bytes, SCORE_NAME_CHARS, &name_end))
        return "its first line, the name, has no line end within " + std::to_string(SCORE_NAME_CHARS) + " characters";
    if (bytes.find('\0') < name_end) return "its name holds a zero byte";
    const char *const lines[4] = {"time left", "time left", "session status", "spare number"};
    long numbers[4];
    size_t at = name_end + 1;
    for (int i = 0; i < 4; i++)
        if (!number_line(bytes, &at, &numbers[i])) {
            snprintf(why, sizeof why, "line %d, the %s, is not a number on a line of its own", i + 2, lines[i]);
            return why;
        }
    if (numbers[0] > FULL_TEST_TIME) {
        snprintf(why, sizeof why, "its time left %ld is more than the %d seconds of the test", numbers[0], FULL_TEST_TIME);
        return why;
    }
    if (numbers[1] != numbers[0]) {
        snprintf(why, sizeof why, "its two time lines differ (%ld and %ld)", numbers[0], numbers[1]);
        return why;
    }
    if (!status_written(static_cast<int>(numbers[2]))) {
        snprintf(why, sizeof why, "its session status %ld is none that the programs write", numbers[2]);
        return why;
    }
    if (numbers[3] > 99) {
        snprintf(why, sizeof why, "its spare number %ld has more than two digits", numbers[3]);
        return why;
    }
    // The answer codes: up to 40 of them, and where there are fewer (a file of
    // an older start), at most a line end after them.
    size_t codes = 0;
    while (codes < QUESTION_COUNT && at + codes < bytes.size() && code_written(bytes[at + codes])) codes++;
    if (codes == QUESTION_COUNT || at + codes == bytes.size()) return "";
    size_t end = line_end_at(bytes, at + codes);
    if (end && at + codes + end == bytes.size()) return "";
    unsigned char c = static_cast<unsigned char>(bytes[at + codes]);
    if (c >= 32 && c < 127)
        snprintf(why, sizeof why, "the answer code '%c' of question %zu is none that the programs write", c, codes + 1);
    else
        snprintf(why, sizeof why, "the answer code of question %zu is byte %d, none that the programs write", codes + 1, c);
    return why;
}

void read_score_stream(FILE *f, int keep)
{
    bytes_left = SCORE_FILE_MOST_BYTES;
    char name[24];
    if (!read_text_line(name, sizeof name, f)) fatal_error(MSG_IO_ERROR, "READ_SCORES");
    bytes_left -= static_cast<int>(strlen(name));
    memcpy(scores.student_name, name, sizeof name);
    short discard;
    read_number(f, (keep & KEEP_TIME) ? &scores.time_left : &discard, true);
    read_number(f, (keep & KEEP_TIME) ? &scores.time_left : &discard, true);
    read_number(f, (keep & KEEP_STATUS) ? &scores.session_status : &discard, true);
    read_number(f, (keep & KEEP_RESERVED) ? &scores.reserved_code : &discard, true);
    if (keep & KEEP_ANSWERS) {
        int c = next_char(f);  // the line end after the fifth line
        if (c == '\r') {
            int d = next_char(f);
            if (d != '\n') give_back(d, f);
        }
        // only the first 40 characters are codes; what follows is not read
        for (int stored = 0; stored < QUESTION_COUNT && (c = next_char(f)) != EOF; stored++)
            scores.answer_codes[stored] = static_cast<short>(c >= '0' && c <= '9' ? c - '0' : 0);
    }
}

void read_scores(int keep)
{
    FILE *f = open_workspace_file(SCORE_FILE_NAME, "READ_SCORES");
    // the file as far as the reader takes it, judged before anything of it is kept
    std::string bytes(SCORE_FILE_MOST_BYTES, '\0');
    bytes.resize(fread(&bytes[0], 1, bytes.size(), f));
    if (bytes.empty() || !score_file_damage(bytes).empty()) fatal_error(MSG_IO_ERROR, "READ_SCORES");
    rewind(f);
    read_score_stream(f, keep);
    fclose(f);
}

void check_scores_writable()
{
    std::string target = score_target();
    if (made_read_only(target)) fatal_error(MSG_CANT_OPEN, "WRITE_SCORES");
    // the temporary files of writes cut short are cleared once, here, not after
    // every save
    remove_leftovers(folder_of(target), target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1));
    if (access(folder_of(target).c_str(), W_OK | X_OK) == 0) return;  // the temporary file can be made
    int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // else the file is written in place
    if (fd < 0) fatal_error(MSG_CANT_OPEN, "WRITE_SCORES");
    close(fd);
}

void write_scores()
{
    std::string target = score_target();
    if (made_read_only(target)) fatal_error(MSG_CANT_OPEN, "WRITE_SCORES");
    std::string bytes = score_bytes();
    std::string temp = target + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        write_in_place(target, bytes);
        return;
    }
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    // the new file keeps the old one's permissions; a first one gets the usual
    struct stat old;
    if (stat(target.c_str(), &old) == 0) {
        fchmod(fd, old.st_mode & 07777);
    } else {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    if (!write_all(fd, bytes)) write_failed(fd, temp);
    if (fsync(fd) != 0) write_failed(fd, temp);
    if (close(fd) != 0) write_failed(-1, temp);
    // the file cannot take the new contents' place (a directory of that name, say)
    if (rename(temp.c_str(), target.c_str()) != 0) write_failed(-1, temp, MSG_CANT_OPEN);
    std::string folder = folder_of(target);
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

std::string score_bytes()
{
    std::string bytes = scores.student_name;
    if (bytes.empty() || bytes.back() != '\n') bytes += '\n';
    char numbers[64];
    int length = snprintf(numbers, sizeof numbers, "%04d\n%04d\n%d\n%02d\n", scores.time_left, scores.time_left,
                          scores.session_status, scores.reserved_code);
    bytes.append(numbers, length);
    for (short code : scores.answer_codes) bytes += std::to_string(code)[0];
    return bytes;
}

void fresh_scores(const char *name)
{
    memset(&scores, 0, sizeof scores);
    snprintf(scores.student_name, sizeof scores.student_name, "%s\n", name);
    scores.time_left = FULL_TEST_TIME;
    scores.session_status = STATUS_NONE;
    scores.reserved_code = FRESH_RESERVED_CODE;
}

namespace {

// The file a copy of the suite locks while it runs in a folder; where none can
// be made (a folder we may not write in) the folder itself is locked.
const char *lock_target()
{
    struct stat st;
    return lstat(LOCK_FILE_NAME, &st) == 0 || access(".", W_OK) == 0 ? LOCK_FILE_NAME : ".";
}

// The lock a program of the suite started it with (the menu's, kept across
// the start of the program and across the menus' replacing of each other).
bool holds_inherited_lock()
{
    const char *inherited = getenv(LOCK_FD_VARIABLE);
    if (!inherited || !*inherited) return false;
    int fd = atoi(inherited);
    struct stat held, here;
    if (fd <= 2 || fstat(fd, &held) != 0 || lstat(lock_target(), &here) != 0) return false;
    if (held.st_dev != here.st_dev || held.st_ino != here.st_ino) return false;  // another folder's
    return flock(fd, LOCK_EX | LOCK_NB) == 0;  // the same open file: it is ours already
}

[[noreturn]] void refuse_to_run(const char *why)
{
    fprintf(stderr, "VOR SCIENCE can't lock this folder: %s\n", why);
    end_program(EXIT_FATAL);
}

// The lock file opened, never through a link and never waiting (a FIFO in its
// place); anything but a regular file of its own, or the folder, is refused.
int open_lock()
{
    const char *target = lock_target();
    if (strcmp(target, ".") == 0) {
        int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) refuse_to_run("it can't be opened");
        return fd;
    }
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open(target, O_RDWR | O_CREAT | flags, 0644);
    if (fd < 0 && errno == EACCES) fd = open(target, O_RDONLY | flags);  // another's lock file still locks
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        fd = -1;
        errno = EINVAL;
    }
    if (fd >= 0) return fd;
    if (errno == EACCES || errno == EROFS)
        refuse_to_run("ss_vor.lck can't be opened (no permission); remove it.");
    refuse_to_run("ss_vor.lck is not a plain file; remove it.");
}

}  // namespace

void lock_workspace()
{
    if (holds_inherited_lock()) return;
    int fd = open_lock();
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char text[32] = {};
        ssize_t n = pread(fd, text, sizeof text - 1, 0);
        int holder = n > 0 ? atoi(text) : 0;
        if (holder > 0)
            fprintf(stderr, "VOR SCIENCE is already running in this folder (process %d).\n", holder);
        else
            fprintf(stderr, "VOR SCIENCE is already running in this folder.\n");
        fprintf(stderr, "Leave it there first, or start VOR SCIENCE in another folder.\n");
        end_program(EXIT_FATAL);
    }
    // the holder's number, for the message of a second start
    char pid[32];
    int length = snprintf(pid, sizeof pid, "%d\n", static_cast<int>(getpid()));
    if (ftruncate(fd, 0) == 0) {
        ssize_t written = pwrite(fd, pid, static_cast<size_t>(length), 0);
        (void)written;  // a lock file we cannot write still locks
    }
    // the programs it starts (and the menu it is replaced by) share the lock
    fcntl(fd, F_SETFD, 0);
    setenv(LOCK_FD_VARIABLE, std::to_string(fd).c_str(), 1);
}
