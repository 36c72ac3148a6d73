// SoundManagerScript: makes the six shared sound players at each scene start and publishes them.
#pragma once

#include <array>
#include <string>

#include "platform/component.h"
#include "platform/sound.h"
#include "tokens/sound_players.h"

namespace cb {

// The class-wide players (sources, play) are SoundPlayers', which this component fills.
class SoundManagerScript : public plat::Component, public SoundPlayers {
 public:
  // Field names, in declaration order.
  static const std::array<std::string, SFX_NB>& clipFieldNames();  // buttonAudioClip ..

  std::array<plat::ClipRef, SFX_NB> clips;  // bound by the scene data

  void fields(plat::Fields& f) override;
  // Every clip must be bound: a scene whose sounds are left out is refused at load.
  void awake() override;
  void sceneStart() override;

 private:
  plat::SoundPlayerRef AddAudio(Sfx which, const plat::ClipRef& clip, bool playOnStart, bool loop,
                                float volume);
};

}  // namespace cb
