// Sixel images through libsixel are a module of their own, vorsixel.so beside
// the programs (see module.h), loaded the first time a picture is drawn as a
// sixel image: a terminal that shows pictures any other way never maps
// libsixel. The module hands over one table of its routines.
#pragma once

#include "picture_terminal.h"

constexpr const char SIXEL_MODULE_FILE[] = "vorsixel.so";
constexpr const char SIXEL_MODULE_ENTRY[] = "vor_sixel_module";
constexpr int SIXEL_MODULE_VERSION = 1;  // changes with the table below

struct sixel_module {
    int version;
    std::string (*sixel_picture)(const unsigned char *cga, const unsigned char *grid, int width, int height,
                                 const uint32_t *palette, int left, int top);
};

// In the module: its table.
extern "C" const sixel_module *vor_sixel_module();

// In a program: loads the module from the programs' directory the first time
// (later calls give the first answer). False when it is not there or will not
// load (libsixel missing): pictures are then shown in symbols.
bool sixel_module_load();
