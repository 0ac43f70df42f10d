// Fuzz target: the passage loader on any bytes. It stores at most 79 lines,
// each zero-terminated inside its entry, and never touches entry 0.
#include "data/content.h"
#include "kit/kit.h"
#include "testing/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
struct {
    char lines[TEST_PASSAGE_LINES][PASSAGE_LINE_BYTES];
    char guard[PASSAGE_LINE_BYTES];
} table;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool in_temp_dir = false;
    if (!in_temp_dir) {
        std::string tmpl = temp_path("passage_fuzz.XXXXXX");
        if (!mkdtemp(tmpl.data()) || chdir(tmpl.c_str()) != 0) abort();
        in_temp_dir = true;
        memset(table.guard, '#', sizeof table.guard);
    }
    FILE *f = fopen("vors01.p1", "wb");
    fwrite(data, 1, size, f);
    fclose(f);
    load_passage_file(table.lines, "vors01.p1");
    for (const char *entry : table.lines)
        if (!memchr(entry, 0, PASSAGE_LINE_BYTES)) abort();
    if (table.lines[0][0]) abort();
    for (char c : table.guard)
        if (c != '#') abort();
    return 0;
}
