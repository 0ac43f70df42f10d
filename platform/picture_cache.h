// Pictures already drawn for the terminal, kept for the program's life: a
// picture shown again (a second F9 on the same graph) costs no drawing. An
// entry is found by everything its drawing depends on: the CGA memory, the
// text grid over it, how it is shown, its size and its palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The oldest goes first once more pictures than this are kept, or once what
// they hold (keys and drawings) passes the bytes below: a window resized again
// and again under a picture draws it at every size, and a large image is
// megabytes. The newest is kept whatever its size: it is the one on the screen.
constexpr int PICTURE_CACHE_ENTRIES = 8;  // more pictures than any program shows
constexpr size_t PICTURE_CACHE_BYTES = 2u << 20;

// The key for a picture drawn as presentation (a picture_presentation value)
// at width x height (cells or pixels) with palette.
std::string picture_cache_key(const unsigned char *cga, const unsigned char *grid, int presentation, int width,
                              int height, const uint32_t *palette);
// The drawing kept for key; draw makes it the first time.
const std::string &cached_picture(const std::string &key, const std::function<std::string()> &draw);
// The bytes the kept pictures hold, keys and drawings.
size_t picture_cache_bytes();
