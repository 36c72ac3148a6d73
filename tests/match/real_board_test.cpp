// Tests on the project's own board scene: bindings, list lengths and a first real move.
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/driver/script.h"
#include "app/driver/toolkit.h"
#include "match/support/board_fixture.h"

namespace {

// Enters the board through the menu, then plays red's first token twice: a 6 brings it from the
// yard to step 1 and keeps red's turn, and a 5 takes it on to step 6 and gives the turn to blue.
TEST(RealBoard, BindsEverythingTheRulesUse) {
  plat::EngineConfig cfg;
  cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
  cfg.seed = 11;
  driver::GameEngine game(cfg);
  plat::Engine& engine = *game;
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

  // The two DiceRoll presses below take these in order, 6 and then 5.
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
  // Steps count from 1 and the list from 0, so step 6 is blocks[5].
  EXPECT_EQ(cb::TokenScript::landing[0], gs->colours[cb::RED].blocks[5]->name);
  EXPECT_EQ(gs->playerTurn, "BLUE");
  for (const auto& p : driver::checkInvariants(*engine.scene())) ADD_FAILURE() << p;
}

// Two players, both counts above 3 through `set`: the pass's hand-over applies both rows of the
// two-player table, each by itself.
TEST(RealBoard, BothTwoPlayerRowsApplyWhenBothHaveFinished) {
  plat::EngineConfig cfg;
  cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
  driver::GameEngine game(cfg);
  plat::Engine& engine = *game;
  engine.start();
  // The 1 moves nothing while the tokens are in their yards, so the roll passes the turn. The
  // three dumps show the state at the press, 0.8 seconds later when the hand-over has run, and
  // once nothing is pending.
  std::istringstream script(
      "press two_player\nset totalRedInHouse 4\nset totalGreenInHouse 5\ndice 1\n"
      "press DiceRoll\ndump\nwait 0.8\ndump\nsettle\ndump\n");
  std::ostringstream out, err;
  driver::ScriptRunner runner(engine, out, err, {});
  ASSERT_EQ(runner.run(script), driver::kOk) << err.str();
  std::istringstream lines(out.str());
  std::string rolled, handedOver, settled;
  // Each dump is one line of output, so the lines must be read in script order; the first is read
  // just to reach the second.
  std::getline(lines, rolled);
  std::getline(lines, handedOver);
  std::getline(lines, settled);
  const auto after = nlohmann::json::parse(handedOver);
  EXPECT_EQ(after["fields"]["playerTurn"], "NONE");
  EXPECT_TRUE(after["objects"]["redScreen"]["shown"]);
  EXPECT_TRUE(after["objects"]["greenScreen"]["shown"]);
  EXPECT_EQ(after["sounds"], nlohmann::json::array({"winAudioSource", "winAudioSource"}));
  EXPECT_TRUE(after["log"].empty());
  int routines = 0;
  for (const auto& r : after["pending"]["routines"])
    routines += r["name"] == "GameCompletedRoutine";
  // One per row: red's 4 and green's 5 each start a routine. The completed screen waits for them,
  // so it is hidden in this dump and shown in the settled one.
  EXPECT_EQ(routines, 2);
  EXPECT_FALSE(after["objects"]["gameCompletedScreen"]["shown"]);
  EXPECT_TRUE(nlohmann::json::parse(settled)["objects"]["gameCompletedScreen"]["shown"]);
}

}  // namespace
