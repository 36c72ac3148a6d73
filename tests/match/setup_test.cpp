// Board set-up: colours in play, first turn, frames, die and hidden tokens by player count.
#include "match/support/board_fixture.h"
#include "match/turn_order.h"
#include "platform/scene_loader.h"

namespace {

using cb::Colour;
using fixture::Game;

struct SetupCase {
  int players;
  const char* turn;
  int frameShown;           // -1: frames as the scene data left them (all shown)
  int dieAt;                // -1: not moved
  std::vector<int> hidden;  // colours whose tokens are hidden
};

class SetupRows : public ::testing::TestWithParam<SetupCase> {};

// Sets the count, loads the board and compares the result with the row. What no row varies, such
// as the hidden die faces and the pacing, is checked against fixed values.
TEST_P(SetupRows, AppliesTheRowOfThePlayerCount) {
  const SetupCase& k = GetParam();
  Game g;
  // Must be the cell boardJson gives the die, since rows with dieAt -1 compare against it; moving
  // the die there means changing this too.
  const plat::Vec3 dieBefore = fixture::cell(2, 9);  // where the scene data puts it
  // Written directly rather than through a menu button, because the menu has no button for 0 or 5
  // players. It has to precede the load, as set-up depends on it.
  cb::MainMenuScript::howManyPlayers = k.players;
  g.engine().loadNow("Crossboard");
  cb::GameScript& gs = g.gs();

  EXPECT_EQ(gs.playerTurn, k.turn);
  // A negative frameShown expects the four frames on; otherwise just the frame with that colour's
  // index.
  for (int c = 0; c < cb::COLOUR_NB; ++c)
    EXPECT_EQ(gs.colours[c].frame->activeSelf(), k.frameShown < 0 || k.frameShown == c) << c;
  const plat::Vec3 die = gs.diceRoll.object->position();
  if (k.dieAt < 0)
    EXPECT_EQ(die, dieBefore);
  else
    EXPECT_EQ(die, gs.colours[k.dieAt].dicePos.object->position());
  for (int t = 0; t < cb::kTokenNb; ++t) {
    // Tokens are numbered four to a colour, so t / 4 is the colour: token 9 belongs to colour 2.
    const bool hidden = std::find(k.hidden.begin(), k.hidden.end(), t / 4) != k.hidden.end();
    EXPECT_EQ(gs.tokens[t].object->activeSelf(), !hidden) << cb::tokenNames()[t].object;
    // Recorded before any token is hidden, replacing what the scene data gave.
    EXPECT_EQ(gs.tokens[t].yardPos, fixture::yardCell(t)) << cb::tokenNames()[t].pos;
    EXPECT_FALSE(gs.tokens[t].border->activeSelf());
  }
  for (plat::Object* face : gs.dieFaces) EXPECT_FALSE(face->activeSelf());
  for (auto& c : gs.colours) {
    EXPECT_FALSE(c.screen->activeSelf());
    // The fixture's labels end in " rank", so finding it shows that set-up did not replace the
    // text.
    EXPECT_NE(c.rankText.object->visual.text.find(" rank"), std::string::npos);
  }
  EXPECT_EQ(g.engine().pacing().swapInterval, 1);
  EXPECT_EQ(g.engine().pacing().targetFps, 30);
  EXPECT_EQ(gs.currentPlayerName, "none");
  EXPECT_EQ(gs.currentPlayer, "none");
  EXPECT_EQ(gs.selectDiceNumAnimation, 0);
  EXPECT_TRUE(gs.DiceRollButton.object->button->interactable);
}

// With 3 players yellow starts, the frame and die position are yellow's and green's tokens are
// hidden. Counts 0 and 5 are not on the menu: red still gets the turn, but frames, die and tokens
// stay as loaded.
INSTANTIATE_TEST_SUITE_P(
    Counts, SetupRows,
    ::testing::Values(SetupCase{2, "RED", cb::RED, -1, {cb::BLUE, cb::YELLOW}},
                      SetupCase{3, "YELLOW", cb::YELLOW, cb::YELLOW, {cb::GREEN}},
                      SetupCase{4, "RED", cb::RED, cb::RED, {}}, SetupCase{0, "RED", -1, -1, {}},
                      SetupCase{5, "RED", -1, -1, {}}),
    [](const auto& row) { return "players" + std::to_string(row.param.players); });

TEST(Setup, FieldsAreDeclaredInTheirOrderAndAllBound) {
  // Collects the slot names in the order fields() visits them and binds nothing, so the script's
  // values are left alone.
  struct Names final : plat::Fields {
    std::vector<std::string> v;
    void slot(const std::string& n, const plat::FieldPtr&) override { v.push_back(n); }
  } names;
  Game g(4);
  g.gs().fields(names);
  // Stops the test on a wrong count, because the marks below index up to 118.
  ASSERT_EQ(names.v.size(), 119u);
  // Many marks sit at the start or end of a run, so a field added, dropped or moved shifts the
  // ones after it. The 16 borders, for example, fill 8 to 23 and the positions start at 24.
  const std::vector<std::pair<size_t, std::string>> marks = {{0, "totalBlueInHouse"},
                                                             {1, "totalRedInHouse"},
                                                             {3, "totalYellowInHouse"},
                                                             {4, "frameRed"},
                                                             {8, "redPlayerI_Border"},
                                                             {23, "yellowPlayerIV_Border"},
                                                             {24, "redPlayerI_Pos"},
                                                             {40, "RedPlayerI_Button"},
                                                             {55, "YellowPlayerIV_Button"},
                                                             {56, "blueScreen"},
                                                             {58, "redScreen"},
                                                             {60, "blueRankText"},
                                                             {64, "playerTurn"},
                                                             {65, "diceRoll"},
                                                             {66, "DiceRollButton"},
                                                             {67, "redDiceRollPos"},
                                                             {71, "currentPlayer"},
                                                             {72, "currentPlayerName"},
                                                             {73, "redPlayerI"},
                                                             {89, "redPlayerI_Steps"},
                                                             {105, "selectDiceNumAnimation"},
                                                             {106, "dice1_Roll_Animation"},
                                                             {112, "redMovementBlocks"},
                                                             {113, "greenMovementBlocks"},
                                                             {114, "yellowMovementBlocks"},
                                                             {115, "blueMovementBlocks"},
                                                             {116, "randomNo"},
                                                             {117, "confirmScreen"},
                                                             {118, "gameCompletedScreen"}};
  for (auto& [i, n] : marks) EXPECT_EQ(names.v[i], n) << i;
  // The fixture binds every reference, so creation reports nothing missing.
  for (const auto& line : g.logs()) EXPECT_EQ(line.find("not bound"), std::string::npos) << line;
}

TEST(Setup, AnUnboundReferenceIsRefusedAtLoadWithFileObjectAndField) {
  Game g;
  std::string text = fixture::boardJson();
  // This is the text dump(1) writes for the binding, with its space after the colon. The comma
  // goes too, so the object stays valid JSON; keys are sorted, and frameGreen is not the last of
  // them.
  const std::string bound = "\"frameGreen\": \"frameGreen\",";
  const auto at = text.find(bound);
  ASSERT_NE(at, std::string::npos);
  text.erase(at, bound.size());
  // The scene is returned to the test instead of being entered by the engine, so awake() can be
  // called by hand below and its exception caught here.
  auto scene = plat::loadSceneText(g.engine(), text, "crossboard.json");
  cb::GameScript* gs = driver::findGameScript(*scene);
  ASSERT_NE(gs, nullptr);
  try {
    gs->awake();
    FAIL() << "an unbound frameGreen was accepted";
  } catch (const plat::SceneError& e) {
    EXPECT_STREQ(e.what(),
                 "crossboard.json: object \"game\": field \"frameGreen\": not bound by the scene "
                 "data; the rules need every reference");
  }
}

}  // namespace
