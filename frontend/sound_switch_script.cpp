// The sound switch: flips the engine's mute, which lasts across scenes for the whole run.
#include "frontend/sound_switch_script.h"

#include "platform/engine.h"

namespace cb {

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
  v.text = off ? "Sound off" : "Sound on";
  v.mark = "";
  engine().markDirty();
}

}  // namespace cb
