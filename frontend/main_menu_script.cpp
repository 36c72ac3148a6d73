// The menu's tap handlers: the click first, then the count and the board scene, or the quit.
#include "frontend/main_menu_script.h"

#include "frontend/sound_manager_script.h"
#include "platform/engine.h"

namespace cb {

// Static, so the chosen count outlives this component when the board scene replaces the menu; it
// is zero until choose runs.
int32_t MainMenuScript::howManyPlayers = 0;

void MainMenuScript::fields(plat::Fields& f) {
  f.field("versionLine", versionLine);
  f.field("version", version);
}

void MainMenuScript::awake() {
  // The version goes in by name, so a translation can put {version} anywhere in its sentence.
  if (versionLine.object)
    versionLine.object->visual.text =
        engine().words().tr("Version {version}", {{"version", version}}).text;
}

void MainMenuScript::operations(plat::Operations& ops) {
  ops.op("two_player", [this] { two_player(); });
  ops.op("three_player", [this] { three_player(); });
  ops.op("four_player", [this] { four_player(); });
  ops.op("quit", [this] { quit(); });
}

void MainMenuScript::choose(int32_t players) {
  SoundManagerScript::play(SFX_BUTTON);
  // Stored before the load is requested, so the count is already set whenever the board scene
  // starts.
  howManyPlayers = players;
  engine().loadScene("Crossboard");
}

void MainMenuScript::quit() {
  SoundManagerScript::play(SFX_BUTTON);
  engine().quit();
}

}  // namespace cb
