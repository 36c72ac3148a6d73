// Keys 1 to 4 press the tap button of that token of the colour to move.
#include "app/driver/token_keys.h"

#include "app/driver/board.h"
#include "match/game_script.h"
#include "platform/engine.h"
#include "tokens/names.h"

namespace app {

std::function<void(int key)> tokenKeys(plat::Engine& engine) {
  return [&engine](int key) {
    if (key < '1' || key > '0' + cb::kTokensPerColour || !engine.scene()) return;
    const cb::GameScript* game = driver::findGameScript(*engine.scene());
    if (!game) return;
    if (auto c = cb::colourFromId(game->playerTurn))
      engine.press(cb::tokenNames()[size_t(cb::tokenOf(*c, key - '1'))].handler);
  };
}

}  // namespace app
