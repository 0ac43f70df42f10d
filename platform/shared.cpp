// What the display and the picture presentation module both use: the mode 4
// palette and the monotonic clock.
#include "picture_terminal.h"
#include "platform.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

const uint32_t cga_palette[4] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};
// Cyan is the brighter of the two colours, magenta the darker, as on a
// monochrome monitor.
const uint32_t cga_grey_palette[4] = {0x000000, 0xAAAAAA, 0x555555, 0xFFFFFF};

// The kernel's monotonic clock, asked directly: what bounds a wait is real
// time, whatever a library preloaded to move the test clock (libfaketime)
// makes of clock_gettime.
long long clock_monotonic_ms()
{
    struct timespec ts;
    syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
