// Turning the bytes a terminal sends into PC key codes. One table holds the
// escape sequences of the common terminals (xterm, vt220, rxvt, the Linux
// console, in their CSI and SS3 forms) merged with those the terminal's own
// description names; the decoder itself is a pure function of the table and
// the bytes, so that split reads, the Esc delay and unknown sequences are
// decided in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct key_sequence {
    std::string bytes;  // what the terminal sends, starting with Esc
    uint16_t key;       // the PC key code it stands for
};

// The sequences of the common terminals.
const std::vector<key_sequence> &common_key_sequences();

// The table the decoder reads: the terminal description's sequences first
// (they win where a sequence means another key in the common table), then
// every common one they do not name. Entries that do not start with Esc or
// are Esc alone are left out: single characters decode as characters.
std::vector<key_sequence> merge_key_sequences(const std::vector<key_sequence> &described);

enum class decoded_as {
    key,         // length bytes made the key in .key
    dropped,     // length bytes make nothing the programs know (an unknown sequence)
    reply,       // length bytes are an answer of the terminal to a query, no key
    incomplete,  // the bytes so far may be the start of a longer sequence
};
struct decoded_key {
    decoded_as what;
    size_t length;
    uint16_t key;
};

// Decodes the first key of bytes[0..n). settled says no more bytes are coming
// for now (the short Esc delay has passed): a lone Esc is then the Esc key and
// an unfinished sequence is dropped. Never returns incomplete when settled,
// never a length of 0 unless n is 0.
//   - Esc followed by a digit is Alt with the digit: F1-F9, F10 for 0.
//   - A sequence of the table is its key; one with modifiers (CSI 1;5A,
//     CSI 15;2~, SS3 with parameters, rxvt's ^ $ @ endings and lowercase
//     arrows) is the key without them.
//   - The terminal's answers to the picture query are replies: the device
//     attributes (CSI ? ... c), the graphics limit (CSI ? ... S), the cell
//     size (CSI 6 ; ... t) and a kitty graphics answer (ESC _ G ... ESC \),
//     each read whole however late it comes.
//   - Any other CSI or SS3 sequence is read whole and dropped.
//   - Esc followed by anything else is the Esc key, alone: what follows is
//     the next key.
//   - A UTF-8 character is its character in the PC character set (dropped
//     when the set has none); a control character is its key.
decoded_key decode_key(const std::vector<key_sequence> &table, const unsigned char *bytes, size_t n,
                       bool settled);
