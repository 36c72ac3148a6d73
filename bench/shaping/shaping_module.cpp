// The page's shaping as a module of its own (measured, not shipped): HarfBuzz and FriBiDi
// behind the same TextShaper as the window's, for a page that would shape at run time.
// Calls pass bytes in this module's memory.
#include <emscripten/emscripten.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/backend/text_shaper.h"

namespace {

plat::TextShaper& shaper() {
  static plat::TextShaper s;
  return s;
}

// Header (width, direction, missing, count), then per glyph font, glyph, cluster, x, y, advance.
std::vector<float> result;

}  // namespace

extern "C" {

// Returns 1, or 0 with the reason readable from cbs_error().
EMSCRIPTEN_KEEPALIVE int cbs_add_font(const char* data, int size, const char* name);
EMSCRIPTEN_KEEPALIVE const char* cbs_error();
EMSCRIPTEN_KEEPALIVE void cbs_set_language(const char* bcp47);
// Shapes `size` bytes of UTF-8; returns the result's address (floats, see above).
EMSCRIPTEN_KEEPALIVE const float* cbs_shape(const char* utf8, int size, float ppem, int direction);
}

static std::string lastError;

int cbs_add_font(const char* data, int size, const char* name) {
  return shaper().addFont(std::string(data, size_t(size)), name, lastError) ? 1 : 0;
}

const char* cbs_error() { return lastError.c_str(); }

void cbs_set_language(const char* bcp47) { shaper().setLanguage(bcp47); }

const float* cbs_shape(const char* utf8, int size, float ppem, int direction) {
  const plat::ShapedLine line = shaper().shape(std::string_view(utf8, size_t(size)), ppem,
                                               static_cast<plat::BaseDirection>(direction));
  result.assign(
      {line.width, line.rightToLeft ? 1.f : 0.f, float(line.missing), float(line.glyphs.size())});
  for (const plat::ShapedGlyph& g : line.glyphs)
    result.insert(result.end(),
                  {float(g.font), float(g.glyph), float(g.cluster), g.x, g.y, g.advance});
  return result.data();
}
