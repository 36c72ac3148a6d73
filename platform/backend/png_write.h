// PNG files from RGBA pixels (rows from the top down), for screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// False with the file and the reason when it cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error);

}  // namespace plat
