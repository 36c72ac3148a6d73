// The lone-move aid: a pause of its own once exactly one token is offered, then a tap on it.
#include "presentation/auto_move_script.h"

#include <utility>

#include "platform/engine.h"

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
  waitingFor_.reset();
  match_ = watchMatch(object().scene(), *this);
  // A dialog that kept the aid's tap from the token closes with a tap: then it looks again.
  if (match_) engine().watch(*this);
  show();
}

std::optional<int> AutoMoveScript::loneToken() const {
  if (!match_) return std::nullopt;
  std::optional<int> lone;
  for (int t = 0; t < kTokenNb; ++t) {
    if (!match_->offered(t)) continue;
    if (lone) return std::nullopt;
    lone = t;
  }
  return lone;
}

void AutoMoveScript::matchStep(MatchStep step) {
  if (step == MatchStep::Offered) consider();
}

void AutoMoveScript::noticed(const plat::Notice& n) {
  if (n.kind == plat::Notice::Kind::Tap) consider();
}

void AutoMoveScript::consider() {
  if (!setting_->on || waitingFor_) return;
  waitingFor_ = loneToken();
  if (waitingFor_) engine().startRoutine(*this, kRoutine);
}

void AutoMoveScript::moveLoneToken() {
  const std::optional<int> token = std::exchange(waitingFor_, std::nullopt);
  // The player may have tapped it, or switched the aid off, during the pause.
  if (!setting_->on || !token || loneToken() != token) {
    consider();
    return;
  }
  const plat::Object* o = match_->tokenObject(*token);
  if (o && o->button) engine().tapButton(o->button->operation);
}

void AutoMoveScript::toggleAutoMove() {
  setting_->on = !setting_->on;
  show();
  consider();
}

void AutoMoveScript::set(bool on) {
  setting_->on = on;
  show();
  consider();
}

void AutoMoveScript::show() {
  plat::Visual& v = object().visual;
  v.text = setting_->on ? engine().words().tr("Auto-move: on").text
                        : engine().words().tr("Auto-move: off").text;
  v.colour = setting_->on ? kOnColour : kOffColour;
  engine().markDirty();
}

}  // namespace cb
