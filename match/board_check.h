// The board's check of its own scene data, at load: everything the rules touch is bound and of
// the kind they use it as, so that a match never meets a missing or wrong reference.
#pragma once

#include "platform/scene.h"

namespace cb {

class GameScript;

// Throws plat::SceneError naming the file, the object and the field:
// - a reference or list of GameScript that the scene data leaves unbound;
// - a token object without its own token component or without a trigger area (it would never
//   touch a square), a list item that is not a block ("blocks" tag, trigger area);
// - a movement-block list too short for a token to leave its yard, or of a length other than
//   the other colours' (every colour walks as far);
// - two blocks of one name other than "Star": tokens meet by the name of the square they landed
//   on, so two such squares would capture across the board.
void checkBoard(GameScript& game);

}  // namespace cb
