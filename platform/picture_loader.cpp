// The programs' side of the picture presentation module: it is loaded at the
// first picture, and the routines of picture_terminal.h go to it from then on;
// sixel images to the sixel module, loaded at the first of them.
// The display calls them only after picture_module_load has said yes.
#include "picture_module.h"
#include "module.h"
#include "sixel_module.h"

namespace {

const picture_module *module = nullptr;
bool tried = false;
const sixel_module *sixel = nullptr;
bool sixel_tried = false;

}  // namespace

bool picture_module_load()
{
    if (!tried)
        module = static_cast<const picture_module *>(
            load_module_table(PICTURE_MODULE_FILE, PICTURE_MODULE_ENTRY, PICTURE_MODULE_VERSION));
    tried = true;
    return module != nullptr;
}

picture_presentation picture_probe_start(int out_fd, const char *const *envp, bool *asked)
{
    return module->picture_probe_start(out_fd, envp, asked);
}

bool picture_probe_answer(const std::string &answer, picture_presentation *now)
{
    return module->picture_probe_answer(answer, now);
}

void picture_graphics_limit(int *width, int *height) { module->picture_graphics_limit(width, height); }

void picture_cell_pixels(int fd, int *width, int *height) { module->picture_cell_pixels(fd, width, height); }

symbol_set symbols_from_environment(const char *const *envp) { return module->symbols_from_environment(envp); }

void picture_symbols(const unsigned char *cga, const unsigned char *grid, const unsigned char *starts, symbol_set set,
                     int rows, int cols, symbol_cell *cells)
{
    module->picture_symbols(cga, grid, starts, set, rows, cols, cells);
}

bool sixel_module_load()
{
    if (!sixel_tried)
        sixel = static_cast<const sixel_module *>(load_module_table(SIXEL_MODULE_FILE, SIXEL_MODULE_ENTRY,
                                                                    SIXEL_MODULE_VERSION));
    sixel_tried = true;
    return sixel != nullptr;
}

std::string sixel_picture(const unsigned char *cga, const unsigned char *grid, int width, int height,
                          const uint32_t *palette, int left, int top)
{
    return sixel_module_load() ? sixel->sixel_picture(cga, grid, width, height, palette, left, top) : std::string();
}

std::string kitty_picture(const unsigned char *cga, const unsigned char *grid, int width, int height,
                          const uint32_t *palette, unsigned image_id, int rows, int cols)
{
    return module->kitty_picture(cga, grid, width, height, palette, image_id, rows, cols);
}

std::string iterm_picture(const unsigned char *cga, const unsigned char *grid, int width, int height,
                          const uint32_t *palette, int rows, int cols)
{
    return module->iterm_picture(cga, grid, width, height, palette, rows, cols);
}

std::string kitty_delete(unsigned image_id) { return module->kitty_delete(image_id); }

// False can come after part of the bytes has already reached the terminal.
bool picture_write(int fd, const std::string &bytes) { return module->picture_write(fd, bytes); }
