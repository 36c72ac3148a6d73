// SoundManagerScript: makes the six shared sound players at each scene start and publishes them.
#pragma once

#include <array>
#include <string>

#include "platform/component.h"
#include "platform/sound.h"

namespace cb {

enum Sfx : int { SFX_BUTTON, SFX_DISMISSAL, SFX_DICE, SFX_WIN, SFX_SAFE_HOUSE, SFX_PLAYER, SFX_NB };

class SoundManagerScript : public plat::Component {
 public:
  // Field names, in declaration order.
  static const std::array<std::string, SFX_NB>& clipFieldNames();    // buttonAudioClip ..
  static const std::array<std::string, SFX_NB>& sourceFieldNames();  // buttonAudioSource ..

  // Class-wide: the players of the scene that started last. Weak handles, so a player whose
  // scene has gone plays nothing.
  static std::array<plat::SoundPlayerRef, SFX_NB> sources;
  static void play(Sfx s) { sources[s].play(); }

  std::array<plat::ClipRef, SFX_NB> clips;  // bound by the scene data

  void fields(plat::Fields& f) override;
  void sceneStart() override;

 private:
  plat::SoundPlayerRef AddAudio(Sfx which, const plat::ClipRef& clip, bool playOnStart, bool loop,
                                float volume);
};

}  // namespace cb
