/*
 * Keeps finished drawings as strings in a short list searched by an exact byte key, and calls the
 * caller's draw routine on a miss.
 */
#include "picture_cache.h"
#include "picture_terminal.h"
#include "platform.h"

#include <vector>

namespace {

struct entry {
    std::string key, drawing;
};
std::vector<entry> entries;  // the oldest first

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
    // Hits do not reorder the entries, so this drops the first one drawn, not the least recently
    // used.
    if (entries.size() == PICTURE_CACHE_ENTRIES) entries.erase(entries.begin());
    entries.push_back({key, draw()});
    // The reference lasts only until the next miss, when erasing or growing the vector moves the
    // strings.
    return entries.back().drawing;
}
