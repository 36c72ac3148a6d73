// Text shaped for drawing: glyphs of given fonts at given places, left to right as drawn, and
// what shapes a line (the window's HarfBuzz, text_shaper.h; the page's table of texts shaped at
// build time, word_shaper.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The direction of the language's lines (Arabic's run right to left, with numbers and Latin
// names inside them left to right).
enum class BaseDirection { LeftToRight, RightToLeft };

struct ShapedGlyph {
  uint16_t font = 0;     // index of the font that drew it, in the order the fonts were added
  uint32_t glyph = 0;    // glyph id in that font
  uint32_t cluster = 0;  // byte offset in the line of the first character it draws
  float x = 0, y = 0;    // pen position on the baseline, from the line's left end, y up
  float advance = 0;
};

struct ShapedLine {
  std::vector<ShapedGlyph> glyphs;  // left to right, as drawn
  float width = 0;
  bool rightToLeft = false;  // the line's own direction: it aligns right
  int missing = 0;           // characters no font has
};

class LineShaper {
 public:
  virtual ~LineShaper() = default;
  // Positions are in pixels for a font drawn `pixelsPerEm` high (its em square).
  virtual ShapedLine shape(std::string_view utf8, float pixelsPerEm,
                           BaseDirection direction) const = 0;
  // A font's file name, as the atlas baked by glyph id from it names it.
  virtual std::string_view fontName(size_t font) const = 0;
};

// A language whose lines are shaped: its code, its script's font (a file under fonts/, which
// also names its glyph-id atlas fonts/CODE.atlas), the direction of its lines. From
// tools/shaped_languages.txt, compiled in.
struct ShapedLanguage {
  std::string_view code, font;
  BaseDirection direction;
  std::string_view name;  // its own name (lang/languages.txt)
};
std::span<const ShapedLanguage> shapedLanguages();
// Its entry; nullptr for a language drawn character by character.
inline const ShapedLanguage* shapedLanguage(std::string_view code) {
  for (const ShapedLanguage& l : shapedLanguages())
    if (l.code == code) return &l;
  return nullptr;
}
// The shaped languages' own names, each drawn whole in every language from one glyph of
// fonts/names.atlas at this key plus its row in shapedLanguages() (the list of languages shows
// them where no shaper or atlas of the language holds their letters).
inline constexpr uint32_t kNameGlyphBase = 0xF0000;
inline uint32_t nameGlyphKey(std::string_view text) {
  const std::span<const ShapedLanguage> all = shapedLanguages();
  for (size_t i = 0; i < all.size(); ++i)
    if (!all[i].name.empty() && all[i].name == text) return kNameGlyphBase + uint32_t(i);
  return 0;
}
inline constexpr char kNamesAtlas[] = "fonts/names.atlas";

// The font the Latin letters and digits inside those lines are shaped with (fonts/ too).
std::string_view latinShapingFont();

}  // namespace plat
