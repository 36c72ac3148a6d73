// Landing-block tracking: only objects tagged exactly "blocks" count, and "Safe House" sounds.
#include "tokens/token_script.h"

#include "platform/object.h"
#include "tokens/sound_players.h"

namespace cb {

namespace {
std::array<std::string, kTokenNb> allNone() {
  std::array<std::string, kTokenNb> a;
  a.fill(std::string(kNoBlock));
  return a;
}
}  // namespace

std::array<std::string, kTokenNb> TokenScript::landing = allNone();

void TokenScript::sceneStart() { landing[size_t(token_)] = kNoBlock; }

void TokenScript::contactBegan(plat::Object& other) {
  if (other.tag != "blocks") return;
  landing[size_t(token_)] = other.name;
  if (other.name.find("Safe House") != std::string::npos) SoundPlayers::play(SFX_SAFE_HOUSE);
}

}  // namespace cb
