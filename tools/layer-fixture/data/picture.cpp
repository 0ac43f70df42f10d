// The data layer switching the video mode through curses, and waiting itself.
#include "kit/kit.h"
#include <curses.h>
#include <poll.h>
