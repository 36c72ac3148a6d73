// PNG writing through stb_image_write (Debian's libstb-dev).
#include "platform/backend/png_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_read.h"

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
  // Only a regular file (new or old) is written: opening a FIFO without a reader must not block,
  // and a device or a socket is no picture file. Checked on what was opened, not on the name.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    struct stat st {};
    // ENXIO: a FIFO that no one reads, or a socket.
    error = "cannot write " + path + ": " +
            (errno == ENXIO && ::stat(path.c_str(), &st) == 0
                 ? std::string(fileKind(st.st_mode)) + ", not a regular file"
                 : std::string(std::strerror(errno)));
    return false;
  }
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    error = "cannot write " + path + ": " +
            (known ? std::string(fileKind(st.st_mode)) + ", not a regular file"
                   : std::string(std::strerror(errno)));
    ::close(fd);
    return false;
  }
  std::FILE* f = ::ftruncate(fd, 0) == 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!f) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    ::close(fd);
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
