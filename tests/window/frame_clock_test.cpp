// Real-time pacing and input mapping, with time and pixels given by hand (no window needed).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/backend/frame_clock.h"
#include "platform/backend/input.h"
#include "platform/engine.h"
#include "window/support/display.h"

namespace {

// Gives plat::FrameClock hand-picked times in seconds and plat::tapAtPixels hand-picked pixels,
// and checks the engine steps, sleeps, draws and taps that follow. A Rig starts an engine on a
// small fixture scene, and its Mover supplies the work: counters for taps, a tween, and a routine
// that starts the tween half a second later. The clock is told the present time with each call and
// steps the engine itself, so a test's numbers depend on the calls before them.
struct Mover : plat::Component {
  int taps = 0, rolls = 0;
  void operations(plat::Operations& ops) override {
    ops.op("Hit", [this] { ++taps; });
    ops.op("DiceRoll", [this] { ++rolls; });
    ops.op("Go", [this] { glide(); });
    ops.routine("Later", [this] { return plat::Routine{0.5f, [this] { glide(); }}; });
  }
  // Two seconds are 60 steps at thirty a second, far more than a test lets run once the tween has
  // begun, so it is still busy when checked.
  void glide() {
    plat::TweenRequest t;
    t.target = &object();
    t.points = {{100, 0, 0}};
    t.time = 2;
    engine().tween(t);
  }
};

struct Rig {
  wtest::FixtureAssets assets{R"([
    {"id": "m", "position": [0, 0], "size": [40, 40], "components": [{"type": "Mover"}],
     "button": {"operation": "Mover.Hit"}},
    {"id": "roll", "position": [0, 150], "size": [40, 40], "button": {"operation": "Mover.DiceRoll"}}
  ])"};
  plat::ComponentRegistry registry;
  std::unique_ptr<plat::Engine> engine;
  Mover* mover = nullptr;
  Rig() {
    registry.add("Mover", [] { return std::make_unique<Mover>(); });
    plat::EngineConfig cfg;
    cfg.assetsDir = assets.dir();
    engine = std::make_unique<plat::Engine>(registry, cfg);
    engine->start();
    mover = engine->scene()->objects().front().component<Mover>();
  }
  void go() { mover->invoke(mover->findOperation("Go")); }
  bool tweening() const { return engine->scene()->tweens().busy(); }
};

TEST(FrameClock, IdleStretchesAreCaughtUpAtOnce) {
  Rig rig;
  plat::FrameClock clock(0);
  EXPECT_EQ(clock.advance(*rig.engine, 10.0), 300);
  EXPECT_EQ(rig.engine->frame(), 300);
  // Half a step runs nothing but is kept: the call at a whole step past 10.0 then finds one step
  // due.
  EXPECT_EQ(clock.advance(*rig.engine, 10.0 + plat::kStep * 0.5), 0);
  EXPECT_EQ(clock.advance(*rig.engine, 10.0 + plat::kStep), 1);
}

TEST(FrameClock, WhileATweenRunsGameTimeSlowsInsteadOfSkipping) {
  Rig rig;
  plat::FrameClock clock(0);
  rig.go();
  // One second is 30 steps; with the tween busy 4 run and the other 26 are dropped for good, so
  // the next call, one step later, runs 1 and not 27.
  EXPECT_EQ(clock.advance(*rig.engine, 1.0), plat::FrameClock::kMaxStepsPerFrame);
  EXPECT_EQ(rig.engine->frame(), 4);
  EXPECT_EQ(clock.droppedSteps(), 26);
  EXPECT_LT(clock.backlog(), plat::kStep);
  EXPECT_EQ(clock.advance(*rig.engine, 1.0 + plat::kStep), 1);
  EXPECT_TRUE(rig.tweening());
}

TEST(FrameClock, ARoutineThatStartsATweenEndsTheIdleJump) {
  Rig rig;
  plat::FrameClock clock(0);
  rig.engine->startRoutine(*rig.mover, "Later");  // due 15 frames on
  // 300 steps are due and nothing moves at first, so the clock jumps ahead; the routine starts the
  // tween near frame 15 and the cap of 4 steps applies from there, ending at frame 20 at the
  // latest.
  clock.advance(*rig.engine, 10.0);
  EXPECT_TRUE(rig.tweening()) << "the tween must be shown, not run out unseen";
  EXPECT_GE(rig.engine->frame(), 15);
  EXPECT_LE(rig.engine->frame(), 15 + 1 + plat::FrameClock::kMaxStepsPerFrame);
}

