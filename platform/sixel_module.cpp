// The sixel module's one entry point.
#include "sixel_module.h"

extern "C" __attribute__((visibility("default"))) const sixel_module *vor_sixel_module()
{
    static const sixel_module table = {SIXEL_MODULE_VERSION, sixel_picture};
    return &table;
}
