// The key table and its delivery: a key reaches a button only where a tap would.
#include "app/driver/key_bindings.h"

#include "match/match_view.h"
#include "platform/backend/input.h"
#include "platform/engine.h"
#include "tokens/names.h"

namespace app {

const std::vector<KeyBinding>& keyBindings() {
  // Dialogs first: their buttons sit over the board, so a key meant for them never falls through
  // to it, and their backdrops keep the board's keys (Space, digits) away while they are open.
  static const std::vector<KeyBinding> table = {
      {plat::kKeySpace, 0, {"DiceRoll"}},
      {plat::kKeyEnter, 0, {"yesMethod", "yesGameCompleted", "DiceRoll"}},
      {'Y', 0, {"yesMethod", "yesGameCompleted"}},
      {plat::kKeyEscape, 0, {"noMethod", "noGameCompleted", "ExitMethod", "closeRules", "quit"}},
      {'N', 0, {"noMethod", "noGameCompleted"}},
      {'1', 1, {}},
      {'2', 2, {"two_player"}},
      {'3', 3, {"three_player"}},
      {'4', 4, {"four_player"}},
      {'H', 0, {"showRules"}},
      // Back leaves as the open dialog says; during play it asks first; the rules go back to
      // the menu.
      {kKeyBack, 0, {"yesMethod", "noGameCompleted", "ExitMethod", "closeRules"}},
  };
  return table;
}

namespace {

// The tap handler of that token (1 to 4) of the colour to move; empty outside a match.
std::string tokenOperation(const plat::Engine& engine, int token) {
  if (!engine.scene()) return {};
  const std::optional<cb::MatchView> game = cb::findMatch(*engine.scene());
  if (!game) return {};
  const auto colour = game->turn();
  if (!colour) return {};
  return cb::tokenNames()[size_t(cb::tokenOf(*colour, token - 1))].handler;
}

}  // namespace

std::string pressKey(plat::Engine& engine, int key) {
  for (const KeyBinding& b : keyBindings()) {
    if (b.key != key) continue;
    std::vector<std::string> candidates;
    if (b.token > 0) candidates.push_back(tokenOperation(engine, b.token));
    candidates.insert(candidates.end(), b.operations.begin(), b.operations.end());
    for (const std::string& op : candidates)
      if (!op.empty() && engine.tapButton(op) == plat::Engine::TapResult::Delivered) return op;
    return {};
  }
  return {};
}

std::function<void(int key)> gameKeys(plat::Engine& engine) {
  return [&engine](int key) { pressKey(engine, key); };
}

}  // namespace app
