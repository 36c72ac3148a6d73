// The screen in words: the controls a screen reader offers on each screen, their names, that a
// press of one lands where a tap reaches it, and the buzz of a capture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/driver/board.h"
#include "app/driver/screen_text.h"
#include "app/driver/toolkit.h"
#include "match/game_script.h"
#include "platform/engine.h"

namespace {

struct Screen : ::testing::Test {
  std::unique_ptr<driver::GameEngine> game_;
  plat::Engine* engine = nullptr;

  void SetUp() override {
    plat::EngineConfig cfg;
    cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
    cfg.seed = 7;
    game_ = std::make_unique<driver::GameEngine>(cfg);
    engine = &game_->engine();
    engine->start();
  }
  cb::GameScript& game() { return *driver::findGameScript(*engine->scene()); }
  void place(const std::string& token, int steps) {
    std::string error;
    ASSERT_TRUE(driver::placeToken(*engine->scene(), token, steps, error)) << error;
  }
  // The board of four with the die rolled to this value and the tokens offered.
  void rolled(int value) {
    engine->press("four_player");
    engine->step();
    engine->forcedDraws().values.push_back(value);
    ASSERT_EQ(engine->press("DiceRoll"), plat::Engine::TapResult::Delivered);
    engine->advance(45);
  }
  // The labels in order, "!" before those that cannot be pressed now.
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (const auto& c : app::describeScreen(*engine).controls)
      out.push_back((c.pressable ? "" : "!") + c.label);
    return out;
  }
  std::string lastTap() const {
    for (auto it = engine->events().rbegin(); it != engine->events().rend(); ++it)
      if (it->kind == plat::Event::Kind::Tap) return it->text;
    return "";
  }
  // Presses a control as the page does: a tap at its reach point.
  plat::Engine::TapResult activate(const std::string& id) {
    const auto at = app::reachPoint(*engine, *engine->scene()->findById(id));
    if (!at) return plat::Engine::TapResult::Missed;
    return engine->tapAt(at->x, at->y);
  }
};

TEST_F(Screen, TheMenuOffersItsButtonsByTheirText) {
  EXPECT_EQ(labels(),
            (std::vector<std::string>{"2 Players", "3 Players", "4 Players", "How to play", "Quit",
                                      "Sound on", "Auto-move: off"}));
  EXPECT_EQ(app::describeScreen(*engine).status, "Choose the number of players.");
  EXPECT_EQ(activate("four_player"), plat::Engine::TapResult::Delivered);
  EXPECT_EQ(lastTap(), "four_player");
}

TEST_F(Screen, TheRulesAreReadOutAndBackIsTheirControl) {
  ASSERT_EQ(activate("howToPlay"), plat::Engine::TapResult::Delivered);
  engine->step();
  EXPECT_EQ(labels(), (std::vector<std::string>{"Back"}));
  const std::string said = app::describeScreen(*engine).status;
  EXPECT_EQ(said.rfind("How to play. Roll a six", 0), 0u) << said;
  for (const char* rule :
       {"exact count", "star are safe", "back to its yard", "another roll", "one colour is left"})
    EXPECT_NE(said.find(rule), std::string::npos) << rule << " in " << said;
  EXPECT_EQ(activate("rulesBack"), plat::Engine::TapResult::Delivered);
  engine->step();
  EXPECT_EQ(engine->scene()->name(), "Main Menu");
}

TEST_F(Screen, TheBoardOffersTheDieAndTheTokensOfTheColourToMove) {
  engine->press("four_player");
  engine->step();
  EXPECT_EQ(labels(), (std::vector<std::string>{
                          "Roll the die", "!Red token 1, in the yard", "!Red token 2, in the yard",
                          "!Red token 3, in the yard", "!Red token 4, in the yard", "Exit",
                          "Sound on", "Auto-move: off"}));
  EXPECT_EQ(app::describeScreen(*engine).status, "Red: roll the die") << "the status line";

  engine->forcedDraws().values.push_back(6);
  ASSERT_EQ(activate("diceRoll"), plat::Engine::TapResult::Delivered);
  engine->advance(45);
  const auto shown = labels();
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_EQ(shown[0], "!Die, showing 6");
  EXPECT_EQ(shown[1], "Red token 1, in the yard, can move");
  EXPECT_EQ(app::describeScreen(*engine).status, "Red rolled 6: tap a ringed token");

  ASSERT_EQ(activate("redPlayerII"), plat::Engine::TapResult::Delivered);
  EXPECT_EQ(lastTap(), "redPlayerII_UI");
  engine->advance(60);
  EXPECT_EQ(game().tokens[1].steps, 1);
}

