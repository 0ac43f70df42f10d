// Small file helpers for the end-to-end tests: a working directory of a
// test's own, and the bytes of the files in it.
#pragma once

#include "testing/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace e2e {

// Removes a directory and all it holds; an empty path is left alone.
inline void remove_dir(const std::string &dir)
{
    if (!dir.empty()) std::filesystem::remove_all(dir);
}

inline void write_bytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The whole file; "" when it cannot be read.
inline std::string read_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// n bytes of noise, the same for the same seed: a file as a failing disk or a
// stray write leaves it.
inline std::string noise(size_t n, unsigned seed)
{
    std::string bytes;
    for (size_t i = 0; i < n; i++) bytes += static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
    return bytes;
}

// The names of the entries of a directory.
inline std::set<std::string> file_names(const std::string &dir)
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

// The entries of a student's folder that the programs read or write: all but
// the lock file "ss_vor.lck", which every start of the suite leaves there.
inline std::set<std::string> student_files(const std::string &dir)
{
    std::set<std::string> names = file_names(dir);
    names.erase("ss_vor.lck");
    return names;
}

// Copies the regular files of one directory into another, replacing any of
// the same name.
inline void copy_regular_files(const std::string &from, const std::string &to)
{
    for (const auto &entry : std::filesystem::directory_iterator(from))
        if (entry.is_regular_file())
            std::filesystem::copy_file(entry.path(), to + "/" + entry.path().filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
}

}  // namespace e2e
