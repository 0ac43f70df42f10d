// Fuzz target: the score file reader on any bytes.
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
    read_scores(KEEP_ALL);
    if (!memchr(scores.student_name, 0, sizeof scores.student_name)) abort();
    for (short code : scores.answer_codes)
        if (code < 0 || code > 9) abort();
    return 0;
}
