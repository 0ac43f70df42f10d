// The video memory and the video BIOS: modes, the cursor, scrolling and
// teletype output, in text pages and in the mode 4 picture's text grid.
#include "core.h"

#include <cstring>

using namespace core;

// The machine state that the BIOS functions below read and change; it starts in mode 3 with the
// cursor at the top left.
pc_state pc = {3, 0, 0, true, false};

namespace core {
// Shared by the colour text page and the mode 4 picture, so a change of mode decides how much of
// the old content survives.
unsigned char colour_memory[CGA_BYTES];
unsigned char mono_memory[4096];
bool pictures_failed = false;

void fill_text_page(unsigned char *page)
{
    for (int i = 0; i < TEXT_PAGE_BYTES; i += 2) {
        page[i] = ' ';
        page[i + 1] = 7;
    }
}
}  // namespace core

namespace {

// Characters written in mode 4, kept apart from the picture bytes so that text never alters the
// picture. A zero cell has had nothing written to it since the last clear.
unsigned char graphics_grid[SCREEN_ROWS * 40];
// Holds 1 where a run of characters begins and 0 where a cell continues the one before it.
unsigned char graphics_starts[SCREEN_ROWS * 40];
int graphics_next_write = -1;  // the cell right after the last character written, -1 once the cursor is placed

// Depends on pc.mode, so a mode change must store the new mode before it asks for the page.
unsigned char *text_page() { return pc.mode == 7 ? mono_memory : colour_memory; }

}  // namespace

const unsigned char *current_text_page() { return text_page(); }

unsigned char *video_segment(unsigned segment)
{
    if (segment == SEGMENT_COLOUR) return colour_memory;
    if (segment == SEGMENT_MONO) return mono_memory;
    return nullptr;
}

// ---- video BIOS ------------------------------------------------------------

int bios_get_mode() { return pc.mode; }

bool bios_mode_possible(int mode)
{
    switch (mode) {
    case 2:
    case 3: return startup_mode == 2 || startup_mode == 3;
    case 4: return backend && backend->graphics && !pictures_failed && (startup_mode == 2 || startup_mode == 3);
    case 7: return startup_mode == 7;
    default: return false;
    }
}

// A failed preparation is remembered in pictures_failed, which makes bios_mode_possible refuse
// mode 4 from then on. Before started or after ended, the backend is not asked.
bool bios_pictures_ready()
{
    if (!bios_mode_possible(4)) return false;
    if (started && !ended && !backend->prepare_pictures()) pictures_failed = true;
    return !pictures_failed;
}

void bios_pictures_ahead()
{
    if (bios_mode_possible(4) && backend->pictures_ahead) backend->pictures_ahead();
}

// A refused mode leaves memory, mode and cursor untouched, so a caller that needs the mode has to
// read it back.
void bios_set_mode(int mode)
{
    if (!bios_mode_possible(mode) || (mode == 4 && !bios_pictures_ready())) return;  // the adapter keeps its mode
    pc.mode = mode;
    if (mode == 4) {
        memset(colour_memory, 0, sizeof colour_memory);
        memset(graphics_grid, 0, sizeof graphics_grid);
        memset(graphics_starts, 0, sizeof graphics_starts);
        graphics_next_write = -1;
    } else {
        // Clears just the text page; the bytes of colour memory beyond it keep what a picture left
        // there.
        fill_text_page(text_page());
    }
    pc.cursor_row = pc.cursor_col = 0;
}

void bios_set_cursor(int row, int col)
{
    pc.cursor_row = row;
    pc.cursor_col = col;
    graphics_next_write = -1;  // what is written next begins a piece of its own
}

void bios_get_cursor(int *row, int *col)
{
    *row = pc.cursor_row;
    *col = pc.cursor_col;
}

// The cursor is hidden by bit 0x20 of the start line or by a start below the end: 6 to 7 shows it,
// 7 to 6 does not.
void bios_cursor_shape(int start_line, int end_line)
{
    pc.cursor_shown = !(start_line & 0x20) && (start_line & 0x1F) <= (end_line & 0x1F);
}

