// The terminal's colours: the PC's attribute bytes as the terminal's own
// colours and attributes, in 16 or 8 colours, or as shades of grey and the
// monochrome adapter's meanings where the terminal shows none.
#pragma once

#include <string>

extern bool colours_shown;  // the terminal shows colours (set_up_colours found them and NO_COLOR is not set)
extern bool mono_adapter;   // mode 7: the attributes mean what they meant on the monochrome adapter

// A look is what a cell is drawn in: a PC attribute byte, LOOK_REVERSE added
// for foreground and background swapped, or the terminal's own colours.
constexpr int LOOK_REVERSE = 256;
constexpr int LOOK_NORMAL = 512;

// Reads the terminal's colours and attribute strings from its description;
// false when it shows no colours.
bool set_up_colours();
// The bytes that change the terminal from one look to another (from -1: a
// look not known).
std::string look_change(int from, int to);
// A blank in the look shows as a cell the terminal erases while in it: no
// reverse video or underline, which an erase would not keep.
bool erases_alike(int look);
// A look whose characters are not drawn (black on black in shades of grey).
bool invisible_look(int look);
