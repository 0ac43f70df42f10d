// What the parts of the terminal backend share: the curses screen in use, how
// pictures are shown, what the drawing knows of the screen, and the keys.
#pragma once

#include "key_decode.h"
#include "picture_terminal.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>

#include <cstdint>
#include <string>

namespace terminal {

// ---- the session (terminal_session.cpp) ----
extern SCREEN *screen;  // null before start and after end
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

// ---- drawing (terminal_drawing.cpp) ----
extern bool too_small;    // the notice asks for a larger terminal
extern bool shown_valid;  // the terminal shows the text page last drawn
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