// Corners are inclusive and clipped to the screen. Function 6 moves text up, other values move it
// down, and a line count of zero or more than the height blanks the whole area. With rows 3 to 8
// and one line up, rows 4 to 8 move to 3 to 7 and row 8 is blanked.
void bios_scroll(int function, int lines, int fill_attribute, int top, int left, int bottom, int right)
{
    if (pc.mode == 4) return;
    if (top < 0) top = 0;
    if (left < 0) left = 0;
    if (bottom > SCREEN_ROWS - 1) bottom = SCREEN_ROWS - 1;
    if (right > SCREEN_COLS - 1) right = SCREEN_COLS - 1;
    if (top > bottom || left > right) return;
    unsigned char *page = text_page();
    int height = bottom - top + 1;
    if (lines <= 0 || lines > height) lines = height;
    auto cell = [&](int r, int c) { return page + r * SCREEN_COLS * 2 + c * 2; };
    int width_bytes = (right - left + 1) * 2;
    if (function == 6) {
        // Goes from the top so that each row is read before it is overwritten.
        for (int r = top; r + lines <= bottom; r++) memmove(cell(r, left), cell(r + lines, left), width_bytes);
        for (int r = bottom - lines + 1; r <= bottom; r++)
            for (int c = left; c <= right; c++) cell(r, c)[0] = ' ', cell(r, c)[1] = fill_attribute;
    } else {
        // Goes from the bottom for the same reason, as the text now moves the other way.
        for (int r = bottom; r - lines >= top; r--) memmove(cell(r, left), cell(r - lines, left), width_bytes);
        for (int r = top; r < top + lines; r++)
            for (int c = left; c <= right; c++) cell(r, c)[0] = ' ', cell(r, c)[1] = fill_attribute;
    }
}

// In text modes only the character byte changes; the cell keeps its attribute. Carriage return,
// backspace and bell return early because they cannot push the cursor below the screen.
void bios_write_char(unsigned char ch)
{
    int cols = pc.mode == 4 ? 40 : SCREEN_COLS;
    switch (ch) {
    case '\r': pc.cursor_col = 0; return;
    case '\n': pc.cursor_row++; break;
    case '\b':
        if (pc.cursor_col > 0) pc.cursor_col--;
        return;
    case 7: return;
    default:
        // a cursor placed off the screen writes nothing there
        if (pc.cursor_row >= 0 && pc.cursor_row < SCREEN_ROWS && pc.cursor_col >= 0 && pc.cursor_col < cols) {
            if (pc.mode == 4) {
                int at = pc.cursor_row * 40 + pc.cursor_col;
                graphics_grid[at] = ch;
                // Writing "AB" at column 5 marks column 5 as a start and column 6 as its
                // continuation. Column 0 always starts a run, so none spans two rows.
                graphics_starts[at] = at != graphics_next_write || pc.cursor_col == 0;
                graphics_next_write = at + 1;
            } else
                text_page()[pc.cursor_row * SCREEN_COLS * 2 + pc.cursor_col * 2] = ch;
        }
        // Wraps as soon as the last column is written, so a character in the bottom right cell
        // scrolls the screen at once.
        if (++pc.cursor_col >= cols) {
            pc.cursor_col = 0;
            pc.cursor_row++;
        }
    }
    if (pc.cursor_row >= SCREEN_ROWS) {
        pc.cursor_row = SCREEN_ROWS - 1;
        if (pc.mode == 4) {
            memmove(graphics_grid, graphics_grid + 40, 40 * (SCREEN_ROWS - 1));
            memset(graphics_grid + 40 * (SCREEN_ROWS - 1), 0, 40);
            memmove(graphics_starts, graphics_starts + 40, 40 * (SCREEN_ROWS - 1));
            memset(graphics_starts + 40 * (SCREEN_ROWS - 1), 0, 40);
            // The rows have moved, so the remembered cell no longer follows the last character.
            graphics_next_write = -1;
        } else {
            bios_scroll(6, 1, 7, 0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1);
        }
    }
}

// What a program writes to standard output reaches the screen as the console
// device wrote it on the PC: through the BIOS at the cursor, a line feed
// becoming carriage return and line feed.
void bios_write_string(const char *s)
{
    for (; *s; s++) {
        if (*s == '\n') bios_write_char('\r');
        bios_write_char(static_cast<unsigned char>(*s));
    }
}

const unsigned char *graphics_text_grid() { return graphics_grid; }
const unsigned char *graphics_text_starts() { return graphics_starts; }

