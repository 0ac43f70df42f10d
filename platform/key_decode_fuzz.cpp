// Fuzz target: the key decoder on any bytes, read in the pieces the first
// byte chooses, as the terminal backend reads them. Every call takes at least
// one byte or waits for more, and never reads past what it was given.
#include "platform/key_decode.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::vector<key_sequence> table = merge_key_sequences({{"\033[25~", 0x4300}, {"\033Ot", 0x3F00}});
    if (size == 0) return 0;
    size_t piece = data[0] % 8 + 1;
    std::string buffer;
    for (size_t at = 1;; at += piece) {
        bool settled = at >= size;  // after the last piece
        if (!settled) buffer.append(reinterpret_cast<const char *>(data) + at, std::min(piece, size - at));
        while (!buffer.empty()) {
            decoded_key d = decode_key(table, reinterpret_cast<const unsigned char *>(buffer.data()), buffer.size(), settled);
            if (d.what == decoded_as::incomplete) {
                if (settled) abort();
                break;
            }
            if (d.length == 0 || d.length > buffer.size()) abort();
            buffer.erase(0, d.length);
        }
        if (settled) break;
    }
    if (!buffer.empty()) abort();  // settled, everything is taken
    return 0;
}
