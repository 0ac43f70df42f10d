// Pictures already drawn for the terminal, kept for the program's life: a
// picture shown again (a second F9 on the same graph) costs no drawing. An
// entry is found by everything its drawing depends on: the CGA memory, the
// text grid over it, how it is shown, its size and its palette.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

constexpr int PICTURE_CACHE_ENTRIES = 8;  // more pictures than any program shows; the oldest goes first

// The key for a picture drawn as presentation (a picture_presentation value)
// at width x height (cells or pixels) with palette.
std::string picture_cache_key(const unsigned char *cga, const unsigned char *grid, int presentation, int width,
                              int height, const uint32_t *palette);
// The drawing kept for key; draw makes it the first time.
const std::string &cached_picture(const std::string &key, const std::function<std::string()> &draw);
