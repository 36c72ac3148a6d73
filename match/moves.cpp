// Token moves: one tap handler for all sixteen tokens, each move ending in a tween.
// Yard exit, ordinary move or house move, as moveOf says; the tween's completion is the hand-over.
#include "frontend/sound_manager_script.h"
#include "match/game_script.h"
#include "match/move_rule.h"
#include "match/refs.h"
#include "platform/engine.h"
#include "platform/tween.h"

namespace cb {

namespace {
// The tween as every move asks for it: the speed decides the duration. The ease is the board's
// own name for it, which the engine does not know: it logs so and eases out.
constexpr float kTweenSpeed = 125;
constexpr const char* kTweenEase = "elastic";
constexpr const char* kHandOver = "InitializeDice";
}  // namespace

void GameScript::tapToken(int token) {
  const Colour c = colourOf(token);
  SoundManagerScript::play(SFX_PLAYER);
  for (int t : tokensOf(c)) setShown(tokens[t].border, false);
  for (int t : tokensOf(c)) setInteractable(tokens[t].button, false);

  const int32_t d = selectDiceNumAnimation;
  if (d < 1 || d > kDieFaces) {
    // Only a tampered state gets here; a move by a value the die cannot show would walk off
    // the list.
    engine().log(tokenNames()[token].handler + ": selectDiceNumAnimation is " + std::to_string(d) +
                 ", not a die value from 1 to 6; the token stays");
    return;
  }
  const int64_t s = tokens[token].steps;
  const Move move = moveOf(s, length(c), d);
  if (playerTurn != kColourIds[c] || move == Move::TooFar || move == Move::InHouse) {
    engine().log("You need " + std::to_string(int64_t(length(c)) - s) +
                 " to enter into the house.");
    return;
  }
  switch (move) {
    case Move::LeavesYard:
      yardExit(token);
      break;
    case Move::Moves:
      ordinaryMove(token, d);
      break;
    case Move::IntoHouse:
      houseMove(token, d);
      break;
    default:  // in the yard without a six, or a counter below zero: the token stays
      break;
  }
}

void GameScript::yardExit(int token) {
  const Colour c = colourOf(token);
  TokenSlot& t = tokens[token];
  std::vector<plat::Vec3> points = route(c, t.steps, 1);
  t.steps += 1;
  rollAgain(c);
  currentPlayerName = tokenNames()[token].name;
  sendTween(token, std::move(points));
}

void GameScript::ordinaryMove(int token, int32_t d) {
  const Colour c = colourOf(token);
  TokenSlot& t = tokens[token];
  std::vector<plat::Vec3> points = route(c, t.steps, d);
  t.steps += d;
  if (d == kSix)
    rollAgain(c);
  else
    passTurn(c);
  currentPlayerName = tokenNames()[token].name;
  sendTween(token, std::move(points));
}

void GameScript::houseMove(int token, int32_t d) {
  const Colour c = colourOf(token);
  TokenSlot& t = tokens[token];
  std::vector<plat::Vec3> points = route(c, t.steps, d);
  t.steps += d;
  rollAgain(c);
  // currentPlayerName keeps the token that moved before: a house square holds no one to capture.
  sendTween(token, std::move(points));
  // Counted before the tween ends, so the hand-over sees the new total.
  if (colours[c].houseCount < INT32_MAX) ++colours[c].houseCount;
  engine().log("Cool !!");
  setEnabled(t.button, false);
}

std::vector<plat::Vec3> GameScript::route(Colour c, int32_t from, int32_t count) const {
  std::vector<plat::Vec3> points;
  points.reserve(size_t(count));
  // The branch conditions keep every index inside the list; a tampered counter could not.
  const auto& blocks = colours[c].blocks;
  for (int64_t i = from; i < int64_t(from) + count; ++i)
    if (i >= 0 && i < int64_t(blocks.size()) && blocks[size_t(i)])
      points.push_back(blocks[size_t(i)]->position());
  return points;
}

void GameScript::sendTween(int token, std::vector<plat::Vec3> points) {
  if (points.empty() || !tokens[token].object) {
    // Nothing to animate, so no completion would come: hand over now rather than stall.
    engine().log(tokenNames()[token].handler + ": no token object or no squares to move along");
    InitializeDice();
    return;
  }
  plat::TweenRequest r;
  r.target = tokens[token].object;
  r.points = std::move(points);
  r.speed = kTweenSpeed;
  r.ease = kTweenEase;
  r.loop = plat::Loop::None;
  r.loops = 1;
  r.complete = kHandOver;
  r.completeTarget = &object();
  engine().tween(std::move(r));
}

}  // namespace cb
