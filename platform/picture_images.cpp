// Mode 4 as one kitty graphics image (RGB, deflated, in chunks) or one iTerm2
// inline image (a PNG), both in base64.
#include "picture_terminal.h"
#include "picture_parts.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using picture_parts::scaled_composed;

namespace {

const char base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and writes them as four 6-bit digits, with '=' standing for
// missing bytes: the single byte 0x4D gives "TQ==". The reserve is exact, for instance 8
// characters for 4 bytes.
std::string base64(const unsigned char *bytes, size_t n)
{
    std::string out;
    out.reserve((n + 2) / 3 * 4);
    for (size_t i = 0; i < n; i += 3) {
        unsigned v = bytes[i] << 16;
        if (i + 1 < n) v |= bytes[i + 1] << 8;
        if (i + 2 < n) v |= bytes[i + 2];
        out += base64_digits[(v >> 18) & 63];
        out += base64_digits[(v >> 12) & 63];
        out += i + 1 < n ? base64_digits[(v >> 6) & 63] : '=';
        out += i + 2 < n ? base64_digits[v & 63] : '=';
    }
    return out;
}

// The composed picture as RGB triples, width x height.
std::vector<unsigned char> picture_rgb(const unsigned char *cga, const unsigned char *grid, int width, int height,
                                       const uint32_t *palette)
{
    std::vector<unsigned char> scaled = scaled_composed(cga, grid, width, height);
    std::vector<unsigned char> rgb(scaled.size() * 3);
    // Each palette entry holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the
    // casts cut off the rest. The scaled pixels are indices 0 to 3, so palette needs four entries.
    for (size_t i = 0; i < scaled.size(); i++) {
        uint32_t c = palette[scaled[i]];
        rgb[i * 3] = static_cast<unsigned char>(c >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(c >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(c);
    }
    return rgb;
}

// compressBound gives the largest size the result can have, so the buffer is big enough before
// packing; compress2 then puts the real size in packed_size and the second resize trims to it. On
// failure packed keeps the untrimmed size and must not be used.
bool deflate_bytes(const unsigned char *bytes, size_t n, std::vector<unsigned char> *packed)
{
    uLongf packed_size = compressBound(static_cast<uLong>(n));
    packed->resize(packed_size);
    if (compress2(packed->data(), &packed_size, bytes, static_cast<uLong>(n), 6) != Z_OK) return false;
    packed->resize(packed_size);
    return true;
}

// Most significant byte first, as PNG wants its numbers: 13 goes out as 00 00 00 0D.
void put_u32(std::string &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The length counts the data alone, while the checksum covers type and data. That is why start is
// taken after the length has been written. type must have four characters.
void put_chunk(std::string &out, const char *type, const unsigned char *data, size_t n)
{
    put_u32(out, static_cast<uint32_t>(n));
    size_t start = out.size();
    out.append(type, 4);
    out.append(reinterpret_cast<const char *>(data), n);
    put_u32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(out.data() + start),
                                             static_cast<uInt>(out.size() - start))));
}

// A PNG of the RGB image: 8-bit RGB, each line unfiltered, deflated.
std::string png_image(const std::vector<unsigned char> &rgb, int width, int height)
{
    size_t line = static_cast<size_t>(width) * 3;
    std::vector<unsigned char> raw;
    raw.reserve((line + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; y++) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + static_cast<long>(y * line), rgb.begin() + static_cast<long>((y + 1) * line));
    }
    std::vector<unsigned char> packed;
    if (!deflate_bytes(raw.data(), raw.size(), &packed)) return {};
    std::string png = "\x89PNG\r\n\x1a\n";
    // Width and height go in big-endian. The last three bytes stay 0, which means deflate, the
    // standard filter method and no interlacing.
    unsigned char header[13] = {0};
    for (int i = 0; i < 4; i++) {
        header[i] = static_cast<unsigned char>(static_cast<uint32_t>(width) >> (24 - 8 * i));
        header[4 + i] = static_cast<unsigned char>(static_cast<uint32_t>(height) >> (24 - 8 * i));
    }
    header[8] = 8;  // bits a channel
    header[9] = 2;  // RGB
    put_chunk(png, "IHDR", header, sizeof header);
    put_chunk(png, "IDAT", packed.data(), packed.size());
    put_chunk(png, "IEND", nullptr, 0);
    return png;
}

}  // namespace

std::string iterm_picture(const unsigned char *cga, const unsigned char *grid, int width, int height,
                          const uint32_t *palette, int rows, int cols)
{
    std::string png = png_image(picture_rgb(cga, grid, width, height, palette), width, height);
    // Empty only when deflating failed; the caller then gets an empty string instead of a broken
    // sequence.
    if (png.empty()) return {};
    char keys[160];
    // size is the byte count of the PNG before base64. width and height are given in cells here,
    // not pixels, and with the aspect ratio released the image fills exactly cols by rows.
    snprintf(keys, sizeof keys, "\033]1337;File=inline=1;size=%zu;width=%d;height=%d;preserveAspectRatio=0;doNotMoveCursor=1:",
             png.size(), cols, rows);
    return keys + base64(reinterpret_cast<const unsigned char *>(png.data()), png.size()) + "\a";
}

std::string kitty_picture(const unsigned char *cga, const unsigned char *grid, int width, int height,
                          const uint32_t *palette, unsigned image_id, int rows, int cols)
{
    std::vector<unsigned char> rgb = picture_rgb(cga, grid, width, height, palette);
    std::vector<unsigned char> packed;
    if (!deflate_bytes(rgb.data(), rgb.size(), &packed)) return {};
    std::string payload = base64(packed.data(), packed.size());
    // At most 4096 bytes of payload an escape sequence; every chunk but the
    // last says more follows.
    constexpr size_t CHUNK = 4096;
    std::string out;
    char keys[160];
    // A payload of 10000 goes out in chunks of 4096, 4096 and 1808 with m=1, 1 and 0; one of
    // exactly 4096 is a single chunk with m=0. As 4096 is a multiple of 4, no group of base64
    // digits is split.
    for (size_t at = 0; at < payload.size() || at == 0; at += CHUNK) {
        bool more = at + CHUNK < payload.size();
        // Only the first chunk describes the image: s and v are pixels, c and r cells. C=1 leaves
        // the cursor where it is, and q=2 silences the terminal's replies, which would otherwise
        // arrive among the typed keys.
        if (at == 0)
            snprintf(keys, sizeof keys, "a=T,f=24,o=z,s=%d,v=%d,c=%d,r=%d,C=1,q=2,i=%u,m=%d", width, height, cols, rows,
                     image_id, more ? 1 : 0);
        else
            snprintf(keys, sizeof keys, "m=%d", more ? 1 : 0);
        out += "\033_G";
        out += keys;
        out += ';';
        out.append(payload, at, CHUNK);
        out += "\033\\";
        if (payload.empty()) break;
    }
    return out;
}

std::string kitty_delete(unsigned image_id)
{
    char s[64];
    snprintf(s, sizeof s, "\033_Ga=d,d=I,i=%u,q=2\033\\", image_id);
    return s;
}