TEST_F(Screen, TokensSayWhereTheyStand) {
  engine->press("four_player");
  engine->step();
  const struct {
    int steps;
    const char* label;
  } rows[] = {
      {0, "!Red token 2, in the yard"},
      {1, "!Red token 2, on square 1"},
      {14, "!Red token 2, on square 14"},
      {51, "!Red token 2, on square 51"},
      {52, "!Red token 2, in the home column, square 1 of 5"},
      {56, "!Red token 2, in the home column, square 5 of 5"},
      {57, "!Red token 2, in the house"},
  };
  for (const auto& row : rows) {
    place("redPlayerII", row.steps);
    EXPECT_EQ(labels()[2], row.label) << row.steps;
  }
}

TEST_F(Screen, TwoTokensOnOneSquareAreEachPressedWhereTheyAreSeen) {
  rolled(6);
  for (const char* t : {"redPlayerI", "redPlayerII"}) place(t, 5);
  EXPECT_TRUE(app::reachPoint(*engine, *engine->scene()->findById("redPlayerI")));
  ASSERT_EQ(activate("redPlayerII"), plat::Engine::TapResult::Delivered);
  EXPECT_EQ(lastTap(), "redPlayerII_UI");
}

TEST_F(Screen, AnOpenDialogHidesTheBoardBeneathIt) {
  engine->press("four_player");
  engine->step();
  ASSERT_EQ(activate("exitButton"), plat::Engine::TapResult::Delivered);
  engine->step();
  EXPECT_EQ(labels(), (std::vector<std::string>{"Yes", "No"}));
  EXPECT_FALSE(app::describeScreen(*engine).status.empty());
  EXPECT_EQ(activate("diceRoll"), plat::Engine::TapResult::Missed);
  ASSERT_EQ(activate("confirmScreenNo"), plat::Engine::TapResult::Delivered);
  engine->step();
  EXPECT_EQ(labels().front(), "Roll the die");
}

TEST_F(Screen, ACaptureBuzzesOnceAndANewMatchDoesNot) {
  engine->press("four_player");
  engine->step();
  // Blue waits on the square red reaches with a 2 from its fourth square.
  auto& red = game().colours[cb::RED].blocks;
  auto& blue = game().colours[cb::BLUE].blocks;
  int blueSteps = 0;
  for (size_t i = 0; i < blue.size(); ++i)
    if (blue[i] == red[5]) blueSteps = int(i) + 1;
  ASSERT_GT(blueSteps, 0);
  ASSERT_NE(red[5]->name, "Star");
  place("redPlayerI", 4);
  place("bluePlayerI", blueSteps);
  app::BuzzWatch watch;
  EXPECT_EQ(watch.update(*engine), app::BuzzWatch::Buzz::None);
  engine->forcedDraws().values.push_back(2);
  engine->press("DiceRoll");
  int captures = 0;
  for (int f = 0; f < 200; ++f) {
    engine->step();
    engine->press("redPlayerI_UI");
    captures += watch.update(*engine) == app::BuzzWatch::Buzz::Capture;
  }
  EXPECT_EQ(game().tokens[cb::tokenOf(cb::BLUE, 0)].steps, 0) << "blue was sent home";
  EXPECT_EQ(captures, 1);

  engine->loadNow("Crossboard");
  EXPECT_EQ(watch.update(*engine), app::BuzzWatch::Buzz::None) << "a new board is no capture";
}

}  // namespace
