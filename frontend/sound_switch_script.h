// SoundSwitchScript: the players' sound switch, one tap to mute or unmute. The game's sound
// plays go on as before (and are recorded); only what is heard changes.
#pragma once

#include "platform/component.h"

namespace cb {

class SoundSwitchScript : public plat::Component {
 public:
  plat::TextRef soundSwitch;  // the button; its words, icon and colours say how it is set

  void fields(plat::Fields& f) override;
  void operations(plat::Operations& ops) override;
  void sceneStart() override;
  void toggleSound();
  // The engine's mute was set without a tap (a replay's `sound` line): the look follows it.
  void refresh() { show(); }

 private:
  void show();
};

}  // namespace cb
