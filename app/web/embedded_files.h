// The asset files compiled into the browser build (cmake/embed_files.cmake writes the table).
#pragma once

#include <cstddef>
#include <span>

namespace app {

struct EmbeddedFile {
  const char* path;  // inside the assets folder, such as "scenes/index.json"
  const unsigned char* data;
  size_t size;
};

std::span<const EmbeddedFile> embeddedFiles();

}  // namespace app
