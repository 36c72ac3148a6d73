// The engine's tap delivery: presses by operation, taps through the view's hit test, and the
// record of each for replays.
#include "platform/engine.h"

namespace plat {

// Carries a tap to a button's operation, found by operation name or by screen point. Each
// successful route ends in deliver and tells the input observer afterwards, with a first flag that
// is true for point taps. A press ignores geometry, while tapButton turns the name into a point.
Engine::TapResult Engine::press(const std::string& operation) {
  if (!scene_) return TapResult::NoSuchOperation;
  bool bound = false;
  for (auto& o : scene_->objects()) {
    if (!o.button || o.button->operation != operation) continue;
    // Separates the two failures: no button with this operation gives NoSuchOperation, while a
    // hidden or refusing one gives Ignored.
    bound = true;
    if (!o.shown()) continue;
    // The first shown match decides; later buttons with the same operation are not tried.
    if (!o.button->takesTaps()) break;
    deliver(o);
    if (inputObserver) inputObserver({false, 0, 0, TapResult::Delivered, operation});
    return TapResult::Delivered;
  }
  if (!bound) return TapResult::NoSuchOperation;
  record(Event::Kind::Ignored, operation);
  if (inputObserver) inputObserver({false, 0, 0, TapResult::Ignored, operation});
  return TapResult::Ignored;
}

void Engine::deliver(Object& o) {
  Button& b = *o.button;
  // Recorded before the operation runs, so the tap precedes any event the operation records.
  record(Event::Kind::Tap, b.operation);
  dirty_ = true;
  b.component->invoke(b.opIndex);
  notify(Notice::Kind::Tap, b.operation);
}

Engine::TapResult Engine::tapAt(float x, float y) {
  Object* o = hitTest(x, y);
  if (!o || !o->button || !o->button->takesTaps()) {
    if (inputObserver) inputObserver({true, x, y, TapResult::Missed, ""});
    return TapResult::Missed;
  }
  deliver(*o);
  if (inputObserver) inputObserver({true, x, y, TapResult::Delivered, o->button->operation});
  return TapResult::Delivered;
}

Engine::TapResult Engine::tapButton(const std::string& operation) {
  if (!scene_) return TapResult::NoSuchOperation;
  for (auto& o : scene_->objects()) {
    if (!o.button || o.button->operation != operation || !o.shown()) continue;
    refreshLayout();
    const Rect r = hitRect(o);
    const float x = (r.x0 + r.x1) * 0.5f, y = (r.y0 + r.y1) * 0.5f;
    // The centre must hit this very object; another one lying over it makes the tap miss.
    if (hitTest(x, y) != &o) return TapResult::Missed;
    deliver(o);
    if (inputObserver) inputObserver({true, x, y, TapResult::Delivered, operation});
    return TapResult::Delivered;
  }
  return TapResult::NoSuchOperation;
}

}  // namespace plat
