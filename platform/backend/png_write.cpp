// PNG writing through stb_image_write (Debian's libstb-dev).
#include "platform/backend/png_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace plat {

namespace {
void toFile(void* context, void* data, int size) {
  auto* f = static_cast<std::FILE*>(context);
  if (size > 0) std::fwrite(data, 1, size_t(size), f);
}
}  // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error) {
  if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
    error = "cannot write " + path + ": no picture (" + std::to_string(width) + "x" +
            std::to_string(height) + ")";
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const int ok = stbi_write_png_to_func(toFile, f, width, height, 4, rgba.data(), width * 4);
  const bool written = ok && !std::ferror(f);
  if (std::fclose(f) != 0 || !written) {
    error = "cannot write " + path + ": " + (ok ? std::strerror(errno) : "encoding failed");
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace plat
