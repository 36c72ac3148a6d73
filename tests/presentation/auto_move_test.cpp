// The lone-move aid: a lone choice moves by itself after its pause, through the tap gate and the
// recording; two choices, the switch off or an open dialog move nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include <unistd.h>

#include "app/driver/board.h"
#include "app/driver/dump.h"
#include "app/driver/recorder.h"
#include "app/driver/script.h"
#include "app/driver/toolkit.h"
#include "match/game_script.h"
#include "presentation/auto_move_script.h"

namespace {

constexpr int64_t kPauseFrames = 18;  // 0.6 s

// Runs the real game with the aid on or off and drives it by script lines. The engine lives on
// between calls of run, so a test can stop at a chosen frame, look at the board and go on.
class Aid {
 public:
  explicit Aid(bool on) : game_(config(), {}, on), e_(*game_) { e_.start(); }

  // A failed assertion here ends only this helper, not the test that called it. The script's
  // ordinary output is dropped and its errors are shown with the failure.
  void run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    driver::ScriptRunner runner(e_, out, err, {});
    ASSERT_EQ(runner.run(in), 0) << err.str();
  }
  // Rolls the value and steps on until the rules have offered the tokens (or passed).
  void rollAndOffer(int value) {
    run("dice " + std::to_string(value) + "\npress DiceRoll\n");
    // Single steps stop the loop on the very frame in which a token first takes taps, so the pause
    // can be counted from there. It also ends when no routine is waiting or the roll has been
    // cleared, as when no token can move.
    while (e_.nextRoutineFrame() != INT64_MAX && game().selectDiceNumAnimation != 0 &&
           !anyOffered())
      e_.step();
  }
  bool anyOffered() {
    for (const auto& t : game().tokens)
      if (t.button.object->button->takesTaps()) return true;
    return false;
  }
  // The lone red token I, on square 10 with a 3 rolled, moves in exactly that many frames.
  void expectMoveIn(int64_t frames) {
    // With 18 frames, 17 must leave the token on 10 and the 18th must bring its count to 13 at
    // once, before the move has been played out. Call it on the frame where the pause begins, or
    // the count is off.
    e_.advance(frames - 1);
    EXPECT_EQ(steps(0), 10) << "it waits its pause";
    EXPECT_TRUE(game().tokens[0].border->activeSelf()) << "ringed all the while";
    e_.advance(1);
    EXPECT_EQ(steps(0), 13) << "then moves by the value rolled";
  }
  // Found anew in the current scene at each call, so no pointer to the script of an unloaded scene
  // is kept.
  cb::GameScript& game() { return *driver::findGameScript(*e_.scene()); }
  int32_t steps(int token) { return game().tokens[size_t(token)].steps; }
  int tokenTaps() {
    // The match is by case: redPlayerI_UI contains "Player", two_player does not. Tests clear the
    // events first to count only the taps of the turn they look at.
    return int(std::count_if(e_.events().begin(), e_.events().end(), [](const plat::Event& ev) {
      return ev.kind == plat::Event::Kind::Tap && ev.text.find("Player") != std::string::npos;
    }));
  }
  std::string switchText() { return driver::buttonFor(*e_.scene(), "toggleAutoMove")->visual.text; }
  plat::Engine& engine() { return e_; }

 private:
  static plat::EngineConfig config() {
    plat::EngineConfig cfg;
    cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
    // A fixed seed gives each Aid the same start, which the replay test needs for its second
    // engine.
    cfg.seed = 7;
    return cfg;
  }
  // Declared before the reference below, which is bound to the engine inside it.
  driver::GameEngine game_;
  plat::Engine& e_;
};

constexpr int kRedI = 0, kRedII = 1;

