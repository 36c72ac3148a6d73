// Trigger contacts through the engine's contact grid agree with checking every pair: near cell
// edges, at exactly half the summed sizes, outside the grid, hidden, and with an area too large
// for the grid.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/support/fixture.h"

using fixture::World;

namespace {

// A 6 x 6 block of areas, areas outside the grid, at its edge and across cell lines from where
// the runner stops, and a runner that reports contacts.
std::string field(bool withHugeArea) {
  std::string objects;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      objects += "{\"id\": \"a" + std::to_string(y * 6 + x) + "\", \"tag\": \"area\", " +
                 "\"position\": [" + std::to_string(x * 30 - 75) + ", " +
                 std::to_string(y * 30 - 75) + "], \"trigger\": {\"size\": [20, 20]}},";
  objects += R"({"id": "far1", "tag": "area", "position": [3000, 0], "trigger": {"size": [20, 20]}},
    {"id": "far2", "tag": "area", "position": [-1500, 1500], "trigger": {"size": [20, 20]}},
    {"id": "edge", "tag": "area", "position": [1020, -1020], "trigger": {"size": [20, 20]}},
    {"id": "left", "tag": "area", "position": [-33, 200], "trigger": {"size": [20, 20]}},
    {"id": "low", "tag": "area", "position": [200, -33], "trigger": {"size": [20, 20]}},
    {"id": "lone", "tag": "area", "position": [60, 300], "trigger": {"size": [20, 20]}},)";
  if (withHugeArea)
    objects +=
        R"({"id": "huge", "tag": "area", "position": [0, 600], "trigger": {"size": [2600, 40]}},)";
  objects += R"({"id": "runner", "position": [-400, -400], "trigger": {"size": [8, 8]},
                 "components": [{"type": "Probe"}]})";
  return fixture::scene("Field", objects);
}

bool overlapping(const plat::Object& a, const plat::Object& b) {
  if (!a.shown() || !b.shown()) return false;
  plat::Vec3 pa = a.position(), pb = b.position();
  return std::fabs(pa.x - pb.x) < (a.trigger->size.x + b.trigger->size.x) * 0.5f &&
         std::fabs(pa.y - pb.y) < (a.trigger->size.y + b.trigger->size.y) * 0.5f;
}

// Checks every pair after one step, and that the contacts reported are exactly the pairs that
// began, in draw order.
void expectAgrees(plat::Engine& e, std::vector<std::string>& before, const std::string& what) {
  e.events().clear();
  e.step();
  plat::Scene& s = *e.scene();
  plat::Object& runner = *s.findById("runner");
  std::vector<std::string> began, now;
  for (auto& o : s.objects()) {
    if (!o.trigger) continue;
    for (auto& p : s.objects()) {
      if (!p.trigger || &p == &o) continue;
      EXPECT_EQ(s.touching(o, p), overlapping(o, p)) << what << ": " << o.id() << " and " << p.id();
    }
    if (&o == &runner || !overlapping(runner, o)) continue;
    now.push_back(o.id());
    if (std::find(before.begin(), before.end(), o.id()) == before.end())
      began.push_back("contact " + o.name);
  }
  EXPECT_EQ(fixture::logLines(e), began) << what;
  before = now;
}

void walk(bool withHugeArea) {
  World w({{"Field", field(withHugeArea)}});
  auto e = w.engine();
  plat::Scene& s = *e->scene();
  plat::Object& runner = *s.findById("runner");
  std::vector<std::string> touching;
  expectAgrees(*e, touching, "after the load");
  const std::vector<plat::Vec3> stops = {
      {-75, -75, 0},     // on a0
      {-61, -75, 0},     // exactly half the summed sizes from a0: apart
      {-61.5f, -75, 0},  // just inside a0
      {-60, -60, 0},     // between four areas
      {-65, -63, 0},     // corner of a0 only
      {-19.1f, 200, 0},  // touching an area whose centre lies a grid cell away
      {200, -19.1f, 0}, {-15, -15, 0},    {0, -1, 0},    {-1, 0, 0},
      {1023, -1023, 0}, {1030, -1030, 0}, {3000, 5, 0},  {-1500, 1500, 0},
      {0, 600, 0},      {75, 75, 0},      {-75, -75, 0},
  };
  for (const plat::Vec3& p : stops) {
    runner.setPosition(p);
    expectAgrees(*e, touching, "runner at " + std::to_string(p.x) + ", " + std::to_string(p.y));
  }
  // Hidden, shown again, and an area moved onto the runner rather than the runner moved.
  runner.setActive(false);
  expectAgrees(*e, touching, "runner hidden");
  runner.setActive(true);
  expectAgrees(*e, touching, "runner shown again");
  s.findById("far1")->setPosition({75, 77, 0});
  expectAgrees(*e, touching, "an area moved onto the runner");
  s.findById("a35")->setActive(false);
  expectAgrees(*e, touching, "the area under the runner hidden");
}

TEST(ContactGrid, AgreesWithEveryPairOnAndOffTheGrid) { walk(false); }

// Small steps, as a tween takes them: most skip the check inside a box where nothing can change,
// so crossing every edge, and other areas changing beside the path, must still be seen.
TEST(ContactGrid, AgreesWithEveryPairStepByStep) {
  World w({{"Field", field(false)}});
  auto e = w.engine();
  plat::Scene& s = *e->scene();
  plat::Object& runner = *s.findById("runner");
  std::vector<std::string> touching;
  for (int i = 0; i <= 400; ++i) {
    const float t = float(i) * 0.45f;
    runner.setPosition({-90 + t, -75 + t * 0.25f, 0});
    if (i == 100) s.findById("a8")->setActive(false);  // beside the path, then back
    if (i == 140) s.findById("a8")->setActive(true);
    if (i == 200) s.findById("far2")->setPosition(runner.position());  // an area moved onto it
    if (i == 260) s.findById("far2")->setPosition({-1500, 1500, 0});
    expectAgrees(*e, touching, "step " + std::to_string(i));
  }
  // Across open ground to a lone area that no grid cell near the start holds, and back.
  for (int i = 0; i <= 800; ++i) {
    const float x = i <= 400 ? -100 + float(i) * 0.45f : 80 - float(i - 400) * 0.45f;
    runner.setPosition({x, 300, 0});
    if (i == 50) s.findById("far2")->setPosition({-60, 300, 0});  // just ahead of the runner
    if (i == 150) s.findById("far2")->setPosition({-1500, 1500, 0});
    expectAgrees(*e, touching, "open ground at " + std::to_string(x));
  }
}

TEST(ContactGrid, AgreesWithEveryPairWhenAnAreaIsTooLargeForTheGrid) { walk(true); }

}  // namespace
