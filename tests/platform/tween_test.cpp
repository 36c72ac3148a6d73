// Tweens: durations from speed, eased positions, route length and end, completion once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/support/fixture.h"
#include "platform/tween.h"

using fixture::World;

namespace {

// A runner at (-150, 0) and four squares it can walk through, 50 units apart.
std::string board(const std::string& ease, const std::string& path) {
  // Both arguments are pasted into the JSON as they are: ease is a bare word that lands inside
  // quotes, path is a whole JSON array with its own brackets and quotes. The probe's target is the
  // runner itself, so the object that carries the probe is also the one that moves.
  return fixture::scene(
      "Track",
      R"({"id": "a1", "name": "A1", "tag": "area", "position": [-100, 0], "trigger": {"size": [20, 20]}},
         {"id": "a2", "name": "A2", "tag": "area", "position": [-50, 0], "trigger": {"size": [20, 20]}},
         {"id": "a3", "name": "A3", "tag": "area", "position": [0, 0], "trigger": {"size": [20, 20]}},
         {"id": "a4", "name": "A4", "tag": "area", "position": [0, 50], "trigger": {"size": [20, 20]}},
         {"id": "runner", "position": [-150, 0], "trigger": {"size": [6, 6]}, "size": [20, 20],
          "components": [{"type": "Probe", "fields": {"target": "runner", "text": ")" +
          ease + R"(", "path": )" + path + R"(}}]},
         {"id": "go", "size": [40, 40], "button": {"operation": "Probe.Go"}},
         {"id": "load", "size": [40, 40], "position": [100, 0], "button": {"operation": "Probe.Load"}})");
}

const std::string kOther = fixture::scene("Other", "");

// The world has to be declared before the engine: members are built in order and destroyed in
// reverse, so the engine is made from a finished world and is gone before it.
struct TrackRun {
  World world;
  std::unique_ptr<plat::Engine> e;
  TrackRun(const std::string& ease, const std::string& path)
      : world({{"Track", board(ease, path)}, {"Other", kOther}}), e(world.engine()) {}
  fixture::Probe& probe() { return fixture::probe(*e, "runner"); }
  // Looked up by id at each call, so it may be used only while Track is the loaded scene.
  plat::Vec3 pos() { return e->scene()->findById("runner")->position(); }
};

TEST(Tween, PointFormTakesDistanceOverSpeedAndLandsExactly) {
  TrackRun r("linear", R"(["a1"])");
  ASSERT_EQ(r.e->press("Go"), plat::Engine::TapResult::Delivered);
  // 50 units at 125 a second: 0.4 s, 12 frames. Linear: 1/12 of the way per frame.
  r.e->step();
  EXPECT_NEAR(r.pos().x, -150 + 50.0 / 12, 1e-3);
  // Ten more steps make eleven of the twelve, so the runner is one frame short of the end.
  for (int i = 0; i < 10; ++i) r.e->step();
  EXPECT_EQ(r.probe().done, 0);
  r.e->step();
  // Compared exactly: the last step has to put the runner on the point itself, not on a sum of
  // rounded steps.
  EXPECT_EQ(r.pos(), (plat::Vec3{-100, 0, 0}));
  EXPECT_EQ(r.probe().done, 1);
  r.e->advance(60);
  EXPECT_EQ(r.probe().done, 1) << "completion comes once";
}

TEST(Tween, UnknownEaseWarnsAndFallsBackToExponentialEaseOut) {
  TrackRun r("elastic", R"(["a1"])");
  r.e->press("Go");
  auto log = fixture::logLines(*r.e);
  // Exactly one line: the warning comes once for the tween, not at each step.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("unknown ease \"elastic\""), std::string::npos) << log[0];
  for (int k = 1; k <= 3; ++k) {
    r.e->step();
    double t = k / 12.0;
    // At frame 1, t is 1/12 and 2^(-10/12) is about 0.561, so the runner is already near -128.06,
    // where a linear tween would be at -145.83.
    EXPECT_NEAR(r.pos().x, -150 + 50 * (1 - std::pow(2.0, -10 * t)), 1e-3) << "frame " << k;
  }
}

TEST(Tween, PathFormFollowsTheCurveAndEndsWithinAThousandthOfTheRoute) {
  TrackRun r("elastic", R"(["a1", "a2", "a3", "a4"])");
  // The test builds the same route by hand: the runner's starting place comes first, then the four
  // squares, joined by a curve.
  plat::Route route({{-150, 0, 0}, {-100, 0, 0}, {-50, 0, 0}, {0, 0, 0}, {0, 50, 0}}, true);
  // Three straight segments and a corner: a little over 200 units.
  EXPECT_GT(route.length(), 200.0);
  EXPECT_LT(route.length(), 206.0);
  // A length of 203 would take 48.72 frames, so 49. Taking off 1e-9 keeps a length that divides
  // evenly, such as 200 for 48 frames, from being rounded up to one more by a floating-point
  // remainder.
  int frames = int(std::ceil(route.length() / 125.0 * 30 - 1e-9));
  r.e->press("Go");
  r.e->advance(frames - 1);
  EXPECT_EQ(r.probe().done, 0);
  r.e->advance(1);
  EXPECT_EQ(r.probe().done, 1);
  plat::Vec3 end = r.pos();
  // The fallback ease ends at 1 - 2^-10, so 1/1024 of the route is left, about 0.2 units here.
  // That is more than nothing and just under the thousandth allowed below.
  double miss = (end - plat::Vec3{0, 50, 0}).length();
  EXPECT_GT(miss, 0.0) << "the eased progress stops short of 1";
  EXPECT_LT(miss, route.length() / 1000.0);
}

TEST(Tween, ACurveThroughTwoPointsIsTheStraightLine) {
  plat::Route r({{0, 0, 0}, {40, 0, 0}}, true);
  EXPECT_NEAR(r.length(), 40.0, 1e-6);
  EXPECT_NEAR(r.at(0.5).x, 20.0, 1e-4);
  EXPECT_NEAR(r.at(0.5).y, 0.0, 1e-6);
}

TEST(Tween, CompletionNeverReachesAnUnloadedScene) {
  TrackRun r("linear", R"(["a1", "a2", "a3"])");
  // The probe's text serves twice: Go takes it as the ease, Load as the scene to open. Go
  // therefore warns of an unknown ease here, which does no harm, as the log is searched only for
  // "done".
  r.probe().text = "Other";
  // The counter is static and runs on through all tests in the process, so only the difference
  // means anything.
  int destroyedBefore = fixture::Probe::destroyed;
  r.e->press("Go");
  r.e->step();
  r.e->press("Load");
  r.e->step();  // the load happens at the end of this frame
  EXPECT_EQ(r.e->scene()->name(), "Other");
  EXPECT_EQ(fixture::Probe::destroyed, destroyedBefore + 1);
  EXPECT_FALSE(r.e->busy());
  // The route of 150 units would have taken 1.2 s, or 36 frames, so 120 frames go well past the
  // moment of completion.
  r.e->advance(120);
  // The probe went with its scene and its counter can't be read any more, so the log is where a
  // late completion would show.
  for (auto& line : fixture::logLines(*r.e)) EXPECT_NE(line, "done");
}

TEST(Tween, CompletionWithoutSuchOperationDoesNothing) {
  World w({{"T", fixture::scene("T", R"(
      {"id": "runner", "components": [{"type": "Probe", "fields": {"target": "runner", "path": ["p"]}}]},
      {"id": "p", "position": [10, 0]},
      {"id": "go", "size": [10, 10], "button": {"operation": "Probe.Go"}})")}});
  auto e = w.engine();
  auto& p = fixture::probe(*e, "runner");
  // Complete on an object without components.
  plat::TweenRequest req;
  req.target = e->scene()->findById("runner");
  req.points = {{10, 0, 0}};
  req.speed = 125;
  req.complete = "Done";
  // The runner has a probe and p has none. The count on the runner's probe must stay 0, which
  // shows that the completion isn't passed to the moving object instead.
  req.completeTarget = e->scene()->findById("p");
  e->tween(req);
  e->advance(30);
  EXPECT_EQ(p.done, 0);
  EXPECT_EQ(req.target->position(), (plat::Vec3{10, 0, 0}));
  EXPECT_FALSE(e->busy());
}

// Points a tween reached are kept by route and read by later tweens on it: every step must still
// be the route at the eased progress of that tween's own speed and ease, bit for bit.
TEST(Tween, TweensOnOneRouteEachFollowTheirOwnSpeedAndEase) {
  World w({{"T", fixture::scene("T", R"({"id": "runner", "position": [-150, 0]})")}});
  auto e = w.engine();
  plat::Object& runner = *e->scene()->findById("runner");
  const plat::Vec3 start{-150, 0, 0};
  const std::vector<plat::Vec3> corner = {{-100, 0, 0}, {-50, 0, 0}, {0, 50, 0}};
  struct Run {
    std::vector<plat::Vec3> points;
    float speed;
    const char* ease;
  };
  // The order matters: a repeated row can read the points its forerunner left, a row with another
  // speed or ease must not be misled by them, and the last row returns to the first corner setting
  // after a different one came between.
  const Run runs[] = {
      {{{50, 0, 0}}, 125, "outExpo"}, {{{50, 0, 0}}, 125, "outExpo"}, {{{50, 0, 0}}, 60, "outExpo"},
      {{{50, 0, 0}}, 125, "linear"},  {corner, 125, "outExpo"},       {corner, 125, "outExpo"},
      {corner, 90, "outQuad"},        {corner, 125, "outExpo"},
  };
  for (const Run& run : runs) {
    // A tween's route begins where its object stands, so each run has to start from the same place
    // to share a route with the others.
    runner.setPosition(start);
    std::vector<plat::Vec3> pts = {start};
    pts.insert(pts.end(), run.points.begin(), run.points.end());
    const plat::Route route(pts, run.points.size() >= 2);
    const double duration = route.length() / double(run.speed);
    const plat::EaseFn ease = plat::findEase(run.ease);
    plat::TweenRequest req;
    req.target = &runner;
    req.points = run.points;
    req.speed = run.speed;
    req.ease = run.ease;
    e->tween(req);
    double elapsed = 0;
    // The loop leaves out the last step, which ends the tween. For 200 units at 125 the duration
    // is 1.6 s, or 48 steps, and 47 are compared; the 1e-9 keeps rounding in the sum from letting
    // the 48th in.
    for (int k = 1; elapsed + plat::kStep + 1e-9 < duration; ++k) {
      e->step();
      // Added up step by step, because k * kStep can round differently in the last bit and the
      // comparison below is exact.
      elapsed += plat::kStep;
      ASSERT_EQ(runner.position(), route.at(ease(elapsed / duration)))
          << run.ease << " at " << run.speed << ", step " << k;
    }
    // One step ends the tween and one is to spare, so the next run starts with nothing moving.
    e->advance(2);
    ASSERT_FALSE(e->busy());
  }
}

TEST(Tween, ExactExp2MatchesTheLibraryOverTheEasedRange) {
  for (double x = -10; x <= 0; x += 0.37) EXPECT_NEAR(plat::exactExp2(x), std::exp2(x), 1e-15);
  // This is the value at the end of the exponential ease, where t is 1, and it has to be exact.
  EXPECT_EQ(plat::exactExp2(-10), 1.0 / 1024);
}

// The four-lane ease must give the very bits of the one-value ease, or replays would drift.
TEST(Tween, FourLaneEaseGivesTheSameBitsAsTheSingleEase) {
  std::vector<double> ts = {0, 1e-12, 0.5, 0.999999999, 1, 1.5, 1.0 / 3, 7.0 / 30};
  // With the eight above this makes 408 values, so the groups of four leave none over. The last
  // two, 398/397 and 399/397, lie past the end of the ease.
  for (int i = 0; i < 400; ++i) ts.push_back(i / 397.0);
  for (size_t i = 0; i + 4 <= ts.size(); i += 4) {
    double out[4];
    plat::easeOutExpo4(&ts[i], out);
    for (size_t k = 0; k < 4; ++k) {
      const double one = plat::easeOutExpo(ts[i + k]);
      // Bytes are compared because == takes 0.0 and -0.0 for equal and would miss a difference in
      // sign.
      EXPECT_EQ(std::memcmp(&out[k], &one, sizeof one), 0) << "t = " << ts[i + k];
    }
  }
}

}  // namespace
