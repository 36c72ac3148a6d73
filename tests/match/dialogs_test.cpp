// The exit confirmation, the game-completed screen and its routine, and the scene loads.
#include "match/support/board_fixture.h"

namespace {

using fixture::Game;
using Kind = plat::Event::Kind;

// Both handlers may run twice in a row without toggling the dialog. Two exits and the first no
// give three clicks; the second no finds its button hidden and is recorded as ignored.
TEST(Dialogs, TheExitConfirmationOpensAndClosesWithAClickEachTime) {
  Game g(4);
  plat::Object* confirm = g.gs().confirmScreen;
  for (int i = 0; i < 2; ++i) {
    g.press("ExitMethod");
    EXPECT_TRUE(confirm->activeSelf());
  }
  for (int i = 0; i < 2; ++i) {
    g.press("noMethod");
    EXPECT_FALSE(confirm->activeSelf());
  }
  // The no button is hidden with its dialog, so the last tap goes nowhere.
  EXPECT_EQ(g.count(Kind::Sound, "buttonAudioSource"), 3);
  EXPECT_EQ(g.count(Kind::Ignored, "noMethod"), 1);
  // Calling the handler directly bypasses the button, so it sounds a fourth time even though the
  // dialog is already closed.
  g.gs().noMethod();
  EXPECT_EQ(g.count(Kind::Sound, "buttonAudioSource"), 4);
  EXPECT_FALSE(confirm->activeSelf());
}

TEST(Dialogs, OpeningTheConfirmationDoesNotPauseTheMatch) {
  Game g(4);
  // With all tokens in the yard a 3 moves nothing, so the routine must pass to BLUE by itself
  // while the dialog is open.
  g.engine().forcedDraws().values.push_back(3);
  g.press("DiceRoll");
  g.press("ExitMethod");
  g.settle();
  EXPECT_EQ(g.gs().playerTurn, "BLUE");  // the roll's routine ran and passed
  EXPECT_TRUE(g.gs().confirmScreen->activeSelf());
}

// throughConfirm selects which dialog holds the button, because that dialog has to be visible for
// the tap to be delivered.
struct LoadCase {
  const char* op;
  bool throughConfirm;
  const char* scene;
};

class DialogLoads : public ::testing::TestWithParam<LoadCase> {};

TEST_P(DialogLoads, ClickFirstThenTheSceneAtTheEndOfTheFrame) {
  const LoadCase& k = GetParam();
  Game g(3);
  (k.throughConfirm ? g.gs().confirmScreen : g.gs().gameCompletedScreen)->setActive(true);
  g.clearEvents();
  // The press doesn't advance the frame, so the old scene can be checked before the step carries
  // out the load.
  ASSERT_EQ(g.engine().press(k.op), plat::Engine::TapResult::Delivered);
  EXPECT_EQ(g.scene().name(), "Crossboard");  // still the board until the frame ends
  g.engine().step();
  EXPECT_EQ(g.scene().name(), k.scene);
  const auto& ev = g.engine().events();
  ASSERT_GE(ev.size(), 3u);
  EXPECT_EQ(ev[0].kind, Kind::Tap);
  EXPECT_EQ(ev[1].kind, Kind::Sound);
  EXPECT_EQ(ev[1].text, "buttonAudioSource");
  EXPECT_EQ(ev[2].kind, Kind::Load);
  EXPECT_EQ(ev[2].text, k.scene);
}

INSTANTIATE_TEST_SUITE_P(Buttons, DialogLoads,
                         ::testing::Values(LoadCase{"yesMethod", true, "Main Menu"},
                                           LoadCase{"yesGameCompleted", false, "Crossboard"},
                                           LoadCase{"noGameCompleted", false, "Main Menu"}),
                         [](const auto& row) { return std::string(row.param.op); });

TEST(Dialogs, PlayAgainKeepsThePlayerCountAndStartsAFreshMatch) {
  Game g(3);
  // A token on the ring, a full house and a mover's name are left behind to show that none of them
  // reaches the next match. The player count is class-wide and does survive.
  g.place("yellowPlayerI", 4);
  g.gs().colours[cb::RED].houseCount = 4;
  g.gs().currentPlayerName = "YELLOW PLAYER I";
  g.gs().gameCompletedScreen->setActive(true);
  g.press("yesGameCompleted");
  // Fetched after the press, because the load builds a new GameScript and a reference taken
  // earlier would belong to the old scene.
  cb::GameScript& fresh = g.gs();
  EXPECT_EQ(cb::MainMenuScript::howManyPlayers, 3);
  // YELLOW is the opening turn with three players, not RED.
  EXPECT_EQ(fresh.playerTurn, "YELLOW");
  EXPECT_FALSE(fresh.tokens[4].object->activeSelf());  // green hidden again
  EXPECT_EQ(fresh.tokens[12].steps, 0);
  EXPECT_EQ(fresh.colours[cb::RED].houseCount, 0);
  EXPECT_EQ(fresh.currentPlayerName, "none");
  EXPECT_EQ(g.landing("yellowPlayerI"), "none");
  EXPECT_FALSE(fresh.gameCompletedScreen->activeSelf());
}

// Each hand-over that finds the match ended starts its own routine, and the routines don't cancel
// each other.
TEST(Dialogs, EveryStartOfTheRoutineShowsTheSameScreen) {
  Game g(2);
  g.gs().colours[cb::GREEN].houseCount = 4;
  g.handOver();
  g.engine().advance(10);
  g.handOver();  // the end repeats in a later hand-over
  EXPECT_EQ(g.scene().routines().size(), 2u);
  // At 30 frames a second the wait of 1.5 s is 45 frames. The first routine has now had 50 and is
  // done; the second has had 40 and is still waiting.
  g.engine().advance(40);
  EXPECT_TRUE(g.gs().gameCompletedScreen->activeSelf());  // the first, 1.5 s after it started
  EXPECT_EQ(g.scene().routines().size(), 1u);
  g.settle();
  EXPECT_TRUE(g.gs().gameCompletedScreen->activeSelf());
}

// A routine belongs to the scene that started it. The 90 frames are 3 s, twice its wait, so a
// surviving routine would have resumed by then.
TEST(Dialogs, LeavingDuringTheWaitEndsTheRoutine) {
  Game g(2);
  g.gs().colours[cb::RED].houseCount = 4;
  g.handOver();
  g.gs().confirmScreen->setActive(true);
  g.press("yesMethod");
  EXPECT_EQ(g.scene().name(), "Main Menu");
  g.engine().advance(90);  // nothing of the board scene may resume
  EXPECT_FALSE(g.engine().busy());
}

}  // namespace
