// The key table and its delivery: a key reaches a button only where a tap would.
#include "app/driver/key_bindings.h"

#include "app/driver/toolkit.h"
#include "match/match_view.h"
#include "platform/backend/input.h"
#include "platform/engine.h"
#include "tokens/names.h"

namespace app {

const std::vector<KeyBinding>& keyBindings() {
  // Dialogs first: their buttons sit over the board, so a key meant for them never falls through
  // to it, and their backdrops keep the board's keys (Space, digits) away while they are open.
  static const std::vector<KeyBinding> table = {
      {plat::kKeySpace, 0, {kFocusedAnswer, "DiceRoll"}},
      {'R', 0, {"DiceRoll"}},
      {plat::kKeyEnter, 0, {kFocusedAnswer, "yesGameCompleted", "DiceRoll"}},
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

plat::Object* DialogFocus::open(plat::Engine& engine) {
  plat::Object* no = engine.scene() ? driver::buttonFor(*engine.scene(), "noMethod") : nullptr;
  return no && no->shown() ? no : nullptr;
}

void DialogFocus::follow(plat::Engine& engine) {
  plat::Object* no = open(engine);
  if (!no) onYes_ = false;
  plat::Object* yes = no ? driver::buttonFor(*engine.scene(), "yesMethod") : nullptr;
  if (ring_) ringOn(!no ? nullptr : onYes_ && yes ? yes : no, engine.sceneLoads());
}

void DialogFocus::ringOn(plat::Object* o, int load) {
  if (o == ringed_ && load == ringedLoad_) return;
  // An object of a scene that is gone is not touched.
  if (ringed_ && ringedLoad_ == load) {
    ringed_->visual.outline = outline_;
    ringed_->visual.outlineWidth = outlineWidth_;
  }
  ringed_ = o;
  ringedLoad_ = load;
  if (!o) return;
  outline_ = o->visual.outline;
  outlineWidth_ = o->visual.outlineWidth;
  o->visual.outline = {0xff, 0xe6, 0x00, 0xff};  // the page's focus ring
  o->visual.outlineWidth = 6;
}

std::string DialogFocus::answer(plat::Engine& engine) {
  follow(engine);
  if (!open(engine)) return {};
  return onYes_ ? "yesMethod" : "noMethod";
}

bool DialogFocus::move(plat::Engine& engine) {
  follow(engine);
  if (!open(engine)) return false;
  onYes_ = !onYes_;
  follow(engine);
  engine.markDirty();
  return true;
}

std::string pressKey(plat::Engine& engine, int key, DialogFocus* focus) {
  if (key == plat::kKeyTab || key == plat::kKeyLeft || key == plat::kKeyRight ||
      key == plat::kKeyUp || key == plat::kKeyDown) {
    if (focus) focus->move(engine);
    return {};
  }
  DialogFocus none(false);
  DialogFocus& f = focus ? *focus : none;
  std::string reached;
  for (const KeyBinding& b : keyBindings()) {
    if (b.key != key) continue;
    std::vector<std::string> candidates;
    if (b.token > 0) candidates.push_back(tokenOperation(engine, b.token));
    for (const std::string& op : b.operations)
      candidates.push_back(op == kFocusedAnswer ? f.answer(engine) : op);
    for (const std::string& op : candidates)
      if (!op.empty() && engine.tapButton(op) == plat::Engine::TapResult::Delivered) {
        reached = op;
        break;
      }
    break;
  }
  if (focus) focus->follow(engine);
  return reached;
}

std::function<void(int key)> gameKeys(plat::Engine& engine, std::shared_ptr<DialogFocus> focus) {
  return [&engine, focus](int key) { pressKey(engine, key, focus.get()); };
}

}  // namespace app
