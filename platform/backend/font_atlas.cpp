// Signed-distance glyph atlas: stb_truetype bakes each glyph once into a shelf-packed bitmap.
#include "platform/backend/font_atlas.h"

#include <cmath>

#include "platform/file_read.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace plat {

struct FontAtlas::Font {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
};

FontAtlas::FontAtlas() : pixels_(size_t(kSize) * kSize, 0) {}
FontAtlas::~FontAtlas() = default;

bool FontAtlas::load(const std::string& path, std::string& error) {
  std::string bytes;
  if (!readFile(path, bytes)) {
    error = "cannot open font file " + path;
    return false;
  }
  auto font = std::make_unique<Font>();
  font->data.assign(bytes.begin(), bytes.end());
  const int offset = font->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(font->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&font->info, font->data.data(), offset)) {
    error = "not a TrueType font: " + path;
    return false;
  }
  font_ = std::move(font);
  path_ = path;
  glyphs_.clear();
  kerning_.clear();
  std::fill(pixels_.begin(), pixels_.end(), uint8_t(0));
  penX_ = penY_ = 1;
  rowHeight_ = 0;
  full_ = false;
  scale_ = stbtt_ScaleForPixelHeight(&font_->info, kBakeHeight);
  int a = 0, d = 0, g = 0;
  stbtt_GetFontVMetrics(&font_->info, &a, &d, &g);
  ascent_ = float(a) * scale_;
  descent_ = float(d) * scale_;
  lineGap_ = float(g) * scale_;
  for (uint32_t c = 32; c < 127; ++c) glyph(c);
  changed_ = true;
  return true;
}

bool FontAtlas::bake(uint32_t codepoint, Glyph& out) {
  const int index = stbtt_FindGlyphIndex(&font_->info, int(codepoint));
  if (index == 0 && codepoint != ' ') return false;
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&font_->info, index, &adv, &lsb);
  out.advance = float(adv) * scale_;
  out.present = true;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* sdf =
      stbtt_GetGlyphSDF(&font_->info, scale_, index, kPadding, static_cast<unsigned char>(kOnEdge),
                        kDistScale, &w, &h, &xoff, &yoff);
  if (!sdf) return true;  // blank glyph such as a space
  if (penX_ + w + 1 > kSize) {
    penX_ = 1;
    penY_ += rowHeight_ + 1;
    rowHeight_ = 0;
  }
  if (w + 2 > kSize || penY_ + h + 1 > kSize) {
    stbtt_FreeSDF(sdf, nullptr);
    full_ = true;
    out.present = false;
    return false;
  }
  for (int row = 0; row < h; ++row)
    std::copy(sdf + row * w, sdf + row * w + w, pixels_.begin() + (penY_ + row) * kSize + penX_);
  stbtt_FreeSDF(sdf, nullptr);
  out.x = penX_;
  out.y = penY_;
  out.w = w;
  out.h = h;
  out.xoff = float(xoff);
  out.yoff = float(yoff);
  penX_ += w + 1;
  rowHeight_ = std::max(rowHeight_, h);
  changed_ = true;
  return true;
}

const Glyph& FontAtlas::glyph(uint32_t codepoint) {
  static const Glyph none;
  if (!font_) return none;
  auto it = glyphs_.find(codepoint);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  if (!bake(codepoint, g)) {
    // Remember the miss as the fallback so it is looked up once.
    g = codepoint == '?' ? Glyph{} : glyph('?');
  }
  return glyphs_.emplace(codepoint, g).first->second;
}

float FontAtlas::kerning(uint32_t a, uint32_t b) {
  if (!font_) return 0;
  const uint64_t key = uint64_t(a) << 32 | b;
  auto it = kerning_.find(key);
  if (it != kerning_.end()) return it->second;
  const float k = float(stbtt_GetCodepointKernAdvance(&font_->info, int(a), int(b))) * scale_;
  kerning_.emplace(key, k);
  return k;
}

uint32_t nextCodepoint(const std::string& text, size_t& i) {
  constexpr uint32_t kBad = 0xFFFD;
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i++);
  if (c < 0x80) return c;
  int extra = 0;
  uint32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1Fu;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0Fu;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07u;
  } else {
    return kBad;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return kBad;
    cp = (cp << 6) | (byte(i++) & 0x3Fu);
  }
  return cp;
}

}  // namespace plat
