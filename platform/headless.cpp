// Headless display: memory only. Keys come from a queue that a test fills, or,
// for a whole program, from the key script named by VOR_HEADLESS: characters
// stand for themselves, <Name> for a named key (<Enter> <Esc> <Space> <Backspace>
// <Tab> <Up> <Down> <Left> <Right> <Home> <End> <PgUp> <PgDn> <F1>..<F10>), white
// space between them is ignored (<Lt> and <Gt> stand for < and >). When the
// keys run out the program is ended (status 75) after the screen is written to
// the file named by VOR_HEADLESS_SCREEN, if any. VOR_HEADLESS_PRINTER sets the
// status byte that printer 1 reports.
#include "headless.h"
#include "backend.h"
#include "cp437.h"
#include "keys.h"
#include "platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

int startup_mode = 3;
long long clock_ms = 0;  // the clock, moved only by the tests and by waits for keys
// The status byte printer 1 reports when set; -1: ask the real printer.
int printer_status = -1;

std::deque<uint16_t> keys;
int presents = 0;
void (*keys_run_out)() = nullptr;

void load_script(const char *path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    for (size_t i = 0; i < s.size(); i++) {
        char c = s[i];
        if (c == '\n' || c == ' ' || c == '\t' || c == '\r') continue;
        if (c == '<') {
            size_t close = s.find('>', i);
            if (close != std::string::npos) {
                int code = key_code_by_name(s.substr(i + 1, close - i - 1).c_str());
                if (code >= 0) {
                    keys.push_back(static_cast<uint16_t>(code));
                    i = close;
                    continue;
                }
            }
        }
        keys.push_back(key_code_for_character(static_cast<unsigned char>(c)));
    }
}

void write_screen_file()
{
    const char *path = getenv("VOR_HEADLESS_SCREEN");
    if (!path) return;
    std::ofstream out(path);
    out << headless_screen_text();
}

int start()
{
    if (clock_ms == 0) {
        const char *t = getenv("VOR_HEADLESS_CLOCK");
        clock_ms = (t ? atoll(t) : static_cast<long long>(time(nullptr))) * 1000;
    }
    const char *script = getenv("VOR_HEADLESS");
    if (script && *script) load_script(script);
    const char *printer = getenv("VOR_HEADLESS_PRINTER");  // the status byte printer 1 reports
    if (printer && *printer) printer_status = atoi(printer);
    return startup_mode;
}

void present() { presents++; }

bool next_key(int timeout_ms, int, uint16_t *key)
{
    if (!keys.empty()) {
        *key = keys.front();
        keys.pop_front();
        return true;
    }
    if (timeout_ms > 0) {
        clock_ms += timeout_ms;
        return false;
    }
    if (timeout_ms == 0) return false;
    if (keys_run_out) {
        keys_run_out();  // a test looks at the screen and gives the next keys
        if (!keys.empty()) return next_key(timeout_ms, 0, key);
    }
    write_screen_file();
    fprintf(stderr, "headless: the program waits for a key and none is left\n");
    fflush(nullptr);
    _exit(75);
}

void suspend() {}
void resume() {}
void end(bool) { write_screen_file(); }
void emergency_restore(bool) {}

}  // namespace

const display_backend headless_backend = {start, present, next_key, suspend, resume, end, emergency_restore, true,
                                          [] { return true; }, [] { return clock_ms; }, [] { return printer_status; },
                                          nullptr, nullptr, nullptr, nullptr};

void headless_set_printer_status(int status) { printer_status = status; }

void headless_use(int mode)
{
    startup_mode = mode;
    platform_choose_backend(&headless_backend);
}
void headless_push_key(uint16_t code) { keys.push_back(code); }
void headless_push_text(const char *chars)
{
    for (; *chars; chars++) keys.push_back(key_code_for_character(static_cast<unsigned char>(*chars)));
}
void headless_clear_keys() { keys.clear(); }
void headless_when_keys_run_out(void (*handler)()) { keys_run_out = handler; }
void headless_set_clock(time_t t) { clock_ms = static_cast<long long>(t) * 1000; }
void headless_advance_clock(int seconds) { clock_ms += static_cast<long long>(seconds) * 1000; }
int headless_present_count() { return presents; }

unsigned char headless_char(int row, int col) { return current_text_page()[cell_offset(row, col)]; }
unsigned char headless_attribute(int row, int col) { return current_text_page()[cell_offset(row, col) + 1]; }

std::string headless_row(int row)
{
    std::string out;
    for (int col = 0; col < SCREEN_COLS; col++) append_utf8(out, cp437_to_unicode[headless_char(row, col)]);
    return out;
}

std::string headless_screen_text()
{
    std::string out;
    for (int row = 0; row < SCREEN_ROWS; row++) out += headless_row(row) + "\n";
    return out;
}
