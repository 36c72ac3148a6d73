// Token moves: one tap handler for all sixteen tokens, each move ending in a tween.
// Yard exit, ordinary move, house move or overshoot; the tween's completion is the hand-over.
#include "frontend/sound_manager_script.h"
#include "match/game_script.h"
#include "match/refs.h"
#include "platform/engine.h"
#include "platform/tween.h"

namespace cb {

namespace {
// The tween as every move asks for it; the speed decides the duration, the time is unused,
// and the engine knows no "elastic" (it warns and eases out).
constexpr float kTweenSpeed = 125;
constexpr float kTweenTime = 2.0f;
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
  const int64_t left = int64_t(length(c)) - s;
  const bool myTurn = playerTurn == kColourIds[c];
  if (myTurn && d < left) {
    if (s >= 1)
      ordinaryMove(token, d);
    else if (s == 0 && d == kSix)
      yardExit(token);
    return;
  }
  if (myTurn && left == d) {
    houseMove(token, d);
    return;
  }
  overshoot(token, d);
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

void GameScript::overshoot(int token, int32_t d) {
  const Colour c = colourOf(token);
  const int64_t left = int64_t(length(c)) - tokens[token].steps;
  engine().log("You need " + std::to_string(left) + " to enter into the house.");
  int64_t siblings = 0;
  for (int t : tokensOf(c))
    if (t != token) siblings += tokens[t].steps;
  if (siblings == 0 && d != kSix) {
    passTurn(c);
    passing_ = true;
    InitializeDice();
  }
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
  r.time = kTweenTime;
  r.ease = kTweenEase;
  r.loop = plat::Loop::None;
  r.loops = 1;
  r.complete = kHandOver;
  r.completeTarget = &object();
  engine().tween(std::move(r));
}

}  // namespace cb
