// Pictures of the 320x200 four-colour graphics mode as the picture tool makes
// them: an image of the 16384 bytes of display memory, drawn into pixel by
// pixel, written as a logo image or as graph records, read back as the programs
// read them, and shown with its text labels as the programs show it.
#pragma once

#include "present/graph_labels.h"

#include <string>
#include <vector>

constexpr int CGA_WIDTH = 320;
constexpr int CGA_HEIGHT = 200;
constexpr int CGA_MEMORY_BYTES = 16384;
constexpr int GRAPH_RECORD_LIMIT = 16000;  // the programs paint no more records than this

// The palette of the mode.
constexpr int BLACK = 0;
constexpr int CYAN = 1;
constexpr int MAGENTA = 2;
constexpr int WHITE = 3;
extern const unsigned char cga_rgb[4][3];  // black, cyan, magenta, white as the adapter shows them

struct picture {
    unsigned char memory[CGA_MEMORY_BYTES];  // all colour 0 when value-initialised
};

// ---- drawing -----------------------------------------------------------------
// Pixels outside the 320x200 picture are ignored (reads give colour 0).
void set_pixel(picture &p, int x, int y, int colour);
int get_pixel(const picture &p, int x, int y);
void fill_rect(picture &p, int x0, int y0, int x1, int y1, int colour);  // corners included
// A straight line from (x0, y0) to (x1, y1), both ends included, drawn with a
// pen of pen_width x pen_height pixels whose top left corner follows the line.
// dash: pixels drawn and skipped in turn along the line (0: a solid line).
void draw_line(picture &p, int x0, int y0, int x1, int y1, int colour, int pen_width = 1, int pen_height = 1,
               int dash_on = 0, int dash_off = 0);
// Text in the 8x8 font, its top left corner at pixel (x, y), every font pixel
// drawn as a scale x scale block; only the glyphs' own pixels are drawn.
void draw_text(picture &p, int x, int y, const char *text, int colour, int scale = 1);

// ---- files -------------------------------------------------------------------
// The graph records of a picture: one 3-byte record (offset low, offset high,
// value) for each byte of display memory that is not 0, in offset order. The
// bytes after each bank of scan lines (8000-8191, 16192-16383) are not shown
// and must be 0.
std::vector<unsigned char> graph_records(const picture &p);
// The logo image: the 16384 bytes of display memory.
std::vector<unsigned char> logo_image(const picture &p);
// A picture file read as the programs read it: a file of exactly 16384 bytes is
// a logo image; any other is a graph file, painted record by record onto black
// (at most 16000 records, a record cut short stores 255, offsets from 16384 on
// are ignored). False when the file cannot be read.
bool read_picture_file(const std::string &path, picture &p, bool *is_logo = nullptr);
bool write_file(const std::string &path, const std::vector<unsigned char> &bytes);

// ---- showing -----------------------------------------------------------------
// Writes text at (row, column) of the 40x25 text grid the way character output
// at the cursor does in the graphics mode: each character replaces its whole
// 8x8 cell (glyph in colour 3, the rest colour 0), the cursor moves on and wraps
// at column 40. overlay: only the glyphs' pixels are drawn, the picture stays
// around them.
void write_text_at(picture &p, int row, int column, const char *text, bool overlay = false);
// What the graph display shows: the title ("%s%d" of title_prefix and
// question), the label set, and (when prompt is not null) the prompt at row 23.
void show_labels(picture &p, const char *title_prefix, int question, const graph_label_set &labels,
                 const char *prompt, bool overlay = false);
// The picture as RGB, each pixel a scale x scale block.
std::vector<unsigned char> picture_rgb(const picture &p, int scale);
