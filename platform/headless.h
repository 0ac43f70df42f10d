// The headless backend: a screen in memory, keys from a queue, a clock that
// moves only when told. Unit tests drive it directly; whole programs use it when
// the environment variable VOR_HEADLESS names a key script (see headless.cpp).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

void headless_use(int startup_mode = 3);  // before platform_start
void headless_push_key(uint16_t code);
void headless_push_text(const char *chars);  // printable characters, Enter as '\r'
void headless_clear_keys();
// Called when the program waits for a key and the queue is empty: a test can
// look at the screen as the student would and push the next keys.
void headless_when_keys_run_out(void (*handler)());
void headless_set_clock(time_t t);
void headless_advance_clock(int seconds);
int headless_present_count();
void headless_set_printer_status(int status);  // -1: back to the real printer
// Forgets the display so that a test (in a child process) can start another.
void platform_reset_for_test();
// The 25 text rows as they stand in video memory, each ended by '\n'; CP437
// characters above 127 are given as UTF-8.
std::string headless_screen_text();
std::string headless_row(int row);
unsigned char headless_char(int row, int col);
unsigned char headless_attribute(int row, int col);
