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
    // The display's own clock in milliseconds, or nullptr for the real one (the
    // headless display's clock moves only when told).
    long long (*clock_ms)();
    // The status byte printer 1 reports on this display, -1 to ask the real
    // printer; nullptr: always the real printer.
    int (*printer_status)();
    // Ctrl-Z: gives the terminal back whole (its modes, the normal screen) for
    // the shell while the program stands stopped, and takes it again with a
    // full repaint when it goes on; nullptr where there is nothing to give.
    void (*leave_for_stop)();
    void (*return_from_stop)();
    // Keys typed ahead of what is on the screen go; nullptr: none are dropped.
    void (*drop_typed_keys)();
    // The program will show pictures: the display may get ready for them from
    // its first screen on, without waiting for anything; nullptr: nothing to do.
    void (*pictures_ahead)();
};

extern const display_backend terminal_backend;
extern const display_backend headless_backend;

// Chooses the backend that platform_start takes (the terminal unless told).
void platform_choose_backend(const display_backend *chosen);
// The backend in use: nullptr before platform_start.
const display_backend *platform_backend();

// State of the emulated PC that the backends read.
struct pc_state {
    int mode;            // current video mode
    int cursor_row, cursor_col;
    bool cursor_shown;
    bool cursor_in_field;  // a key is read into a text field: the cursor marks where it goes
};
extern pc_state pc;
const unsigned char *current_text_page();  // page shown in the current text mode
