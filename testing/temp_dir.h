// Where the tests and benchmarks make their temporary files and folders:
// under $TMPDIR when it is set, as every program on the machine does, else
// under /tmp.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

// The folder: $TMPDIR when it is set, not empty and shorter than max_length
// characters (a socket's path has a limit), else /tmp.
inline std::string temp_base(size_t max_length = std::string::npos)
{
    const char *tmp = std::getenv("TMPDIR");
    if (tmp && *tmp && std::string(tmp).size() < max_length) return tmp;
    return "/tmp";
}

// The path of name in that folder, e.g. a pattern for mkdtemp.
inline std::string temp_path(const std::string &name) { return temp_base() + "/" + name; }

// Makes a new directory from pattern, which ends in XXXXXX (see mkdtemp).
// Returns its path, or "" when it cannot be made.
inline std::string make_temp_dir(const std::string &pattern)
{
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) return "";
    return buf.data();
}
