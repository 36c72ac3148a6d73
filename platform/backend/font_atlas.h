// Signed-distance glyph atlas baked from a TrueType font with stb_truetype; CPU only, no GL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat {

struct Glyph {
  int x = 0, y = 0, w = 0, h = 0;  // atlas rectangle, pixels (w == 0: nothing to draw)
  float xoff = 0, yoff = 0;        // from the pen position on the baseline to the top left, y down
  float advance = 0;
  bool present = false;  // false: the atlas had no room, or the font lacks it and '?' too
};

class FontAtlas {
 public:
  static constexpr int kSize = 512;           // atlas width and height, pixels
  static constexpr float kBakeHeight = 36.f;  // glyph pixel height the distances are baked at
  static constexpr int kPadding = 5;          // distance field reach outside the outline, pixels
  static constexpr float kOnEdge = 128.f;     // stored value on the outline
  static constexpr float kDistScale = kOnEdge / kPadding;  // stored units per pixel of distance

  FontAtlas();
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // Reads and parses a font file; bakes printable ASCII. False with a reason on failure.
  bool load(const std::string& path, std::string& error);
  bool loaded() const { return font_ != nullptr; }
  const std::string& path() const { return path_; }

  // The glyph for a code point, baked on first use; a missing code point falls back to '?'.
  const Glyph& glyph(uint32_t codepoint);
  float kerning(uint32_t a, uint32_t b);  // at the bake height
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }  // negative
  float lineHeight() const { return ascent_ - descent_ + lineGap_; }

  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Set when glyphs were added since the last clearChanged(); the renderer re-uploads then.
  bool changed() const { return changed_; }
  void clearChanged() { changed_ = false; }
  bool full() const { return full_; }

 private:
  struct Font;
  bool bake(uint32_t codepoint, Glyph& out);
  std::unique_ptr<Font> font_;
  std::string path_;
  std::vector<uint8_t> pixels_;
  std::unordered_map<uint32_t, Glyph> glyphs_;
  std::unordered_map<uint64_t, float> kerning_;  // the font's tables are slow to search per frame
  float scale_ = 0, ascent_ = 0, descent_ = 0, lineGap_ = 0;
  int penX_ = 1, penY_ = 1, rowHeight_ = 0;  // shelf packer
  bool changed_ = false;
  bool full_ = false;
};

// Next code point of UTF-8 text at i (advanced); malformed bytes give U+FFFD.
uint32_t nextCodepoint(const std::string& text, size_t& i);

}  // namespace plat