TEST(FrameClock, SleepsUntilSomethingIsDue) {
  Rig rig;
  plat::FrameClock clock(0);
  clock.advance(*rig.engine, 1.0);
  EXPECT_EQ(clock.sleepFor(*rig.engine, 1.0, false, 30), plat::FrameClock::kForever);

  rig.engine->startRoutine(*rig.mover, "Later");
  EXPECT_NEAR(clock.sleepFor(*rig.engine, 1.0, false, 30), 0.5, plat::kStep);
  EXPECT_NEAR(clock.sleepFor(*rig.engine, 1.2, false, 30), 0.3, plat::kStep);

  rig.go();
  EXPECT_LE(clock.sleepFor(*rig.engine, 1.0, false, 30), plat::kStep);
  EXPECT_GE(clock.sleepFor(*rig.engine, 1.0, false, 30), 0.0);
}

// Work asked for between steps (a tap's scene load or quit, an object shown or hidden) must reach
// the screen by itself: nothing else wakes the loop until the player touches something again.
TEST(FrameClock, WorkAskedForBetweenStepsWakesTheLoop) {
  enum What { Load, Quit, Hide };
  for (What what : {Load, Quit, Hide}) {
    SCOPED_TRACE(what);
    Rig rig;
    plat::FrameClock clock(0);
    clock.advance(*rig.engine, 1.0);
    // Uses up the redraw left by the start of the scene and notes a draw, so that the loop has
    // nothing to wait for before the work is asked for.
    rig.engine->takeDirty();
    clock.drew(1.0);
    ASSERT_EQ(clock.sleepFor(*rig.engine, 1.01, false, 30), plat::FrameClock::kForever);
    if (what == Hide) {
      rig.mover->object().setActive(false);
      EXPECT_TRUE(rig.engine->takeDirty()) << "hidden but never drawn";
      continue;
    }
    if (what == Load) rig.engine->loadScene("Fixture");
    if (what == Quit) rig.engine->quit();
    const double wait = clock.sleepFor(*rig.engine, 1.01, false, 30);
    EXPECT_LE(wait, plat::kStep);
    if (what == Quit) continue;
    clock.advance(*rig.engine, 1.01 + wait);
    EXPECT_EQ(rig.engine->sceneLoads(), 2);
    EXPECT_TRUE(rig.engine->takeDirty());
    clock.advance(*rig.engine, 1.2);
    EXPECT_EQ(clock.sleepFor(*rig.engine, 1.2, false, 30), plat::FrameClock::kForever)
        << "a still screen again costs nothing";
  }
}

TEST(FrameClock, DrawsOnlyChangesAndAtMostThirtyTimesASecond) {
  Rig rig;
  plat::FrameClock clock(0);
  clock.advance(*rig.engine, 1.0);
  EXPECT_FALSE(clock.drawDue(1.0, false, 30));
  EXPECT_TRUE(clock.drawDue(1.0, true, 30));
  clock.drew(1.0);
  EXPECT_FALSE(clock.drawDue(1.01, true, 30));
  // The draw at 1.0 holds the next one back until about 1.033, so a little over 0.023 is left to
  // wait at 1.01.
  const double wait = clock.sleepFor(*rig.engine, 1.01, true, 30);
  EXPECT_GT(wait, 0.0);
  EXPECT_LT(wait, 1.0 / 30);
  EXPECT_TRUE(clock.drawDue(1.0 + 1.0 / 30, true, 30));
  EXPECT_TRUE(clock.drawDue(1.0 + 1.0 / 30, true, -1)) << "engine default is 30";
}

TEST(Input, PointerPixelsGoThroughTheLetterbox) {
  Rig rig;
  struct Case {
    int fbW, fbH;
    float x, y;
    bool inBand;
    plat::Engine::TapResult result;
  };
  using R = plat::Engine::TapResult;
  // The fixture's screen is 200 by 400. In 300x1200 it is drawn 300 by 600 from y = 300, so y =
  // 100 is in the band, and 150 + 37.5 lies 25 units from the centre of a button that reaches 20.
  const std::vector<Case> cases{
      {600, 400, 300, 200, false, R::Delivered},  // bands of 200 px left and right
      {600, 400, 100, 200, true, R::Missed},
      {600, 400, 330, 200, false, R::Missed},
      {300, 1200, 150, 600, false, R::Delivered},  // scale 1.5, bands above and below
      {300, 1200, 150, 100, true, R::Missed},
      {300, 1200, 150 + 1.5f * 25, 600, false, R::Missed},
  };
  int delivered = 0;
  for (const Case& c : cases) {
    const auto got = plat::tapAtPixels(*rig.engine, c.fbW, c.fbH, c.x, c.y);
    // A pixel in a band gives no result at all, not Missed, so the result in those rows is not
    // compared.
    if (c.inBand) {
      EXPECT_FALSE(got.has_value()) << c.fbW << "x" << c.fbH << " at " << c.x << "," << c.y;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << c.fbW << "x" << c.fbH << " at " << c.x << "," << c.y;
    EXPECT_EQ(*got, c.result) << c.fbW << "x" << c.fbH << " at " << c.x << "," << c.y;
    delivered += c.result == R::Delivered ? 1 : 0;
  }
  EXPECT_EQ(rig.mover->taps, delivered);
}

}  // namespace
