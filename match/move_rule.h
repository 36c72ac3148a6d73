// What a die value would do to one token: the one test of which tokens may move, read by the
// offer after a roll and by whoever describes a move before it is made.
#pragma once

#include <cstdint>

#include "tokens/names.h"

namespace cb {

enum class Move {
  LeavesYard,  // a six takes it out onto its entry square
  Moves,       // along the track or the home column
  IntoHouse,   // exactly the value left: into the house
  NeedsSix,    // in the yard and the value is no six
  TooFar,      // on the board, but the value is more than the squares left
  InHouse,     // already home
  OffBoard,    // a counter no move could have left (below zero)
};

constexpr bool mayMove(Move m) {
  return m == Move::LeavesYard || m == Move::Moves || m == Move::IntoHouse;
}

// steps: the token's counter (0 in the yard, length in the house); length: L of its colour.
constexpr Move moveOf(int64_t steps, int64_t length, int64_t value) {
  if (steps == 0) return value == kSix ? Move::LeavesYard : Move::NeedsSix;
  if (steps < 0) return Move::OffBoard;
  if (steps >= length) return Move::InHouse;
  const int64_t left = length - steps;
  if (left > value) return Move::Moves;
  return left == value ? Move::IntoHouse : Move::TooFar;
}

}  // namespace cb
