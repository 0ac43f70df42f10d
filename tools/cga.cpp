/*
 * Draws into an in-memory copy of CGA graphics memory, two bits a pixel, and moves such pictures
 * to and from files and RGB. Lines, rectangles and scaled text all end in set_pixel, which does
 * the clipping, so shapes may run over the edge. A picture is stored either as a whole memory
 * image or as sparse three-byte records, and read_picture_file tells the two apart by size alone.
 */
#include "cga.h"

#include "platform/font8x8.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

const unsigned char cga_rgb[4][3] = {
    {0x00, 0x00, 0x00},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0xFF},
};

void set_pixel(picture &p, int x, int y, int colour)
{
    if (x < 0 || x >= CGA_WIDTH || y < 0 || y >= CGA_HEIGHT) return;
    unsigned char &byte = p.memory[cga_offset(x, y)];
    int shift = cga_shift(x);
    // Masking the colour to two bits keeps a larger value out of the neighbouring pixels: at shift
    // 4, colour 2 clears 0x30 and sets 0x20.
    byte = static_cast<unsigned char>((byte & ~(3 << shift)) | (colour & 3) << shift);
}

int get_pixel(const picture &p, int x, int y)
{
    if (x < 0 || x >= CGA_WIDTH || y < 0 || y >= CGA_HEIGHT) return 0;
    return p.memory[cga_offset(x, y)] >> cga_shift(x) & 3;
}

void fill_rect(picture &p, int x0, int y0, int x1, int y1, int colour)
{
    // Both corners are painted and may come in either order.
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) set_pixel(p, x, y, colour);
}

void draw_line(picture &p, int x0, int y0, int x1, int y1, int colour, int pen_width, int pen_height, int dash_on,
               int dash_off)
{
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // Bresenham with dy held negative: (0,0) to (4,2) starts with err 2 and visits (1,1), (2,1),
    // (3,2), (4,2).
    int err = dx + dy;
    for (int step = 0;; step++) {
        // Dashes count steps, not distance: 3 on and 2 off paints steps 0 to 2 and skips 3 and 4.
        // A dash_on of 0 or less gives a solid line.
        if (dash_on <= 0 || step % (dash_on + dash_off) < dash_on)
            fill_rect(p, x0, y0, x0 + pen_width - 1, y0 + pen_height - 1, colour);
        // Tested after painting, so the end point is drawn and a line of no length still leaves
        // one pen mark.
        if (x0 == x1 && y0 == y1) break;
        int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

void draw_text(picture &p, int x, int y, const char *text, int colour, int scale)
{
    for (; *text; text++, x += 8 * scale) {
        const unsigned char *glyph = font8x8[static_cast<unsigned char>(*text)];
        for (int row = 0; row < 8; row++)
            for (int col = 0; col < 8; col++)
                if (glyph[row] >> (7 - col) & 1)
                    fill_rect(p, x + col * scale, y + row * scale, x + col * scale + scale - 1,
                              y + row * scale + scale - 1, colour);
    }
}

std::vector<unsigned char> graph_records(const picture &p)
{
    std::vector<unsigned char> records;
    for (int offset = 0; offset < CGA_MEMORY_BYTES; offset++) {
        // Zero bytes are left out; the reader restores them by starting from a cleared picture.
        if (!p.memory[offset]) continue;
        records.push_back(static_cast<unsigned char>(offset & 0xFF));
        records.push_back(static_cast<unsigned char>(offset >> 8));
        records.push_back(p.memory[offset]);
    }
    return records;
}

std::vector<unsigned char> logo_image(const picture &p)
{
    return std::vector<unsigned char>(p.memory, p.memory + CGA_MEMORY_BYTES);
}

bool read_picture_file(const std::string &path, picture &p, bool *is_logo)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<unsigned char> bytes;
    int ch;
    while ((ch = getc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(ch));
    bool failed = ferror(f);
    fclose(f);
    if (failed) return false;
    // Reached only once the whole file is in, so a failed read leaves the caller's picture as it
    // was.
    p = picture{};
    bool logo = bytes.size() == static_cast<size_t>(CGA_MEMORY_BYTES);
    if (is_logo) *is_logo = logo;
    if (logo) {
        for (int i = 0; i < CGA_MEMORY_BYTES; i++) p.memory[i] = bytes[i];
        return true;
    }
    size_t at = 0;
    // A record needs both offset bytes, low first; if the file ends before the value, 255 is used.
    // Five bytes thus give two records, four give one.
    for (int record = 0; record < GRAPH_RECORD_LIMIT && at + 2 <= bytes.size(); record++, at += 3) {
        unsigned offset = bytes[at] | bytes[at + 1] << 8;
        unsigned char value = at + 2 < bytes.size() ? bytes[at + 2] : 255;
        // A record pointing outside the memory is skipped but still counts towards the limit.
        if (offset < static_cast<unsigned>(CGA_MEMORY_BYTES)) p.memory[offset] = value;
    }
    return true;
}

bool write_file(const std::string &path, const std::vector<unsigned char> &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write, and its result
    // catches buffered data that could not be written.
    return fclose(f) == 0 && ok;
}

void write_text_at(picture &p, int row, int column, const char *text, bool overlay)
{
    for (; *text && row < 25; text++) {
        unsigned char ch = static_cast<unsigned char>(*text);
        if (overlay) {
            const unsigned char *glyph = font8x8[ch];
            for (int line = 0; line < 8; line++)
                for (int i = 0; i < 8; i++)
                    if (glyph[line] >> (7 - i) & 1) set_pixel(p, column * 8 + i, row * 8 + line, WHITE);
        } else {
            cga_draw_char(p.memory, row, column, ch, WHITE);
        }
        // Text wraps at column 40 to the start of the next row, and whatever would fall below row
        // 24 is dropped.
        if (++column >= 40) column = 0, row++;
    }
}

void show_labels(picture &p, const char *title_prefix, int question, const graph_label_set &labels,
                 const char *prompt, bool overlay)
{
    char title[64];
    format_graph_title(title, sizeof title, title_prefix, question);
    write_text_at(p, GRAPH_TITLE_ROW, GRAPH_TITLE_COLUMN, title, overlay);
    for (int i = 0; i < labels.count; i++)
        write_text_at(p, labels.labels[i].row, labels.labels[i].column, labels.labels[i].text, overlay);
    if (prompt) write_text_at(p, 23, 0, prompt, overlay);
}

std::vector<unsigned char> picture_rgb(const picture &p, int scale)
{
    int width = CGA_WIDTH * scale;
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * CGA_HEIGHT * scale * 3);
    for (int y = 0; y < CGA_HEIGHT * scale; y++)
        for (int x = 0; x < width; x++) {
            // Integer division repeats pixels: at scale 2, output columns 6 and 7 both show column
            // 3.
            const unsigned char *c = cga_rgb[get_pixel(p, x / scale, y / scale)];
            unsigned char *out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            out[0] = c[0], out[1] = c[1], out[2] = c[2];
        }
    return rgb;
}
