// The terminal's colours: the PC's attribute bytes as curses colour pairs and
// attributes, in 16 or 8 colours, or as shades of grey and the monochrome
// adapter's meanings where the terminal shows none.
#pragma once

#include <ncursesw/curses.h>

extern bool colours_shown;  // the terminal shows colours (set_up_colours found them and NO_COLOR is not set)
extern bool mono_adapter;   // mode 7: the attributes mean what they meant on the monochrome adapter
// Starts curses' colours and makes a pair for each foreground and background.
void set_up_colours();
// How a cell of the given attribute is drawn; invisible: not at all (black on black).
void cell_style(unsigned char attribute, attr_t *attrs, short *pair, bool *invisible);
