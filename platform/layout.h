// Screen layout: the logical screen follows the viewport's shape, and named regions of the scene
// map world positions to drawn places, per orientation. Drawing and hit testing only: world
// positions never change with the layout.
//
// A scene file may give
//   "layout": {"board": [x0, y0, x1, y1], "fill": 0.92,
//              "portrait": {"above": 200, "below": 180}, "landscape": {"left": 200, "right": 200}},
//   "regions": [{"name": "pads", "area": [x0, y0, x1, y1],
//                "portrait": {"x": ["centre", -248, "centre", 248], "y": ["boardTop", -66,
//                             "boardBottom", 66], "scale": 1},
//                "landscape": {...}}, ...]
// and each object "region": "pads" (children take their parent's). An area is a world rectangle
// (x0 < x1, y0 < y1); its left, right, top and bottom edges go to the lines that "x" (left, right)
// and "y" (top, bottom) name, plus an offset in logical units times the control scale; a
// degenerate axis places its one value at the first line. Lines: left, centre, right, top,
// middle, bottom, the board's edges (boardLeft, boardRight, boardTop, boardBottom), the middles
// of the bands beside the board (leftSide, rightSide) and of those above and below it
// (aboveMiddle, belowMiddle), or a number: that share of the screen's width or height. Sizes are
// scaled by "scale" times the control scale, or, without "scale", by the area's own spread (the
// board); "stretch" scales them with the spread on each axis (a backdrop). "size" replaces the
// objects' size (a line of text that wraps beside the board).
//
// The logical screen keeps the scene's short side and takes the viewport's aspect. The board
// square is "fill" of the short side; the bands around it ("above" + "below" in portrait,
// "left" + "right" in landscape, logical units) hold the controls: when the screen leaves less
// room than that, the control scale shrinks below 1 (and the board gives way below 0.6).
// A scene without "layout" keeps its screen size and is letterboxed as it is.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace plat {

enum class Line {
  Left,
  Centre,
  Right,
  Top,
  Middle,
  Bottom,
  BoardLeft,
  BoardRight,
  BoardTop,
  BoardBottom,
  LeftSide,
  RightSide,
  AboveMiddle,
  BelowMiddle,
  Share,  // a share of the width (x) or height (y)
};

struct Anchor {
  Line line = Line::Centre;
  float share = 0;   // Line::Share only
  float offset = 0;  // logical units at control scale 1
  friend bool operator==(const Anchor&, const Anchor&) = default;
};

struct RegionPlace {
  Anchor x0, x1, y0, y1;  // x0/x1: the area's left/right; y0/y1: its top/bottom
  float scale = 0;        // 0: the area's spread
  bool stretch = false;
  std::optional<Vec2> size;
  friend bool operator==(const RegionPlace&, const RegionPlace&) = default;
};

struct Region {
  std::string name;
  Rect area;  // world: x0 < x1, y0 < y1 (y up)
  RegionPlace portrait, landscape;
  friend bool operator==(const Region&, const Region&) = default;
};

// Where one region's objects are drawn: screen = origin + spread * (world - area corner), y down.
struct Mapping {
  float ox = 0, oy = 0;  // screen point of (ax, ay)
  float ax = 0, ay = 0;  // world: the area's left and top
  float kx = 1, ky = 1;  // spread of positions
  float sx = 1, sy = 1;  // scale of sizes
  float ts = 1;          // scale of text, outlines and corners
  std::optional<Vec2> size;
  Vec2 toScreen(Vec2 world) const { return {ox + kx * (world.x - ax), oy + ky * (ay - world.y)}; }
};

struct SceneLayout {
  bool adaptive = false;  // the scene file gave "layout"
  Vec2 design{720, 1280};
  Rect board;  // world; empty: no board
  float fill = 0.92f;
  float above = 0, below = 0, left = 0, right = 0;
  std::vector<Region> regions;
  friend bool operator==(const SceneLayout&, const SceneLayout&) = default;
};

// The result for one viewport: the logical screen, the lines, one mapping per region.
struct LayoutResult {
  Vec2 screen;
  bool landscape = false;
  float control = 1;  // the control scale
  Rect boardRect;     // logical screen
  std::vector<Mapping> mappings;
};

// Viewport in CSS pixels (or window points); a degenerate one counts as the design shape.
LayoutResult computeLayout(const SceneLayout& layout, Vec2 viewport);

// The smallest radius of a button's area, logical units: 22 CSS px, and on a screen whose short
// side exceeds a 390 px phone's, the same share of it as there.
float minHitRadius(Vec2 screen, Vec2 viewport);

}  // namespace plat
