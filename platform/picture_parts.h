// What the files of the picture presentation share: the environment looked up
// by name, and the picture composed and scaled for the pixel protocols.
#pragma once

#include <vector>

namespace picture_parts {

// The value of NAME in envp ("NAME=value" strings, ended by nullptr), or null.
const char *lookup(const char *const *envp, const char *name);
// The picture with its text grid, as palette indices scaled to width x height.
std::vector<unsigned char> scaled_composed(const unsigned char *cga, const unsigned char *grid, int width, int height);

}  // namespace picture_parts
