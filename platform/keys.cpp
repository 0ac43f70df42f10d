/*
 * Builds PC key codes, scan code in the high byte and character in the low. Characters go through
 * special cases, then the layout table, then the Ctrl rule; names use their own list. No state is
 * kept between calls.
 */
#include "keys.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {
// Characters of the US layout by the scan code of their key, unshifted and shifted.
struct key_row {
    int first_scan;
    const char *plain;
    const char *shifted;
};
// A character's offset in its string is added to first_scan, so both strings of a row must stay
// aligned: 'c' is 43 + 3 = 46.
const key_row layout[] = {
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};
}  // namespace

uint16_t key_code_for_character(unsigned char ch)
{
    switch (ch) {
    case '\r':
    case '\n': return SCAN_ENTER << 8 | 13;
    case 8:
    case 127: return SCAN_BACKSPACE << 8 | 8;
    case 27: return SCAN_ESC << 8 | 27;
    case '\t': return SCAN_TAB << 8 | 9;
    case ' ': return SCAN_SPACE << 8 | ' ';
    }
    for (const key_row &row : layout) {
        // strchr would find the terminator for 0, hence the test.
        const char *p = ch ? strchr(row.plain, ch) : nullptr;
        if (p) return static_cast<uint16_t>((row.first_scan + (p - row.plain)) << 8 | ch);
        p = ch ? strchr(row.shifted, ch) : nullptr;
        if (p) return static_cast<uint16_t>((row.first_scan + (p - row.shifted)) << 8 | ch);
    }
    // Codes 8, 9, 10 and 13 were taken by the switch. Ctrl-C (3) looks up 'c' and gives 0x2E03.
    if (ch >= 1 && ch <= 26) {  // Ctrl with a letter: the letter's key
        uint16_t letter = key_code_for_character(static_cast<unsigned char>('a' + ch - 1));
        return static_cast<uint16_t>((letter & 0xFF00) | ch);
    }
    // No key found: the scan byte stays 0.
    return ch;
}

// Ignores case; returns -1 for an unknown name.
int key_code_by_name(const char *name)
{
    struct named {
        const char *name;
        int code;
    };
    static const named names[] = {
        {"Enter", SCAN_ENTER << 8 | 13}, {"Esc", SCAN_ESC << 8 | 27},        {"Space", SCAN_SPACE << 8 | 32},
        {"Backspace", SCAN_BACKSPACE << 8 | 8}, {"Tab", SCAN_TAB << 8 | 9}, {"Up", SCAN_UP << 8},
        {"Down", SCAN_DOWN << 8},            {"Left", SCAN_LEFT << 8},       {"Right", SCAN_RIGHT << 8},
        {"Home", SCAN_HOME << 8},            {"End", SCAN_END << 8},         {"PgUp", SCAN_PGUP << 8},
        {"PgDn", SCAN_PGDN << 8},            {"Lt", '<' | 51 << 8},          {"Gt", '>' | 52 << 8},
    };
    for (const named &n : names)
        if (strcasecmp(n.name, name) == 0) return n.code;
    if ((name[0] == 'F' || name[0] == 'f') && name[1]) {
        char *end;
        long n = strtol(name + 1, &end, 10);
        // Trailing text and F11 upwards are refused.
        if (*end == 0 && n >= 1 && n <= 10) return static_cast<int>((SCAN_F1 + n - 1) << 8);
    }
    return -1;
}
