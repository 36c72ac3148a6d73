// Hooks for the headless driver and the simulator: token placement, invariants, hand-overs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace cb {

class GameScript;

// The scene's GameScript, or nullptr (the menu scene has none).
GameScript* findGameScript(const plat::Scene& scene);

// `place TOKEN STEPS`: tokenField names a token ("redPlayerI"). Sets its step counter, puts it
// on its yard position (0) or on list item STEPS - 1, sets its landing name to that block's
// name ("none" for 0) and counts it as already touching what it overlaps, so no contact begins.
// No tween, sound or hand-over. False, with the reason in error, for an unknown token, steps
// outside 0 to L, or a scene without a GameScript.
bool placeToken(plat::Scene& scene, const std::string& tokenField, int steps, std::string& error);

// Every rule invariant the scene's match breaks, one line each; empty when all hold (and for a
// scene without a GameScript). Those about the waiting-for-roll board apply only while no roll
// is pending (selectDiceNumAnimation 0), which is how every hand-over leaves it.
std::vector<std::string> checkInvariants(const plat::Scene& scene);

// Called at the end of every hand-over, with the board scene; an empty function removes it.
void setHandOverHook(std::function<void(const plat::Scene&)> hook);

}  // namespace cb
