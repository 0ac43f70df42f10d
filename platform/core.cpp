// The emulated PC: the backend it is shown on, and the life of the process
// that takes and gives back the display. Its jobs are files of their own:
// video.cpp, keyboard.cpp, clock.cpp, loader.cpp, signals.cpp.
#include "core.h"
#include "headless.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace core {
const display_backend *backend = nullptr;
int startup_mode = 3;
bool started = false;
bool ended = false;
bool presenting_suspended = false;
int suite_depth = 0;
}  // namespace core

using namespace core;

namespace {
const display_backend *chosen_backend = nullptr;
void (*after_present)() = nullptr;

void run_after_present()
{
    void (*task)() = after_present;
    after_present = nullptr;  // taken first: the task may end the program
    if (task) task();
}

// The headless display and its key scripts are for the tests: a program
// answers VOR_HEADLESS only where it was built, run from its build folder,
// never once it is installed or packaged.
bool in_build_folder()
{
#ifdef VOR_BUILD_FOLDER
    char self[PATH_MAX], built[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0 || !realpath(VOR_BUILD_FOLDER, built)) return false;
    self[n] = 0;
    char *slash = strrchr(self, '/');
    if (!slash) return false;
    *slash = 0;
    return strcmp(self, built) == 0;
#else
    return false;
#endif
}
}  // namespace

void platform_choose_backend(const display_backend *chosen) { chosen_backend = chosen; }
const display_backend *platform_backend() { return backend; }

// ---- life of the process ---------------------------------------------------

void platform_start()
{
    if (started) return;
    suite_depth = depth_from_environment();
    if (!chosen_backend && getenv("VOR_HEADLESS") && in_build_folder()) headless_use(getenv("VOR_HEADLESS_MODE") ? atoi(getenv("VOR_HEADLESS_MODE")) : 3);
    backend = chosen_backend ? chosen_backend : &terminal_backend;
    fill_text_page(colour_memory);
    fill_text_page(mono_memory);
    install_signal_handlers();
    // On a real terminal a program may be held up outside its key waits (its
    // output stopped, a slow file): the watcher ends it then. The headless
    // display of the tests has no such waits.
    if (backend == &terminal_backend) start_watcher();
    startup_mode = backend->start();
    pc.mode = startup_mode;
    pc.cursor_row = pc.cursor_col = 0;
    pc.cursor_shown = true;
    started = true;
    ended = false;
    atexit(platform_end);
}

bool platform_started() { return started && !ended; }

bool platform_shown_for_menu() { return started && !ended && !presenting_suspended && suite_depth > 0; }

void platform_cursor_in_field(bool in_field) { pc.cursor_in_field = in_field; }

void platform_present()
{
    if (started && !ended) backend->present();
    run_after_present();
}

void platform_after_present(void (*task)()) { after_present = task; }

void platform_end()
{
    if (!started || ended) return;
    if (!presenting_suspended) backend->present();
    run_after_present();
    ended = true;
    backend->end(suite_depth == 0);
}

// For the headless backend's tests: forget the display so that a test can start
// a new one.
void platform_reset_for_test()
{
    started = false;
    ended = false;
    pictures_failed = false;
    forget_type_ahead();
    forget_quit_signal();
    after_present = nullptr;
}

