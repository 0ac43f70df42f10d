// The skill builder's content files as vorskill names them (entry 0 of each
// table is unused and holds blanks), and how its questions are numbered; the
// content tools build and check the files by the same tables.
//
// Six question files of ten questions, two files to each passage kind in the
// skill builder's own order: files 1-2 Conflicting Viewpoint (topic 1), 3-4
// Research Summary (topic 2), 5-6 Data Representation (topic 3). A run drills
// one kind and shows the questions of its two files as 1 to 20. Two passages
// belong to each file (file f: passages 2f - 1 and 2f).
#pragma once

#include "data/content.h"

constexpr int SKILL_QUESTIONS = 60;
constexpr int SKILL_FILES = 6;
constexpr int SKILL_PASSAGES = 12;
constexpr int SKILL_GRAPHS = 5;
constexpr int SKILL_KINDS = 3;
constexpr int SKILL_QUESTIONS_PER_FILE = 10;
constexpr int SKILL_QUESTION_LINES = 300;  // vorskill's table: files of at most 298 lines are indexed
constexpr int SKILL_PASSAGE_LINES = 60;    // vorskill's table: at most 59 lines are read
// vorskill's work buffers: the question lines, the help lines, the passage lines.
constexpr work_buffer_sizes SKILL_WORK_BUFFERS = {
    {SKILL_QUESTION_LINES * QUESTION_LINE_BYTES, HELP_LINES_BYTES, SKILL_PASSAGE_LINES * PASSAGE_LINE_BYTES}, 1};
static_assert(SKILL_WORK_BUFFERS.bytes[0] == 22500 && SKILL_WORK_BUFFERS.bytes[2] == 4320,
              "the skill builder's work buffers");
constexpr int SKILL_HEADER_FIELDS = 9;     // the N the skill-builder menu passes

inline const char *const skill_question_file_names[SKILL_FILES + 1] = {
    "           ", "vorss01.dat", "vorss02.dat", "vorss03.dat", "vorss04.dat", "vorss05.dat", "vorss06.dat"};
inline const char *const skill_passage_file_names[SKILL_PASSAGES + 1] = {
    "          ", "vorss01.p1", "vorss02.p1", "vorss03.p1", "vorss04.p1", "vorss05.p1", "vorss06.p1",
    "vorss07.p1", "vorss08.p1", "vorss09.p1", "vorss10.p1", "vorss11.p1", "vorss12.p1"};
inline const char *const skill_graph_file_names[SKILL_GRAPHS + 1] = {"          ", "vorss01.g1", "vorss02.g1",
                                                                     "vorss03.g1", "vorss04.g1", "vorss05.g1"};
// The topic names of the skill builder's screens, by topic_number.
inline const char *const skill_kind_names[SKILL_KINDS + 1] = {"", "Conflicting Viewpoint", "Research Summary",
                                                              "Data Representation"};

// Source question n (1-60, the n of qNN.txt) is block (n - 1) mod 10 of file
// (n - 1) / 10 + 1.
constexpr int skill_file_of(int n) { return (n - 1) / SKILL_QUESTIONS_PER_FILE + 1; }
constexpr int skill_block_of(int n) { return (n - 1) % SKILL_QUESTIONS_PER_FILE; }
// The question_number shown for block b (0-9) of file f: 1-10 in the first
// file of a kind, 11-20 in the second.
constexpr int skill_question_number(int file, int block)
{
    return (file - 1) % 2 * SKILL_QUESTIONS_PER_FILE + block + 1;
}
// The source number n of block b of file f.
constexpr int skill_source_number(int file, int block) { return (file - 1) * SKILL_QUESTIONS_PER_FILE + block + 1; }
// The kind (= topic_number) of the questions of file f, and of passage p.
constexpr int skill_kind_of_file(int file) { return (file + 1) / 2; }
constexpr int skill_kind_of_passage(int passage) { return (passage + 3) / 4; }
