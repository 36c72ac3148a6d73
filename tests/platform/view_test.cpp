// The view: which object a tap reaches where enlarged areas overlap, how far a small button's
// area reaches, and what a plain hit area keeps from the buttons beneath it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/support/fixture.h"

using fixture::World;

namespace {

// The fixture's screen is 400 x 400 logical units, world (0, 0) at its centre: a button's area
// reaches 22 / 390 of the short side, 22.56 units, from its centre however small it is drawn.
constexpr float kCentre = 200;

std::string button(const std::string& id, float x, const std::string& more = "") {
  return R"({"id": ")" + id + R"(", "size": [10, 10], "position": [)" + std::to_string(x) +
         R"(, 0], "button": {"operation": "Probe.Wait")" + more + "}}";
}

std::string hitAt(plat::Engine& e, float worldX) {
  const plat::Object* o = e.hitTest(kCentre + worldX, kCentre);
  return o ? o->id() : "nothing";
}

// Two buttons 30 units apart, so that their enlarged areas overlap between 7.44 and 22.56.
TEST(HitTest, WhereEnlargedAreasOverlapTheNearestCentreWinsWhicheverIsDrawnOnTop) {
  const std::string probe = R"({"id": "p", "components": [{"type": "Probe"}]})";
  for (bool bOnTop : {true, false}) {
    SCOPED_TRACE(bOnTop ? "b drawn above a" : "a drawn above b");
    const std::string a = button("a", 0), b = button("b", 30);
    World w({{"S", fixture::scene("S", probe + ", " + (bOnTop ? a + ", " + b : b + ", " + a))}});
    auto e = w.engine();
    EXPECT_EQ(hitAt(*e, 12), "a");  // 12 from a, 18 from b
    EXPECT_EQ(hitAt(*e, 18), "b");  // 18 from a, 12 from b
    EXPECT_EQ(hitAt(*e, 8), "a");
    EXPECT_EQ(hitAt(*e, 22), "b");
    // Halfway, the one drawn on top.
    EXPECT_EQ(hitAt(*e, 15), bOnTop ? "b" : "a");
    // The tap itself goes where the hit test says.
    EXPECT_EQ(e->tapAt(kCentre + 18, kCentre), plat::Engine::TapResult::Delivered);
  }
}

TEST(HitTest, ASmallButtonsAreaReachesAFingersRadiusAndNoFurther) {
  World w({{"S", fixture::scene("S", R"({"id": "p", "components": [{"type": "Probe"}]}, )" +
                                         button("a", 0))}});
  auto e = w.engine();
  const plat::Object& a = *e->scene()->findById("a");
  const float r = 22.0f * 400 / 390;
  EXPECT_NEAR(e->minHitRadius(), r, 1e-3);
  const plat::Rect hit = e->hitRect(a);
  EXPECT_NEAR(hit.x0, kCentre - r, 1e-3);
  EXPECT_NEAR(hit.x1, kCentre + r, 1e-3);
  EXPECT_NEAR(hit.y0, kCentre - r, 1e-3);
  EXPECT_NEAR(hit.y1, kCentre + r, 1e-3);
  for (const auto& [dx, dy] :
       {std::pair{-22.0f, 0.0f}, {22.0f, 0.0f}, {0.0f, -22.0f}, {0.0f, 22.0f}})
    EXPECT_EQ(e->hitTest(kCentre + dx, kCentre + dy), &a) << dx << ", " << dy;
  for (const auto& [dx, dy] :
       {std::pair{-23.0f, 0.0f}, {23.0f, 0.0f}, {0.0f, -23.0f}, {0.0f, 23.0f}})
    EXPECT_EQ(e->hitTest(kCentre + dx, kCentre + dy), nullptr) << dx << ", " << dy;
  // On a screen drawn smaller than a phone's, the radius stays 22 CSS pixels: more units.
  e->setViewport({100, 100});
  EXPECT_NEAR(e->minHitRadius(), 22.0f * 4, 1e-3);
  // Letterboxed, the screen is drawn at the scale of the viewport's narrower fit.
  for (const plat::Vec2 viewport : {plat::Vec2{100, 300}, plat::Vec2{300, 100}}) {
    e->setViewport(viewport);
    EXPECT_NEAR(e->minHitRadius(), 22.0f * 4, 1e-3) << viewport.x << "x" << viewport.y;
  }
  e->setViewport({100, 100});
  EXPECT_EQ(e->hitTest(kCentre + 80, kCentre), &a);
  EXPECT_EQ(e->hitTest(kCentre + 90, kCentre), nullptr);
}

// A dialog's backdrop keeps taps from the board beneath, even from a button whose centre is
// nearer than that of a button in the dialog.
TEST(HitTest, APlainHitAreaKeepsTheTapFromNearerButtonsBeneathIt) {
  World w(
      {{"S", fixture::scene(
                 "S", R"({"id": "p", "components": [{"type": "Probe"}]}, )" + button("under", 0) +
                          R"(, {"id": "backdrop", "size": [400, 400], "hitArea": true}, )" +
                          button("over", 20))}});
  auto e = w.engine();
  EXPECT_EQ(hitAt(*e, 2), "over");        // 2 from under, 18 from over
  EXPECT_EQ(hitAt(*e, -10), "backdrop");  // beyond over's reach: the backdrop, not under
  EXPECT_EQ(e->tapAt(kCentre - 10, kCentre), plat::Engine::TapResult::Missed);
}

// A plain hit area is drawn where it takes taps: only buttons reach beyond what is drawn.
TEST(HitTest, APlainHitAreaTakesTapsOnlyWhereItIsDrawn) {
  World w({{"S", fixture::scene("S", R"({"id": "veil", "size": [10, 10], "hitArea": true})")}});
  auto e = w.engine();
  EXPECT_EQ(hitAt(*e, 4), "veil");
  EXPECT_EQ(hitAt(*e, 6), "nothing");
}

// Objects that share a spot fan out and shrink, and what they carry goes with them: a child is
// drawn, and tapped, where its stacked parent is.
TEST(Stacking, AChildIsDrawnWithItsStackedParentsOffsetAndScale) {
  World w({{"S", fixture::scene("S", R"(
      {"id": "p", "components": [{"type": "Probe"}]},
      {"id": "t1", "size": [20, 20], "stacks": true},
      {"id": "t2", "size": [20, 20], "position": [3, -2], "stacks": true},
      {"id": "ring", "parent": "t2", "size": [30, 30], "position": [3, -2],
       "button": {"operation": "Probe.Wait"}})")}});
  auto e = w.engine();
  e->refreshLayout();
  const plat::Scene& s = *e->scene();
  const plat::Object &t1 = *s.findById("t1"), &t2 = *s.findById("t2"), &ring = *s.findById("ring");
  // Two on a spot: the first to the top left corner, the second to the bottom right, at 0.55.
  EXPECT_EQ(e->screenOf(t1), (plat::Vec2{kCentre - 10, kCentre - 10}));
  EXPECT_EQ(e->screenOf(t2), (plat::Vec2{kCentre + 3 + 10, kCentre + 2 + 10}));
  EXPECT_EQ(e->drawnSize(t1), (plat::Vec2{11, 11}));
  EXPECT_EQ(e->screenOf(ring), e->screenOf(t2));
  EXPECT_NEAR(e->drawnSize(ring).x, 30 * 0.55f, 1e-4);
}

// How many share a spot decides where each goes (in draw order) and how far it shrinks: into
// the square's corners for two to four, round a circle beyond; hidden ones take no place.
TEST(Stacking, EachCountOnASpotHasItsCornersAndScale) {
  struct Row {
    int shown;
    std::vector<plat::Vec2> offsets;  // world, y up
    float scale;
  };
  const float c5 = 11 * std::cos(6.2831853f / 5), s5 = 11 * std::sin(6.2831853f / 5);
  const float c10 = 11 * std::cos(2 * 6.2831853f / 5), s10 = 11 * std::sin(2 * 6.2831853f / 5);
  const Row rows[] = {
      {1, {{0, 0}}, 1},
      {2, {{-10, 10}, {10, -10}}, 0.55f},
      {3, {{-10, 10}, {10, 10}, {10, -10}}, 0.55f},
      {4, {{-10, 10}, {10, 10}, {-10, -10}, {10, -10}}, 0.55f},
      {5, {{11, 0}, {c5, s5}, {c10, s10}, {c10, -s10}, {c5, -s5}}, 0.45f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.shown) + " shown on the spot");
    std::string objects;
    for (int i = 0; i < row.shown; ++i)
      objects += R"({"id": "t)" + std::to_string(i) + R"(", "size": [20, 20], "stacks": true}, )";
    // One more, hidden: it takes no corner.
    World w({{"S", fixture::scene("S", objects + R"({"id": "gone", "active": false,
        "size": [20, 20], "stacks": true})")}});
    auto e = w.engine();
    e->refreshLayout();
    for (int i = 0; i < row.shown; ++i) {
      const plat::Object& t = *e->scene()->findById("t" + std::to_string(i));
      const plat::Vec2 at = e->screenOf(t), want = row.offsets[size_t(i)];
      EXPECT_NEAR(at.x, kCentre + want.x, 1e-3) << i;
      EXPECT_NEAR(at.y, kCentre - want.y, 1e-3) << i;
      EXPECT_NEAR(e->drawnSize(t).x, 20 * row.scale, 1e-4) << i;
    }
  }
}

}  // namespace
