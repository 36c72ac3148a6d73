// Which colours play for each player count, who starts, and who follows whom: one table each.
#pragma once

#include <array>
#include <cstdint>

#include "tokens/names.h"

namespace cb {

inline constexpr int kMinPlayers = 2;
inline constexpr int kMaxPlayers = 4;
inline constexpr int kCounts = kMaxPlayers - kMinPlayers + 1;

constexpr bool isPlayerCount(int32_t players) {
  return players >= kMinPlayers && players <= kMaxPlayers;
}

// The colour that gets the turn after each colour; COLOUR_NB where the colour is not in play.
inline constexpr std::array<std::array<Colour, COLOUR_NB>, kCounts> kSuccessor = {{
    //  after RED  after GREEN  after BLUE  after YELLOW
    {GREEN, RED, COLOUR_NB, COLOUR_NB},  // 2 players
    {BLUE, COLOUR_NB, YELLOW, RED},      // 3 players
    {BLUE, YELLOW, GREEN, RED},          // 4 players
}};

// COLOUR_NB when the count has no entry for the colour (or is no count of players at all).
constexpr Colour successor(int32_t players, Colour c) {
  if (!isPlayerCount(players) || c < 0 || c >= COLOUR_NB) return COLOUR_NB;
  return kSuccessor[size_t(players - kMinPlayers)][size_t(c)];
}

// The colours without an entry are exactly those not in play.
constexpr bool inPlay(int32_t players, Colour c) { return successor(players, c) != COLOUR_NB; }

// The first turn, and where the die stands for it (COLOUR_NB: the die is not moved).
struct SetupRow {
  Colour firstTurn;
  Colour dieAt;
};
inline constexpr std::array<SetupRow, kCounts> kSetup = {{
    {RED, COLOUR_NB},  // 2 players
    {YELLOW, YELLOW},  // 3 players
    {RED, RED},        // 4 players
}};

// A short ordered list of colours, for the tables that give colours in a particular order.
struct ColourList {
  std::array<Colour, COLOUR_NB> items{};
  int n = 0;
  constexpr const Colour* begin() const { return items.data(); }
  constexpr const Colour* end() const { return items.data() + n; }
  constexpr bool contains(Colour c) const {
    for (Colour x : *this)
      if (x == c) return true;
    return false;
  }
};
constexpr ColourList colourList(std::initializer_list<Colour> cs) {
  ColourList l;
  for (Colour c : cs) l.items[size_t(l.n++)] = c;
  return l;
}

// The colours in play in the order they take turns, from the first in play of red, green, blue,
// yellow; empty for no count of players.
constexpr ColourList turnCycle(int32_t players) {
  ColourList l;
  Colour first = COLOUR_NB;
  for (int c = COLOUR_NB - 1; c >= 0; --c)
    if (inPlay(players, Colour(c))) first = Colour(c);
  for (Colour c = first; c != COLOUR_NB && l.n < COLOUR_NB; c = successor(players, c)) {
    l.items[size_t(l.n++)] = c;
    if (successor(players, c) == first) break;
  }
  return l;
}

}  // namespace cb
