// The score file "ss_vor.dat": the one piece of state that passes from program
// to program (student name, time left, session status, a reserved number and
// one answer code per question).
#pragma once

#include <cstdio>
#include <string>

constexpr const char *SCORE_FILE_NAME = "ss_vor.dat";
constexpr const char *LOCK_FILE_NAME = "ss_vor.lck";   // beside it: the lock of the copy running here
constexpr const char *LOCK_FD_VARIABLE = "VOR_LOCK_FD";  // the lock's descriptor, for the programs it starts
constexpr int QUESTION_COUNT = 40;
constexpr int FULL_TEST_TIME = 2100;  // seconds: 35 minutes
constexpr int FRESH_RESERVED_CODE = 99;

constexpr int ANSWER_UNSEEN = 0;
constexpr int ANSWER_SKIPPED = 9;

constexpr int STATUS_NONE = 0;
constexpr int STATUS_TEST_IN_PROGRESS = 1;
constexpr int STATUS_TEST_COMPLETED = 4;
constexpr int STATUS_TUTORIAL_IN_PROGRESS = 5;
constexpr int STATUS_TUTORIAL_COMPLETED = 8;

struct score_record {
    char student_name[24];  // the first line as read, with its line feed
    short time_left;
    short session_status;
    short reserved_code;
    short answer_codes[QUESTION_COUNT];
};

extern score_record scores;

// The main menu's text for each session status (a single blank for the codes
// that are never written).
constexpr int STATUS_CODES = 9;
extern const char *const status_texts[STATUS_CODES];

// Which fields a program keeps of what it reads; the others are read past.
enum score_fields {
    KEEP_TIME = 1,
    KEEP_STATUS = 2,
    KEEP_RESERVED = 4,
    KEEP_ANSWERS = 8,
    KEEP_ALL = 15,
};

constexpr int SCORE_NAME_CHARS = 22;  // the longest name line, without its line end

// Reads "ss_vor.dat" from the current directory into scores (fatal MSG_CANT_OPEN
// or MSG_IO_ERROR with READ_SCORES when it is missing, is not a regular file,
// is empty or is damaged: see score_file_damage).
void read_scores(int keep);
// The same reading from a score file already open (or its bytes in memory),
// of a file found sound; the file is left open. It reads at most
// SCORE_FILE_MOST_BYTES of it.
void read_score_stream(FILE *f, int keep);
// What keeps bytes (a score file, or as much of it as the reader takes) from
// being a file the programs write or wrote: a name line without its line end,
// a number line that is no number ended by a line end, a time beyond the
// test's, two time lines that differ, a status or an answer code the programs
// never write. Fewer than 40 codes, and a line end after them, are sound.
// "" when nothing does.
std::string score_file_damage(const std::string &bytes);
// Whether bytes begin with a line of at most most characters (a CR before its
// line end not counted) that has its line end; *end is where that line end is.
bool first_line_fits(const std::string &bytes, size_t most, size_t *end);
// The most a score file can hold that the reader takes: the name line, four
// numbers with the blanks and line ends around them, the 40 codes and a line
// end an editor may add. Nothing past it is read, so no file can keep the
// reader busy.
constexpr int SCORE_FILE_MOST_BYTES = 512;
// Writes scores to "ss_vor.dat" whole: a
// temporary file in the folder of the file itself (through a symbolic link,
// which stays), flushed to disk, renamed over the old one, so that the old
// file or the new one is there whole whatever happens. Where no temporary file can be made
// the file is written in place. A file its owner made read-only is not
// written. Fatal 7 or 8 with WRITE_SCORES.
void write_scores();
// Fatal 7 with WRITE_SCORES when write_scores could not save the record: for
// the programs that write it, before the student's first answer. Removes the
// temporary files that writes cut short (a kill, a power cut) left beside it.
void check_scores_writable();
// The record of a fresh start for the student of the given name (without line end).
void fresh_scores(const char *name);
// The name a workspace's first score file holds, until the student enters one.
constexpr const char *NEW_STUDENT_NAME = "NEW STUDENT";
// The bytes of the score file that write_scores writes for scores.
std::string score_bytes();

// One copy of the suite per folder: takes an exclusive lock on the lock file
// beside the score file for the life of the process (and of the programs it
// starts, which share it). When another copy holds it, says so on the normal
// screen, with that copy's process number, and ends with exit status 99
// before anything is shown or any file is touched. Call before start_up_checks.
void lock_workspace();
