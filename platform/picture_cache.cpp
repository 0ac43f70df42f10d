#include "picture_cache.h"
#include "picture_terminal.h"
#include "platform.h"

#include <vector>

namespace {

struct entry {
    std::string key, drawing;
};
std::vector<entry> entries;  // the oldest first
size_t held = 0;             // bytes of their keys and drawings

size_t bytes_of(const entry &e) { return e.key.capacity() + e.drawing.capacity(); }

}  // namespace

std::string picture_cache_key(const unsigned char *cga, const unsigned char *grid, int presentation, int width,
                              int height, const uint32_t *palette)
{
    std::string key(reinterpret_cast<const char *>(cga), CGA_BYTES);
    key.append(reinterpret_cast<const char *>(grid), PICTURE_GRID_ROWS * PICTURE_GRID_COLS);
    for (int value : {presentation, width, height}) key.append(reinterpret_cast<const char *>(&value), sizeof value);
    key.append(reinterpret_cast<const char *>(palette), 4 * sizeof *palette);
    return key;
}

const std::string &cached_picture(const std::string &key, const std::function<std::string()> &draw)
{
    for (const entry &e : entries)
        if (e.key == key) return e.drawing;
    entries.push_back({key, draw()});
    entries.back().drawing.shrink_to_fit();  // an image built piece by piece has room to spare
    held += bytes_of(entries.back());
    while (entries.size() > 1 && (entries.size() > PICTURE_CACHE_ENTRIES || held > PICTURE_CACHE_BYTES)) {
        held -= bytes_of(entries.front());
        entries.erase(entries.begin());
    }
    return entries.back().drawing;
}

size_t picture_cache_bytes() { return held; }
