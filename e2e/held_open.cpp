// Preloaded into a program under test: holds up the opening of one file, so
// that a test can make a load take as long as it likes. VOR_TEST_HELD_FILE
// names the file (by its last path component); when the program opens it, an
// empty "NAME.opened" appears in the current folder, and the open goes on once
// the test has made "NAME.go" there (or after 20 seconds).
//
// With VOR_TEST_NO_THREADS set, no thread can be started (pthread_create
// fails as when the system has no room for one): the program runs without its
// watcher, so that a test sees what the program itself does.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <unistd.h>

namespace {

void hold_if_named(const char *path)
{
    const char *held = getenv("VOR_TEST_HELD_FILE");
    if (!held || !*held || !path) return;
    const char *base = strrchr(path, '/');
    base = base ? base + 1 : path;
    if (strcmp(base, held) != 0) return;
    std::string opened = std::string(held) + ".opened", go = std::string(held) + ".go";
    static auto real_open = reinterpret_cast<int (*)(const char *, int, ...)>(dlsym(RTLD_NEXT, "open"));
    int fd = real_open(opened.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) close(fd);
    for (int i = 0; i < 2000 && access(go.c_str(), F_OK) != 0; i++) {
        struct timespec ts = {0, 10 * 1000 * 1000};
        nanosleep(&ts, nullptr);
    }
}

// The open itself, after the hold: by the next library's routine of that name.
int open_after_hold(const char *symbol, const char *path, int flags, va_list ap)
{
    using open_routine = int (*)(const char *, int, ...);
    mode_t mode = flags & (O_CREAT | O_TMPFILE) ? static_cast<mode_t>(va_arg(ap, int)) : 0;
    hold_if_named(path);
    return reinterpret_cast<open_routine>(dlsym(RTLD_NEXT, symbol))(path, flags, mode);
}

}  // namespace

extern "C" int open(const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    int fd = open_after_hold("open", path, flags, ap);
    va_end(ap);
    return fd;
}

extern "C" int open64(const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    int fd = open_after_hold("open64", path, flags, ap);
    va_end(ap);
    return fd;
}

extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*start)(void *), void *arg)
{
    const char *none = getenv("VOR_TEST_NO_THREADS");
    if (none && *none) return EAGAIN;
    using create_routine = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    return reinterpret_cast<create_routine>(dlsym(RTLD_NEXT, "pthread_create"))(thread, attr, start, arg);
}
