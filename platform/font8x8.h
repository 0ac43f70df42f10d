// The 8x8 character shapes that the video BIOS draws in the 320x200 four-colour
// graphics mode (mode 4): one glyph for each of the 256 character codes of the
// PC character set, our own design. A glyph is 8 bytes, top row first; in each
// byte bit 7 is the leftmost pixel.
#pragma once

extern const unsigned char (&font8x8)[256][8];

// Display memory of mode 4: the even scan lines from offset 0, the odd ones from
// offset 8192, 80 bytes a line, four pixels a byte with the leftmost pixel in the
// two highest bits.
constexpr int cga_offset(int x, int y) { return (y & 1) * 8192 + (y >> 1) * 80 + (x >> 2); }
constexpr int cga_shift(int x) { return 6 - 2 * (x & 3); }

// Draws character ch into the 8x8 cell at (row, col) of the 40x25 text grid of
// mode 4 the way the video BIOS writes a character there: the whole cell is
// replaced, the glyph's pixels in colour (0-3) and the rest in colour 0. Cells
// outside the grid are left alone.
void cga_draw_char(unsigned char *memory, int row, int col, unsigned char ch, int colour);
