// The hand-over after every move or pass, the presentation of the next turn by count, and the
// check of the rules that ends it.
#include <algorithm>
#include <cstdio>

#include "frontend/main_menu_script.h"
#include "match/game_script.h"
#include "match/invariants.h"
#include "match/refs.h"
#include "match/turn_order.h"

namespace cb {

void GameScript::InitializeDice() {
  recordHandOver();
  setInteractable(DiceRollButton, true);
  for (plat::Object* face : dieFaces) setShown(face, false);
  checkFinish();
  lookUpMover();
  resolveCaptures();  // before the first move no mover's colour is named: it does nothing
  presentTurn();
  selectDiceNumAnimation = 0;
  recordPlaces();
  checkHandOver();
}

void GameScript::recordHandOver() {
  ++handOver_.count;
  handOver_.passed = passing_;
  passing_ = false;
  handOver_.sentHome.clear();  // resolveCaptures adds to it
  handOver_.finished.clear();
  uint8_t now = 0;
  for (Colour c : turnCycle(MainMenuScript::howManyPlayers)) {
    if (!finished(c)) continue;
    now = uint8_t(now | (1u << unsigned(c)));
    if (!(finishedBefore_ & (1u << unsigned(c)))) handOver_.finished.push_back(c);
  }
  finishedBefore_ = now;
}

void GameScript::recordPlaces() {
  const auto placed = [this](Colour c) {
    return std::find(places_.begin(), places_.end(), c) != places_.end();
  };
  for (Colour c : handOver_.finished)
    if (!placed(c)) places_.push_back(c);
  if (placesFinal_ || playerTurn != kNoTurn || places_.empty()) return;
  placesFinal_ = true;
  for (Colour c : turnCycle(MainMenuScript::howManyPlayers))
    if (!placed(c)) places_.push_back(c);
}

void GameScript::checkHandOver() const {
#ifdef NDEBUG
  if (!handOverCheck) return;
#endif
  const std::vector<std::string> broken = checkInvariants(*this);
  if (handOverCheck)
    handOverCheck(*this, broken);
  else
    // stdio, not iostreams: the browser build would carry all of iostreams for this one line.
    for (const std::string& b : broken)
      std::fprintf(stderr, "crossboard: after a hand-over: %s\n", b.c_str());
}

void GameScript::presentTurn() {
  const int32_t players = MainMenuScript::howManyPlayers;
  if (!isPlayerCount(players)) return;
  // The colour to move is presented; every colour in play has its tokens locked and unmarked.
  const ColourList inPlay = turnCycle(players);
  for (Colour c : inPlay) {
    if (playerTurn != kColourIds[c]) continue;
    moveDieTo(c);
    for (int f = 0; f < COLOUR_NB; ++f) setShown(colours[f].frame, f == c);
    break;
  }
  for (Colour c : inPlay)
    for (int t : tokensOf(c)) {
      setInteractable(tokens[t].button, false);
      setShown(tokens[t].border, false);
    }
}

void GameScript::moveDieTo(Colour c) {
  plat::Object* die = diceRoll.object;
  plat::Object* spot = colours[c].dicePos.object;
  if (die && spot) die->setPosition(spot->position());
}

}  // namespace cb
