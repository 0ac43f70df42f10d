// What the platform core asks of a display and keyboard backend: a table of
// routines, one table per backend (terminal, headless).
#pragma once

#include <cstdint>

struct display_backend {
    // Takes the display; returns the start-up video mode (1, 2, 3 or 7).
    int (*start)();
    // Shows the current video memory (page or picture) and the cursor.
    void (*present)();
    // Gives a key if one arrives within timeout_ms (-1: wait for ever); false on
    // time-out or when woken by wake_fd becoming readable.
    bool (*next_key)(int timeout_ms, int wake_fd, uint16_t *key);
    // Steps aside while a child program uses the display, and comes back.
    void (*suspend)();
    void (*resume)();
    // Gives the display back; leave_alternate is false for a program started by
    // another program of the suite, which leaves the screen to its parent.
    void (*end)(bool leave_alternate);
    // Restores the terminal from a crash handler: async-signal-safe only.
    void (*emergency_restore)(bool leave_alternate);
    // Can the display show mode 4 pictures in some form.
    bool graphics;
    // Gets ready for the first picture (once; later calls give the same answer):
    // false when the display cannot show pictures after all.
    bool (*prepare_pictures)();
};

extern const display_backend terminal_backend;
extern const display_backend headless_backend;

// State of the emulated PC that the backends read.
struct pc_state {
    int mode;            // current video mode
    int cursor_row, cursor_col;
    bool cursor_shown;
    bool cursor_in_field;  // a key is read into a text field: the cursor marks where it goes
};
extern pc_state pc;
const unsigned char *current_text_page();  // page shown in the current text mode
