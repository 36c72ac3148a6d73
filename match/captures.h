// Who a mover may send home, by player count, and where: the capture rule as the hand-over
// applies it and as a description of a move before it is made reads it.
#pragma once

#include <cstdint>
#include <string_view>

#include "match/turn_order.h"

namespace cb {

// The colours a mover may capture, found by the colour word in its token name ("RED PLAYER I");
// null when the count has no row for it.
const ColourList* victimColours(int32_t players, std::string_view moverName);

// Whether a mover that landed on moverLanding sends home a token whose landing is this one:
// the same square, and no star.
constexpr bool sendsHome(std::string_view moverLanding, std::string_view landing) {
  return moverLanding == landing && moverLanding != kStar && landing != kStar;
}

}  // namespace cb
