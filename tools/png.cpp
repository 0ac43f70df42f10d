/*
 * Writes a whole PNG image into a byte vector. png_file lays the pixels out as scan lines, wraps
 * them in a zlib stream closed by an Adler-32, and hands that to put_chunk as the image data
 * between a header and an end chunk. put_chunk frames a payload and closes it with its CRC-32, and
 * put_u32 writes the numbers with the high byte first, as both formats want.
 */
#include "png.h"

namespace {

void put_u32(std::vector<unsigned char> &out, uint32_t v)
{
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

void put_chunk(std::vector<unsigned char> &out, const char *type, const std::vector<unsigned char> &data)
{
    put_u32(out, static_cast<uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so its range begins here, after the
    // length is written.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, png_crc32(&out[start], out.size() - start));
}

}  // namespace

uint32_t png_crc32(const unsigned char *data, size_t n, uint32_t crc)
{
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    // Inverting on the way in undoes the inversion on the way out, so passing an earlier result as
    // crc continues the same checksum over further data.
    crc = ~crc;
    for (size_t i = 0; i < n; i++) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t zlib_adler32(const unsigned char *data, size_t n)
{
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < n; i++) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

std::vector<unsigned char> png_file(int width, int height, const std::vector<unsigned char> &rgb)
{
    // The raw image: each scan line preceded by its filter type, 0 (none).
    size_t line = static_cast<size_t>(width) * 3;
    std::vector<unsigned char> raw;
    raw.reserve((line + 1) * height);
    for (int y = 0; y < height; y++) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + y * line, rgb.begin() + (y + 1) * line);
    }

    // The zlib stream: header (deflate, 32K window, no dictionary, check bits),
    // stored blocks of at most 65535 bytes, the Adler-32 of the raw data.
    std::vector<unsigned char> z = {0x78, 0x01};
    size_t at = 0;
    // The body runs at least once, so an empty image still gets its final block. With 70000 raw
    // bytes it writes 65535 and then 4465, marking only the second as last.
    do {
        size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00
        z.push_back(static_cast<unsigned char>(n));
        z.push_back(static_cast<unsigned char>(n >> 8));
        z.push_back(static_cast<unsigned char>(~n));
        z.push_back(static_cast<unsigned char>(~n >> 8));
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
    } while (at < raw.size());
    put_u32(z, zlib_adler32(raw.data(), raw.size()));

    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    put_u32(header, static_cast<uint32_t>(width));
    put_u32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filter method 0, no interlace
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", z);
    put_chunk(out, "IEND", {});
    return out;
}
