// The PC that the suite runs on: text and graphics video memory, the video and
// keyboard BIOS, the printer, the clock and the program loader. Everything above
// this layer writes memory and calls these functions exactly as it would on the
// real machine; where the screen and keyboard really are is the backend's affair
// (a terminal through curses, or the headless backend of the tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

// ---- video memory ---------------------------------------------------------
// Segment B800 holds 16384 bytes: the text page (80x25 cells, character byte
// then attribute byte) in modes 2 and 3, the interleaved CGA picture in mode 4.
// Segment B000 holds the monochrome text page of mode 7.
constexpr unsigned SEGMENT_COLOUR = 0xB800;
constexpr unsigned SEGMENT_MONO = 0xB000;
constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;
constexpr int TEXT_PAGE_BYTES = SCREEN_ROWS * SCREEN_COLS * 2;
constexpr int CGA_BYTES = 16384;
// Where the cell at row, col begins in a text page: its character byte, the
// attribute byte after it.
constexpr int cell_offset(int row, int col) { return (row * SCREEN_COLS + col) * 2; }

unsigned char *video_segment(unsigned segment);  // nullptr for any other segment

// ---- video BIOS ------------------------------------------------------------
int bios_get_mode();            // the current video mode (1, 2, 3, 4 or 7)
void bios_set_mode(int mode);   // 2, 3, 4 or 7; clears that mode's memory
bool bios_mode_possible(int mode);  // could the display show this mode now
// Mode 4 about to be used: the display gets ready for its first picture (on a
// terminal: loads the picture presentation and asks the terminal how it shows
// pictures). False, and mode 4 impossible from then on, when it cannot.
bool bios_pictures_ready();
// The program will show pictures: the display gets ready for them from its
// first screen on (on a terminal: asks how it shows them, waiting for nothing).
void bios_pictures_ahead();
void bios_set_cursor(int row, int col);
void bios_get_cursor(int *row, int *col);
void bios_cursor_shape(int start_line, int end_line);  // start above end or bit 5 set: hidden
// Scroll the rectangle up (function 6) or down (function 7) by lines (0 = blank
// it all), filling the uncovered rows with blanks in fill_attribute.
void bios_scroll(int function, int lines, int fill_attribute, int top, int left, int bottom, int right);
// Teletype output at the cursor: in text mode the character goes into the page
// (CR, LF, BS and BEL act as on the PC; the screen scrolls at the bottom); in
// mode 4 it goes into the 40x25 grid of 8x8 cells laid over the picture.
void bios_write_char(unsigned char ch);
void bios_write_string(const char *s);
// Mode 4 text grid: what bios_write_char has put into each 8x8 cell (0 = none).
const unsigned char *graphics_text_grid();  // 25 rows x 40 columns
// Where each piece of text written there begins: 1 in the cell of a character
// written anywhere but right after the one before it (the cursor was placed,
// or the line ended), else 0. Pieces tell the labels of a picture apart.
const unsigned char *graphics_text_starts();  // 25 rows x 40 columns

// ---- keyboard BIOS ---------------------------------------------------------
// Key code: scan code << 8 | character; the character is 0 for an extended key.
constexpr uint16_t KEY_CODE(int scan, int ch) { return static_cast<uint16_t>((scan << 8) | (ch & 0xFF)); }
uint16_t bios_get_key();  // waits; the screen is brought up to date first
// Keys typed before what is on the screen now was shown go, unanswered.
void bios_drop_typed_keys();
// Is a key waiting? Sleeps (in the kernel, never spinning) until a key arrives or
// the clock reaches wake_at (whole seconds, as clock_seconds counts); wake_at 0
// or in the past only looks.
bool bios_key_waiting(time_t wake_at = 0);

// ---- printer ---------------------------------------------------------------
// Printer 1 is the user's default print destination (printer_cups.cpp). The
// status query and the hand-over of a job each keep the program waiting for
// about a second at most; the screen is brought up to date first.
constexpr int PRINTER_NOT_BUSY = 0x80;
constexpr int PRINTER_SELECTED = 0x10;
int printer_status_byte();        // status of printer 1
bool printer_open();               // starts one print job
bool printer_write(const char *bytes, size_t n);  // the bytes exactly as the printer is to get them
bool printer_close();              // hands the job over; false if it failed

// ---- clock ---------------------------------------------------------------
time_t clock_seconds();
long long clock_monotonic_ms();  // for bounding waits: never jumps, not the time of day
// Writes all of the bytes, waiting while the descriptor takes no more; false
// when it fails.
bool write_whole(int fd, const char *bytes, size_t length);
void clock_sleep_until(time_t t);  // the screen is brought up to date first
// Sleeps until ms milliseconds of clock_monotonic_ms after since; the screen is
// brought up to date first, and keys typed meanwhile wait to be read.
void clock_sleep_ms_after(long long since, int ms);

// ---- programs --------------------------------------------------------------
// Programs are named as on the PC ("vortest.exe"); the loader drops ".exe" and
// takes the program from the directory of the running executable, never from
// the current directory or PATH. argv is the full argument list, argument zero
// first, ended by nullptr.
// Start a program and wait for it: returns its exit status (0-255), or -1 with
// *error set to the errno of the failed start.
int program_run(const char *name, const char *const argv[], int *error);
// Replace the running program; returns only on failure, with errno set.
void program_replace(const char *name, const char *const argv[]);
// Whether no program of the suite started the running one (it was started by
// the user or the vorscience command; a menu that replaced another is as
// outermost as the one it replaced). Known before platform_start.
bool outermost_program();
// Full path the loader would use for name (for messages and tests): "" when
// the running program's own folder cannot be found, which makes a start fail.
const char *program_path(const char *name);

// ---- life of the process ---------------------------------------------------
// Takes the display: decides the start-up video mode from the terminal (or the
// headless backend when VOR_HEADLESS names a key script or tests asked for it),
// enters the alternate screen and installs the handlers that give the terminal
// back on every way out. Safe to call more than once.
void platform_start();
// Gives the terminal back (idempotent). Called by exit() as well.
void platform_end();
// Brings the real display up to date with video memory now.
void platform_present();
// Work that can wait until the screen is on the terminal (a save after an
// answer): run once, right after the next present, so before any key is read,
// or when the program ends, whichever comes first. A second call before it ran
// replaces the first.
void platform_after_present(void (*task)());
// A routine run when the session is ended from outside (SIGHUP, SIGTERM, SIGINT
// or SIGQUIT, or the terminal hung up): in normal context from the next key
// wait, or, when the program is busy elsewhere for more than half a second,
// from a thread of its own. It may write files; the process then ends by the
// signal. A menu waiting for its child passes the signal on to it and waits
// (two seconds at most) for it to end first.
void platform_on_hangup(void (*handler)());
bool platform_started();
// The display is this program's and a menu of the suite waits for it to end
// (to repaint the screen then).
bool platform_shown_for_menu();
// The terminal's cursor is shown only while a key is read into a text field
// (the student's name): elsewhere the screen has none to show.
void platform_cursor_in_field(bool in_field);
