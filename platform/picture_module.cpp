// The picture presentation module's one entry point.
#include "picture_module.h"

extern "C" __attribute__((visibility("default"))) const picture_module *vor_picture_module()
{
    static const picture_module table = {PICTURE_MODULE_VERSION,   picture_probe_start, picture_probe_answer,
                                         picture_graphics_limit,   picture_cell_pixels, symbols_from_environment,
                                         picture_symbols,          kitty_picture,       iterm_picture,
                                         kitty_delete,             picture_write};
    return &table;
}
