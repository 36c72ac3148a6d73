// Passing the turn: the one place that applies the successor table.
#include "match/turn_order.h"
#include "frontend/main_menu_script.h"
#include "match/game_script.h"

namespace cb {

void GameScript::passTurn(Colour from) {
  // A colour without a successor is not in play; the turn then stays as it is.
  const Colour next = successor(MainMenuScript::howManyPlayers, from);
  if (next != COLOUR_NB) playerTurn = kColourIds[next];
}

}  // namespace cb
