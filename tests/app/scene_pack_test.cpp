// Packed scene recipes (the page's scenes): each of the game's scenes reads back from its bytes
// as the recipe the JSON loader made, field by field, and damaged bytes are refused by name.
#include "platform/scene_pack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/driver/toolkit.h"
#include "platform/engine.h"
#include "platform/file_read.h"
#include "platform/scene_loader.h"

namespace {

// Holds the engine that recipes are read with, and the index of the scenes. The owner is declared
// first, so it is already built when the constructor asks it for its parse cache.
struct Scenes {
  driver::GameEngine owner{[] {
    plat::EngineConfig c;
    c.assetsDir = CROSSBOARD_ASSETS_DIR;
    return c;
  }()};
  std::vector<std::string> names, files;
  Scenes() { plat::loadSceneIndex(CROSSBOARD_ASSETS_DIR, owner->parseCache(), names, files); }
  // The index i counts in files, which runs parallel to names. EXPECT is used since ASSERT cannot
  // return from a function that has a result; after a failed read the loader still runs on
  // whatever text there is.
  std::shared_ptr<const plat::SceneRecipe> recipe(size_t i) {
    const std::string path = std::string(CROSSBOARD_ASSETS_DIR) + "/scenes/" + files[i];
    std::string text;
    EXPECT_TRUE(plat::readFile(path, text)) << path;
    return plat::sceneRecipe(*owner, text, path);
  }
};

TEST(ScenePack, EachSceneReadsBackAsTheLoaderMadeIt) {
  Scenes s;
  ASSERT_FALSE(s.names.empty());
  for (size_t i = 0; i < s.names.size(); ++i) {
    SCOPED_TRACE(s.files[i]);
    const auto made = s.recipe(i);
    // The "x" takes the place of the file name, which unpackRecipe puts into its error message
    // when the bytes are damaged.
    const plat::SceneRecipe back = plat::unpackRecipe(*s.owner, plat::packRecipe(*made), "x");
    // Part by part first, so a failure says where.
    EXPECT_EQ(back.name, made->name);
    EXPECT_TRUE(back.screen == made->screen && back.background == made->background);
    EXPECT_TRUE(back.layout == made->layout);
    // The sizes must agree before the loop, because it indexes the items of both recipes by the
    // count of one.
    ASSERT_EQ(back.items.size(), made->items.size());
    for (size_t o = 0; o < back.items.size(); ++o) {
      EXPECT_TRUE(back.items[o].visual == made->items[o].visual) << made->items[o].id;
      EXPECT_TRUE(back.items[o] == made->items[o]) << made->items[o].id;
    }
    ASSERT_EQ(back.parts.size(), made->parts.size());
    for (size_t p = 0; p < back.parts.size(); ++p)
      EXPECT_TRUE(back.parts[p] == made->parts[p]) << made->parts[p].type;
    // The comparison of the whole recipe also covers what no line above compares by itself.
    EXPECT_TRUE(back == *made);
  }
}

// Values the game's scenes do not hold, each kept exactly.
TEST(ScenePack, KeepsValuesTheScenesDoNotHold) {
  Scenes s;
  // A copy, since the loader hands out a recipe that is const. The test needs the first scene to
  // have at least one item and one part, as front() is called on both lists.
  plat::SceneRecipe r = *s.recipe(0);
  plat::SceneRecipe::Item& o = r.items.front();
  // 2^40 does not fit in 32 bits, so a pack that narrowed this number would not read back equal.
  o.visual.motion = {plat::Motion::Kind::Flash, -5, int64_t(1) << 40};
  o.visual.spans = {{2, 7, {1, 2, 3, 4}}};
  o.visual.pips = -3;
  o.visual.fontFloor = 17.5f;
  o.trigger = plat::TriggerArea{{0.1f, -0.0f}};
  o.position = {1e-41f, -3.4e38f, 0.3f};  // a denormal, near the largest, inexact
  r.layout.regions.push_back({"extra", {1, 2, 3, 4}, {}, {}});
  r.layout.regions.back().landscape.size = plat::Vec2{5, 6};
  r.layout.regions.back().portrait.x1 = {plat::Line::Share, 0.25f, -8};
  r.parts.front().fields.push_back({});
  // The lowest 32-bit integer, whose negation does not fit in the type.
  r.parts.front().fields.back().integer = INT32_MIN;
  r.parts.front().fields.back().objects = {0, 2, 1};
  EXPECT_TRUE(plat::unpackRecipe(*s.owner, plat::packRecipe(r), "x") == r);
}

TEST(ScenePack, DamagedBytesAreRefusedWithTheFileNamed) {
  Scenes s;
  const std::string packed = plat::packRecipe(*s.recipe(0));
  // One byte short, half the bytes, one zero byte too many and none at all: both a missing end and
  // surplus data after the recipe must be refused.
  for (const std::string& bytes :
       {packed.substr(0, packed.size() - 1), packed.substr(0, packed.size() / 2), packed + '\0',
        std::string()}) {
    try {
      plat::unpackRecipe(*s.owner, bytes, "scenes/menu.pack");
      // Reached only if unpackRecipe did not throw. An exception of another type is not caught
      // here and fails the test through the framework.
      ADD_FAILURE() << "accepted " << bytes.size() << " of " << packed.size() << " bytes";
    } catch (const plat::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find("scenes/menu.pack: the packed scene is damaged"),
                std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
