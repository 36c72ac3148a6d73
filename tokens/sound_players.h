// The six class-wide sound players every game component plays; SoundManagerScript makes them at
// each scene start. Here, below the components, so that the token layer can play one too.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/sound.h"

namespace cb {

enum Sfx : int { SFX_BUTTON, SFX_DISMISSAL, SFX_DICE, SFX_WIN, SFX_SAFE_HOUSE, SFX_PLAYER, SFX_NB };
// The stem of each player's and each clip's field name.
inline constexpr std::array<const char*, SFX_NB> kSoundNames = {"button", "dismissal", "dice",
                                                                "win",    "safeHouse", "player"};

// Each sound's stem with the suffix: "AudioSource" for the players, "AudioClip" for the clips.
std::array<std::string, SFX_NB> soundFieldNames(std::string_view suffix);

struct SoundPlayers {
  // Field names, in declaration order: buttonAudioSource ..
  static const std::array<std::string, SFX_NB>& sourceFieldNames();
  // The players of the scene that started last. Weak handles, so a player whose scene has gone
  // plays nothing.
  static std::array<plat::SoundPlayerRef, SFX_NB> sources;
  static void play(Sfx s) { sources[s].play(); }
};

}  // namespace cb
