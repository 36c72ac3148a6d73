// The six sound clips made from the recipe of tools/gen_sounds.py, byte for byte the same WAV
// files: the page makes them at load instead of downloading 85 KB of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct RecipeClip {
  std::string file;            // name in assets/sounds/, such as "click.wav"
  std::vector<uint8_t> bytes;  // a whole 16-bit mono WAV file
};

// All six, in the order gen_sounds.py writes them.
std::vector<RecipeClip> synthesiseClips();

}  // namespace app
