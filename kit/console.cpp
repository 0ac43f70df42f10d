// Program frame and console services.
#include "kit.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

// Brings a program up in a text mode and holds state the kit shares, such as the video memory
// pointer, the graphics flag and the work buffers. start_up_checks sets those three and has to run
// before anything is written through screen_base, which is null until then. A start that fails
// goes to fatal_error, which builds one line and passes it to fatal_lines to print and exit. Most
// of the other functions are thin calls into the BIOS layer.
unsigned char *screen_base = nullptr;
bool graphics_available = false;
int startup_video_mode = 3;
int printer_status = 0;
int scroll_top = 0, scroll_left = 0, scroll_bottom = 0, scroll_right = 0;
unsigned char *work_buffers[MAX_WORK_BUFFERS] = {};

const char *const fatal_messages[9] = {
    "RECORD ZERO NOT USED",
    "too many windows",
    "range error",
    "window won't fit",
    "can't allocate enough memory to run program",
    "video must be in 80 column text mode",
    "window not active",
    "can't open file",
    "I/O error",
};

namespace {

struct startup_profile {
    bool colour_text_first;  // set mode 3 before anything else
    bool graphics_probe;
    bool shows_pictures;     // the logo or graphs: the display gets ready for them at once
    window_style style;
};

const startup_profile startup_profiles[] = {
    /* vorstart */ {false, true, true, PLAIN_WINDOW_STYLE},
    /* vormenu  */ {false, true, false, PLAIN_WINDOW_STYLE},
    /* vorskmnu */ {false, true, false, PLAIN_WINDOW_STYLE},
    /* vortest  */ {true, true, true, QUESTION_WINDOW_STYLE},
    /* vorexpl  */ {false, true, true, QUESTION_WINDOW_STYLE},
    /* vortutor */ {false, true, true, QUESTION_WINDOW_STYLE},
    /* vorskill */ {false, true, true, QUESTION_WINDOW_STYLE},
    /* vorscore */ {false, false, false, PLAIN_WINDOW_STYLE},
    /* vorname  */ {false, false, false, PLAIN_WINDOW_STYLE},
};

int help_buffer_index = -1;

}  // namespace

[[noreturn]] void fatal_lines(const char *line, int times)
{
    if (platform_shown_for_menu()) {
        // The menu repaints the screen as soon as this program ends: the
        // message stays in sight, in text mode, until a key is pressed.
        set_video_mode(startup_video_mode);
        set_cursor(0, 0);
        for (int i = 0; i < times; i++) {
            bios_write_string(line);
            bios_write_string("\r\n");
        }
        bios_write_string("\r\nPress any key to return to the menu.");
        bios_drop_typed_keys();  // typed before the message could be read
        get_key();
        exit(EXIT_FATAL);
    }
    clear_screen();
    platform_end();
    for (int i = 0; i < times; i++) printf("%s\n", line);
    fflush(stdout);
    end_program(EXIT_FATAL);
}

[[noreturn]] void fatal_error(int message, const char *context)
{
    char line[128];
    const char *text = message >= 0 && message <= 8 ? fatal_messages[message] : "";
    snprintf(line, sizeof line, "ERROR : %s %s", text, context);
    fatal_lines(line, 23);
}

void start_up_checks(suite_program program, const work_buffer_sizes &buffers)
{
    const startup_profile &p = startup_profiles[program];
    platform_start();
    if (p.colour_text_first) set_video_mode(3);
    set_cursor_shape(0, 0);
    if (p.graphics_probe) graphics_available = bios_mode_possible(4);
    if (p.shows_pictures && graphics_available) bios_pictures_ahead();
    int mode = get_video_mode();
    if (mode != 2 && mode != 3 && mode != 7) fatal_error(MSG_NOT_TEXT_MODE, "MAIN");
    startup_video_mode = mode;
    screen_base = video_segment(mode == 7 ? SEGMENT_MONO : SEGMENT_COLOUR);
    for (int i = 0; i < MAX_WORK_BUFFERS; i++)
        if (buffers.bytes[i]) work_buffers[i] = static_cast<unsigned char *>(calloc(1, buffers.bytes[i]));
    for (int i = 0; i < MAX_WORK_BUFFERS; i++)
        if (buffers.bytes[i] && !work_buffers[i]) fatal_error(MSG_NO_MEMORY, "MAIN");
    help_buffer_index = buffers.help_buffer;
    kit_style = p.style;
}

char (*help_line_buffer())[75]
{
    if (help_buffer_index < 0) return nullptr;
    return reinterpret_cast<char (*)[75]>(work_buffers[help_buffer_index]);
}

void clear_screen() { bios_scroll(6, 0, 7, 0, 0, 24, 79); }
int get_video_mode() { return bios_get_mode() & 0xFF; }

bool pictures_ready()
{
    // The flag only falls here; once it is false, the display is not asked again.
    if (graphics_available && !bios_pictures_ready()) graphics_available = false;
    return graphics_available;
}
void set_video_mode(int mode) { bios_set_mode(mode); }
void set_cursor(int row, int col) { bios_set_cursor(row, col); }
void set_cursor_shape(int start_line, int end_line) { bios_cursor_shape(start_line, end_line); }
uint16_t get_key() { return bios_get_key(); }

int char_position(const char *s, int ch)
{
    // Positions count from 1 so that 0 can mean not found: 'f' in "acef" gives 4. The cast lets
    // codes 128 to 255 match.
    for (int i = 0; s[i]; i++)
        if (static_cast<unsigned char>(s[i]) == ch) return i + 1;
    return 0;
}

void scroll_region(int direction)
{
    // Moves the rectangle by one row and fills the freed row with attribute 0; the four edges are
    // inclusive and must be set beforehand.
    bios_scroll(direction == 6 ? 6 : 7, 1, 0, scroll_top, scroll_left, scroll_bottom, scroll_right);
}

