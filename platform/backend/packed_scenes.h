// The scenes of a build that reads no scene files (the page): their index and packed recipes
// (platform/scene_pack.h), compiled in. The table is written when the build packs the scenes
// (tools/pack_scenes.cpp); this back end stands in for the JSON loader's index and file reads.
#pragma once

#include <cstddef>
#include <span>

namespace plat {

struct PackedScene {
  const char* name;  // as the index lists it, in its order
  const char* file;  // the scene file it was read from, such as "main-menu.json"
  const unsigned char* bytes;
  size_t size;
};

std::span<const PackedScene> packedScenes();

}  // namespace plat
