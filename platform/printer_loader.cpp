// The programs' side of the printer: the headless backend's status byte when a
// test set one, else the printer module, loaded at the first question. Without
// the module (libcups missing) there is no printer to select.
#include "module.h"
#include "platform.h"
#include "printer_module.h"

extern int printer_status_override;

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
    if (printer_status_override >= 0) return printer_status_override;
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
