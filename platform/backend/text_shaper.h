// One line of UTF-8 text shaped for drawing: ordered by the Unicode bidirectional algorithm
// (FriBiDi) and shaped run by run with HarfBuzz, so conjuncts, vowel signs, reph, Arabic joining
// and ligatures come out as the font means them. CPU only, no GL; the window's and the build's
// (the page draws what this shaped at build time: word_shaper.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/font_atlas.h"
#include "platform/backend/shaped_text.h"

namespace plat {

class TextShaper : public LineShaper {
 public:
  TextShaper();
  ~TextShaper();
  TextShaper(const TextShaper&) = delete;
  TextShaper& operator=(const TextShaper&) = delete;

  // Adds a font (TrueType or OpenType bytes, kept by the shaper), named by its file name. Fonts are
  // tried in the order added: each character is drawn by the first that has it (Noto's fonts for
  // these scripts have their marks and joiners, and no Latin letters). On failure nothing is added
  // and `error` names the font and what is wrong with it.
  bool addFont(std::string bytes, const std::string& name, std::string& error);
  // The text's language (BCP 47), for the forms a font keeps for one language.
  void setLanguage(std::string_view bcp47);
  size_t fontCount() const;
  std::string_view fontName(size_t font) const override;
  int unitsPerEm(size_t font) const;

  ShapedLine shape(std::string_view utf8, float pixelsPerEm,
                   BaseDirection direction) const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// From now on `fonts` shapes `language`'s lines when it is one of shapedLanguages(), with its
// fonts read from `fontsDir` (the assets folder's fonts/); any other language is drawn by code
// point again. False (and `error`, naming the file) when a font cannot be read; the shaper is
// then cleared.
bool useShaping(Fonts& fonts, const std::string& fontsDir, const std::string& language,
                std::string& error);

// The table of shaped words the page draws from (word_shaper.h): each word (between spaces) of
// `texts`, each of their characters and the space, shaped as a line of `direction` by `shaper`.
// False (and `error`) when no font has a character.
bool shapeWords(const TextShaper& shaper, const std::vector<std::string>& texts,
                BaseDirection direction, std::string& table, std::string& error);

// The Unicode bidirectional algorithm (FriBiDi) over one line of code points: each one's level
// and the visual order (visual[place from the left] = index). False when FriBiDi fails.
bool bidiOrder(const std::vector<uint32_t>& text, BaseDirection direction,
               std::vector<uint8_t>& levels, std::vector<uint32_t>& visual);

}  // namespace plat
