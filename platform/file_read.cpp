// Whole files into memory through the C library.
#include "platform/file_read.h"

#include <cstdio>

namespace plat {

bool readFile(const std::string& path, std::string& out) {
  out.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[8192];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  if (!ok) out.clear();
  return ok;
}

}  // namespace plat
