// Reads and checks the scenes as the game does (the JSON loader, the game's components and clips)
// and writes them as packed recipes into a C++ table for a build that reads no scene files (the
// page, platform/backend/packed_scenes.h). Built with the compiler of that build, so its floats
// are that build's. A scene the loader refuses fails the build with the loader's message.
// Usage: pack_scenes ASSETS_DIR OUT.cpp
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/driver/toolkit.h"
#include "platform/engine.h"
#include "platform/file_read.h"
#include "platform/scene_loader.h"
#include "platform/scene_pack.h"

namespace {

std::string cString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pack_scenes ASSETS_DIR OUT.cpp\n");
    return 2;
  }
  const std::string assets = argv[1];
  std::ostringstream arrays, table;
  try {
    plat::EngineConfig config;
    config.assetsDir = assets;
    driver::GameEngine owner(config);
    plat::Engine& engine = owner.engine();
    std::vector<std::string> names, files;
    plat::loadSceneIndex(assets, engine.parseCache(), names, files);
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string path = assets + "/scenes/" + files[i];
      std::string text, error;
      if (!plat::readFile(path, text, error)) throw plat::SceneError(path + ": " + error);
      const auto recipe = plat::sceneRecipe(engine, text, path);
      if (recipe->name != names[i])
        throw plat::SceneError(path + ": field \"scene\": expected \"" + names[i] + "\", got \"" +
                               recipe->name + "\"");
      const std::string packed = plat::packRecipe(*recipe);
      if (plat::packRecipe(plat::unpackRecipe(engine, packed, path)) != packed)
        throw plat::SceneError(path + ": its packed recipe does not read back the same");
      arrays << "const unsigned char kScene" << i << "[] = {";
      for (size_t b = 0; b < packed.size(); ++b)
        arrays << (b % 24 ? "" : "\n") << unsigned(uint8_t(packed[b])) << ",";
      arrays << "};\n";
      table << "    {" << cString(names[i]) << ", " << cString(files[i]) << ", kScene" << i
            << ", sizeof kScene" << i << "},\n";
    }
  } catch (const plat::SceneError& e) {
    std::fprintf(stderr, "pack_scenes: %s\n", e.what());
    return 1;
  }
  const std::string out = argv[2];
  std::ofstream f(out + ".tmp");
  f << "// Written by tools/pack_scenes.cpp from the scene files.\n"
       "#include \"platform/backend/packed_scenes.h\"\n"
       "namespace {\n"
    << arrays.str() << "const plat::PackedScene kScenes[] = {\n"
    << table.str()
    << "};\n}  // namespace\n"
       "std::span<const plat::PackedScene> plat::packedScenes() { return kScenes; }\n";
  f.close();
  if (!f || std::rename((out + ".tmp").c_str(), out.c_str()) != 0) {
    std::fprintf(stderr, "pack_scenes: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
