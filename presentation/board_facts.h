// The facts the board's words are made of, read from the scene's match through its view.
#pragma once

#include <optional>

#include "presentation/board_words.h"

namespace cb {

// Nothing for a scene without a match (the menu).
std::optional<BoardFacts> readBoard(const plat::Scene& scene);

}  // namespace cb
