// libFuzzer target: driver scripts, line by line, on the real assets with bounded game time.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzharness::runScript(data, size);
  return 0;
}
