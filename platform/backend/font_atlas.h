// Signed-distance glyph atlas baked at build time (tools/bake_font.cpp) and checked field by
// field when read, so no font is parsed at run time; CPU only, no GL.
//
// File layout, little-endian: "CBATLAS2"; u16 width, height; f32 bake height, ascent, descent,
// line gap, on-edge value, distance scale; u32 glyph count, kerning pair count; per glyph u32
// code point (ascending), u16 x, y, w, h, f32 xoff, yoff, advance; per pair u32 a, b (ascending)
// and f32 kerning; then width x height pixels, each as its difference from the pixel above
// plus 128 (mod 256).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat {

struct Glyph {
  int x = 0, y = 0, w = 0, h = 0;  // atlas rectangle, pixels (w == 0: nothing to draw)
  float xoff = 0, yoff = 0;        // from the pen position on the baseline to the top left, y down
  float advance = 0;
  bool present = false;  // false: the atlas lacks it and '?' too
};

class FontAtlas {
 public:
  static constexpr char kMagic[9] = "CBATLAS2";
  static constexpr size_t kMaxFileBytes = 4u << 20;
  static constexpr int kMaxSide = 4096;

  // Reads a baked atlas file (a regular file of at most kMaxFileBytes). On failure nothing
  // changes and `error` names the file and what is wrong with it.
  bool loadFile(const std::string& path, std::string& error);
  // The same from bytes in memory; `name` is what errors call them.
  bool loadBytes(const uint8_t* data, size_t size, const std::string& name, std::string& error);
  bool loaded() const { return width_ > 0; }
  const std::string& path() const { return path_; }

  // The glyph for a code point; one the atlas lacks falls back to '?'.
  const Glyph& glyph(uint32_t codepoint) const;
  float kerning(uint32_t a, uint32_t b) const;  // at the bake height
  float bakeHeight() const { return bakeHeight_; }
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }  // negative
  float lineHeight() const { return ascent_ - descent_ + lineGap_; }
  float onEdge() const { return onEdge_; }
  float distScale() const { return distScale_; }

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }

 private:
  std::string path_;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
  std::unordered_map<uint32_t, Glyph> glyphs_;
  std::unordered_map<uint64_t, float> kerning_;
  float bakeHeight_ = 1, ascent_ = 0, descent_ = 0, lineGap_ = 0;
  float onEdge_ = 128, distScale_ = 1;
};

// The atlas compiled into the program (the same file as assets/fonts/), for when the file in
// the assets folder is missing or damaged. Empty in builds that embed none.
struct EmbeddedAtlas {
  const uint8_t* data = nullptr;
  size_t size = 0;
};
EmbeddedAtlas embeddedAtlas();

// Next code point of UTF-8 text at i (advanced); malformed bytes give U+FFFD.
uint32_t nextCodepoint(const std::string& text, size_t& i);

}  // namespace plat
