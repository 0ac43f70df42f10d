/*
 * Paints pictures by writing file bytes straight into the colour memory in mode 4. The logo fills
 * that memory in order and then returns to text by itself, while a graph is a list of scattered
 * bytes and leaves mode 4 on for its caller.
 */
#include "picture.h"
#include "kit/kit.h"
#include "platform/platform.h"

#include <cstdio>

void show_logo()
{
    FILE *f = open_input_file(LOGO_FILE_NAME, "DISPLAY", "rb");
    set_video_mode(4);
    unsigned char *memory = video_segment(SEGMENT_COLOUR);
    for (int offset = 0; offset < LOGO_BYTES; offset++) {
        int byte = getc(f);  // a short file leaves the end-of-file value, 255
        memory[offset] = static_cast<unsigned char>(byte);
    }
    fclose(f);
    set_cursor(24, 0);
    // On the bottom row this scrolls the text grid and leaves the picture bytes alone.
    bios_write_string("\n");
    time_t t = clock_seconds();
    clock_sleep_until(t + 6);  // until the clock reads more than t + 5
    set_video_mode(startup_video_mode);
}

void load_graph_picture(const char *file_name)
{
    set_video_mode(4);
    FILE *f = open_input_file(file_name, "LOAD_GRAPH", "rb");
    unsigned char *memory = video_segment(SEGMENT_COLOUR);
    for (int record = 0; record < GRAPH_MAX_RECORDS; record++) {
        int low = getc(f);
        int high = low == EOF ? EOF : getc(f);
        // Without a complete offset there is nowhere to store a byte, so reading ends here.
        if (high == EOF) break;
        int value = getc(f);  // a record cut short stores 255
        unsigned offset = static_cast<unsigned>(low) | static_cast<unsigned>(high) << 8;
        // Records with an offset of 16384 or more are skipped but still count towards the limit.
        if (offset < LOGO_BYTES) memory[offset] = static_cast<unsigned char>(value);
    }
    fclose(f);
}
