// Mode 4 on a real terminal: the 320x200 four-colour picture in CGA memory and
// the characters written over it (the 40x25 grid of 8x8 cells), turned into
// what a terminal can show:
// - sixel or kitty graphics, where the terminal has a pixel protocol: one image
//   of the picture with the characters drawn into it from the 8x8 font;
// - iTerm2 inline images (a PNG), where the terminal has that protocol only;
// - Unicode symbols everywhere else: ordinary character cells in the four
//   colours, the characters written as words placed on their 8x8 cells.
// The picture takes the largest area of its 4:3 shape the window holds,
// centred, at every size from 80x25 up.
// Also the choice between them: the environment first, then the terminal's own
// answer to a device-attributes query, sent at the first screen and read when
// it comes. Nothing here knows about curses; the
// terminal backend draws the cells and sends the images around it.
#pragma once

#include <cstdint>
#include <string>

constexpr int PICTURE_WIDTH = 320;
constexpr int PICTURE_HEIGHT = 200;
constexpr int PICTURE_GRID_ROWS = 25;
constexpr int PICTURE_GRID_COLS = 40;

enum class picture_presentation { symbols, sixel, kitty, iterm };
const char *picture_presentation_name(picture_presentation p);

// ---- where things stand on the terminal --------------------------------------
struct screen_area {
    int row, col, rows, cols;
};
// The 80x25 text screen, centred in a terminal of rows x cols (at the top left
// when the terminal is smaller).
screen_area text_screen_area(int rows, int cols);
// The picture on a terminal of rows x cols whose cells are cell_width x
// cell_height pixels (0 unknown: taken as 1:2): the largest area of the
// picture's 4:3 shape it holds, centred (67x25 of 1:2 cells in an 80x25
// window); the 80x25 screen in a window smaller than that, or where 4:3 would
// leave fewer than 40 columns or 25 rows.
screen_area picture_area(int rows, int cols, int cell_width, int cell_height);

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
// The colour (0-3) of a symbol's ink or paper, which the symbol library gives
// as the mean of the pixels it covers: a thin line's colour mixed with black
// is still that colour; only black (or nearly) is black.
int snap_symbol_colour(uint32_t rgb);

// ---- Unicode symbols -------------------------------------------------------
// The characters that draw the picture: blocks with the box-drawing and
// diagonal line symbols (chosen by the symbol library), braille dots (2x4 a
// cell) or sextants (2x3 a cell, legacy-computing symbols that many fonts
// lack). Dots and sextants are lit wherever their part of the cell holds a lit
// pixel, in the cell's main colour on black, so that every line stays whole.
enum class symbol_set { blocks, braille, sextants };
const char *symbol_set_name(symbol_set s);  // "blocks", "braille", "sextants"
// The set to draw with: the one VOR_PICTURES names; else blocks on the Linux
// console (its font has no braille), braille everywhere else.
symbol_set symbols_from_environment(const char *const *envp);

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
// Labels: the text grid's characters are written as words, each where the
// pixel picture shows it, so that the words spread with the picture as it
// grows. A word is a run of characters between blanks, ended also where a new
// piece of text begins (starts: 1 where one does, as graphics_text_starts keeps
// it); a bar "|" (the edge of a band) is a word of its own. A word stands
// centred on the cells it covers, except a number of a vertical scale, which
// ends where its cells end, at the axis: a number with no other number a few
// cells beside it in its row (those are a horizontal scale, each centred on
// its tick) and with another number of another row ending in the same column.
enum class label_anchor { centre, end };
struct grid_label {
    int first, length;  // cells of the grid row
    label_anchor anchor;
};
// The words of grid row row (grid and starts: all 25 rows of 40 cells) in
// order; returns how many.
int grid_row_labels(const unsigned char *grid, const unsigned char *starts, int row, grid_label *labels /* 40 */);
// The terminal column (from the picture's left edge, cols wide) of the word's
// first character: for a centred word the nearest to centring it on its cells,
// within them; and the terminal row (of rows) of grid row row: the one that
// holds its middle.
int label_column(label_anchor anchor, int first, int length, int cols);
int label_row(int row, int rows);
// The same for text whose glyphs cover picture pixels x0 to x1 across (length
// characters) and y0 to y1 down.
int centred_column(int x0, int x1, int length, int cols);
int text_row(int y0, int y1, int rows);
// The first terminal column of grid column col in a picture cols wide.
int grid_column_start(int col, int cols);
int grid_row_start(int row, int rows);

// Text drawn into the picture's pixels with the 8x8 font (a title, a tagline,
// the numbers of a scale): runs of glyphs in one colour on black (single
// blanks between words) at any pixel position, with at least three letters or
// digits, or, when black on every side, at least one (or a per cent sign).
// Symbols cannot draw glyphs so small; the symbol presentation writes them as
// characters.
struct picture_text {
    int x, y, length;  // the first glyph's top left pixel; glyphs 8 pixels apart
    int colour;
    char text[PICTURE_WIDTH / 8 + 1];
};
// The runs found, at most max of them, top to bottom; returns how many.
int find_picture_text(const unsigned char *cga, picture_text *runs, int max);

