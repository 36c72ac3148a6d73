// MatchView's answers, each read from GameScript's state or asked of the rule that owns it.
#include "match/match_view.h"

#include "frontend/main_menu_script.h"
#include "match/captures.h"
#include "match/game_script.h"
#include "match/refs.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "tokens/token_script.h"

namespace cb {

// Answers presentation's questions through one borrowed GameScript pointer, so an answer reflects
// the match at the moment of the call. The player count is the exception: it comes from the main
// menu's static value. Many answers are plain reads, while outcome works a move out ahead with the
// same moveOf test that tapToken applies. findMatch and watchMatch make the view from a scene.
// Returned references and pointers lead into the game's own data, so they must not be kept beyond
// it.
int32_t MatchView::players() const { return MainMenuScript::howManyPlayers; }

ColourList MatchView::colours() const { return turnCycle(players()); }

bool MatchView::inPlay(Colour c) const { return cb::inPlay(players(), c); }

std::optional<Colour> MatchView::turn() const { return colourFromId(g_->playerTurn); }

bool MatchView::over() const { return g_->playerTurn == kNoTurn; }

int32_t MatchView::rolled() const { return g_->selectDiceNumAnimation; }

// An unbound button counts as one that takes no tap, so callers need no null test.
bool MatchView::mayRoll() const {
  const plat::Object* die = g_->DiceRollButton.object;
  return die && die->button && die->button->interactable;
}

std::optional<int64_t> MatchView::offerFrame() const { return g_->rollPauseDue(); }

int32_t MatchView::steps(int token) const { return g_->tokens[size_t(token)].steps; }

int32_t MatchView::length(Colour c) const { return g_->length(c); }

const std::vector<plat::Object*>& MatchView::squares(Colour c) const {
  return g_->colours[c].blocks;
}

int32_t MatchView::houseCount(Colour c) const { return g_->colours[c].houseCount; }

bool MatchView::finished(Colour c) const { return g_->finished(c); }

bool MatchView::offered(int token) const { return isShown(g_->tokens[size_t(token)].border); }

// Compares names, so a value that belongs to no token gives nullopt. houseMove leaves the name
// alone, so after a move into the house this is still the earlier mover.
std::optional<int> MatchView::lastMover() const {
  for (int t = 0; t < kTokenNb; ++t)
    if (g_->currentPlayerName == tokenNames()[size_t(t)].name) return t;
  return std::nullopt;
}

// Changes nothing in the match. With 20 squares, a token at 17 and a 3 has exactly 3 left:
// IntoHouse, target 20, item 19. With a 4 it is TooFar and the target stays 17.
MoveOutcome MatchView::outcome(int token, int32_t value) const {
  const Colour c = colourOf(token);
  const int32_t s = steps(token);
  MoveOutcome out;
  out.move = moveOf(s, length(c), value);
  out.target = s;
  if (!mayMove(out.move)) return out;
  // The six only opens the yard: the token goes from 0 to 1, not to 6.
  out.target = out.move == Move::LeavesYard ? 1 : s + value;
  const plat::ObjectList& blocks = g_->colours[c].blocks;
  // With an empty list a yard token still gets LeavesYard on a six; its target 1 stops here,
  // before item 0 is read.
  if (out.target < 1 || size_t(out.target) > blocks.size()) return out;
  const plat::Object* square = blocks[size_t(out.target - 1)];
  if (!square) return out;
  out.star = square->name == kStar;
  // Compares the square's name with where each rival token last landed, not with positions on
  // screen.
  if (const ColourList* victims = victimColours(players(), kColourWords[c]))
    for (Colour v : *victims)
      for (int t : tokensOf(v))
        if (sendsHome(square->name, TokenScript::landing[size_t(t)])) out.sendsHome.push_back(t);
  return out;
}

const HandOver& MatchView::lastHandOver() const { return g_->lastHandOver(); }

const std::vector<Colour>& MatchView::places() const { return g_->places(); }

const plat::Object* MatchView::tokenObject(int token) const {
  return g_->tokens[size_t(token)].object;
}

const plat::Object* MatchView::dieObject() const { return g_->diceRoll.object; }

// The colour's ink is the text colour of its rank label, so without a bound label there is none.
std::optional<plat::Colour> MatchView::ink(Colour c) const {
  const plat::Object* rank = g_->colours[c].rankText.object;
  if (!rank) return std::nullopt;
  return rank->visual.textColour;
}

const plat::Object* MatchView::tokenButton(int token) const {
  return g_->tokens[size_t(token)].button.object;
}

const plat::Object* MatchView::dieButton() const { return g_->DiceRollButton.object; }

const plat::Object* MatchView::confirmScreen() const { return g_->confirmScreen; }

const plat::Object* MatchView::completedScreen() const { return g_->gameCompletedScreen; }

namespace {
// The first GameScript in component order wins; null if there is none.
GameScript* gameIn(const plat::Scene& scene) {
  for (plat::Component* c : scene.components())
    if (auto* g = dynamic_cast<GameScript*>(c)) return g;
  return nullptr;
}
}  // namespace

std::optional<MatchView> findMatch(const plat::Scene& scene) {
  if (const GameScript* g = gameIn(scene)) return MatchView(*g);
  return std::nullopt;
}

// Searches for itself instead of calling findMatch, because registering needs a game that is not
// const and a view holds a const one.
std::optional<MatchView> watchMatch(plat::Scene& scene, MatchWatcher& watcher) {
  GameScript* g = gameIn(scene);
  if (!g) return std::nullopt;
  g->watchSteps(watcher);
  return MatchView(*g);
}

}  // namespace cb
