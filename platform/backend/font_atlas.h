// Signed-distance glyph atlas baked at build time (tools/bake_font.cpp) and checked field by
// field when read, so no font is parsed at run time; CPU only, no GL.
//
// File layout, little-endian: "CBATLAS3"; u16 width, height; f32 bake height, ascent, descent,
// line gap, on-edge value, distance scale; u32 glyph count, kerning pair count, key kind (0: code
// points, 1: glyph ids of the font named next); 32 bytes the font's file name (NUL-padded); per
// glyph u32 key (ascending), u16 x, y, w, h, f32 xoff, yoff, advance; per pair u32 a, b
// (ascending) and f32 kerning; then width x height pixels, each as its difference from the pixel
// above plus 128 (mod 256).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend/shaped_text.h"

namespace plat {

// Atlases are baked with a font's em this share of their bake height (the game's text sizes
// measure a line box of 1.164 em); a line shaped at an em of bakeHeight() times this is in the
// atlas's own pixels.
inline constexpr float kEmPerBakeHeight = 1 / 1.164f;

struct Glyph {
  int x = 0, y = 0, w = 0, h = 0;  // atlas rectangle, pixels (w == 0: nothing to draw)
  float xoff = 0, yoff = 0;        // from the pen position on the baseline to the top left, y down
  float advance = 0;
  bool present = false;  // false: the atlas lacks it and '?' too
};

class FontAtlas {
 public:
  static constexpr char kMagic[9] = "CBATLAS3";
  static constexpr size_t kFontNameBytes = 32;
  enum class Keys : uint32_t { Codepoints = 0, GlyphIds = 1 };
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
  // The glyph for a key (code point or glyph id), or nullptr.
  const Glyph* find(uint32_t key) const;
  bool has(uint32_t key) const { return find(key) != nullptr; }
  std::vector<uint32_t> keys() const;  // ascending
  Keys keyKind() const { return keys_; }
  const std::string& fontName() const { return fontName_; }  // the font file baked from
  float kerning(uint32_t a, uint32_t b) const;               // at the bake height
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
  Keys keys_ = Keys::Codepoints;
  std::string fontName_;
};

// The loaded atlases, looked up in the order they were added (the first gives the line metrics
// and the '?' drawn for what none has), drawn from one texture in which they are stacked top to
// bottom; each keeps its own bake height and distance encoding.
class Fonts {
 public:
  struct Found {
    const Glyph* glyph = nullptr;  // nullptr: no atlas has it
    const FontAtlas* atlas = nullptr;
    int top = 0;     // the atlas's first row in page()
    float unit = 1;  // the first atlas's baked units in one pixel of this atlas
  };

  // Adds an atlas after those there; false (and `error`) when it cannot be read or is damaged,
  // true and nothing added when one of that name is there.
  bool addFile(const std::string& path, std::string& error);
  bool addBytes(const uint8_t* data, size_t size, const std::string& name, std::string& error);
  void add(FontAtlas atlas);
  bool has(const std::string& name) const;
  void clear();
  bool empty() const { return atlases_.empty(); }
  size_t size() const { return atlases_.size(); }
  const FontAtlas& at(size_t i) const { return atlases_[i]; }
  const FontAtlas& primary() const { return atlases_.front(); }  // not empty()

  Found find(uint32_t codepoint) const;
  // A glyph id of `font` (its file name) in an atlas baked by glyph id from it.
  Found findGlyph(const std::string& font, uint32_t id) const;
  // Of two code points, in the first atlas's baked units; pairs are kept by the atlas of the
  // second glyph (or of the first).
  float kerning(uint32_t a, uint32_t b) const;

  // How lines of the current language are shaped (the window's HarfBuzz, the page's table of
  // shaped words), each glyph then drawn from the atlas baked by glyph id from the shaper's
  // first font, and those of its other fonts (Latin letters) by code point; none: each
  // character drawn by code point, as written.
  void setShaper(std::shared_ptr<const LineShaper> shaper, BaseDirection direction);
  const LineShaper* shaper() const { return shaper_.get(); }
  BaseDirection direction() const { return direction_; }

  int pageWidth() const { return pageWidth_; }
  int pageHeight() const { return pageHeight_; }
  const std::vector<uint8_t>& page() const { return page_; }
  unsigned version() const { return version_; }  // changes with every atlas added or cleared

 private:
  Found found(size_t i, const Glyph* g) const;
  std::vector<FontAtlas> atlases_;
  std::vector<int> tops_;
  std::vector<uint8_t> page_;
  int pageWidth_ = 0, pageHeight_ = 0;
  unsigned version_ = 0;
  std::shared_ptr<const LineShaper> shaper_;
  BaseDirection direction_ = BaseDirection::LeftToRight;
};

// The atlas compiled into the program (the same file as assets/fonts/), for when the file in
// the assets folder is missing or damaged. Empty in builds that embed none.
struct EmbeddedAtlas {
  const uint8_t* data = nullptr;
  size_t size = 0;
};
EmbeddedAtlas embeddedAtlas();

// The atlas file (under the assets folder) a language needs beside the built-in one: "fonts/" +
// the language + ".atlas" when one was baked for it, else empty. Both with embeddedAtlas().
std::string atlasFileFor(const std::string& language);
// The languages baked atlases are for (generated with the built-in atlas).
const std::vector<std::string>& atlasLanguages();

// Next code point of UTF-8 text at i (advanced); malformed bytes give U+FFFD.
uint32_t nextCodepoint(const std::string& text, size_t& i);

}  // namespace plat
