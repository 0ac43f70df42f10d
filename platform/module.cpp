/*
 * Opens a shared library, asks its named entry routine for a table, and leaves the library open on
 * success so that the table stays valid.
 */
#include "module.h"
#include "platform.h"

#include <dlfcn.h>

const void *load_module_table(const char *file, const char *entry, int version)
{
    void *handle = dlopen(program_path(file), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    auto entry_routine = reinterpret_cast<const void *(*)()>(dlsym(handle, entry));
    const void *table = entry_routine ? entry_routine() : nullptr;
    if (!table || *static_cast<const int *>(table) != version) {
        dlclose(handle);
        return nullptr;
    }
    return table;
}
