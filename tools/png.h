// A PNG writer: 8-bit RGB, no interlace, every scan line with filter 0, the
// image data deflated with zlib at its best compression.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The file for a width x height image given as rows of RGB triples, top first.
std::vector<unsigned char> png_file(int width, int height, const std::vector<unsigned char> &rgb);

// The checksums the format uses (zlib's): CRC-32 of each chunk's type and
// data, and Adler-32 of the uncompressed zlib stream.
uint32_t png_crc32(const unsigned char *data, size_t n, uint32_t crc = 0);
uint32_t zlib_adler32(const unsigned char *data, size_t n);
