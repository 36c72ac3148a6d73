// The six sound players: created on this component's object, in the order the fields declare.
#include "frontend/sound_manager_script.h"

#include "platform/object.h"

namespace cb {

std::array<plat::SoundPlayerRef, SFX_NB> SoundManagerScript::sources;

namespace {
constexpr std::array<const char*, SFX_NB> kSounds = {"button", "dismissal", "dice",
                                                     "win",    "safeHouse", "player"};
}  // namespace

const std::array<std::string, SFX_NB>& SoundManagerScript::clipFieldNames() {
  static const std::array<std::string, SFX_NB> names = [] {
    std::array<std::string, SFX_NB> n;
    for (int i = 0; i < SFX_NB; ++i) n[i] = std::string(kSounds[i]) + "AudioClip";
    return n;
  }();
  return names;
}

const std::array<std::string, SFX_NB>& SoundManagerScript::sourceFieldNames() {
  static const std::array<std::string, SFX_NB> names = [] {
    std::array<std::string, SFX_NB> n;
    for (int i = 0; i < SFX_NB; ++i) n[i] = std::string(kSounds[i]) + "AudioSource";
    return n;
  }();
  return names;
}

void SoundManagerScript::fields(plat::Fields& f) {
  for (int i = 0; i < SFX_NB; ++i) f.field(clipFieldNames()[i], clips[i]);
}

void SoundManagerScript::sceneStart() {
  for (int i = 0; i < SFX_NB; ++i) sources[i] = AddAudio(Sfx(i), clips[i], false, false, 1.0f);
}

plat::SoundPlayerRef SoundManagerScript::AddAudio(Sfx which, const plat::ClipRef& clip,
                                                  bool playOnStart, bool loop, float volume) {
  plat::SoundPlayerRef ref = object().addSoundPlayer(sourceFieldNames()[which]);
  if (auto p = ref.lock()) {
    p->clip = clip;
    p->playOnStart = playOnStart;
    p->loop = loop;
    p->volume = volume;
  }
  return ref;
}

}  // namespace cb
