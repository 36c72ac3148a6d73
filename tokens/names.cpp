// The name tables, spelled out once from the colour and numeral parts.
#include "tokens/names.h"

namespace cb {

namespace {
// Joins the parts with no separator; callers pass any space as a part of its own.
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (auto p : parts) s += p;
  return s;
}
}  // namespace

std::optional<Colour> colourFromId(std::string_view id) {
  for (int c = 0; c < COLOUR_NB; ++c)
    if (kColourIds[c] == id) return Colour(c);
  return std::nullopt;
}

const std::array<TokenNames, kTokenNb>& tokenNames() {
  // Built on the first call and kept until the program ends, so the returned reference and the
  // strings in it stay valid. Initialisation of a local static is also thread-safe.
  static const std::array<TokenNames, kTokenNb> table = [] {
    std::array<TokenNames, kTokenNb> t;
    for (int i = 0; i < kTokenNb; ++i) {
      // Division picks the colour and the remainder the numeral: token 6 is 6 / 4 = 1, green, and
      // 6 % 4 = 2, "III", giving "GREEN PLAYER III", "greenPlayerIII" and "GreenPlayerIII_Button".
      const Colour c = colourOf(i);
      const std::string_view n = kNumerals[i % kTokensPerColour];
      const std::string stem = cat({kColourLower[c], "Player", n});
      const std::string title = cat({kColourTitle[c], "Player", n});
      // The values follow the declaration order of TokenNames. Every field is a string, so a
      // swapped pair would still compile and bind the wrong names.
      t[i] = {cat({kColourWords[c], " ", n}),
              stem,
              stem + "_Steps",
              stem + "_Border",
              title + "_Button",
              stem + "_Pos",
              stem + "_UI",
              stem + "_ColName",
              title + "_Script"};
    }
    return t;
  }();
  return table;
}

const std::array<ColourNames, COLOUR_NB>& colourNames() {
  static const std::array<ColourNames, COLOUR_NB> table = [] {
    std::array<ColourNames, COLOUR_NB> t;
    // These initialisers depend on the field order of ColourNames in the same way.
    for (int c = 0; c < COLOUR_NB; ++c)
      t[c] = {cat({"total", kColourTitle[c], "InHouse"}), cat({"frame", kColourTitle[c]}),
              cat({kColourLower[c], "Screen"}),           cat({kColourLower[c], "RankText"}),
              cat({kColourLower[c], "DiceRollPos"}),      cat({kColourLower[c], "MovementBlocks"})};
    return t;
  }();
  return table;
}

const std::array<std::string, kDieFaces>& dieFaceNames() {
  static const std::array<std::string, kDieFaces> table = [] {
    std::array<std::string, kDieFaces> t;
    // Index 0 holds face 1, so a rolled value must be reduced by one before indexing.
    for (int i = 0; i < kDieFaces; ++i) t[i] = "dice" + std::to_string(i + 1) + "_Roll_Animation";
    return t;
  }();
  return table;
}

std::optional<int> tokenFromField(std::string_view stem) {
  const auto& names = tokenNames();
  // Matches whole names, case included: "redPlayerI" and "RED PLAYER I" both give 0, but
  // "redPlayerI_Steps" gives nothing, so a suffix has to be cut off first.
  for (int i = 0; i < kTokenNb; ++i)
    if (names[i].object == stem || names[i].name == stem) return i;
  return std::nullopt;
}

}  // namespace cb
