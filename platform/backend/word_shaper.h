// The page's shaping: every word of a language's catalogue shaped at build time by the window's
// own shaper (tools/shape_text), so the page carries no HarfBuzz and no font. A line is drawn
// word by word from that table, in the order the bidirectional algorithm gives it (FriBiDi, on
// the page a module of its own loaded with Arabic; not needed by a language with no
// right-to-left letters), each glyph where that order puts the first character it draws. Words
// join nothing across a space in these scripts, so this draws what shaping the whole line
// draws: the tests hold it to that for every line of every catalogue.
//
// File layout, little-endian: "CBWORDS1"; u8 flags (1: some word reads right to left); u8 font
// count; per font u16 units per em, u8 name length and the name (the font's file name); u32
// word count; per word (ascending by bytes) u16 byte length and the UTF-8 bytes, u16 glyph count
// and per glyph u8 font, u16 glyph, u16 cluster (byte in the word), i16 advance, x and y offsets
// in font units, left to right as drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/shaped_text.h"

namespace plat {

class WordShaper : public LineShaper {
 public:
  static constexpr char kMagic[9] = "CBWORDS1";
  static constexpr size_t kMaxFileBytes = 4u << 20;

  // The bidirectional algorithm over a line of code points (levels, and visual[place] = index);
  // false when it cannot run (on the page: its module is not loaded).
  using Bidi = bool (*)(const std::vector<uint32_t>& text, BaseDirection,
                        std::vector<uint8_t>& levels, std::vector<uint32_t>& visual);

  // On failure nothing changes and `error` names the table and what is wrong with it.
  bool load(const uint8_t* data, size_t size, const std::string& name, std::string& error);
  void setBidi(Bidi bidi) { bidi_ = bidi; }
  bool loaded() const { return !fonts_.empty(); }
  bool needsBidi() const { return rightToLeft_; }
  size_t fontCount() const { return fonts_.size(); }
  std::string_view fontName(size_t font) const override {
    return font < fonts_.size() ? std::string_view(fonts_[font].name) : std::string_view();
  }

  // A word the table lacks is drawn from the longest words it has that spell it (an argument
  // glued to its message's letters, as Arabic's "و" is to the word after it); a character no
  // word has is missing.
  ShapedLine shape(std::string_view utf8, float pixelsPerEm,
                   BaseDirection direction) const override;

  struct Glyph {
    uint8_t font;
    uint16_t glyph, cluster;
    int16_t advance, xoff, yoff;
  };
  // Writes a table (tools/shape_text); `words` maps each word to its glyphs.
  struct Font {
    std::string name;
    int unitsPerEm = 0;
  };
  static std::string write(const std::vector<Font>& fonts,
                           const std::vector<std::pair<std::string, std::vector<Glyph>>>& words,
                           bool rightToLeft);

 private:
  // Appends `word`'s glyphs at byte `at` of the line; false when some part of it is no word.
  void word(std::string_view word, uint32_t at, std::vector<std::pair<uint32_t, Glyph>>& out,
            int& missing) const;

  std::vector<Font> fonts_;
  // Sorted by word, as the file holds them (a word's glyphs are glyphs_[first, first + count)).
  struct Word {
    std::string text;
    uint32_t first, count;
  };
  const Word* find(std::string_view word) const;
  std::vector<Word> words_;
  std::vector<Glyph> glyphs_;
  size_t longest_ = 0;
  bool rightToLeft_ = false;
  Bidi bidi_ = nullptr;
};

}  // namespace plat
