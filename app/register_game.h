// The program's wiring: the game's component types and class-wide fields, registered under the
// names scene files use.
#pragma once

#include <memory>

#include "platform/registry.h"
#include "presentation/auto_move_script.h"
#include "presentation/rule_hint_script.h"

namespace app {

// GameScript, MainMenuScript, SoundManagerScript, the presentation's components (presenter,
// board look, sound switch, lone-move aid, rules screen) and RedPlayerI_Script ..
// YellowPlayerIV_Script;
// class-wide fields in this order: howManyPlayers, the six sound players, the sixteen landing
// names. The lone-move aid reads the run's setting (off when none is given), the rule hints what
// the run has told (a fresh memory when none is given).
void registerGame(plat::ComponentRegistry& registry,
                  std::shared_ptr<cb::AutoMoveSetting> autoMove = nullptr,
                  std::shared_ptr<cb::RuleHintMemory> hints = nullptr);

}  // namespace app
