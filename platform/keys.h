// Key codes as the PC keyboard BIOS gives them: scan code in the high byte,
// character in the low byte (0 for an extended key).
#pragma once

#include <cstdint>

constexpr int SCAN_ESC = 1, SCAN_BACKSPACE = 14, SCAN_TAB = 15, SCAN_ENTER = 28, SCAN_SPACE = 57;
constexpr int SCAN_F1 = 59, SCAN_F2 = 60, SCAN_F3 = 61, SCAN_F4 = 62, SCAN_F5 = 63, SCAN_F6 = 64, SCAN_F7 = 65;
constexpr int SCAN_F8 = 66, SCAN_F9 = 67, SCAN_F10 = 68, SCAN_F11 = 133, SCAN_F12 = 134;
constexpr int SCAN_HOME = 71, SCAN_UP = 72, SCAN_PGUP = 73, SCAN_LEFT = 75, SCAN_CENTRE = 76, SCAN_RIGHT = 77;
constexpr int SCAN_END = 79, SCAN_DOWN = 80, SCAN_PGDN = 81, SCAN_INSERT = 82, SCAN_DELETE = 83;

// The key code a US keyboard gives for a character typed (Enter for '\r' and
// '\n', Backspace for 8 and 127); characters without a key get scan code 0.
uint16_t key_code_for_character(unsigned char ch);
// <Name> of a key script: "Enter", "Esc", "F1", "PgUp", ... ; -1 if unknown.
int key_code_by_name(const char *name);
