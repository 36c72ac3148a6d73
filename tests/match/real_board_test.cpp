// Tests on the project's own board scene: bindings, list lengths and a first real move.
#include "match/support/board_fixture.h"

namespace {

TEST(RealBoard, BindsEverythingTheRulesUse) {
  plat::ComponentRegistry registry;
  app::registerGame(registry);
  plat::EngineConfig cfg;
  cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
  cfg.seed = 11;
  plat::Engine engine(registry, cfg);
  engine.start();
  ASSERT_EQ(engine.press("four_player"), plat::Engine::TapResult::Delivered);
  engine.step();
  ASSERT_EQ(engine.scene()->name(), "Crossboard");
  for (const auto& e : engine.events())
    EXPECT_EQ(e.text.find("not bound"), std::string::npos) << e.text;
  cb::GameScript* gs = driver::findGameScript(*engine.scene());
  ASSERT_NE(gs, nullptr);
  for (int c = 0; c < cb::COLOUR_NB; ++c) {
    EXPECT_EQ(gs->length(cb::Colour(c)), 57) << cb::colourNames()[c].list;
    EXPECT_EQ(gs->colours[c].blocks.front()->name, "Star");
  }
  for (const auto& p : driver::checkInvariants(*engine.scene())) ADD_FAILURE() << p;

  engine.forcedDraws().values = {6, 5};
  engine.press("DiceRoll");
  engine.advance(30);
  ASSERT_EQ(engine.press("redPlayerI_UI"), plat::Engine::TapResult::Delivered);
  for (int i = 0; i < 600 && engine.busy(); ++i) engine.step();
  EXPECT_EQ(cb::TokenScript::landing[0], "Star");
  engine.press("DiceRoll");
  engine.advance(30);
  ASSERT_EQ(engine.press("redPlayerI_UI"), plat::Engine::TapResult::Delivered);
  for (int i = 0; i < 600 && engine.busy(); ++i) engine.step();
  EXPECT_EQ(gs->tokens[0].steps, 6);
  EXPECT_EQ(cb::TokenScript::landing[0], gs->colours[cb::RED].blocks[5]->name);
  EXPECT_EQ(gs->playerTurn, "BLUE");
  for (const auto& p : driver::checkInvariants(*engine.scene())) ADD_FAILURE() << p;
}

}  // namespace
