// Every change of the turn: passing it by the successor table, another roll, a given turn.
#include "match/turn_order.h"
#include "frontend/main_menu_script.h"
#include "match/game_script.h"

namespace cb {

void GameScript::passTurn(Colour from) {
  // A colour without a successor is not in play; the turn then stays as it is.
  const Colour next = successor(MainMenuScript::howManyPlayers, from);
  if (next != COLOUR_NB) giveTurn(next);
}

void GameScript::rollAgain(Colour c) { giveTurn(c); }

void GameScript::giveTurn(Colour c) { playerTurn = c == COLOUR_NB ? kNoTurn : kColourIds[c]; }

}  // namespace cb
