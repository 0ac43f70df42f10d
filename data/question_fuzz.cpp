// Fuzz target: the question file loader on any bytes. Every stored line stays
// zero-terminated inside its entry, entry 0 stays empty, and every block start
// the loader hands to the question programs is a line of the table (or 0, no
// block), so that reading a block's header line never leaves the table.
#include "data/content.h"
#include "kit/kit.h"
#include "testing/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
char question_lines[TEST_QUESTION_LINES][QUESTION_LINE_BYTES];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool in_temp_dir = false;
    if (!in_temp_dir) {
        std::string tmpl = temp_path("question_fuzz.XXXXXX");
        if (!mkdtemp(tmpl.data()) || chdir(tmpl.c_str()) != 0) abort();
        in_temp_dir = true;
    }
    FILE *f = fopen("vors05.dat", "wb");
    fwrite(data, 1, size, f);
    fclose(f);
    // The table is never cleared between files, as in the programs.
    load_question_file(question_lines, "vors05.dat");
    for (const char *entry : question_lines)
        if (!memchr(entry, 0, QUESTION_LINE_BYTES)) abort();
    if (question_lines[0][0]) abort();
    if (!memchr(question_file_header, 0, QUESTION_LINE_BYTES) || !memchr(question_file_line_two, 0, QUESTION_LINE_BYTES))
        abort();
    for (short start : question_start) {
        if (start < 0 || start >= TEST_QUESTION_LINES) abort();
        if (start == 0) continue;
        question_header h = read_question_header(question_lines[start]);
        if (h.text_lines < 0 || h.best_answer < 0) abort();
    }
    return 0;
}
