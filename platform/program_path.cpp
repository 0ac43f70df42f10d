// Where the suite's programs and modules are: the running program's own
// folder. Apart from the loader, so that a tool that only loads a module
// (the report's printer) links no more than this.
#include "platform.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/auxv.h>
#include <unistd.h>

namespace {
// The folder the running program's file stands in: from /proc/self/exe, or
// where /proc is not there from the name the program was started by, made
// absolute; "" when neither tells (the programs are then never looked for
// anywhere else, least of all in the student's folder).
std::string own_folder()
{
    std::string path;
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = 0;
        path = self;
    } else {
        const char *started = reinterpret_cast<const char *>(getauxval(AT_EXECFN));
        char resolved[PATH_MAX];
        if (started && realpath(started, resolved)) path = resolved;
    }
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}
}  // namespace

const char *program_path(const char *name)
{
    static std::string path;
    std::string dir = own_folder();
    if (dir.empty()) {
        path.clear();
        return path.c_str();
    }
    std::string base = name;
    size_t slash = base.rfind('/');
    if (slash != std::string::npos) base.erase(0, slash + 1);
    if (base.size() > 4 && strcasecmp(base.c_str() + base.size() - 4, ".exe") == 0) base.erase(base.size() - 4);
    path = dir + "/" + base;
    return path.c_str();
}

