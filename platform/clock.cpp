// The clock: the time of day in seconds, and a sleep that keeps the keys
// typed meanwhile.
#include "core.h"

#include <poll.h>
#include <ctime>

using namespace core;

// ---- clock -----------------------------------------------------------------

namespace core {
long long stopped_ms = 0;

// Monotonic: a change of the system's time of day (a time-sync step, a hand
// change) moves no test time. The seconds the key wait's sleep to the next
// second is reckoned on are the same.
long long clock_source_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
}  // namespace core

// The seconds the program has run, less the time it stood stopped.
time_t clock_seconds()
{
    if (backend && backend->clock_ms) return static_cast<time_t>(backend->clock_ms() / 1000);
    return static_cast<time_t>((clock_source_ms() - stopped_ms) / 1000);
}

void clock_sleep_until(time_t t)
{
    while (clock_seconds() < t) {
        // keys typed meanwhile stay in the type-ahead buffer
        if (bios_key_waiting(t) && clock_seconds() < t) {
            uint16_t key;
            if (backend->next_key(200, wake_pipe[0], &key)) remember_key(key);
            act_on_quit_signal();
        }
    }
}


void clock_sleep_ms_after(long long since, int ms)
{
    platform_present();
    for (long long left; (left = since + ms - clock_monotonic_ms()) > 0;) poll(nullptr, 0, static_cast<int>(left));
}
