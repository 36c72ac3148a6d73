// Fitting the logical screen into a framebuffer: uniform scale, centred, bands on two sides.
#pragma once

#include <algorithm>

#include "platform/math.h"

namespace plat {

struct Letterbox {
  float scale = 1;                 // framebuffer pixels per logical unit
  float offsetX = 0, offsetY = 0;  // framebuffer pixels, top left of the logical screen
  float width = 0, height = 0;     // framebuffer pixels covered by the logical screen

  static Letterbox fit(Vec2 logical, int fbWidth, int fbHeight) {
    Letterbox b;
    if (logical.x <= 0 || logical.y <= 0 || fbWidth <= 0 || fbHeight <= 0) return b;
    b.scale = std::min(float(fbWidth) / logical.x, float(fbHeight) / logical.y);
    b.width = logical.x * b.scale;
    b.height = logical.y * b.scale;
    b.offsetX = (float(fbWidth) - b.width) * 0.5f;
    b.offsetY = (float(fbHeight) - b.height) * 0.5f;
    return b;
  }
  Vec2 toPixels(Vec2 logical) const {
    return {offsetX + logical.x * scale, offsetY + logical.y * scale};
  }
  Vec2 toLogical(Vec2 pixels) const {
    return {(pixels.x - offsetX) / scale, (pixels.y - offsetY) / scale};
  }
};

}  // namespace plat
