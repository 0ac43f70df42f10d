#include "key_decode.h"
#include "cp437.h"
#include "keys.h"

#include <cstring>

namespace {

constexpr unsigned char ESC = 27;
constexpr size_t LONGEST_SEQUENCE = 32;  // a "sequence" longer than this is noise
constexpr size_t MAX_REPLY = 256;        // an answer of the terminal longer than this is noise

uint16_t scan(int code) { return static_cast<uint16_t>(code << 8); }
uint16_t character(unsigned char ch) { return key_code_for_character(ch); }

std::vector<key_sequence> make_common()
{
    std::vector<key_sequence> t = {
        // arrows and the keypad's middle key: CSI (normal mode) and SS3 (application mode)
        {"\033[A", scan(SCAN_UP)},   {"\033OA", scan(SCAN_UP)},   {"\033[B", scan(SCAN_DOWN)},
        {"\033OB", scan(SCAN_DOWN)}, {"\033[C", scan(SCAN_RIGHT)}, {"\033OC", scan(SCAN_RIGHT)},
        {"\033[D", scan(SCAN_LEFT)}, {"\033OD", scan(SCAN_LEFT)}, {"\033[E", scan(SCAN_CENTRE)},
        {"\033OE", scan(SCAN_CENTRE)}, {"\033[G", scan(SCAN_CENTRE)},  // Linux console
        // Home and End in their several encodings
        {"\033[H", scan(SCAN_HOME)}, {"\033OH", scan(SCAN_HOME)}, {"\033[1~", scan(SCAN_HOME)},
        {"\033[7~", scan(SCAN_HOME)},  // rxvt
        {"\033[F", scan(SCAN_END)},  {"\033OF", scan(SCAN_END)},  {"\033[4~", scan(SCAN_END)},
        {"\033[8~", scan(SCAN_END)},  // rxvt
        // the editing keys
        {"\033[2~", scan(SCAN_INSERT)}, {"\033[3~", scan(SCAN_DELETE)}, {"\033[5~", scan(SCAN_PGUP)},
        {"\033[6~", scan(SCAN_PGDN)},
        // F1-F4: SS3 (xterm), CSI 11~-14~ (vt220, rxvt), CSI [A-[E (Linux console, F1-F5)
        {"\033OP", scan(SCAN_F1)}, {"\033OQ", scan(SCAN_F2)}, {"\033OR", scan(SCAN_F3)}, {"\033OS", scan(SCAN_F4)},
        {"\033[11~", scan(SCAN_F1)}, {"\033[12~", scan(SCAN_F2)}, {"\033[13~", scan(SCAN_F3)},
        {"\033[14~", scan(SCAN_F4)}, {"\033[[A", scan(SCAN_F1)}, {"\033[[B", scan(SCAN_F2)},
        {"\033[[C", scan(SCAN_F3)}, {"\033[[D", scan(SCAN_F4)}, {"\033[[E", scan(SCAN_F5)},
        // F5-F12 (the numbers skip 16 and 22)
        {"\033[15~", scan(SCAN_F5)}, {"\033[17~", scan(SCAN_F6)}, {"\033[18~", scan(SCAN_F7)},
        {"\033[19~", scan(SCAN_F8)}, {"\033[20~", scan(SCAN_F9)}, {"\033[21~", scan(SCAN_F10)},
        {"\033[23~", scan(SCAN_F11)}, {"\033[24~", scan(SCAN_F12)},
        // the numeric keypad in application mode
        {"\033OM", character('\r')}, {"\033Oj", character('*')}, {"\033Ok", character('+')},
        {"\033Ol", character(',')}, {"\033Om", character('-')}, {"\033On", character('.')},
        {"\033Oo", character('/')}, {"\033OX", character('=')},
    };
    for (char d = '0'; d <= '9'; d++) t.push_back({std::string("\033O") + static_cast<char>('p' + (d - '0')), character(d)});
    return t;
}

bool csi_parameter(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool csi_intermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool csi_final(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// The key of exactly these bytes in the table, or 0.
uint16_t lookup(const std::vector<key_sequence> &table, const std::string &bytes)
{
    for (const key_sequence &k : table)
        if (k.bytes == bytes) return k.key;
    return 0;
}

// The longest table entry that bytes begin with; whether some longer entry
// begins with all of bytes.
struct table_match {
    size_t length = 0;
    uint16_t key = 0;
    bool longer_possible = false;
};
table_match match_table(const std::vector<key_sequence> &table, const unsigned char *bytes, size_t n)
{
    table_match m;
    for (const key_sequence &k : table) {
        size_t len = k.bytes.size();
        if (len <= n) {
            if (len > m.length && memcmp(k.bytes.data(), bytes, len) == 0) {
                m.length = len;
                m.key = k.key;
            }
        } else if (memcmp(k.bytes.data(), bytes, n) == 0) {
            m.longer_possible = true;
        }
    }
    return m;
}

// A modifier parameter as xterm sends it: 1 + the sum of Shift 1, Alt 2,
// Ctrl 4, Meta 8.
bool modifier(const std::string &p)
{
    if (p.empty() || p.size() > 2 || p.find_first_not_of("0123456789") != std::string::npos) return false;
    int m = std::stoi(p);
    return m >= 2 && m <= 16;
}

// A whole CSI or SS3 sequence the table does not hold as it stands: the key
// it names without its modifiers, or 0. Only the forms terminals send for
// keys are read so; an answer of the terminal (CSI ? 1 ; 2 c) is no key.
uint16_t without_modifiers(const std::vector<key_sequence> &table, const std::string &seq)
{
    bool csi = seq[1] == '[';
    char final = seq.back();
    std::string params = seq.substr(2, seq.size() - 3);
    size_t semicolon = params.find(';');
    std::string first = params.substr(0, semicolon);
    std::string rest = semicolon == std::string::npos ? "" : params.substr(semicolon + 1);
    if (first.find_first_not_of("0123456789") != std::string::npos) return 0;
    auto csi_form = [](const std::string &p, char f) { return std::string("\033[") + p + f; };
    auto ss3_form = [](char f) { return std::string("\033O") + f; };
    if (csi && (final == '~' || final == '^' || final == '$' || final == '@')) {
        // CSI n;m~ (xterm), CSI n^ / n$ / n@ (rxvt with Ctrl, Shift, both)
        bool plain_rxvt = final != '~' && semicolon == std::string::npos;
        bool xterm = final == '~' && modifier(rest);
        if (first.empty() || !(plain_rxvt || xterm)) return 0;
        return lookup(table, csi_form(first, '~'));
    }
    if (params.empty() && final >= 'a' && final <= 'd') {
        final = static_cast<char>(final - 'a' + 'A');  // rxvt: Shift (CSI) or Ctrl (SS3) with an arrow
    } else {
        // CSI 1;mX (xterm), SS3 mX and SS3 1;mX (older xterm)
        bool modified = semicolon == std::string::npos ? !csi && modifier(first) : first == "1" && modifier(rest);
        if (!modified) return 0;
    }
    uint16_t key = lookup(table, csi_form("", final));
    if (!key) key = lookup(table, ss3_form(final));
    return key;
}

// An answer of the terminal: CSI ? ... c or S, CSI 6 ; ... t.
bool is_reply(const unsigned char *bytes, size_t length)
{
    char final = static_cast<char>(bytes[length - 1]);
    if (length > 3 && bytes[2] == '?') return final == 'c' || final == 'S';
    return length > 5 && bytes[2] == '6' && bytes[3] == ';' && final == 't';
}

decoded_key key_of(size_t length, uint16_t key)
{
    return key ? decoded_key{decoded_as::key, length, key} : decoded_key{decoded_as::dropped, length, 0};
}

// A UTF-8 character, or a single byte that is not one.
decoded_key decode_character(const unsigned char *bytes, size_t n, bool settled)
{
    unsigned char b = bytes[0];
    if (b < 0x80) return key_of(1, b ? character(b) : 0);
    size_t length = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (length == 0) return {decoded_as::dropped, 1, 0};  // a stray continuation or no UTF-8 at all
    char32_t u = b & (0x3F >> (length - 1));
    for (size_t i = 1; i < length; i++) {
        if (i >= n) return settled ? decoded_key{decoded_as::dropped, n, 0} : decoded_key{decoded_as::incomplete, 0, 0};
        if ((bytes[i] & 0xC0) != 0x80) return {decoded_as::dropped, i, 0};
        u = u << 6 | (bytes[i] & 0x3F);
    }
    int code = cp437_from_unicode(u);
    return key_of(length, code > 0 ? static_cast<uint16_t>(code) : 0);
}

}  // namespace

const std::vector<key_sequence> &common_key_sequences()
{
    static const std::vector<key_sequence> table = make_common();
    return table;
}

std::vector<key_sequence> merge_key_sequences(const std::vector<key_sequence> &described)
{
    std::vector<key_sequence> merged;
    auto add = [&](const key_sequence &k) {
        if (k.bytes.size() < 2 || k.bytes[0] != '\033' || !k.key) return;
        for (const key_sequence &m : merged)
            if (m.bytes == k.bytes) return;
        merged.push_back(k);
    };
    for (const key_sequence &k : described) add(k);
    for (const key_sequence &k : common_key_sequences()) add(k);
    return merged;
}

decoded_key decode_key(const std::vector<key_sequence> &table, const unsigned char *bytes, size_t n, bool settled)
{
    const decoded_key incomplete = {decoded_as::incomplete, 0, 0};
    if (n == 0) return incomplete;
    if (bytes[0] != ESC) return decode_character(bytes, n, settled);
    if (n == 1) return settled ? key_of(1, character(ESC)) : incomplete;

    table_match m = match_table(table, bytes, n);
    if (m.longer_possible && !settled) return incomplete;
    unsigned char second = bytes[1];
    if (second == '[' || second == 'O') {
        // The whole control sequence: parameters, intermediates, one final
        // byte; the Linux console's function keys are CSI [ and a letter.
        if (second == '[' && n > 2 && bytes[2] == '[') {
            if (n == 3) return settled ? decoded_key{decoded_as::dropped, 3, 0} : incomplete;
            return key_of(4, m.length == 4 ? m.key : 0);
        }
        // the terminal's answers (CSI ? ...) list as many attributes as it has
        size_t longest = second == '[' && n > 2 && bytes[2] == '?' ? MAX_REPLY : LONGEST_SEQUENCE;
        size_t i = 2;
        while (i < n && i < longest && csi_parameter(bytes[i])) i++;
        // rxvt ends Shift with a function key in $, elsewhere an intermediate
        bool rxvt_shift = second == '[' && i > 2 && i < n && bytes[i] == '$' &&
                          std::string(reinterpret_cast<const char *>(bytes) + 2, i - 2).find_first_not_of("0123456789") ==
                              std::string::npos;
        while (!rxvt_shift && i < n && i < longest && csi_intermediate(bytes[i])) i++;
        if (i < n && (rxvt_shift || csi_final(bytes[i]))) {
            size_t length = i + 1;
            if (m.length == length) return key_of(length, m.key);
            if (second == '[' && is_reply(bytes, length)) return {decoded_as::reply, length, 0};
            return key_of(length, without_modifiers(table, std::string(reinterpret_cast<const char *>(bytes), length)));
        }
        if (i < n || i >= longest) return {decoded_as::dropped, i, 0};  // broken off by a byte that ends nothing
        if (!settled) return incomplete;
        // Cut short: Esc and [ or O alone are Alt with that key, read as Esc
        // and then the key; anything longer was a sequence and is dropped.
        return n == 2 ? key_of(1, character(ESC)) : decoded_key{decoded_as::dropped, n, 0};
    }
    if (second == '_' && (n < 3 || bytes[2] == 'G')) {
        // a kitty graphics answer, up to its string terminator
        for (size_t i = 3; i + 1 < n; i++)
            if (bytes[i] == ESC && bytes[i + 1] == '\\') return {decoded_as::reply, i + 2, 0};
        if (!settled && n < MAX_REPLY) return incomplete;
    }
    if (m.length) return key_of(m.length, m.key);
    if (second >= '0' && second <= '9') return key_of(2, scan(second == '0' ? SCAN_F10 : SCAN_F1 + (second - '1')));
    return key_of(1, character(ESC));  // Esc, and what follows is a key of its own
}
