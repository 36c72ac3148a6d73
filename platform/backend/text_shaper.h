// One line of UTF-8 text shaped for drawing: ordered by the Unicode bidirectional algorithm
// (FriBiDi) and shaped run by run with HarfBuzz, so conjuncts, vowel signs, reph, Arabic joining
// and ligatures come out as the font means them. CPU only, no GL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

class TextShaper {
 public:
  TextShaper();
  ~TextShaper();
  TextShaper(const TextShaper&) = delete;
  TextShaper& operator=(const TextShaper&) = delete;

  // Adds a font (TrueType or OpenType bytes, kept by the shaper). Fonts are tried in the order
  // added: each character is drawn by the first that has it (Noto's fonts for these scripts
  // have their marks and joiners, and no Latin letters). On failure nothing is added and
  // `error` names the font and what is wrong with it.
  bool addFont(std::string bytes, const std::string& name, std::string& error);
  // The text's language (BCP 47), for the forms a font keeps for one language.
  void setLanguage(std::string_view bcp47);
  size_t fontCount() const;
  int unitsPerEm(size_t font) const;

  // Positions are in pixels for a font drawn `pixelsPerEm` high (its em square).
  ShapedLine shape(std::string_view utf8, float pixelsPerEm, BaseDirection direction) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
