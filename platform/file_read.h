// Whole files into memory through the C library: without iostreams and their locale tables the
// browser build is a fifth smaller. Only regular files, and only up to a size bound.
#pragma once

#include <cstddef>
#include <string>

namespace plat {

// Scene files, the scene index and sound clips are far smaller than this.
inline constexpr size_t kMaxAssetBytes = size_t(16) << 20;

// Reads a regular file of at most maxBytes. False with the reason otherwise (the system's own
// text for a file that cannot be opened, or what kind of thing stands there: a folder, a device,
// a FIFO); `out` then holds nothing. A FIFO or a device is never read, so it cannot hang the read
// or fill memory.
bool readFile(const std::string& path, std::string& out, std::string& error,
              size_t maxBytes = kMaxAssetBytes);
bool readFile(const std::string& path, std::string& out);

// Files the program carries in memory (the page's scene files and sound clips, so that it needs
// no file system): readFile finds them at `path` before it looks on disk, under the same bound.
void provideFile(const std::string& path, std::string bytes);

// What stands at a path that is not a regular file, for messages: "a folder", "a device"...
const char* fileKind(unsigned mode);

}  // namespace plat
