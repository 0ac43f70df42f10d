#include "png.h"

#include <zlib.h>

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
    return static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(n)));
}

uint32_t zlib_adler32(const unsigned char *data, size_t n)
{
    return static_cast<uint32_t>(adler32(1, data, static_cast<uInt>(n)));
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
    uLongf packed = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> z(packed);
    if (compress2(z.data(), &packed, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) return {};
    z.resize(packed);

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
