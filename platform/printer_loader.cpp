// The programs' side of the printer: the headless backend's status byte when a
// test set one, else the printer module, loaded at the first question. Without
// the module (libcups missing) there is no printer to select.
#include "backend.h"
#include "module.h"
#include "platform.h"
#include "printer_module.h"

namespace {

const printer_module *printer()
{
    static const printer_module *module = static_cast<const printer_module *>(
        load_module_table(PRINTER_MODULE_FILE, PRINTER_MODULE_ENTRY, PRINTER_MODULE_VERSION));
    return module;
}

}  // namespace

int printer_status_byte()
{
    const display_backend *display = platform_backend();
    int shown = display && display->printer_status ? display->printer_status() : -1;
    if (shown >= 0) return shown;
    platform_present();  // what the program shows now stays up while the spooler is asked
    return printer() ? printer()->status_byte() : PRINTER_NOT_BUSY;
}

bool printer_open() { return printer() && printer()->open(); }

bool printer_write(const char *bytes, size_t n) { return printer() && printer()->write(bytes, n); }

bool printer_close()
{
    platform_present();
    return printer() && printer()->close();
}
