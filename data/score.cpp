#include "score.h"
#include "kit/kit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

score_record scores;
score_file_found score_found;
const char *const status_texts[STATUS_CODES] = {
    "No options in progress", "Test Mode in progress", " ", " ", "Test Mode completed",
    "Tutorial Mode in progress", " ", " ", "Tutorial Mode completed",
};

namespace {

// A decimal number as the C library's "%d" reads it: white space skipped, an
// optional sign, the digits. Without digits the field is left as it was and the
// character that did not fit stays to be read.
bool read_number(FILE *f, short *field, bool keep)
{
    int c;
    do c = getc(f);
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f');
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        int d = getc(f);
        if (d < '0' || d > '9') {
            if (d != EOF) ungetc(d, f);
            return false;
        }
        c = d;
    }
    if (c < '0' || c > '9') {
        if (c != EOF) ungetc(c, f);
        return false;
    }
    long value = 0;
    while (c >= '0' && c <= '9') {
        if (value < 1000000) value = value * 10 + (c - '0');
        c = getc(f);
    }
    if (c != EOF) ungetc(c, f);
    if (keep) *field = static_cast<short>(negative ? -value : value);
    return true;
}

[[noreturn]] void write_failed(int fd, const std::string &temp, int message = MSG_IO_ERROR)
{
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    fatal_error(message, "WRITE_SCORES");
}

}  // namespace

void read_scores(int keep)
{
    FILE *f = fopen(SCORE_FILE_NAME, "r");
    if (!f) fatal_error(MSG_CANT_OPEN, "READ_SCORES");
    char name[24];
    if (!fgets(name, sizeof name, f)) fatal_error(MSG_IO_ERROR, "READ_SCORES");
    // a CR LF line end is a line feed, also when the CR filled the buffer
    size_t n = strlen(name);
    if (n >= 2 && name[n - 2] == '\r' && name[n - 1] == '\n') {
        name[n - 2] = '\n';
        name[n - 1] = 0;
    } else if (n >= 1 && name[n - 1] == '\r') {
        int c = getc(f);
        if (c == '\n')
            name[n - 1] = '\n';
        else if (c != EOF)
            ungetc(c, f);
    }
    memcpy(scores.student_name, name, sizeof name);
    short discard;
    score_found = {};
    score_found.numbers += read_number(f, (keep & KEEP_TIME) ? &scores.time_left : &discard, true);
    score_found.numbers += read_number(f, (keep & KEEP_TIME) ? &scores.time_left : &discard, true);
    score_found.numbers += read_number(f, (keep & KEEP_STATUS) ? &scores.session_status : &discard, true);
    score_found.numbers += read_number(f, (keep & KEEP_RESERVED) ? &scores.reserved_code : &discard, true);
    if (keep & KEEP_ANSWERS) {
        int c = getc(f);  // the line end after the fifth line
        if (c == '\r') {
            int d = getc(f);
            if (d != '\n' && d != EOF) ungetc(d, f);
        }
        int stored = 0;
        while ((c = getc(f)) != EOF) {
            if (stored < QUESTION_COUNT) {
                bool digit = c >= '0' && c <= '9';
                scores.answer_codes[stored++] = digit ? c - '0' : 0;
                score_found.stray_answers += !digit;
            }
        }
        score_found.answers = stored;
    }
    fclose(f);
}

void write_scores()
{
    std::string temp = std::string(SCORE_FILE_NAME) + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) fatal_error(MSG_CANT_OPEN, "WRITE_SCORES");
    // the new file keeps the old one's permissions; a first one gets the usual
    struct stat old;
    if (stat(SCORE_FILE_NAME, &old) == 0) {
        fchmod(fd, old.st_mode & 07777);
    } else {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }

    std::string name = scores.student_name;
    if (name.empty() || name.back() != '\n') name += '\n';
    if (write(fd, name.data(), name.size()) != static_cast<ssize_t>(name.size())) write_failed(fd, temp);

    char numbers[64];
    int length = snprintf(numbers, sizeof numbers, "%04d\n%04d\n%d\n%02d\n", scores.time_left, scores.time_left,
                          scores.session_status, scores.reserved_code);
    std::string rest(numbers, length);
    for (short code : scores.answer_codes) rest += std::to_string(code)[0];
    if (write(fd, rest.data(), rest.size()) != static_cast<ssize_t>(rest.size())) write_failed(fd, temp);
    if (fsync(fd) != 0) write_failed(fd, temp);
    if (close(fd) != 0) write_failed(-1, temp);
    // the file cannot take the new contents' place (a directory of that name, say)
    if (rename(temp.c_str(), SCORE_FILE_NAME) != 0) write_failed(-1, temp, MSG_CANT_OPEN);
    int dir = open(".", O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

void fresh_scores(const char *name)
{
    memset(&scores, 0, sizeof scores);
    snprintf(scores.student_name, sizeof scores.student_name, "%s\n", name);
    scores.time_left = FULL_TEST_TIME;
    scores.session_status = STATUS_NONE;
    scores.reserved_code = FRESH_RESERVED_CODE;
}
