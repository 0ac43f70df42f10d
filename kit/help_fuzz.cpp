// Fuzz target: the help file loader on any bytes, and its pages shown as the
// score program and the menus show them. Every entry stays zero-terminated,
// entry 0 stays empty, and the first and last line of every page are entries
// of the table, so that showing a page never reads outside it.
#include "kit/kit.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "testing/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
char help_lines[HELP_LINES][HELP_LINE_BYTES];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = false;
    if (!started) {
        std::string tmpl = temp_path("help_fuzz.XXXXXX");
        if (!mkdtemp(tmpl.data()) || chdir(tmpl.c_str()) != 0) abort();
        headless_use(3);
        start_up_checks(PROGRAM_VORSCORE, HELP_WORK_BUFFERS);
        make_window(0, " VOR SCIENCE ", 0, 0, 24, 78, 1);
        show_window(0);
        started = true;
    }
    FILE *f = fopen("vor_ss.hlp", "wb");
    fwrite(data, 1, size, f);
    fclose(f);
    load_help_file("vor_ss.hlp", help_lines);
    for (const char *entry : help_lines)
        if (!memchr(entry, 0, HELP_LINE_BYTES)) abort();
    if (help_lines[0][0]) abort();

    make_window(4, "", 1, 1, 23, 77, 1);
    show_window(4);
    for (int page = 0; page < 9; page++) {
        int first, last;
        help_page_lines(help_lines, page, &first, &last);
        if (first < 0 || last < 0 || first > HELP_LINES || last >= HELP_LINES) abort();
        headless_push_key(KEY_CODE(57, ' '));
        if (show_help_text(page, help_lines) != 32) abort();
    }
    remove_window(4, 0);
    headless_push_key(KEY_CODE(57, ' '));
    menu_help(help_lines);
    return 0;
}
