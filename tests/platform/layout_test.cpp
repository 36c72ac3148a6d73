// The screen layout: the orientation a viewport's shape gives (a square is upright), the board
// square and the bands around it, where each line lies, and how a region maps world to screen.
#include <gtest/gtest.h>

#include <string>

#include "platform/layout.h"
#include "platform/support/fixture.h"

namespace {

using plat::Line;

// A board 600 units across, 200 units of controls above it and 100 below (portrait), none
// beside it (landscape), on the scene's 720 x 1280 design.
plat::SceneLayout boardLayout() {
  plat::SceneLayout l;
  l.adaptive = true;
  l.board = {-300, -300, 300, 300};
  l.above = 200;
  l.below = 100;
  return l;
}

void expectRect(const plat::Rect& got, const plat::Rect& want) {
  EXPECT_NEAR(got.x0, want.x0, 1e-3);
  EXPECT_NEAR(got.y0, want.y0, 1e-3);
  EXPECT_NEAR(got.x1, want.x1, 1e-3);
  EXPECT_NEAR(got.y1, want.y1, 1e-3);
}

TEST(ScreenLayout, ASquareViewportIsUprightAndOneWiderIsTurned) {
  const plat::LayoutResult square = plat::computeLayout(boardLayout(), {600, 600});
  EXPECT_FALSE(square.landscape);
  EXPECT_EQ(square.screen, (plat::Vec2{720, 720}));
  // Upright, the bands above and below take their room: the board shrinks to 720 - 0.6 x 300
  // and the controls to 0.6, and it sits lower by half the bands' difference.
  EXPECT_NEAR(square.control, 0.6f, 1e-5);
  expectRect(square.boardRect, {90, 120, 630, 660});

  const plat::LayoutResult wide = plat::computeLayout(boardLayout(), {601, 600});
  EXPECT_TRUE(wide.landscape);
  EXPECT_NEAR(wide.screen.x, 720.0f * 601 / 600, 1e-3);
  EXPECT_EQ(wide.screen.y, 720);
  // Turned, nothing stands beside the board: it takes fill of the height, centred.
  EXPECT_EQ(wide.control, 1);
  const float side = 0.92f * 720, cx = wide.screen.x / 2;
  expectRect(wide.boardRect, {cx - side / 2, 360 - side / 2, cx + side / 2, 360 + side / 2});

  const plat::LayoutResult tall = plat::computeLayout(boardLayout(), {600, 601});
  EXPECT_FALSE(tall.landscape);
  EXPECT_NEAR(tall.screen.y, 720.0f * 601 / 600, 1e-3);
}

TEST(ScreenLayout, AViewportOfNoSizeCountsAsTheDesignAndAFixedSceneKeepsItsScreen) {
  const plat::LayoutResult none = plat::computeLayout(boardLayout(), {0, 0});
  EXPECT_FALSE(none.landscape);
  EXPECT_EQ(none.screen, (plat::Vec2{720, 1280}));
  plat::SceneLayout fixed = boardLayout();
  fixed.adaptive = false;
  const plat::LayoutResult turned = plat::computeLayout(fixed, {1280, 720});
  EXPECT_TRUE(turned.landscape);
  EXPECT_EQ(turned.screen, (plat::Vec2{720, 1280}));
}

// Each line, through a region of one point whose anchors name it: the point lands on the line,
// plus the offset times the control scale.
TEST(ScreenLayout, EachLineLiesWhereItsNameSays) {
  // Upright on the design: the board is 0.92 x 720 = 662.4 across, 50 units below the middle.
  const float b0x = 28.8f, b1x = 691.2f, b0y = 358.8f, b1y = 1021.2f;
  const struct {
    Line line;
    float share;
    float x, y;  // where it lies as an x anchor and as a y anchor
  } rows[] = {
      {Line::Left, 0, 0, 640},
      {Line::Centre, 0, 360, 640},
      {Line::Right, 0, 720, 640},
      {Line::Top, 0, 360, 0},
      {Line::Middle, 0, 360, 640},
      {Line::Bottom, 0, 360, 1280},
      {Line::BoardLeft, 0, b0x, 640},
      {Line::BoardRight, 0, b1x, 640},
      {Line::BoardTop, 0, 360, b0y},
      {Line::BoardBottom, 0, 360, b1y},
      {Line::LeftSide, 0, b0x / 2, 640},
      {Line::RightSide, 0, (b1x + 720) / 2, 640},
      {Line::AboveMiddle, 0, 360, b0y / 2},
      {Line::BelowMiddle, 0, 360, (b1y + 1280) / 2},
      {Line::Share, 0.25f, 180, 320},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(int(row.line));
    plat::SceneLayout l = boardLayout();
    plat::Region point;
    point.area = {5, 5, 5, 5};
    const plat::Anchor at{row.line, row.share, 0};
    point.portrait.x0 = point.portrait.x1 = at;
    point.portrait.y0 = point.portrait.y1 = at;
    point.portrait.x0.offset = 3;
    point.portrait.y0.offset = 4;
    l.regions = {point};
    const plat::LayoutResult r = plat::computeLayout(l, {720, 1280});
    ASSERT_EQ(r.mappings.size(), 1u);
    EXPECT_EQ(r.control, 1);
    expectRect(r.boardRect, {b0x, b0y, b1x, b1y});
    const plat::Vec2 s = r.mappings[0].toScreen({5, 5});
    EXPECT_NEAR(s.x, row.x + 3, 1e-3);
    EXPECT_NEAR(s.y, row.y + 4, 1e-3);
  }
  // Where the controls shrink, offsets shrink with them: 0.6 on the square.
  plat::SceneLayout l = boardLayout();
  plat::Region point;
  point.area = {5, 5, 5, 5};
  point.portrait.x0 = point.portrait.x1 = {Line::Left, 0, 10};
  point.portrait.y0 = point.portrait.y1 = {Line::Top, 0, 20};
  l.regions = {point};
  const plat::Vec2 s = plat::computeLayout(l, {600, 600}).mappings[0].toScreen({5, 5});
  EXPECT_NEAR(s.x, 6, 1e-3);
  EXPECT_NEAR(s.y, 12, 1e-3);
}

// A region's area (world, y up) goes to the rectangle its anchors give; sizes follow its scale,
// its spread, or each axis's spread when stretched.
TEST(ScreenLayout, ARegionMapsItsAreaOntoItsLinesAndScalesSizesAsItSays) {
  struct Row {
    const char* what;
    float scale;
    bool stretch;
    float sx, sy, ts;
  };
  // The area 100 x 100 goes to 700 x 1240: spread 7 across, 12.4 down.
  const Row rows[] = {
      {"spread", 0, false, 7, 7, 7},
      {"scale", 1.5f, false, 1.5f, 1.5f, 1.5f},
      {"stretched", 0, true, 7, 12.4f, 7},
      {"stretched with a scale for its text", 2, true, 7, 12.4f, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    plat::SceneLayout l = boardLayout();
    plat::Region region;
    region.area = {0, 0, 100, 100};
    region.portrait.x0 = {Line::Left, 0, 10};
    region.portrait.x1 = {Line::Right, 0, -10};
    region.portrait.y0 = {Line::Top, 0, 20};
    region.portrait.y1 = {Line::Bottom, 0, -20};
    region.portrait.scale = row.scale;
    region.portrait.stretch = row.stretch;
    region.landscape = region.portrait;
    region.landscape.x1 = {Line::Left, 0, 110};  // turned, a square of 100 at the top left
    region.landscape.y1 = {Line::Top, 0, 120};
    l.regions = {region};
    const plat::Mapping m = plat::computeLayout(l, {720, 1280}).mappings[0];
    // The area's top left (world y up) to the anchors' top left, its bottom right likewise.
    const plat::Vec2 tl = m.toScreen({0, 100}), br = m.toScreen({100, 0});
    EXPECT_NEAR(tl.x, 10, 1e-3);
    EXPECT_NEAR(tl.y, 20, 1e-3);
    EXPECT_NEAR(br.x, 710, 1e-3);
    EXPECT_NEAR(br.y, 1260, 1e-3);
    EXPECT_NEAR(m.sx, row.sx, 1e-4);
    EXPECT_NEAR(m.sy, row.sy, 1e-4);
    EXPECT_NEAR(m.ts, row.ts, 1e-4);
    const plat::Mapping turned = plat::computeLayout(l, {1280, 720}).mappings[0];
    EXPECT_NEAR(turned.toScreen({100, 0}).x, 110, 1e-3);
    EXPECT_NEAR(turned.toScreen({100, 0}).y, 120, 1e-3);
  }
}

// The same through the engine: a scene's screen follows a square viewport, upright.
TEST(ScreenLayout, ASceneOnASquareViewportTakesASquareScreenUpright) {
  const std::string text = R"({"scene": "S", "screen": [720, 1280],
      "layout": {"board": [-300, -300, 300, 300], "portrait": {"above": 200, "below": 100}},
      "objects": []})";
  fixture::World w({{"S", text}});
  auto e = w.engine();
  e->setViewport({500, 500});
  EXPECT_EQ(e->scene()->screenSize, (plat::Vec2{720, 720}));
  EXPECT_FALSE(e->scene()->layout.landscape);
  expectRect(e->scene()->layout.boardRect, {90, 120, 630, 660});
}

}  // namespace
