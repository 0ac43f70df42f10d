// What the parts of the terminal backend share: the session, how pictures
// are shown, what goes to the terminal, what the drawing knows of the screen,
// and the keys.
#pragma once

#include "key_decode.h"
#include "picture_terminal.h"

#include <cstdint>
#include <string>

namespace terminal {

// ---- the session (terminal_session.cpp) ----
extern bool in_session;  // the terminal is ours: between start and end
extern picture_presentation pictures;  // how pictures are shown here
// What a terminal too small is shown: at the start (with its size) and while
// the suite runs.
extern const char enlarge_notice[];
extern bool pictures_wanted;           // the program shows pictures: ready for them from its first screen
// The program will show pictures: the picture presentation is loaded and the
// terminal asked how it shows them (once; nothing is waited for). False when
// the presentation will not load.
bool get_ready_for_pictures();
// An answer of the terminal, found among the keys.
void take_answer(const std::string &answer);
extern bool answer_pending;  // the terminal was asked and has not answered yet

// ---- output (terminal_output.cpp) ----
extern int window_rows, window_cols;  // the terminal's size
// A capability of the terminal's description as the terminal is to get it:
// without the $<n> padding marks, which only tputs understands. Empty for one
// the terminal lacks.
std::string cap_bytes(const char *cap);
// Everything below is gathered and goes to the terminal at output_flush, in
// one write. The looks are those of terminal_colours.h.
void output_begin();   // the description is read: the strings for moves and clearing
void output_forget();  // the terminal's state is not known (another program wrote to it)
void output_cap(const char *cap);
void output_bytes(const std::string &bytes);  // bytes that leave the cursor somewhere not known
void output_cell(int row, int col, char32_t ch, int look);
void output_text(int row, int col, const char *text);  // in the terminal's own colours
void output_look(int look);
void output_move(int row, int col);
void output_clear();  // every cell blank in the terminal's own colours
void output_cursor(bool visible);
void output_flush();

// ---- drawing (terminal_drawing.cpp) ----
extern bool too_small;    // the notice asks for a larger terminal
// The terminal's cells are not known (a change of size, another program's
// output): the next update clears the screen and draws every cell.
void repaint_all();
void present();
// Takes a kitty image off the terminal, when one is shown.
void take_image_off();
// The terminal's answer has settled how pictures are shown (or their size in
// pixels): a picture on the screen is drawn again that way.
void pictures_learnt(picture_presentation now);

// ---- keys (terminal_keys.cpp) ----
// The key sequences of the terminal's description, for the decoder.
void read_key_table();
// A change of the terminal's size wakes the key wait.
void watch_resizes();
// Readable when the terminal's size has changed (the key wait takes it up).
int resize_fd();
// Keys typed ahead of what is on the screen go.
void discard_typed_keys();
// Waits up to timeout_ms for the terminal's answer still on its way.
void wait_for_answer(int timeout_ms);
bool next_key(int timeout_ms, int wake_fd, uint16_t *key);

}  // namespace terminal
