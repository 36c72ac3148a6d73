// The exit confirmation, the game-completed screen and the routine that brings it up.
#include "frontend/sound_manager_script.h"
#include "match/game_script.h"
#include "match/refs.h"
#include "platform/engine.h"

namespace cb {

namespace {
constexpr float kCompletedPause = 1.5f;  // seconds from the match's end to its screen
}  // namespace

void GameScript::ExitMethod() {
  SoundManagerScript::play(SFX_BUTTON);
  setShown(confirmScreen, true);
}

void GameScript::noMethod() {
  SoundManagerScript::play(SFX_BUTTON);
  setShown(confirmScreen, false);
}

void GameScript::yesMethod() {
  SoundManagerScript::play(SFX_BUTTON);
  engine().loadScene("Main Menu");
}

void GameScript::yesGameCompleted() {
  SoundManagerScript::play(SFX_BUTTON);
  engine().loadScene("Crossboard");
}

void GameScript::noGameCompleted() {
  SoundManagerScript::play(SFX_BUTTON);
  engine().loadScene("Main Menu");
}

plat::Routine GameScript::GameCompletedRoutine() {
  return {kCompletedPause, [this] { setShown(gameCompletedScreen, true); }};
}

}  // namespace cb
