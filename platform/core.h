// What the parts of the emulated PC share: its memory, the backend in use and
// how far the process has come, the type-ahead buffer, and the way a
// terminating signal reaches the waits.
#pragma once

#include "backend.h"
#include "platform.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <sys/types.h>

namespace core {

// ---- the PC and its display (core.cpp) ----
extern const display_backend *backend;
extern int startup_mode;
extern bool started;
extern bool ended;
extern bool presenting_suspended;  // the display is stepped aside for good: nothing more is shown
extern int suite_depth;  // 0: started by the user; n: n programs of the suite above
int depth_from_environment();  // the depth the loader gave the program (depth.cpp)

// ---- video memory (video.cpp) ----
extern unsigned char colour_memory[CGA_BYTES];
extern unsigned char mono_memory[4096];
extern bool pictures_failed;  // the display could not get ready for pictures
void fill_text_page(unsigned char *page);

// ---- keyboard (keyboard.cpp) ----
void remember_key(uint16_t key);
void forget_type_ahead();

// ---- clock (clock.cpp) ----
// The clock the test's seconds are read from: monotonic, in milliseconds.
long long clock_source_ms();
// The time the program stood stopped by Ctrl-Z, which the clock does not count.
extern long long stopped_ms;

// ---- terminating signals and Ctrl-Z (signals.cpp) ----
extern volatile sig_atomic_t quit_signal;
extern volatile sig_atomic_t stop_signal;  // Ctrl-Z came, not yet taken up
extern int wake_pipe[2];  // readable when a terminating signal came
// Who ends the program after a terminating signal: the program itself at its
// next key wait (or its wait for a child), or, when it is busy elsewhere for
// longer than the grace time, the watcher thread.
enum { QUIT_NOBODY, QUIT_PROGRAM, QUIT_WATCHER };
extern std::atomic<int> quit_taken;
// Takes up what came at a wait: Ctrl-Z (the program stops if it can be
// resumed, and goes on) and a terminating signal (the program ends).
void act_on_quit_signal();
// Ctrl-Z while this program waits for its child: the child, in front, stops
// by itself; this one follows it into the stop and leaves the terminal alone.
void follow_child_into_stop(pid_t child);
void install_signal_handlers();
void start_watcher();
void forget_quit_signal();

}  // namespace core
