// libFuzzer target: scene files through the loader with the game's components, then played.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzharness::runScene(data, size);
  return 0;
}
