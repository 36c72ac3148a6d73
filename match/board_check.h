// The board's check of its own scene data: square names must tell the squares apart.
#pragma once

#include "platform/scene.h"

namespace cb {

// Tokens meet by the name of the square they landed on, so two squares tagged "blocks" with one
// name (other than "Star", the safe squares that share theirs) would capture across the board.
// Throws plat::SceneError naming the file, the second object and its name.
void checkBlockNames(const plat::Scene& scene);

}  // namespace cb
