// Whole regular files into memory, bounded.
#include "platform/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

namespace plat {

const char* fileKind(unsigned mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISREG(mode)) return "a regular file";
  return "not a regular file";
}

namespace {
std::map<std::string, std::string>& provided() {
  static std::map<std::string, std::string> files;
  return files;
}
}  // namespace

void provideFile(const std::string& path, std::string bytes) {
  provided()[path] = std::move(bytes);
}

bool readFile(const std::string& path, std::string& out, std::string& error, size_t maxBytes) {
  out.clear();
  if (const auto it = provided().find(path); it != provided().end()) {
    if (it->second.size() > maxBytes) {
      error = "larger than " + std::to_string(maxBytes) + " bytes";
      return false;
    }
    out = it->second;
    return true;
  }
  // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    error = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    error = std::string("not a regular file but ") + fileKind(st.st_mode);
    ok = false;
  } else if (uint64_t(st.st_size) > maxBytes) {
    error = "larger than " + std::to_string(maxBytes) + " bytes";
    ok = false;
  } else {
    // Read into the text itself, sized as the file stood; what a file that grew meanwhile has
    // beyond that comes through a small buffer.
    out.resize(size_t(st.st_size));
    size_t got = 0;
    char more[8192];
    for (;;) {
      const bool inside = got < out.size();
      const ssize_t n =
          inside ? ::read(fd, out.data() + got, out.size() - got) : ::read(fd, more, sizeof more);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        error = std::strerror(errno);
        ok = false;
        break;
      }
      if (got + size_t(n) > maxBytes) {  // it grew while being read
        error = "larger than " + std::to_string(maxBytes) + " bytes";
        ok = false;
        break;
      }
      if (!inside) out.append(more, size_t(n));
      got += size_t(n);
    }
    out.resize(got);  // shorter if it shrank
  }
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

bool readFile(const std::string& path, std::string& out) {
  std::string error;
  return readFile(path, out, error);
}

}  // namespace plat
