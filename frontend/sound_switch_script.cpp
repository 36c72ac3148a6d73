// The sound switch: flips the engine's mute, which lasts across scenes for the whole run.
#include "frontend/sound_switch_script.h"

#include "platform/engine.h"

namespace cb {

namespace {
// On: lit, with the speaker sounding; off: dark, its speaker crossed and its words greyed.
constexpr plat::Colour kOnFill{31, 122, 92, 255}, kOffFill{51, 51, 74, 255};
constexpr plat::Colour kOnInk{255, 255, 255, 255}, kOffInk{170, 170, 190, 255};
}  // namespace

void SoundSwitchScript::fields(plat::Fields& f) { f.field("soundSwitch", soundSwitch); }

void SoundSwitchScript::operations(plat::Operations& ops) {
  ops.op("toggleSound", [this] { toggleSound(); });
}

void SoundSwitchScript::sceneStart() { show(); }

void SoundSwitchScript::toggleSound() {
  engine().setMuted(!engine().muted());
  show();
}

void SoundSwitchScript::show() {
  if (!soundSwitch.object) return;
  plat::Visual& v = soundSwitch.object->visual;
  const bool off = engine().muted();
  v.text = off ? engine().words().tr("Sound off").text : engine().words().tr("Sound on").text;
  v.icon = off ? "speakerOff" : "speaker";
  v.colour = off ? kOffFill : kOnFill;
  v.textColour = off ? kOffInk : kOnInk;
  v.mark = plat::Mark::None;
  engine().markDirty();
}

}  // namespace cb
