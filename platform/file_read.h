// Whole files into memory through the C library: without iostreams and their locale tables the
// browser build is a fifth smaller.
#pragma once

#include <string>

namespace plat {

// False when the file cannot be opened or read (a folder, say); `out` then holds nothing.
bool readFile(const std::string& path, std::string& out);

}  // namespace plat
