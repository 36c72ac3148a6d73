// The view: which object a tap reaches where enlarged areas overlap, how far a small button's
// area reaches, and what a plain hit area keeps from the buttons beneath it.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
