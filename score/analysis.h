// Score & Analysis: the answer key file "as_vor.dat", the tallies of correct
// answers in all and by topic, and the figures as the result screen and the
// printed report give them.
#pragma once

#include "data/content.h"
#include "data/score.h"

#include <cstddef>
#include <string>

constexpr int KEY_ENTRIES = 2 * QUESTION_COUNT;  // the best answers, then the topic numbers
constexpr int TOPIC_TALLIES = 7;                 // topic numbers 0 to 6 are counted
constexpr int SHOWN_TOPICS = 3;                  // 1 to 3 are shown

extern short answer_key[QUESTION_COUNT];       // best answer of question q at q - 1
extern short question_topics[QUESTION_COUNT];  // topic number of question q at q - 1
extern short correct_count;
extern short topic_questions[TOPIC_TALLIES];
extern short topic_correct[TOPIC_TALLIES];
extern const char *const topic_names[SHOWN_TOPICS + 1];  // 30 characters each; entry 0 unused

constexpr const char *KEY_FILE_CONTEXT = "KEY_FILE";  // the context word of the key file's errors

// Reads the key file from the current directory (fatal MSG_CANT_OPEN with
// KEY_FILE when it is missing, MSG_IO_ERROR when it is not a regular file, is
// empty or is damaged).
void read_key_file();
// What keeps bytes (the start of a key file) from being a key the suite ships:
// a first line without its line end within 22 characters, fewer than the 80
// digits after it, a best answer not 1 to 4 or a topic not 1 to 3 among them.
// What follows the 80 digits is never read. "" when nothing does.
std::string key_file_damage(const std::string &bytes);
void clear_tallies();
// Whether answer code of question q (1-40) is its best answer: only a key
// digit of 1 to 4 can be found, so a skipped or unseen question never is.
bool answered_right(int q, int code);
// The letter of choice 1-4 of question q (1-40): A-D for odd questions, F-J
// for even ones.
char choice_letter(int q, int choice);
// Grades the answer codes of the score record against the key.
void tally_answers(const short answer_codes[QUESTION_COUNT]);
float percent_correct();         // of all questions
float topic_percent(int topic);  // of the topic's questions; 0 for a topic without any

// The figures as the result screen writes them (each into a buffer of at
// least 80 bytes).
void format_count(char *out, int count);      // "%2d"
void format_percent_correct(char *out);       // "%4.1f"
void format_topic_line(char *out, int topic);  // the topic table's row of topic 1, 2 or 3

// The printed report of the student named name (with its line end, as the
// score file holds it), piece by piece as the printer stream receives it: each
// line end as carriage return and line feed.
void write_report(const char *name, void (*sink)(const char *bytes, size_t n));
