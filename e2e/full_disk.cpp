// Preloaded into the programs under test: a disk that has filled up. Once the
// file VOR_TEST_DISK_FULL names exists, every write to a file whose name
// begins with "ss_vor.dat" (the score file and the temporary files of its
// saves) fails with ENOSPC, as on a full disk; all other writes go on.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

bool disk_full_for(int fd)
{
    const char *flag = getenv("VOR_TEST_DISK_FULL");
    if (!flag || !*flag || access(flag, F_OK) != 0) return false;
    char link[64], target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = 0;
    const char *base = strrchr(target, '/');
    base = base ? base + 1 : target;
    return strncmp(base, "ss_vor.dat", 10) == 0;
}

}  // namespace

extern "C" ssize_t write(int fd, const void *bytes, size_t n)
{
    static auto real_write = reinterpret_cast<ssize_t (*)(int, const void *, size_t)>(dlsym(RTLD_NEXT, "write"));
    if (disk_full_for(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real_write(fd, bytes, n);
}
