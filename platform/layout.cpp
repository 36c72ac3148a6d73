// Screen layout: the logical screen for a viewport, the board square and the bands around it,
// and each region's mapping from world to screen.
#include "platform/layout.h"

#include <algorithm>

namespace plat {

namespace {

// Below this share of the bands' room the controls stop shrinking and the board gives way.
constexpr float kLeastControlScale = 0.6f;
constexpr float kFingerRadiusCss = 22;
constexpr float kPhoneShortSideCss = 390;

struct Lines {
  float w, h;
  Rect board;
  float x(const Anchor& a) const {
    switch (a.line) {
      case Line::Left:
        return 0;
      case Line::Right:
        return w;
      case Line::BoardLeft:
        return board.x0;
      case Line::BoardRight:
        return board.x1;
      case Line::LeftSide:
        return board.x0 * 0.5f;
      case Line::RightSide:
        return (board.x1 + w) * 0.5f;
      case Line::Share:
        return a.share * w;
      default:
        return w * 0.5f;
    }
  }
  float y(const Anchor& a) const {
    switch (a.line) {
      case Line::Top:
        return 0;
      case Line::Bottom:
        return h;
      case Line::BoardTop:
        return board.y0;
      case Line::BoardBottom:
        return board.y1;
      case Line::AboveMiddle:
        return board.y0 * 0.5f;
      case Line::BelowMiddle:
        return (board.y1 + h) * 0.5f;
      case Line::Share:
        return a.share * h;
      default:
        return h * 0.5f;
    }
  }
};

}  // namespace

LayoutResult computeLayout(const SceneLayout& layout, Vec2 viewport) {
  LayoutResult r;
  const Vec2 design = layout.design;
  if (!(viewport.x > 0 && viewport.y > 0)) viewport = design;
  r.landscape = viewport.x > viewport.y;
  const float shortSide = std::min(design.x, design.y);
  if (!layout.adaptive)
    r.screen = design;
  else if (r.landscape)
    r.screen = {shortSide * viewport.x / viewport.y, shortSide};
  else
    r.screen = {shortSide, shortSide * viewport.y / viewport.x};
  const float w = r.screen.x, h = r.screen.y;

  // Portrait: the board spans the width and the bands above and below hold the controls;
  // landscape: the board spans the height, the controls stand beside it.
  const bool hasBoard = layout.board.x1 > layout.board.x0 && layout.board.y1 > layout.board.y0;
  const float across = r.landscape ? h : w, along = r.landscape ? w : h;
  const float before = r.landscape ? layout.left : layout.above;
  const float after = r.landscape ? layout.right : layout.below;
  const float need = before + after;
  float side = 0;
  if (hasBoard)
    side = std::max(0.0f, std::min(layout.fill * across, along - kLeastControlScale * need));
  r.control = need > 0 ? std::clamp((along - side) / need, 0.0f, 1.0f) : 1.0f;
  const float shift = (before - after) * 0.5f * r.control;
  const float cx = r.landscape ? w * 0.5f + shift : w * 0.5f;
  const float cy = r.landscape ? h * 0.5f : h * 0.5f + shift;
  r.boardRect = {cx - side * 0.5f, cy - side * 0.5f, cx + side * 0.5f, cy + side * 0.5f};

  const Lines lines{w, h, r.boardRect};
  for (const Region& region : layout.regions) {
    const RegionPlace& p = r.landscape ? region.landscape : region.portrait;
    const float c = r.control;
    const float x0 = lines.x(p.x0) + p.x0.offset * c, x1 = lines.x(p.x1) + p.x1.offset * c;
    const float y0 = lines.y(p.y0) + p.y0.offset * c, y1 = lines.y(p.y1) + p.y1.offset * c;
    const float aw = region.area.x1 - region.area.x0, ah = region.area.y1 - region.area.y0;
    Mapping m;
    m.ax = region.area.x0;
    m.ay = region.area.y1;
    m.ox = x0;
    m.oy = y0;
    const float kx = aw > 0 ? (x1 - x0) / aw : 0, ky = ah > 0 ? (y1 - y0) / ah : 0;
    float s = p.scale * c;
    if (!(p.scale > 0)) {
      if (aw > 0 && ah > 0)
        s = std::min(kx, ky);
      else
        s = aw > 0 ? kx : ah > 0 ? ky : c;
    }
    m.kx = aw > 0 ? kx : s;
    m.ky = ah > 0 ? ky : s;
    m.sx = p.stretch ? m.kx : s;
    m.sy = p.stretch ? m.ky : s;
    // A stretched box keeps its text at the region's scale; it wraps or shrinks to fit.
    m.ts = p.stretch && p.scale > 0 ? p.scale * c : std::min(m.sx, m.sy);
    m.size = p.size;
    r.mappings.push_back(m);
  }
  return r;
}

float minHitRadius(Vec2 screen, Vec2 viewport) {
  const float logicalShort = std::min(screen.x, screen.y);
  const float phone = kFingerRadiusCss * logicalShort / kPhoneShortSideCss;
  if (!(viewport.x > 0 && viewport.y > 0 && screen.x > 0 && screen.y > 0)) return phone;
  // CSS pixels per logical unit, as the letterbox fits the screen into the viewport.
  const float css = std::min(viewport.x / screen.x, viewport.y / screen.y);
  return std::max(phone, kFingerRadiusCss / css);
}

}  // namespace plat
