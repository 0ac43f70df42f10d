// The screen kit every program links: start-up checks, fatal errors, the
// console services, overlapping text windows written straight into video
// memory, and help pages. The four question programs' windows have border
// styles and the degree-sign markup, the other five's a single-line frame only:
// a setting of each program's row of the start-up table (kit_style).
#pragma once

#include <cstdint>
#include <cstdio>

// ---- program frame and console ----------------------------------------------
constexpr int HELP_LINES = 50;
constexpr int HELP_LINE_BYTES = 75;
constexpr int HELP_LINES_BYTES = HELP_LINES * HELP_LINE_BYTES;  // a program's help-line table
extern unsigned char *screen_base;  // 80x25 cells: character byte, attribute byte
extern bool graphics_available;
// A picture is about to be shown: graphics_available, with the display made
// ready for its first picture. When the display cannot show pictures after all
// (its picture presentation will not load), graphics_available becomes false,
// as on a monochrome adapter: the graph hints stay and F9 does nothing.
bool pictures_ready();
extern int startup_video_mode;  // the text mode the program runs in, for pictures to return to
extern int printer_status;
extern int scroll_top, scroll_left, scroll_bottom, scroll_right;

enum fatal_message {
    MSG_RECORD_ZERO = 0,
    MSG_TOO_MANY_WINDOWS = 1,
    MSG_RANGE_ERROR = 2,
    MSG_WONT_FIT = 3,
    MSG_NO_MEMORY = 4,
    MSG_NOT_TEXT_MODE = 5,
    MSG_NOT_ACTIVE = 6,
    MSG_CANT_OPEN = 7,
    MSG_IO_ERROR = 8,
};
extern const char *const fatal_messages[9];

[[noreturn]] void fatal_error(int message, const char *context);
// Ends the program with exit status 99 after clearing the screen and printing
// the line (a newline is added) the given number of times on standard output.
[[noreturn]] void fatal_lines(const char *line, int times);

// The programs of the suite, for their row of the start-up table.
enum suite_program {
    PROGRAM_VORSTART,
    PROGRAM_VORMENU,
    PROGRAM_VORSKMNU,
    PROGRAM_VORTEST,
    PROGRAM_VOREXPL,
    PROGRAM_VORTUTOR,
    PROGRAM_VORSKILL,
    PROGRAM_VORSCORE,
    PROGRAM_VORNAME,
};
constexpr int MAX_WORK_BUFFERS = 3;
// The work buffers a program has start_up_checks allocate, zeroed, for its line
// tables: their sizes in bytes in allocation order (0 = none), and which of them
// holds the help lines (-1 = none). The sizes are the program's own.
struct work_buffer_sizes {
    int bytes[MAX_WORK_BUFFERS];
    int help_buffer;
};
constexpr work_buffer_sizes NO_WORK_BUFFERS = {{}, -1};
constexpr work_buffer_sizes HELP_WORK_BUFFERS = {{HELP_LINES_BYTES}, 0};  // the help lines alone
// The program's work buffers, in the order of its work_buffer_sizes (the
// help-line buffer is work_buffers[0] or [1], see help_line_buffer).
extern unsigned char *work_buffers[MAX_WORK_BUFFERS];
// Starts the display and checks the video mode as the program's row of the
// start-up table says, then allocates its work buffers; fatal when a buffer
// cannot be had.
void start_up_checks(suite_program program, const work_buffer_sizes &buffers);
char (*help_line_buffer())[75];  // the program's help-line buffer, or nullptr

void clear_screen();
int get_video_mode();
void set_video_mode(int mode);
void set_cursor(int row, int col);
void set_cursor_shape(int start_line, int end_line);
uint16_t get_key();
int char_position(const char *s, int ch);
void scroll_region(int direction);
int printer_ready();
// The printer's notice in window 9 with "<Space Bar to Continue>"; it waits for
// the Space bar in window 0, as the help pages do.
void printer_notice(const char *notice);

// ---- results and exit statuses ---------------------------------------------------
// What the screens of a program hand back to its main loop besides a choice.
constexpr int RESULT_PREVIOUS = -97;        // F3: the question before
constexpr int RESULT_NEXT = -98;            // the question after
constexpr int RESULT_LEAVE = -99;           // Esc: the screen, or the program, is left
constexpr int RESULT_NONE_INCORRECT = -101;  // a search for incorrect answers found none
constexpr int RESULT_NONE_CORRECT = -102;    // a search for correct answers found none
// How the programs end: back to the program that started them, Esc on the
// opening title screen, or with a fatal error.
constexpr int EXIT_BACK = -99;
constexpr int EXIT_TITLE = -88;
constexpr int EXIT_FATAL = 99;
// Set by the vorscience command for the program it starts: the outermost
// program then ends with a command's statuses (0 for a normal leave, 1 after a
// fatal error) rather than the suite's own, which only its programs read.
constexpr const char *COMMAND_STATUS_VARIABLE = "VOR_COMMAND_STATUS";
// Ends the program with one of the statuses above, as the outermost program of
// the vorscience command translates it.
[[noreturn]] void end_program(int status);

