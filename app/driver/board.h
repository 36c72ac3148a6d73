// The board as the driver sees it: the scene's GameScript, token placement, the rules' checks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace cb {
class GameScript;
}

namespace driver {

// The scene's GameScript, or nullptr (the menu scene has none).
cb::GameScript* findGameScript(const plat::Scene& scene);

// `place TOKEN STEPS`: tokenField names a token ("redPlayerI"). Sets its step counter, puts it
// on its yard position (0) or on list item STEPS - 1, sets its landing name to that block's
// name ("none" for 0) and counts it as already touching what it overlaps, so no contact begins.
// No tween, sound or hand-over. False, with the reason in error, for an unknown token, steps
// outside 0 to L, or a scene without a GameScript.
bool placeToken(plat::Scene& scene, const std::string& tokenField, int steps, std::string& error);

// The rules' broken invariants of the scene's match; empty for a scene without a GameScript.
std::vector<std::string> checkInvariants(const plat::Scene& scene);

// Hands the broken invariants of every hand-over, with the board scene, to watch while it lives.
// The check is class-wide, so one watch at a time.
class HandOverWatch {
 public:
  using Watch = std::function<void(const plat::Scene&, const std::vector<std::string>& broken)>;
  explicit HandOverWatch(Watch watch);
  ~HandOverWatch();
  HandOverWatch(const HandOverWatch&) = delete;
  HandOverWatch& operator=(const HandOverWatch&) = delete;
};

}  // namespace driver
