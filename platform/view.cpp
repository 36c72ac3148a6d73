// The view: screen geometry of objects, the hit test, and stacking.
#include "platform/view.h"

#include <algorithm>
#include <cmath>

#include "platform/scene.h"

namespace plat {

bool View::setViewport(Vec2 css) {
  if (css == viewport_) return false;
  viewport_ = css;
  if (scene_) scene_->applyLayout(viewport_);
  return true;
}

Object* View::hitTest(float x, float y) {
  if (!scene_) return nullptr;
  refresh();
  const std::vector<Object*>& targets = scene_->tapTargets();
  const float reach = minHitRadius();
  Object* best = nullptr;
  float bestDistance = 0;
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    Object& o = **it;
    const bool button = o.button && o.button->takesTaps();
    if ((!button && !o.hitArea) || !o.drawn() || !hitRect(o, reach).contains(x, y)) continue;
    if (!button) return best ? best : &o;  // nothing beneath a plain hit area takes the tap
    const Vec2 c = screenOf(o);
    const float d = (c.x - x) * (c.x - x) + (c.y - y) * (c.y - y);
    if (!best || d < bestDistance) {
      best = &o;
      bestDistance = d;
    }
  }
  return best;
}

Vec2 View::toScreen(const Vec3& w) const {
  Vec2 size = scene_ ? scene_->screenSize : Vec2{720, 1280};
  return {size.x * 0.5f + w.x, size.y * 0.5f - w.y};
}

Vec3 View::toWorld(float sx, float sy) const {
  Vec2 size = scene_ ? scene_->screenSize : Vec2{720, 1280};
  return {sx - size.x * 0.5f, size.y * 0.5f - sy, 0};
}

Vec2 View::drawnCentre(const Object& o) const {
  Vec3 p = o.position();
  Vec2 c{p.x, p.y};
  for (const Object* a = &o; a; a = a->parent()) {
    c.x += a->stackOffset.x;
    c.y += a->stackOffset.y;
  }
  return c;
}

Vec2 View::screenOf(const Object& o) const {
  const Vec2 c = drawnCentre(o);
  if (!scene_) return toScreen({c.x, c.y, 0});
  return scene_->mappingOf(o).toScreen(c);
}

Vec2 View::drawnSize(const Object& o) const {
  float stack = 1;
  for (const Object* a = &o; a; a = a->parent()) stack *= a->stackScale;
  if (!scene_) return {o.size.x * stack, o.size.y * stack};
  const Mapping& m = scene_->mappingOf(o);
  const Vec2 size = m.size ? *m.size : o.size;
  return {size.x * stack * m.sx, size.y * stack * m.sy};
}

float View::minHitRadius() const {
  const Vec2 screen = scene_ ? scene_->screenSize : Vec2{720, 1280};
  return plat::minHitRadius(screen, viewport_);
}

Rect View::hitRect(const Object& o) const { return hitRect(o, minHitRadius()); }

Rect View::hitRect(const Object& o, float reach) const {
  const Vec2 s = screenOf(o), size = drawnSize(o);
  float hw = size.x * 0.5f, hh = size.y * 0.5f;
  if (o.button) {
    // A finger covers more than a small token: its area reaches the radius however it is drawn.
    hw = std::max(hw, reach);
    hh = std::max(hh, reach);
  }
  return {s.x - hw, s.y - hh, s.x + hw, s.y + hh};
}

void View::refresh() {
  if (scene_) scene_->updateStacking();
}

void Stacking::update(std::span<Object> objects) {
  if (!dirty_) return;
  dirty_ = false;
  // Offsets for 2, 3 and 4 objects on one spot (world units), in the corners of a 40-unit
  // square, so that shrunk they stay inside it and leave its middle (a star) in sight; more go
  // round a circle.
  static const Vec2 two[] = {{-10, 10}, {10, -10}};
  static const Vec2 three[] = {{-10, 10}, {10, 10}, {10, -10}};
  static const Vec2 four[] = {{-10, 10}, {10, 10}, {-10, -10}, {10, -10}};
  // Tokens that end a curved move stop a fraction short of the centre, so "one spot" means
  // within a few units of the group's first member, not an exact or rounded position.
  constexpr float kSameSpot = 6.0f;
  if (!gathered_) {
    // Once: a scene's objects are fixed at its load, and only those that stack get an offset.
    stacking_.clear();
    for (Object& o : objects) {
      o.stackOffset = {};
      o.stackScale = 1.0f;
      if (o.stacks) stacking_.push_back(&o);
    }
    gathered_ = true;
  }
  spots_.clear();
  spotSize_.clear();
  stackers_.clear();
  for (Object* o : stacking_) {
    o->stackOffset = {};
    o->stackScale = 1.0f;
    if (!o->shown()) continue;
    Vec3 p = o->position();
    auto near = std::find_if(spots_.begin(), spots_.end(), [&](const Vec3& g) {
      return std::fabs(g.x - p.x) < kSameSpot && std::fabs(g.y - p.y) < kSameSpot;
    });
    const int spot = int(near - spots_.begin());
    if (near == spots_.end()) {
      spots_.push_back(p);
      spotSize_.push_back(0);
    }
    stackers_.emplace_back(spot, o);
    ++spotSize_[size_t(spot)];
  }
  // Each spot's members fan out in draw order.
  spotNext_.assign(spotSize_.size(), 0);
  for (auto& [spot, o] : stackers_) {
    const size_t n = size_t(spotSize_[size_t(spot)]);
    const size_t i = size_t(spotNext_[size_t(spot)]++);
    if (n < 2) continue;
    Vec2 off;
    if (n == 2)
      off = two[i];
    else if (n == 3)
      off = three[i];
    else if (n == 4)
      off = four[i];
    else {
      double a = 6.283185307179586 * double(i) / double(n);
      off = {float(11 * std::cos(a)), float(11 * std::sin(a))};
    }
    o->stackOffset = off;
    o->stackScale = n <= 4 ? 0.55f : 0.45f;
  }
}

}  // namespace plat