// The rows x cols cells for the picture: the symbols of the set that best draw
// it, the words of the text grid in white on black where the rules above place
// them, and the text in the picture's pixels as its characters in its colour,
// each word centred on where its glyphs stand; only the cells a word's
// characters take are written over, so every line of the drawing stays. A
// solid area is drawn solid and dots stay apart from it: a cell the picture
// fills is a full cell of its colour; a cell of dots alone (lit pixels with
// nothing lit beside, above or below them, as in a dotted line or a field of
// dots) is a dashed line (where they stand in one row or column) or a light
// shade in blocks, and in braille lights every other dot only.
void picture_symbols(const unsigned char *cga, const unsigned char *grid, const unsigned char *starts, symbol_set set,
                     int rows, int cols, symbol_cell *cells /* rows * cols */);

// ---- pixel protocols -------------------------------------------------------
// The composed picture scaled to width x height with nearest neighbour.
void scale_picture(const unsigned char *pixels, unsigned char *out, int width, int height);
// One sixel image of the picture, width x height pixels, four colour registers
// set to the palette, drawn from the cursor's cell. left and top: pixels of
// black before the picture.
std::string sixel_picture(const unsigned char *cga, const unsigned char *grid, int width, int height,
                          const uint32_t *palette, int left = 0, int top = 0);
// One kitty graphics image: the picture as RGB scaled to width x height,
// compressed with zlib, sent in chunks, shown over rows x cols cells from the
// cursor without moving it, replacing any earlier image of the same id; no replies.
std::string kitty_picture(const unsigned char *cga, const unsigned char *grid, int width, int height,
                          const uint32_t *palette, unsigned image_id, int rows, int cols);
// One iTerm2 inline image: the picture as a PNG of width x height pixels,
// shown over rows x cols cells from the cursor, its shape as given.
std::string iterm_picture(const unsigned char *cga, const unsigned char *grid, int width, int height,
                          const uint32_t *palette, int rows, int cols);
std::string kitty_delete(unsigned image_id);
// Where a sixel image of the picture area stands, in cells, and its size in
// pixels: the area's pixels made smaller, shape kept, to stay within the
// largest image the terminal takes and to end above the terminal's last row
// (the cursor goes below a sixel image: at the last row the screen would
// scroll), centred in the area on whole cells.
struct sixel_place {
    int row, col, width, height;
};
sixel_place sixel_placement(const screen_area &area, int terminal_rows, int cell_width, int cell_height,
                            int limit_width, int limit_height);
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
    int graphics_width = 0, graphics_height = 0;  // the largest sixel image it takes, 0 unknown
};
// The bytes to send: optionally the kitty graphics probe and the cell size
// report, then the largest sixel image the terminal takes (XTSMGRAPHICS), and
// always the primary device attributes request last (every terminal answers
// it, so its answer ends the query).
std::string picture_query(bool probe_kitty, bool cell_size);
// Has the answer to the device attributes request arrived in full?
bool picture_reply_complete(const std::string &reply);
picture_answer parse_picture_reply(const std::string &reply);
// Kitty graphics when acknowledged, else sixel when attribute 4 is there, else
// symbols.
picture_presentation pictures_from_answer(const picture_answer &answer);

// What a program learnt about the terminal, for the programs it starts:
// "kitty", "sixel" or "symbols", a space and the cell size in pixels that the
// terminal reported ("9x18"; "0x0" when it did not say), then, when the
// terminal stated it, a space and the largest sixel image it takes ("1000x1000").
constexpr const char PICTURES_LEARNT_VARIABLE[] = "VOR_PICTURES_LEARNT";
std::string learnt_pictures_value(picture_presentation p, int cell_width, int cell_height, int graphics_width = 0,
                                  int graphics_height = 0);
bool parse_learnt_pictures(const char *value, picture_presentation *p, int *cell_width, int *cell_height,
                           int *graphics_width = nullptr, int *graphics_height = nullptr);

// Asking the terminal, without waiting for it: at a program's first screen
// (or its first picture), what an earlier program of the suite learnt
// (PICTURES_LEARNT_VARIABLE in envp), else the environment envp; when that
// leaves the presentation open, or an image in pixels needs the cell size and
// the terminal's limit, the query is written to out_fd and the answers are
// taken as they come in with the keys (picture_probe_answer). A terminal that
// never answers keeps what was known at the start. Returns the presentation
// known now; once settled it is put into PICTURES_LEARNT_VARIABLE, so that the
// programs this one starts take it without asking again. *asked: the query
// went out and its answer is awaited.
picture_presentation picture_probe_start(int out_fd, const char *const *envp, bool *asked);
// One answer of the terminal, as the key reader found it among the keys. True
// when it completes the query (the device attributes have come): *now is then
// the presentation learnt.
bool picture_probe_answer(const std::string &answer, picture_presentation *now);
// The largest sixel image the terminal takes: what it stated, else 1000x1000.
constexpr int DEFAULT_GRAPHICS_LIMIT = 1000;
void picture_graphics_limit(int *width, int *height);
// Pixels of one character cell for the sixel image: the terminal's window size
// when the kernel knows it, else the terminal's answer at start, else 8x16.
void picture_cell_pixels(int fd, int *width, int *height);

// Writes all of bytes to fd (a terminal: partial writes and interruptions are
// retried). False when the terminal is gone.
bool picture_write(int fd, const std::string &bytes);
