// The lone-move aid: a pause of its own once exactly one token may move, then a tap on it.
#include "frontend/auto_move_script.h"

#include <utility>

#include "platform/engine.h"
#include "tokens/token_script.h"

namespace cb {

namespace {
constexpr const char* kRoutine = "AutoMoveLoneToken";
// On, the switch is lit; off, it has the plain look of the board's other buttons.
constexpr plat::Colour kOnColour{0x2d, 0x6a, 0x8f, 0xff};
constexpr plat::Colour kOffColour{0x33, 0x33, 0x4a, 0xff};
}  // namespace

AutoMoveScript::AutoMoveScript(std::shared_ptr<AutoMoveSetting> setting)
    : setting_(setting ? std::move(setting) : std::make_shared<AutoMoveSetting>()) {}

void AutoMoveScript::operations(plat::Operations& ops) {
  ops.op("toggleAutoMove", [this] { toggleAutoMove(); });
  ops.routine(kRoutine, [this] { return plat::Routine{kPause, [this] { moveLoneToken(); }}; });
}

void AutoMoveScript::sceneStart() {
  tokens_.clear();
  for (plat::Component* c : engine().scene()->components())
    if (dynamic_cast<TokenScript*>(c) && c->object().button) tokens_.push_back(&c->object());
  waitingFor_ = nullptr;
  if (!tokens_.empty()) engine().watch(*this);
  show();
}

plat::Object* AutoMoveScript::loneToken() const {
  plat::Object* lone = nullptr;
  for (plat::Object* t : tokens_) {
    if (!t->shown() || !t->button->takesTaps()) continue;
    if (lone) return nullptr;
    lone = t;
  }
  return lone;
}

void AutoMoveScript::noticed(const plat::Notice& n) {
  // After its own pause only a new event starts another: a tap that a dialog kept from the token
  // waits for the dialog to close, not for the next pause.
  if (n.kind == plat::Notice::Kind::Resumed && n.name == kRoutine) return;
  consider();
}

void AutoMoveScript::consider() {
  if (!setting_->on || waitingFor_) return;
  waitingFor_ = loneToken();
  if (waitingFor_) engine().startRoutine(*this, kRoutine);
}

void AutoMoveScript::moveLoneToken() {
  plat::Object* token = std::exchange(waitingFor_, nullptr);
  // The player may have tapped it, or switched the aid off, during the pause.
  if (!setting_->on || !token || loneToken() != token) {
    consider();
    return;
  }
  engine().tapButton(token->button->operation);
}

void AutoMoveScript::toggleAutoMove() {
  setting_->on = !setting_->on;
  show();
  consider();
}

void AutoMoveScript::show() {
  plat::Visual& v = object().visual;
  v.text = setting_->on ? "Auto-move: on" : "Auto-move: off";
  v.colour = setting_->on ? kOnColour : kOffColour;
  engine().markDirty();
}

}  // namespace cb
