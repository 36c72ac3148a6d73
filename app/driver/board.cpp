// The driver's reach into the board: lookup, placement, and the rules' checks by scene.
#include "app/driver/board.h"

#include "match/game_script.h"
#include "match/invariants.h"
#include "tokens/names.h"
#include "tokens/token_script.h"

namespace driver {

// Takes the first match in component order. The cast tests the component's real type, so one of a
// class derived from GameScript counts too.
cb::GameScript* findGameScript(const plat::Scene& scene) {
  for (plat::Component* c : scene.components())
    if (auto* g = dynamic_cast<cb::GameScript*>(c)) return g;
  return nullptr;
}

bool placeToken(plat::Scene& scene, const std::string& tokenField, int steps, std::string& error) {
  cb::GameScript* game = findGameScript(scene);
  if (!game) {
    error = "scene \"" + scene.name() + "\" has no GameScript, so no tokens to place";
    return false;
  }
  const std::optional<int> token = cb::tokenFromField(tokenField);
  // The empty optional is tested first, since the second test indexes with it. That test wants the
  // token's own object name, so a field the lookup resolves but that is spelled differently is
  // refused as well.
  if (!token || cb::tokenNames()[*token].object != tokenField) {
    error = "unknown token \"" + tokenField + "\" (expected redPlayerI .. yellowPlayerIV)";
    return false;
  }
  const cb::Colour c = cb::colourOf(*token);
  const int32_t L = game->length(c);
  if (steps < 0 || steps > L) {
    error = tokenField + ": steps " + std::to_string(steps) + " outside 0 to " + std::to_string(L) +
            " (the length of " + cb::colourNames()[c].list + ")";
    return false;
  }
  cb::GameScript::TokenSlot& t = game->tokens[*token];
  // Steps count from 1 and the list from 0: steps 1 is blocks[0], steps L is blocks[L - 1]. Steps
  // 0 has no square, and the null block stands for the yard below.
  const plat::Object* block = steps > 0 ? game->colours[c].blocks[size_t(steps - 1)] : nullptr;
  if (!t.object || (steps > 0 && !block)) {
    error = tokenField + ": the scene binds no token object or no square " + std::to_string(steps);
    return false;
  }
  // Every refusal comes before this line, so a false return leaves the token's counter, position
  // and landing name as they were.
  t.steps = steps;
  t.object->setPosition(block ? block->position() : t.yardPos);
  cb::TokenScript::landing[size_t(*token)] = block ? block->name : std::string(cb::kNoBlock);
  // Must follow the move: the contacts to settle are those at the new position.
  scene.settleContacts(*t.object);
  return true;
}

std::vector<std::string> checkInvariants(const plat::Scene& scene) {
  const cb::GameScript* game = findGameScript(scene);
  return game ? cb::checkInvariants(*game) : std::vector<std::string>{};
}

HandOverWatch::HandOverWatch(Watch watch) {
  // The callback is moved into the static check itself, so it doesn't depend on this object's
  // storage. A later watch replaces the check rather than joining it.
  cb::GameScript::handOverCheck = [watch = std::move(watch)](const cb::GameScript& g,
                                                             const std::vector<std::string>& b) {
    watch(g.object().scene(), b);
  };
}

// Clears the check whichever watch set it, so a watch must end before the next one is made.
HandOverWatch::~HandOverWatch() { cb::GameScript::handOverCheck = nullptr; }

}  // namespace driver
