// The class-wide sound players and their field names.
#include "tokens/sound_players.h"

namespace cb {

// Defines the shared player array and builds names by joining stem and suffix in Sfx order, so one
// index fits both.
std::array<plat::SoundPlayerRef, SFX_NB> SoundPlayers::sources;

std::array<std::string, SFX_NB> soundFieldNames(std::string_view suffix) {
  std::array<std::string, SFX_NB> n;
  for (int i = 0; i < SFX_NB; ++i) n[i] = std::string(kSoundNames[i]) + std::string(suffix);
  return n;
}

const std::array<std::string, SFX_NB>& SoundPlayers::sourceFieldNames() {
  // Built once, on the first call; later calls return the same array.
  static const std::array<std::string, SFX_NB> names = soundFieldNames("AudioSource");
  return names;
}

}  // namespace cb
