// Fuzz target: the logo reader on any bytes. It shows the first 16384 bytes
// (255 for each byte a short file lacks), waits on the clock and comes back to
// the text mode; the bytes after the text page still hold the logo.
#include "present/picture.h"
#include "kit/kit.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "testing/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = false;
    if (!started) {
        std::string tmpl = temp_path("logo_fuzz.XXXXXX");
        if (!mkdtemp(tmpl.data()) || chdir(tmpl.c_str()) != 0) abort();
        headless_use(3);
        start_up_checks(PROGRAM_VORSTART, HELP_WORK_BUFFERS);
        started = true;
    }
    FILE *f = fopen(LOGO_FILE_NAME, "wb");
    fwrite(data, 1, size, f);
    fclose(f);
    time_t before = clock_seconds();
    show_logo();
    if (clock_seconds() != before + 6) abort();
    if (get_video_mode() != startup_video_mode) abort();
    const unsigned char *memory = video_segment(SEGMENT_COLOUR);
    for (size_t i = TEXT_PAGE_BYTES; i < static_cast<size_t>(LOGO_BYTES); i++)
        if (memory[i] != (i < size ? data[i] : 255)) abort();
    return 0;
}
