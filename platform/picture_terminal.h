// Mode 4 on a real terminal: the 320x200 four-colour picture in CGA memory and
// the characters written over it (the 40x25 grid of 8x8 cells), turned into
// what a terminal can show:
// - sixel or kitty graphics, where the terminal has a pixel protocol: one image
//   of the picture with the characters drawn into it from the 8x8 font;
// - Unicode symbols everywhere else: 80x25 ordinary character cells in the four
//   colours, each 8x8 text cell becoming two columns that hold the character.
// Also the choice between them: the environment first, then the terminal's own
// answer to a device-attributes query. Nothing here knows about curses; the
// terminal backend draws the cells and sends the images around it.
#pragma once

#include <cstdint>
#include <string>

constexpr int PICTURE_WIDTH = 320;
constexpr int PICTURE_HEIGHT = 200;
constexpr int PICTURE_GRID_ROWS = 25;
constexpr int PICTURE_GRID_COLS = 40;

enum class picture_presentation { symbols, sixel, kitty };
const char *picture_presentation_name(picture_presentation p);

// ---- the picture -----------------------------------------------------------
// The mode 4 palette as 0xRRGGBB: black, cyan, magenta, white as the adapter
// shows them (the intense set), and the shades of grey shown in its place when
// the screen is kept free of colour (NO_COLOR).
extern const uint32_t cga_palette[4];
extern const uint32_t cga_grey_palette[4];

// Colour 0-3 of pixel (x, y) of CGA memory (even scan lines in the first bank,
// odd ones 8192 bytes on, 80 bytes a line, the leftmost pixel in the high bits).
int cga_pixel(const unsigned char *cga, int x, int y);
// The picture as 320x200 palette indices with the text grid drawn over it as
// the video BIOS draws a character in mode 4: the whole 8x8 cell replaced, the
// glyph's pixels in colour 3, the rest in colour 0.
void compose_picture(const unsigned char *cga, const unsigned char *grid, unsigned char *pixels);
// The nearest of the four colours (0-3) to an RGB colour.
int snap_to_cga(uint32_t rgb);

// ---- Unicode symbols -------------------------------------------------------
// One terminal cell: a character, its colours as in a text attribute (the
// foreground 0-15, the background 0-7), and whether it is shown in reverse
// video (the character in the background colour on the foreground colour).
struct symbol_cell {
    char32_t ch;
    unsigned char fg, bg;
    bool reverse;
};
// Text colours of the four picture colours, as a foreground and as a background.
extern const unsigned char symbol_foreground[4];
extern const unsigned char symbol_background[4];
// The 80x25 cells for the picture: the symbols that best draw each 4x8-pixel
// block, and for each text-grid cell holding a character that character (white
// on black) in the first of its two columns and a blank in the second.
void picture_symbols(const unsigned char *cga, const unsigned char *grid, symbol_cell *cells /* 25 * 80 */);

// ---- pixel protocols -------------------------------------------------------
// The composed picture scaled to width x height with nearest neighbour.
void scale_picture(const unsigned char *pixels, unsigned char *out, int width, int height);
// One sixel image of the picture, width x height pixels, four colour registers
// set to the palette; placed at the top left of the screen (sixel display mode
// for its duration), the cursor sent nowhere.
std::string sixel_picture(const unsigned char *cga, const unsigned char *grid, int width, int height,
                          const uint32_t *palette);
// One kitty graphics image: the picture as RGB scaled to width x height,
// compressed with zlib, sent in chunks, shown over 80x25 cells from the cursor
// without moving it, replacing any earlier image of the same id; no replies.
std::string kitty_picture(const unsigned char *cga, const unsigned char *grid, int width, int height,
                          const uint32_t *palette, unsigned image_id);
std::string kitty_delete(unsigned image_id);
constexpr unsigned PICTURE_KITTY_ID = 4004;

// ---- choosing the presentation ---------------------------------------------
// What the environment says (envp: "NAME=value" strings, ended by nullptr).
// ask false: the presentation is settled without asking the terminal.
struct picture_guess {
    picture_presentation presentation;
    bool ask;
    bool forced;       // VOR_PICTURES named it
    bool probe_kitty;  // ask about kitty graphics too: a terminal known to read
                       // such a request (others may show it as text)
};
picture_guess pictures_from_environment(const char *const *envp);

// The terminal's answers to the query.
struct picture_answer {
    bool answered = false;  // the device attributes came back
    bool sixel = false;     // attribute 4
    bool kitty = false;     // the graphics probe was acknowledged
    int cell_width = 0, cell_height = 0;  // pixels of a character cell, 0 unknown
};
// The bytes to send: optionally the kitty graphics probe and the cell size
// report, always the primary device attributes request last (every terminal
// answers it, so its answer ends the wait).
std::string picture_query(bool probe_kitty, bool cell_size);
// Has the answer to the device attributes request arrived in full?
bool picture_reply_complete(const std::string &reply);
picture_answer parse_picture_reply(const std::string &reply);
// Kitty graphics when acknowledged, else sixel when attribute 4 is there, else
// symbols.
picture_presentation pictures_from_answer(const picture_answer &answer);

// What a program learnt about the terminal, for the programs it starts:
// "kitty", "sixel" or "symbols", a space and the cell size in pixels that the
// terminal reported ("9x18"; "0x0" when it did not say).
constexpr const char PICTURES_LEARNT_VARIABLE[] = "VOR_PICTURES_LEARNT";
std::string learnt_pictures_value(picture_presentation p, int cell_width, int cell_height);
bool parse_learnt_pictures(const char *value, picture_presentation *p, int *cell_width, int *cell_height);

// At the first picture: what an earlier program of the suite learnt
// (PICTURES_LEARNT_VARIABLE in envp), else the environment envp, then (only
// when it leaves the matter open) the query, written to out_fd and read from
// in_fd with a time-out of 100 ms (500 ms over a remote login). The result and
// the cell size are put into PICTURES_LEARNT_VARIABLE so that the programs this
// one starts take them without asking again.
picture_presentation detect_pictures(int in_fd, int out_fd, const char *const *envp);
// What the user typed while the terminal was being asked: the bytes of the
// reply that are no answer, in order.
std::string keys_in_reply(const std::string &reply);
// Those bytes from the last detect_pictures, once (for the program to read as
// keys).
std::string picture_typed_keys();
// Pixels of one character cell for the sixel image: the terminal's window size
// when the kernel knows it, else the terminal's answer at start, else 8x16.
void picture_cell_pixels(int fd, int *width, int *height);

// Writes all of bytes to fd (a terminal: partial writes and interruptions are
// retried). False when the terminal is gone.
bool picture_write(int fd, const std::string &bytes);
