// The scene loader's entry points over the compiled-in packed scenes: no JSON, no file reads.
#include "platform/backend/packed_scenes.h"

#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/scene_loader.h"
#include "platform/scene_pack.h"

namespace plat {

// The first two arguments go unused, since the table is compiled in. names[i] and files[i] stay a
// pair, in the table's order.
void loadSceneIndex(const std::string&, SceneParseCache&, std::vector<std::string>& names,
                    std::vector<std::string>& files) {
  names.clear();
  files.clear();
  for (const PackedScene& s : packedScenes()) {
    names.emplace_back(s.name);
    files.emplace_back(s.file);
  }
}

std::shared_ptr<const SceneRecipe> sceneRecipe(Engine& engine, const std::string& bytes,
                                               const std::string& file) {
  auto& kept = engine.parseCache().kept;
  // A recipe is reused only when the bytes are equal and it was built against this same registry,
  // compared by address.
  for (const SceneParseCache::Kept& k : kept)
    if (k.registry == &engine.registry() && k.text == bytes) return k.recipe;
  // Stored only after unpacking returns, so an exception on the way leaves no half-made entry
  // behind.
  auto recipe = std::make_shared<const SceneRecipe>(unpackRecipe(engine, bytes, file));
  kept.push_back({bytes, &engine.registry(), engine.assetsDir(), recipe});
  return recipe;
}

std::unique_ptr<Scene> loadSceneText(Engine& engine, const std::string& bytes,
                                     const std::string& file) {
  return buildScene(engine, sceneRecipe(engine, bytes, file), file);
}

std::unique_ptr<Scene> loadSceneFile(Engine& engine, const std::string& relativeFile) {
  // The path only labels the scene and its errors; the lookup below compares the relative name
  // alone.
  const std::string path = engine.assetsDir() + "/scenes/" + relativeFile;
  // The string is built with an explicit size because packed bytes may contain zeros.
  for (const PackedScene& s : packedScenes())
    if (relativeFile == s.file)
      return loadSceneText(engine, std::string(reinterpret_cast<const char*>(s.bytes), s.size),
                           path);
  throw SceneError(path + ": not among the packed scenes");
}

}  // namespace plat
