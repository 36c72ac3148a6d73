// Colours and tokens: the small enums the rules index by, and the names the scene data binds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cb {

enum Colour : int { RED, GREEN, BLUE, YELLOW, COLOUR_NB };

inline constexpr int kTokensPerColour = 4;
inline constexpr int kTokenNb = COLOUR_NB * kTokensPerColour;
inline constexpr int kDieFaces = 6;

// Tokens are numbered in declaration order: red I-IV, green I-IV, blue I-IV, yellow I-IV.
constexpr Colour colourOf(int token) { return Colour(token / kTokensPerColour); }
constexpr int tokenOf(Colour c, int numeral) { return int(c) * kTokensPerColour + numeral; }
// The colour's four tokens, I to IV.
constexpr std::array<int, kTokensPerColour> tokensOf(Colour c) {
  std::array<int, kTokensPerColour> t{};
  for (int k = 0; k < kTokensPerColour; ++k) t[size_t(k)] = tokenOf(c, k);
  return t;
}

// A value the die can show: the one check of every value a test, a script or the page forces.
constexpr bool isDieValue(int64_t v) { return v >= 1 && v <= kDieFaces; }
// The face that leaves the yard and gives another roll.
inline constexpr int32_t kSix = kDieFaces;
// A colour has finished when its house count is greater than 3: all its tokens are home.
constexpr bool hasFinished(int32_t houseCount) { return houseCount > kTokensPerColour - 1; }

// What playerTurn holds for each colour, and once the match is over.
inline constexpr std::array<std::string_view, COLOUR_NB> kColourIds = {"RED", "GREEN", "BLUE",
                                                                       "YELLOW"};
inline constexpr std::string_view kNoTurn = "NONE";
// The start of every token name of the colour ("RED PLAYER I").
inline constexpr std::array<std::string_view, COLOUR_NB> kColourWords = {
    "RED PLAYER", "GREEN PLAYER", "BLUE PLAYER", "YELLOW PLAYER"};
inline constexpr std::array<std::string_view, kTokensPerColour> kNumerals = {"I", "II", "III",
                                                                             "IV"};
// Colour spelled as field names spell it: "redPlayerI", "RedPlayerI_Button", "frameRed".
inline constexpr std::array<std::string_view, COLOUR_NB> kColourLower = {"red", "green", "blue",
                                                                         "yellow"};
inline constexpr std::array<std::string_view, COLOUR_NB> kColourTitle = {"Red", "Green", "Blue",
                                                                         "Yellow"};

inline constexpr std::string_view kNoBlock = "none";  // landing name of a token in its yard
inline constexpr std::string_view kStar = "Star";     // the safe squares' name

// The colour a colour identifier names, by exact comparison.
std::optional<Colour> colourFromId(std::string_view id);

// Every name of one token, built once from the tables above.
struct TokenNames {
  std::string name;     // "RED PLAYER I": what currentPlayerName holds
  std::string object;   // "redPlayerI"
  std::string steps;    // "redPlayerI_Steps"
  std::string border;   // "redPlayerI_Border"
  std::string button;   // "RedPlayerI_Button"
  std::string pos;      // "redPlayerI_Pos"
  std::string handler;  // "redPlayerI_UI"
  std::string colName;  // "redPlayerI_ColName"
  std::string script;   // "RedPlayerI_Script"
};
const std::array<TokenNames, kTokenNb>& tokenNames();

struct ColourNames {
  std::string house;    // "totalRedInHouse"
  std::string frame;    // "frameRed"
  std::string screen;   // "redScreen"
  std::string rank;     // "redRankText"
  std::string dicePos;  // "redDiceRollPos"
  std::string list;     // "redMovementBlocks"
};
const std::array<ColourNames, COLOUR_NB>& colourNames();

// "dice1_Roll_Animation" .. "dice6_Roll_Animation"
const std::array<std::string, kDieFaces>& dieFaceNames();

// The token whose field stem ("redPlayerI") or token name ("RED PLAYER I") this is.
std::optional<int> tokenFromField(std::string_view stem);

}  // namespace cb
