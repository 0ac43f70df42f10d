// Parts of the platform that need large libraries (the picture presentation,
// the printer) are modules of their own beside the programs, loaded the first
// time they are needed, so that a program starts without those libraries and
// one that never needs them never maps them.
#pragma once

// The table of routines of the module file in the programs' directory: the
// entry routine's answer, when the module loads and the table's first field
// (an int) is version. nullptr when the module is not there or will not load
// (a library it needs is missing).
const void *load_module_table(const char *file, const char *entry, int version);
