// The six sound players: created on this component's object, in the order the fields declare.
#include "frontend/sound_manager_script.h"

#include "platform/engine.h"
#include "platform/object.h"

namespace cb {

const std::array<std::string, SFX_NB>& SoundManagerScript::clipFieldNames() {
  // Built on the first call and kept for the whole run, so a reference to one of these names stays
  // valid after the call.
  static const std::array<std::string, SFX_NB> names = soundFieldNames("AudioClip");
  return names;
}

void SoundManagerScript::fields(plat::Fields& f) {
  for (int i = 0; i < SFX_NB; ++i) f.field(clipFieldNames()[i], clips[i]);
}

void SoundManagerScript::awake() {
  // Goes in index order and stops at the first unbound clip, so only that field is named even if
  // several are missing.
  for (int i = 0; i < SFX_NB; ++i)
    if (!clips[i])
      throw plat::SceneError(object().scene().file() + ": object \"" + object().id() +
                             "\": field \"" + clipFieldNames()[i] +
                             "\": not bound by the scene data; a sound clip is expected");
}

void SoundManagerScript::sceneStart() {
  // One index links a clip, its field name and its player. The class-wide sources are overwritten
  // at each scene start, so they refer to players on this scene's object.
  for (int i = 0; i < SFX_NB; ++i) sources[i] = AddAudio(Sfx(i), clips[i], false, false, 1.0f);
}

plat::SoundPlayerRef SoundManagerScript::AddAudio(Sfx which, const plat::ClipRef& clip,
                                                  bool playOnStart, bool loop, float volume) {
  plat::SoundPlayerRef ref = object().addSoundPlayer(sourceFieldNames()[which]);
  // The reference doesn't own the player. If it can't be locked, the settings are skipped and the
  // reference is still returned.
  if (auto p = ref.lock()) {
    p->clip = clip;
    p->playOnStart = playOnStart;
    p->loop = loop;
    p->volume = volume;
  }
  return ref;
}

}  // namespace cb
