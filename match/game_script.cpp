// GameScript's fields in declaration order, its operations by name, and the check of its scene
// data.
#include "match/game_script.h"

#include "match/board_check.h"
#include "platform/engine.h"

namespace cb {

// Ties the match's state and rules to the engine by name: scene data fills the fields, and
// buttons, tweens and routines reach the operations through the same kind of table. The operations
// that drive a turn run their rule first and then report the step to the watchers, while the
// dialog operations report nothing. On awake the filled-in board is checked.
GameScript::HandOverCheck GameScript::handOverCheck;

namespace {

// Colour orders of the declaration: house counts; winner screens and rank labels; lists.
constexpr std::array<Colour, COLOUR_NB> kHouseOrder = {BLUE, RED, GREEN, YELLOW};
// An order has to name all four colours once, since a colour left out would leave its field
// undeclared.
constexpr std::array<Colour, COLOUR_NB> kScreenOrder = {BLUE, GREEN, RED, YELLOW};
constexpr std::array<Colour, COLOUR_NB> kListOrder = {RED, GREEN, YELLOW, BLUE};

const std::string kPlayerTurn = "playerTurn";
const std::string kDiceRoll = "diceRoll";
const std::string kDiceRollButton = "DiceRollButton";
const std::string kCurrentPlayer = "currentPlayer";
const std::string kCurrentPlayerName = "currentPlayerName";
const std::string kSelectDice = "selectDiceNumAnimation";
const std::string kRandomNo = "randomNo";
const std::string kConfirmScreen = "confirmScreen";
const std::string kGameCompletedScreen = "gameCompletedScreen";

}  // namespace

// Goes group by group, not slot by slot: every border comes before the first yard position,
// although one TokenSlot holds both.
void GameScript::fields(plat::Fields& f) {
  const auto& tn = tokenNames();
  const auto& cn = colourNames();
  for (Colour c : kHouseOrder) f.field(cn[c].house, colours[c].houseCount);
  for (int c = 0; c < COLOUR_NB; ++c) f.field(cn[c].frame, colours[c].frame);
  for (int t = 0; t < kTokenNb; ++t) f.field(tn[t].border, tokens[t].border);
  for (int t = 0; t < kTokenNb; ++t) f.field(tn[t].pos, tokens[t].yardPos);
  for (int t = 0; t < kTokenNb; ++t) f.field(tn[t].button, tokens[t].button);
  for (Colour c : kScreenOrder) f.field(cn[c].screen, colours[c].screen);
  for (Colour c : kScreenOrder) f.field(cn[c].rank, colours[c].rankText);
  f.field(kPlayerTurn, playerTurn);
  f.field(kDiceRoll, diceRoll);
  f.field(kDiceRollButton, DiceRollButton);
  for (int c = 0; c < COLOUR_NB; ++c) f.field(cn[c].dicePos, colours[c].dicePos);
  f.field(kCurrentPlayer, currentPlayer);
  f.field(kCurrentPlayerName, currentPlayerName);
  for (int t = 0; t < kTokenNb; ++t) f.field(tn[t].object, tokens[t].object);
  for (int t = 0; t < kTokenNb; ++t) f.field(tn[t].steps, tokens[t].steps);
  f.field(kSelectDice, selectDiceNumAnimation);
  for (int i = 0; i < kDieFaces; ++i) f.field(dieFaceNames()[i], dieFaces[i]);
  for (Colour c : kListOrder) f.field(cn[c].list, colours[c].blocks);
  f.field(kRandomNo, randomNo);
  f.field(kConfirmScreen, confirmScreen);
  f.field(kGameCompletedScreen, gameCompletedScreen);
}

void GameScript::operations(plat::Operations& ops) {
  // The watchers hear of the roll after DiceRoll() returns, so they read the state it left.
  ops.op("DiceRoll", [this] {
    DiceRoll();
    tell(MatchStep::Rolled);
  });
  // t is captured by value, so each handler keeps its own token index after the loop has ended.
  for (int t = 0; t < kTokenNb; ++t)
    ops.op(tokenNames()[t].handler, [this, t] {
      tapToken(t);
      tell(MatchStep::Tapped);
    });
  // Only a call by this name, such as a tween's completion, tells MoveEnded. Calling
  // InitializeDice() directly from C++, as sendTween does when there is nothing to animate, does
  // not.
  ops.op("InitializeDice", [this] {
    InitializeDice();
    tell(MatchStep::MoveEnded);
  });
  ops.op("ExitMethod", [this] { ExitMethod(); });
  ops.op("yesMethod", [this] { yesMethod(); });
  ops.op("noMethod", [this] { noMethod(); });
  ops.op("yesGameCompleted", [this] { yesGameCompleted(); });
  ops.op("noGameCompleted", [this] { noGameCompleted(); });
  ops.routine(kRollPause, [this] { return PlayersNotInitialized(); });
  ops.routine("GameCompletedRoutine", [this] { return GameCompletedRoutine(); });
}

void GameScript::awake() { checkBoard(*this); }

// Calls the watchers in the order they registered. The pointers are not owned, so a watcher must
// outlive the match's steps, and it must not register another from matchStep: that would grow the
// vector being walked.
void GameScript::tell(MatchStep step) {
  for (MatchWatcher* w : watchers_) w->matchStep(step);
}

}  // namespace cb