// ---- attributes -----------------------------------------------------------------
// The attribute bytes the programs write text with: foreground in the low
// nibble, background in the high one.
enum text_attribute {
    ATTR_RED = 4,             // the printer's notice
    ATTR_CYAN = 3,            // passages, question text, names, the selector's "X"
    ATTR_NORMAL = 7,          // light grey on black: labels, key lines, blanks
    ATTR_LIGHT_GREEN = 10,    // a best answer and its explanation
    ATTR_LIGHT_RED = 12,      // a wrong choice, the clock, status and progress words
    ATTR_LIGHT_MAGENTA = 13,  // the graph hint, a hint, counts
    ATTR_YELLOW = 14,         // the question number
    ATTR_REVERSE = 112,       // black on light grey: the best answer's letter in the question
};

// ---- text windows -------------------------------------------------------------
constexpr int WINDOW_SLOTS = 11;
struct window_slot {
    int top, bottom, left, right;
    int cur_row, cur_col;
    unsigned char *save_buffer;
    const char *title;
    int border;
    int active;
};
extern window_slot window_table[WINDOW_SLOTS];
extern int highlight_mode;
extern int degree_pending;

// How the windows look: with degree_markup "~" before a "1" writes the degree
// sign (248) in its place; with border_styles show_window draws the style asked
// for, without them every frame is the single line of style 1.
struct window_style {
    bool degree_markup;
    bool border_styles;
};
constexpr window_style QUESTION_WINDOW_STYLE = {true, true};  // the four question programs
constexpr window_style PLAIN_WINDOW_STYLE = {false, false};   // the other five
extern window_style kit_style;  // set by start_up_checks; plain until then

void make_window(int slot, const char *title, int top, int left, int bottom, int right, int border);
// Styles: 1 single, 2 double, 3 single reverse, 4 double sides.
void show_window(int slot, int style = 1);
void remove_window(int slot, int release);
void clear_window(int slot);
int window_xy(int slot, int row, int col);
void window_puts(int slot, const char *s, int attribute);
int window_putchar(int slot, int ch, int attribute);
uint16_t window_getchx(int slot);
uint16_t window_getche(int slot);
// Reads keys with window_getche until the character ch comes; others are ignored.
void wait_for_character(int slot, int ch);
// The row and the column of the window's cursor, as its writes and reads leave it.
int window_row(int slot);
int window_column(int slot);
// Blanks the cell before the window's cursor and moves the cursor onto it (at
// the first column it stays and blanks that one).
void window_step_back(int slot);
void screen_puts(int row, int col, const char *s, int attribute);
void screen_putc(int row, int col, int ch, int attribute);

// ---- the selector ----------------------------------------------------------------
// A row of choices in window 0 with an "X" in the box of the highlighted one.
// A letter of letters (either case) picks its choice at once, Enter the
// highlighted one; Space and the forward arrow move on, the back arrow back,
// round at the ends; Esc gives escape (SELECT_STAY: Esc does nothing). Other
// characters do nothing; every other extended key goes to other_key (when there is one), with the "X" taken away
// meanwhile; a result other than SELECT_STAY from it is the selector's.
constexpr int SELECT_STAY = -1000;
struct selector {
    const int *rows;      // window-0 row of each choice's box
    const int *columns;   // and its column
    int count;
    const char *letters;  // choice i is letters[i]
    int back_scan, forward_scan;
    int escape;
    int (*other_key)(uint16_t key);
    bool (*key_ready)();  // a wait before each key, or nullptr; false is taken as Esc
    int held;             // a choice whose box keeps what it shows and takes no "X", or -1
};
// The index of the choice picked, or a result of escape or other_key.
int select_choice(const selector &s, int start);

// ---- input files --------------------------------------------------------------
// Opens one of the suite's input files for reading, never waiting on it: a
// missing file is fatal MSG_CANT_OPEN, anything but a regular file (a FIFO, a
// device, a directory) fatal MSG_IO_ERROR, both with the reader's context word.
// open_input_file reads the shipped content: from the folder that
// CONTENT_FOLDER_VARIABLE names (the launcher names the installation's), else
// from the current folder (a build tree, the tests). open_workspace_file reads
// the student's own files, from the current folder, the workspace.
constexpr const char *CONTENT_FOLDER_VARIABLE = "VOR_CONTENT";
FILE *open_input_file(const char *file_name, const char *context, const char *mode = "r");
FILE *open_workspace_file(const char *file_name, const char *context, const char *mode = "r");
// getc and fgets of a text file: a carriage return before a line feed is
// dropped, so a CR LF line end reads as a line feed.
int read_text_char(FILE *f);
char *read_text_line(char *line, int size, FILE *f);

// ---- help pages ---------------------------------------------------------------
void load_help_file(const char *file_name, char help_lines[][HELP_LINE_BYTES]);
void help_page_lines(char help_lines[][HELP_LINE_BYTES], int page, int *first, int *last);
// Writes the lines of a page into window 4 from its first row.
void write_help_page(char help_lines[][HELP_LINE_BYTES], int page);
// The question programs' help: window 4 shown in style 3 over the screen with
// the page, until the Space bar; then the window is removed.
void show_help_page(char help_lines[][HELP_LINE_BYTES], int page);
// The menus' help: the page written into window 4 as it stands, until the
// Space bar; returns the Space bar's character.
int show_help_text(int page, char help_lines[][HELP_LINE_BYTES]);
// A menu's help window made, shown with page 0 until the Space bar, released.
void menu_help(char help_lines[][HELP_LINE_BYTES]);
// Reads the decimal number at the start of s as the suite's text files write
// their fields: leading blanks skipped, up to the first non-digit; 0 if none.
int field_number(const char *s);
