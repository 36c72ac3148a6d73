// The roll: draw and show the value, then after a pause offer the tokens that may use it.
#include "frontend/sound_manager_script.h"
#include "match/game_script.h"
#include "match/move_rule.h"
#include "match/refs.h"
#include "platform/engine.h"

namespace cb {

namespace {
constexpr float kRollPauseSeconds = 0.8f;  // between the roll and the highlighted tokens
}  // namespace

void GameScript::DiceRoll() {
  SoundManagerScript::play(SFX_DICE);
  setInteractable(DiceRollButton, false);
  selectDiceNumAnimation = randomNo.range(1, kDieFaces + 1);
  if (selectDiceNumAnimation >= 1 && selectDiceNumAnimation <= kDieFaces)
    for (int i = 0; i < kDieFaces; ++i) setShown(dieFaces[i], i + 1 == selectDiceNumAnimation);
  rollPauseDue_ = engine().startRoutine(*this, kRollPause);
}

plat::Routine GameScript::PlayersNotInitialized() {
  // The routine reads everything when it resumes, not when the roll starts it.
  return {kRollPauseSeconds, [this] {
            // A later roll's pause may still be pending (a tampered die takes a second tap).
            if (rollPauseDue_ && engine().frame() >= *rollPauseDue_) rollPauseDue_.reset();
            offerMoves();
            tell(MatchStep::Offered);
          }};
}

void GameScript::offerMoves() {
  const std::optional<Colour> turn = colourFromId(playerTurn);
  if (!turn) return;  // "NONE", or no colour at all: the match has no one to move
  const Colour c = *turn;
  const int64_t d = selectDiceNumAnimation;
  const int64_t L = length(c);
  for (int i : tokensOf(c)) {
    TokenSlot& t = tokens[i];
    const bool eligible = mayMove(moveOf(t.steps, L, d));
    setShown(t.border, eligible);
    setInteractable(t.button, eligible);
  }
  for (int t : tokensOf(c))
    if (isShown(tokens[t].border)) return;  // the player picks a token

  for (int t : tokensOf(c)) setInteractable(tokens[t].button, false);
  passTurn(c);
  passing_ = true;
  InitializeDice();
}

}  // namespace cb
