// The keyboard BIOS: a key waited for or looked for, over the backend's keys
// and the type-ahead buffer.
#include "core.h"

#include <ctime>

using namespace core;

namespace {

// Keys read ahead while the program slept or asked whether one was waiting,
// like the PC's type-ahead buffer.
constexpr int TYPE_AHEAD = 16;
uint16_t type_ahead[TYPE_AHEAD];
int type_ahead_first = 0, type_ahead_count = 0;

uint16_t take_key()
{
    uint16_t key = type_ahead[type_ahead_first];
    type_ahead_first = (type_ahead_first + 1) % TYPE_AHEAD;
    type_ahead_count--;
    return key;
}

long long now_ms()
{
    return static_cast<long long>(clock_seconds()) * 1000;
}

}  // namespace

namespace core {
void remember_key(uint16_t key)
{
    if (type_ahead_count == TYPE_AHEAD) return;  // the PC beeps and drops it
    type_ahead[(type_ahead_first + type_ahead_count) % TYPE_AHEAD] = key;
    type_ahead_count++;
}

void forget_type_ahead() { type_ahead_first = type_ahead_count = 0; }
}  // namespace core

// ---- keyboard BIOS ---------------------------------------------------------

uint16_t bios_get_key()
{
    platform_present();
    for (;;) {
        if (type_ahead_count) return take_key();
        uint16_t key;
        if (backend->next_key(-1, wake_pipe[0], &key)) return key;
        act_on_quit_signal();
    }
}

void bios_drop_typed_keys()
{
    forget_type_ahead();
    if (backend && backend->drop_typed_keys) backend->drop_typed_keys();
}

bool bios_key_waiting(time_t wake_at)
{
    platform_present();
    for (;;) {
        if (type_ahead_count) return true;
        long long left = static_cast<long long>(wake_at) * 1000 - now_ms();
        if (!(backend && backend->clock_ms) && left > 0) {
            // wake at the next whole second, so a clock read each second sees it
            left = 1000 - (clock_source_ms() - stopped_ms) % 1000;
        }
        int timeout = left <= 0 ? 0 : static_cast<int>(left > 1000 ? 1000 : left);
        uint16_t key;
        if (backend->next_key(timeout, wake_pipe[0], &key)) {
            remember_key(key);
            return true;
        }
        act_on_quit_signal();
        if (timeout == 0 || clock_seconds() >= wake_at) return false;
    }
}

