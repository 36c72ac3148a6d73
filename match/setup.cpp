// Scene start of the board: pacing, the die's generator, yard positions, and the colours in play.
#include "frontend/main_menu_script.h"
#include "match/game_script.h"
#include "match/refs.h"
#include "match/turn_order.h"
#include "platform/engine.h"

namespace cb {

void GameScript::sceneStart() {
  engine().setFramePacing(1, 30);
  randomNo = engine().newRandom();
  for (plat::Object* face : dieFaces) setShown(face, false);
  // Before any token is hidden, so every yard position is recorded whatever the count.
  for (TokenSlot& t : tokens)
    if (t.object) t.yardPos = t.object->position();
  for (TokenSlot& t : tokens) setShown(t.border, false);
  for (ColourSlot& c : colours) setShown(c.screen, false);

  const int32_t players = MainMenuScript::howManyPlayers;
  if (!isPlayerCount(players)) return;
  const SetupRow& row = kSetup[size_t(players - kMinPlayers)];
  giveTurn(row.firstTurn);
  for (int c = 0; c < COLOUR_NB; ++c) setShown(colours[c].frame, c == row.firstTurn);
  if (row.dieAt != COLOUR_NB) moveDieTo(row.dieAt);
  for (int t = 0; t < kTokenNb; ++t)
    if (!inPlay(players, colourOf(t))) setShown(tokens[t].object, false);
}

}  // namespace cb
