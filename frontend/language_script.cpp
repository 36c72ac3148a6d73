// The language control: the list travels in the scene file, made from the catalogues' own.
#include "frontend/language_script.h"

#include <algorithm>

#include "frontend/sound_manager_script.h"
#include "platform/engine.h"

namespace cb {

void LanguageScript::fields(plat::Fields& f) {
  f.field("languages", languages);
  f.field("current", current);
}

void LanguageScript::operations(plat::Operations& ops) {
  ops.op("showLanguages", [this] { showLanguages(); });
  ops.op("closeLanguages", [this] { closeLanguages(); });
  // All sixteen operations, pick0 to pick15, are registered whatever the list's length; pick
  // itself turns away an index past the end.
  for (int i = 0; i < kMaxLanguages; ++i)
    ops.op("pick" + std::to_string(i), [this, i] { pick(size_t(i)); });
}

std::vector<std::pair<std::string, std::string>> LanguageScript::list() const {
  std::vector<std::pair<std::string, std::string>> out;
  for (size_t at = 0; at < languages.size();) {
    // The min turns "not found" into the text's end, so the last entry needs no closing bar. For
    // "en English|de Deutsch" the bars fall at 10 and 21, and at becomes 11, then 22, which ends
    // the loop.
    const size_t bar = std::min(languages.find('|', at), languages.size());
    const std::string entry = languages.substr(at, bar - at);
    const size_t sp = entry.find(' ');
    // Only the first space splits, so a name may hold spaces. An entry without one is dropped, and
    // later entries move up an index.
    if (sp != std::string::npos) out.emplace_back(entry.substr(0, sp), entry.substr(sp + 1));
    at = bar + 1;
  }
  return out;
}

void LanguageScript::awake() {
  if (!current.object) return;
  // With no matching code the button keeps the text it had.
  for (const auto& [code, name] : list())
    if (code == engine().language()) current.object->visual.text = name;
}

void LanguageScript::showLanguages() {
  SoundManagerScript::play(SFX_BUTTON);
  engine().loadScene(kScene);
}

void LanguageScript::closeLanguages() {
  SoundManagerScript::play(SFX_BUTTON);
  engine().loadScene("Main Menu");
}

void LanguageScript::pick(size_t index) {
  const auto all = list();
  if (index >= all.size()) return;
  SoundManagerScript::play(SFX_BUTTON);
  engine().requestLanguage(all[index].first);
  engine().loadScene("Main Menu");
}

}  // namespace cb
