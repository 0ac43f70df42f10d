// The PC character set: what each of the 256 character codes looks like, as a
// Unicode code point. Codes 0-31 and 127 are the PC's glyphs (faces, card suits,
// arrows), not control characters: a cell holding code 24 shows an up arrow.
#pragma once

#include <string>

extern const char32_t cp437_to_unicode[256];
// The code whose glyph is u, or -1 when the character set has none.
int cp437_from_unicode(char32_t u);
// Appends the UTF-8 form of code point u.
void append_utf8(std::string &out, char32_t u);
