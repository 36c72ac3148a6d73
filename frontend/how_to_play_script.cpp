// The rules screen's way in and out, each with the menu's click.
#include "frontend/how_to_play_script.h"

#include "frontend/sound_manager_script.h"
#include "platform/engine.h"

namespace cb {

// Moves between the menu and the rules scene, playing the button sound before each load, and joins
// the texts of ruleLines into one string in list order.
void HowToPlayScript::fields(plat::Fields& f) { f.field("ruleLines", ruleLines); }

void HowToPlayScript::operations(plat::Operations& ops) {
  ops.op("showRules", [this] { showRules(); });
  ops.op("closeRules", [this] { closeRules(); });
}

void HowToPlayScript::showRules() {
  SoundManagerScript::play(SFX_BUTTON);
  engine().loadScene(kScene);
}

void HowToPlayScript::closeRules() {
  SoundManagerScript::play(SFX_BUTTON);
  engine().loadScene("Main Menu");
}

std::string HowToPlayScript::spoken() const {
  std::string said;
  for (const plat::Object* line : ruleLines) {
    // Skipped before the separator is added, so a gap in the list leaves no double space.
    if (!line || line->visual.text.empty()) continue;
    if (!said.empty()) said += " ";
    said += line->visual.text;
  }
  return said;
}

}  // namespace cb
