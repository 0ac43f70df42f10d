// The printer module's one entry point.
#include "printer_module.h"
#include "platform.h"

// Gives the programs' side a table of the module's printer routines, through which it makes its
// calls.
extern "C" __attribute__((visibility("default"))) const printer_module *vor_printer_module()
{
    // Entries follow the struct's field order; open and close share a type, so swapping them still
    // compiles.
    static const printer_module table = {PRINTER_MODULE_VERSION, printer_status_byte, printer_open, printer_write,
                                         printer_close};
    return &table;
}
