// A language read right to left mirrors what its scenes mark (How to play's drawings, a
// dialog's answers), arrows included, and nothing else; every other language keeps the scene.
#include <gtest/gtest.h>

#include "platform/catalogue.h"
#include "platform/engine.h"
#include "platform/support/fixture.h"

namespace {

const std::string kScene = fixture::scene("S", R"(
  {"id": "answer", "position": [-150, 40], "size": [100, 50], "mirrors": true, "visual": {"shape": "rect", "colour": "#ff0000"}},
  {"id": "label", "parent": "answer", "position": [-120, 40], "size": [40, 20], "visual": {"shape": "rect", "colour": "#ffffff"}},
  {"id": "arrow", "position": [-60, 0], "size": [14, 16], "mirrors": true, "visual": {"shape": "triangle", "colour": "#ffffff", "rotation": 30}},
  {"id": "board", "position": [-200, -100], "size": [50, 50], "visual": {"shape": "triangle", "colour": "#ffffff", "rotation": 30}})");

TEST(Mirror, ARightToLeftLanguageMirrorsWhatItsScenesMark) {
  struct Row {
    const char* language;
    float answerX, labelX, arrowX, arrowTurn;
  };
  const Row rows[] = {
      {"en", -150, -120, -60, 30},
      {"hi", -150, -120, -60, 30},  // shaped, but read left to right
      {"ar", 150, -120, 60, 150},   // the unmarked child of a mirrored object keeps its place
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.language);
    fixture::World world{{{"S", kScene}}};
    auto engine = world.engine();
    engine->setWords(std::make_shared<plat::Catalogue>(), r.language);
    engine->loadScene("S");
    engine->step();
    plat::Scene& scene = *engine->scene();
    EXPECT_FLOAT_EQ(scene.findById("answer")->position().x, r.answerX);
    EXPECT_FLOAT_EQ(scene.findById("label")->position().x, r.labelX);
    EXPECT_FLOAT_EQ(scene.findById("arrow")->position().x, r.arrowX);
    EXPECT_FLOAT_EQ(scene.findById("arrow")->visual.rotation, r.arrowTurn);
    EXPECT_FLOAT_EQ(scene.findById("board")->position().x, -200) << "unmarked: never mirrored";
    EXPECT_FLOAT_EQ(scene.findById("board")->visual.rotation, 30);
  }
}

}  // namespace
