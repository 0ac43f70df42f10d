// How many programs of the suite stand above the running one: VOR_DEPTH, which
// the loader sets for the programs it starts. A file of its own, so that the
// report program, which only asks, carries none of the display.
#include "core.h"

#include <cstdlib>

int core::depth_from_environment()
{
    const char *depth = getenv("VOR_DEPTH");
    return depth ? atoi(depth) : 0;
}

bool outermost_program() { return core::depth_from_environment() == 0; }
