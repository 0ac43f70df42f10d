// Fuzz target: the answer key reader on any bytes, then the grading and the
// figures as the screen and the report give them. A damaged key is refused;
// of a sound one every best answer read is 1 to 4 and every topic 1 to 3,
// and no figure is cut or runs past its buffer.
#include "score/analysis.h"
#include "kit/kit.h"
#include "testing/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
size_t report_bytes = 0;
void count_bytes(const char *, size_t n) { report_bytes += n; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool in_temp_dir = false;
    if (!in_temp_dir) {
        std::string tmpl = temp_path("key_fuzz.XXXXXX");
        if (!mkdtemp(tmpl.data()) || chdir(tmpl.c_str()) != 0) abort();
        in_temp_dir = true;
    }
    if (size == 0) return 0;  // an empty file ends the program by design
    FILE *f = fopen(KEY_FILE_NAME, "wb");
    fwrite(data, 1, size, f);
    fclose(f);
    // a damaged key stops the program; a sound one is read and graded
    if (!key_file_damage(std::string(reinterpret_cast<const char *>(data), size)).empty()) return 0;
    read_key_file();
    for (int q = 0; q < QUESTION_COUNT; q++)
        if (answer_key[q] < 1 || answer_key[q] > 4 || question_topics[q] < 1 || question_topics[q] > SHOWN_TOPICS) abort();
    short answers[QUESTION_COUNT];
    for (int q = 0; q < QUESTION_COUNT; q++) answers[q] = static_cast<short>((data[q % size] + q) % 10);
    clear_tallies();
    tally_answers(answers);
    if (correct_count < 0 || correct_count > QUESTION_COUNT) abort();
    char line[80];
    for (int t = 1; t <= SHOWN_TOPICS; t++) {
        if (topic_correct[t] > topic_questions[t]) abort();
        float p = topic_percent(t);
        if (!(p >= 0 && p <= 100)) abort();
        format_topic_line(line, t);
        if (strlen(line) != 66) abort();
    }
    strcpy(scores.student_name, "fuzz\n");
    report_bytes = 0;
    write_report(scores.student_name, count_bytes);
    if (report_bytes == 0) abort();
    return 0;
}
