// Fuzz target: the graph display on any bytes. Display memory must come out as
// the records say: cleared, then at most 16000 records, each storing its byte
// (255 when the record is cut short) at its offset when that is below 16384.
#include "data/content.h"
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
        std::string tmpl = temp_path("graph_fuzz.XXXXXX");
        if (!mkdtemp(tmpl.data()) || chdir(tmpl.c_str()) != 0) abort();
        headless_use(3);
        start_up_checks(PROGRAM_VORTEST, TEST_WORK_BUFFERS);
        started = true;
    }
    FILE *f = fopen("vors01.g2", "wb");
    fwrite(data, 1, size, f);
    fclose(f);
    static unsigned char expected[CGA_BYTES];
    memset(expected, 0, sizeof expected);
    for (size_t r = 0; r < GRAPH_MAX_RECORDS && 3 * r + 1 < size; r++) {
        unsigned offset = data[3 * r] | static_cast<unsigned>(data[3 * r + 1]) << 8;
        unsigned char value = 3 * r + 2 < size ? data[3 * r + 2] : 255;
        if (offset < CGA_BYTES) expected[offset] = value;
    }
    load_graph_picture("vors01.g2");
    if (get_video_mode() != 4) abort();
    if (memcmp(video_segment(SEGMENT_COLOUR), expected, CGA_BYTES) != 0) abort();
    set_video_mode(startup_video_mode);
    return 0;
}
