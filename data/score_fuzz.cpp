// Fuzz target: the score file reader on any bytes: a damaged file refused,
// a sound one read into no more than the programs write.
#include "data/score.h"
#include "kit/kit.h"
#include "testing/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool in_temp_dir = false;
    if (!in_temp_dir) {
        std::string tmpl = temp_path("score_fuzz.XXXXXX");
        if (!mkdtemp(tmpl.data()) || chdir(tmpl.c_str()) != 0) abort();
        in_temp_dir = true;
    }
    if (size == 0) return 0;  // an empty file ends the program by design
    FILE *f = fopen(SCORE_FILE_NAME, "wb");
    fwrite(data, 1, size, f);
    fclose(f);
    memset(&scores, 0, sizeof scores);
    // a damaged file stops the program; a sound one holds only what the
    // programs write
    if (!score_file_damage(std::string(reinterpret_cast<const char *>(data), size)).empty()) return 0;
    read_scores(KEEP_ALL);
    if (!memchr(scores.student_name, 0, sizeof scores.student_name)) abort();
    if (scores.time_left < 0 || scores.time_left > FULL_TEST_TIME) abort();
    for (short code : scores.answer_codes)
        if (code < 0 || (code > 4 && code != ANSWER_SKIPPED)) abort();
    return 0;
}
