// The program's wiring: the game's component types and class-wide fields, registered under the
// names scene files use.
#pragma once

#include "platform/registry.h"

namespace app {

// GameScript, MainMenuScript, SoundManagerScript and RedPlayerI_Script .. YellowPlayerIV_Script;
// class-wide fields in this order: howManyPlayers, the six sound players, the sixteen landing
// names.
void registerGame(plat::ComponentRegistry& registry);

}  // namespace app
