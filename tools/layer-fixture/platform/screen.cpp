// The platform may include curses and its own headers.
#include "platform/screen.h"
#include <curses.h>
