// What the display and the picture presentation module both use: the mode 4
// palette, the monotonic clock and writing to the terminal.
#include "picture_terminal.h"
#include "platform.h"

#include <cerrno>
#include <poll.h>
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

bool write_whole(int fd, const char *bytes, size_t length)
{
    size_t done = 0;
    while (done < length) {
        ssize_t n = write(fd, bytes + done, length - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            struct pollfd p = {fd, POLLOUT, 0};
            poll(&p, 1, 1000);
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}
