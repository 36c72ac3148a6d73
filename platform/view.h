// The view: where objects appear on the logical screen (world to screen, drawn centres and
// sizes, hit areas), the hit test that finds what a tap there reaches, and stacking.
#pragma once

#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/layout.h"
#include "platform/math.h"
#include "platform/object.h"

namespace plat {

class Scene;

// Fans out stacking objects that share a spot; drawing and hit testing read the result.
class Stacking {
 public:
  // Something shown, hidden or moved may now share a spot with something else.
  void invalidate() { dirty_ = true; }
  void update(std::span<Object> objects);

 private:
  bool dirty_ = true;
  // Scratch, kept between updates so that an update allocates nothing.
  std::vector<Vec3> spots_;
  std::vector<int> spotSize_, spotNext_;
  std::vector<std::pair<int, Object*>> stackers_;
  std::vector<Object*> stacking_;  // objects that stack, in draw order
  bool gathered_ = false;          // stacking_ is gathered at the first update
};

class View {
 public:
  // Follows the engine's current scene as it changes.
  explicit View(const std::unique_ptr<Scene>& scene) : scene_(scene) {}

  // The viewport in CSS pixels (window points); the layout follows it. False when unchanged.
  bool setViewport(Vec2 css);
  Vec2 viewport() const { return viewport_; }

  Vec2 toScreen(const Vec3& world) const;
  Vec3 toWorld(float sx, float sy) const;
  Vec2 drawnCentre(const Object& o) const;  // world, with stacking offsets
  Vec2 screenOf(const Object& o) const;     // screen: the drawn centre where the layout puts it
  Vec2 drawnSize(const Object& o) const;    // screen units, stacking and layout included
  Rect hitRect(const Object& o) const;      // screen; a button's reaches minHitRadius()
  float minHitRadius() const;               // screen units
  Rect hitRect(const Object& o, float reach) const;  // with minHitRadius() worked out once
  // The object that would take a tap there: of the buttons that take taps and whose areas hold
  // the point, above the topmost plain hit area that holds it, the one with the nearest centre;
  // else that plain hit area.
  Object* hitTest(float x, float y);
  // Brings stacking offsets up to date; hit tests, dumps and drawing call it first.
  void refresh();

 private:
  const std::unique_ptr<Scene>& scene_;
  Vec2 viewport_;
};

}  // namespace plat
