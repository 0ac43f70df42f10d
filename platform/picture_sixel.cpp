// Mode 4 as one sixel image, through libsixel.
#include "picture_terminal.h"
#include "picture_parts.h"

#include <sixel.h>

#include <cstring>
#include <string>
#include <vector>

using picture_parts::scaled_composed;

namespace {

// libsixel delivers the encoded image in pieces. priv is the std::string given to
// sixel_output_new, and each piece is added by its length.
int append_sixel(char *data, int size, void *priv)
{
    static_cast<std::string *>(priv)->append(data, static_cast<size_t>(size));
    return 0;
}

}  // namespace

std::string sixel_picture(const unsigned char *cga, const unsigned char *grid, int width, int height,
                          const uint32_t *palette, int left, int top)
{
    std::vector<unsigned char> scaled = scaled_composed(cga, grid, width, height);
    // black margins before the picture: colour 0 all round
    if (left > 0 || top > 0) {
        int full_width = left + width;
        std::vector<unsigned char> placed(static_cast<size_t>(full_width) * static_cast<size_t>(top + height), 0);
        for (int y = 0; y < height; y++)
            memcpy(&placed[static_cast<size_t>(top + y) * static_cast<size_t>(full_width) + static_cast<size_t>(left)],
                   &scaled[static_cast<size_t>(y) * static_cast<size_t>(width)], static_cast<size_t>(width));
        scaled.swap(placed);
        width = full_width;
        height += top;
    }
    std::string image;
    sixel_output_t *output = nullptr;
    sixel_dither_t *dither = nullptr;
    if (SIXEL_FAILED(sixel_output_new(&output, append_sixel, &image, nullptr))) return {};
    if (SIXEL_FAILED(sixel_dither_new(&dither, 4, nullptr))) {
        sixel_output_unref(output);
        return {};
    }
    unsigned char rgb[12];
    for (int i = 0; i < 4; i++) {
        rgb[i * 3] = static_cast<unsigned char>(palette[i] >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(palette[i] >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(palette[i]);
    }
    sixel_dither_set_palette(dither, rgb);
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    sixel_output_set_encode_policy(output, SIXEL_ENCODEPOLICY_SIZE);
    SIXELSTATUS status = sixel_encode(scaled.data(), width, height, 8, dither, output);
    sixel_dither_unref(dither);
    sixel_output_unref(output);
    if (SIXEL_FAILED(status)) return {};
    return image;
}
