// The printer backend (printer_cups.cpp, through libcups and the many libraries
// it brings) is a module of its own, vorprinter.so beside the programs (see
// module.h), loaded when the program first asks for the printer. In the
// programs the printer routines of platform.h forward to its table.
#pragma once

#include <cstddef>

constexpr const char PRINTER_MODULE_FILE[] = "vorprinter.so";
constexpr const char PRINTER_MODULE_ENTRY[] = "vor_printer_module";
constexpr int PRINTER_MODULE_VERSION = 1;  // changes with the table below

struct printer_module {
    int version;
    int (*status_byte)();
    bool (*open)();
    bool (*write)(const char *bytes, size_t n);
    bool (*close)();
};

// In the module: the routines of printer_cups.cpp, as platform.h describes
// them, less bringing the screen up to date, which the programs' side does.
extern "C" const printer_module *vor_printer_module();
