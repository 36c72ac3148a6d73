// Pointer and key input shared by the desktop window and the browser page.
#include "platform/backend/input.h"

namespace plat {

Letterbox sceneLetterbox(const Engine& engine, int fbWidth, int fbHeight) {
  const Scene* s = engine.scene();
  return Letterbox::fit(s ? s->screenSize : Vec2{720, 1280}, fbWidth, fbHeight);
}

std::optional<Engine::TapResult> tapAtPixels(Engine& engine, int fbWidth, int fbHeight, float px,
                                             float py) {
  const Scene* s = engine.scene();
  if (!s) return std::nullopt;
  const Letterbox box = sceneLetterbox(engine, fbWidth, fbHeight);
  const Vec2 p = box.toLogical({px, py});
  if (p.x < 0 || p.y < 0 || p.x >= s->screenSize.x || p.y >= s->screenSize.y) return std::nullopt;
  return engine.tapAt(p.x, p.y);
}

}  // namespace plat
