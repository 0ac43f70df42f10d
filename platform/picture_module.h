// The picture presentation (Unicode symbols through libchafa, kitty graphics
// and iTerm2 images through zlib; sixel images in a module of their own,
// sixel_module.h) lives in a module of its own,
// vorpictures.so beside the programs (see module.h), loaded when the first
// picture is about to be shown. The module hands over one table of its
// routines; in the programs the routines of picture_terminal.h forward to it.
#pragma once

#include "picture_terminal.h"

constexpr const char PICTURE_MODULE_FILE[] = "vorpictures.so";
constexpr const char PICTURE_MODULE_ENTRY[] = "vor_picture_module";
constexpr int PICTURE_MODULE_VERSION = 4;  // changes with the table below

struct picture_module {
    int version;
    picture_presentation (*picture_probe_start)(int out_fd, const char *const *envp, bool *asked);
    bool (*picture_probe_answer)(const std::string &answer, picture_presentation *now);
    void (*picture_graphics_limit)(int *width, int *height);
    void (*picture_cell_pixels)(int fd, int *width, int *height);
    symbol_set (*symbols_from_environment)(const char *const *envp);
    void (*picture_symbols)(const unsigned char *cga, const unsigned char *grid, const unsigned char *starts,
                            symbol_set set, int rows, int cols, symbol_cell *cells);
    std::string (*kitty_picture)(const unsigned char *cga, const unsigned char *grid, int width, int height,
                                 const uint32_t *palette, unsigned image_id, int rows, int cols);
    std::string (*iterm_picture)(const unsigned char *cga, const unsigned char *grid, int width, int height,
                                 const uint32_t *palette, int rows, int cols);
    std::string (*kitty_delete)(unsigned image_id);
    bool (*picture_write)(int fd, const std::string &bytes);
};

// In the module: its table.
extern "C" const picture_module *vor_picture_module();

// In a program: loads the module from the programs' directory the first time
// (later calls give the first answer). False when it is not there or will not
// load (a picture library missing): the program then shows no pictures.
bool picture_module_load();