TEST(AutoMove, ALoneChoiceMovesByItselfAfterItsPauseAndNotBefore) {
  Aid a(true);
  a.run("press two_player\nplace redPlayerI 10\n");
  EXPECT_EQ(a.switchText(), "Auto-move: on");
  a.engine().events().clear();
  a.rollAndOffer(3);
  ASSERT_TRUE(a.game().tokens[kRedI].border->activeSelf()) << "the lone token is ringed";
  a.expectMoveIn(kPauseFrames);
  // The count changes when the move starts; the turn passes on only after the move has been played
  // out.
  a.run("settle\n");
  EXPECT_EQ(a.tokenTaps(), 1) << "one tap, recorded as a player's";
  EXPECT_EQ(a.game().playerTurn, "GREEN");
}

struct StillCase {
  // Becomes part of the test's name, so it has to be unique and made of letters and digits.
  const char* name;
  bool on;
  const char* before;  // script lines after the board loads
  bool offPause;       // switch the aid off during the pause
};

class NothingMoves : public ::testing::TestWithParam<StillCase> {};

TEST_P(NothingMoves, TheTokensWaitForAPlayer) {
  const StillCase& c = GetParam();
  Aid a(c.on);
  a.run(std::string("press two_player\nplace redPlayerI 10\n") + c.before);
  a.engine().events().clear();
  a.rollAndOffer(3);
  // Without an offered token the checks below would pass for the wrong reason.
  ASSERT_TRUE(a.anyOffered());
  // 0.3 s is 9 frames, half of the pause, so the aid is already waiting when it is switched off.
  if (c.offPause) a.run("wait 0.3\npress toggleAutoMove\n");
  a.run("wait 5\n");
  EXPECT_EQ(a.steps(kRedI), 10);
  EXPECT_EQ(a.tokenTaps(), 0);
  EXPECT_TRUE(a.game().tokens[kRedI].button.object->button->takesTaps());
  // The tokens standing still for 5 s could also mean a longer delay; no routine frame ahead shows
  // that no move is pending.
  EXPECT_EQ(a.engine().nextRoutineFrame(), INT64_MAX) << "nothing waits to act";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NothingMoves,
    ::testing::Values(StillCase{"TwoChoices", true, "place redPlayerII 20\n", false},
                      StillCase{"OffAsTheDriverStarts", false, "", false},
                      StillCase{"SwitchedOff", true, "press toggleAutoMove\n", false},
                      StillCase{"SwitchedOffInThePause", true, "", true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(AutoMove, SwitchedOnWhileALoneTokenWaitsItMovesAfterAPause) {
  Aid a(false);
  a.run("press two_player\nplace redPlayerI 10\n");
  EXPECT_EQ(a.switchText(), "Auto-move: off");
  a.rollAndOffer(3);
  // 60 frames, more than three pauses, show that the token waits because the aid is off.
  a.run("wait 2\n");
  ASSERT_EQ(a.steps(kRedI), 10);
  a.run("press toggleAutoMove\n");  // the press takes a frame of its own, the pause's first
  EXPECT_EQ(a.switchText(), "Auto-move: on");
  a.expectMoveIn(kPauseFrames);
}

TEST(AutoMove, APlayersTapInThePauseIsTheOnlyMove) {
  Aid a(true);
  a.run("press two_player\nplace redPlayerI 10\n");
  a.engine().events().clear();
  a.rollAndOffer(3);
  // The tap falls in the middle of the pause. If the aid still acted afterwards, the count of taps
  // would be 2.
  a.run("wait 0.3\npress redPlayerI_UI\nsettle\n");
  EXPECT_EQ(a.steps(kRedI), 13);
  EXPECT_EQ(a.tokenTaps(), 1);
}

TEST(AutoMove, AnOpenDialogKeepsItFromTheTokenUntilItCloses) {
  Aid a(true);
  a.run("press two_player\nplace redPlayerI 10\n");
  a.rollAndOffer(3);
  a.run("press ExitMethod\nwait 3\n");
  EXPECT_EQ(a.steps(kRedI), 10) << "the dialog's backdrop keeps the aid's tap as a finger's";
  EXPECT_EQ(a.engine().nextRoutineFrame(), INT64_MAX) << "and it does not try again by itself";
  a.run("press noMethod\n");
  // Closing the dialog starts a whole new pause; the time spent before and behind the dialog
  // doesn't count.
  a.expectMoveIn(kPauseFrames);
}

TEST(AutoMove, TheSwitchHoldsForTheRestOfTheRunOnEveryScene) {
  Aid a(true);
  // The switch is pressed on the board and then read in the menu and on a new board, so its
  // setting has to outlive two scene loads.
  a.run("press two_player\npress toggleAutoMove\npress ExitMethod\npress yesMethod\n");
  ASSERT_EQ(a.engine().scene()->name(), "Main Menu");
  EXPECT_EQ(a.switchText(), "Auto-move: off");
  a.run("press two_player\nplace redPlayerI 10\n");
  EXPECT_EQ(a.switchText(), "Auto-move: off");
  a.rollAndOffer(3);
  a.run("wait 3\n");
  EXPECT_EQ(a.steps(kRedI), 10);
  a.run("load \"Main Menu\"\npress toggleAutoMove\npress two_player\nplace redPlayerI 10\n");
  EXPECT_EQ(a.switchText(), "Auto-move: on");
  a.rollAndOffer(3);
  a.run("wait 1\n");
  EXPECT_EQ(a.steps(kRedI), 13);
}

nlohmann::json state(plat::Engine& e) {
  auto j = nlohmann::json::parse(driver::dumpState(e));
  // These parts tell how the run went, not how the board stands at the end, so they are left out
  // of the state.
  for (const char* k : {"events", "log", "sounds"}) j.erase(k);
  return j;
}

TEST(AutoMove, AMatchRecordedWithLoneMovesReplaysToTheSameDumpWithoutTheAid) {
  char name[] = "/tmp/crossboard-lone-XXXXXX";
  // mkstemp writes the chosen name over the X's, so the array must be writable. The descriptor is
  // closed at once because the recorder opens the file by name.
  close(mkstemp(name));
  nlohmann::json played;
  int lone = 0;
  {
    Aid a(true);
    // Declared after the engine it listens to, so it is destroyed first.
    app::Recorder rec(a.engine(), name);
    ASSERT_TRUE(rec.ok());
    a.run("press two_player\n");
    // Set on the engine directly, not by a script line, so the replay can learn of these values
    // only from the recording.
    a.engine().forcedDraws().values = {6, 6, 3, 5, 6, 2, 4, 1};
    for (int turn = 0; turn < 60; ++turn) {
      a.run("press DiceRoll\nwait 1\n");
      // Where two or more may move, the first of them; the aid plays the lone ones.
      std::vector<std::string> offered;
      for (const auto& t : a.game().tokens)
        if (t.button.object->shown() && t.button.object->button->takesTaps())
          offered.push_back(t.button.object->button->operation);
      lone += offered.size() == 1;
      // A lone token is never pressed here, so its move can come only from the aid.
      if (offered.size() > 1) a.run("press " + offered.front() + "\n");
      a.run("settle\n");
    }
    played = state(a.engine());
    ASSERT_TRUE(rec.finish());
  }
  EXPECT_GT(lone, 5) << "the aid played lone choices";
  // The aid is off, so the lone moves have to come from the recorded taps; with it on, a missing
  // tap could go unnoticed.
  Aid replay(false);
  std::ifstream in(name);
  std::stringstream script;
  script << in.rdbuf();
  replay.run(script.str());
  std::remove(name);
  auto b = state(replay.engine());
  // Equal frames show that the replay took the same time; comparing part by part tells which one
  // differs.
  EXPECT_EQ(played["frame"], b["frame"]);
  EXPECT_EQ(played["fields"], b["fields"]);
  EXPECT_EQ(played["objects"], b["objects"]);
  EXPECT_EQ(played["buttons"], b["buttons"]);
}

}  // namespace
