// The invariant checker: steps, positions, landing names, house counts, turn and screens agree.
#include "match/invariants.h"

#include <cmath>

#include "frontend/main_menu_script.h"
#include "match/game_script.h"
#include "match/refs.h"
#include "match/turn_order.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "tokens/token_script.h"

namespace cb {

namespace {

// A path-form move ends within about a thousandth of its route of the last point.
constexpr float kAtSquare = 2.0f;  // world units; a square is 40

// Each axis is tested alone and z is ignored: offsets of 1.5 and 2 pass, while 2.1 on either axis
// fails.
bool near(const plat::Vec3& a, const plat::Vec3& b) {
  return std::fabs(a.x - b.x) <= kAtSquare && std::fabs(a.y - b.y) <= kAtSquare;
}

// Rounds to three decimals, then trims: 12.5 goes from "12.500000" to "12.5", and 100 from
// "100.000000" to "100." to "100". The point stops the trimming before it reaches the zeros of the
// whole part.
std::string str(const plat::Vec3& v) {
  auto n = [](float f) {
    std::string s = std::to_string(std::round(double(f) * 1000) / 1000);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  };
  return "[" + n(v.x) + ", " + n(v.y) + ", " + n(v.z) + "]";
}

// A token under an unfinished tween is between squares, so its position proves nothing yet.
bool moving(const plat::Scene& scene, const plat::Object* o) {
  for (const plat::Tween& t : scene.tweens().tweens())
    if (t.request.target == o && !t.finished) return true;
  return false;
}

}  // namespace

// Collects every broken rule instead of stopping at the first. The first part applies at any time;
// the second needs a valid player count and no pending roll. InitializeDice clears the rolled
// value just before its check, so a hand-over is held to both parts.
std::vector<std::string> checkInvariants(const GameScript& g) {
  std::vector<std::string> out;
  const plat::Scene& scene = g.object().scene();
  const auto& tn = tokenNames();
  const auto& cn = colourNames();
  const int32_t players = MainMenuScript::howManyPlayers;
  const bool counted = isPlayerCount(players);

  // A list of 6 squares is reported and one of 7 passes; colours out of play are not held to this.
  for (int c = 0; c < COLOUR_NB; ++c)
    if (counted && inPlay(players, Colour(c)) && g.length(Colour(c)) <= 6)
      out.push_back(cn[c].list + " has " + std::to_string(g.length(Colour(c))) +
                    " squares; a token needs more than 6 to leave its yard");

  for (int t = 0; t < kTokenNb; ++t) {
    const GameScript::TokenSlot& slot = g.tokens[t];
    const Colour c = colourOf(t);
    const int32_t L = g.length(c);
    const int32_t s = slot.steps;
    const std::string& landing = TokenScript::landing[size_t(t)];
    if (s < 0 || s > L) {
      out.push_back(tn[t].steps + " is " + std::to_string(s) + ", outside 0 to " +
                    std::to_string(L));
      // The range must hold before going on, because steps - 1 indexes the block list below: L + 1
      // would read past its end.
      continue;
    }
    // This also skips the landing name and button checks until the token has come to rest.
    if (!slot.object || moving(scene, slot.object)) continue;
    const plat::Vec3 at = slot.object->position();
    if (s == 0) {
      if (!near(at, slot.yardPos))
        out.push_back(tn[t].object + " has steps 0 but stands at " + str(at) +
                      ", not at its yard position " + str(slot.yardPos));
      if (landing != kNoBlock)
        out.push_back(tn[t].colName + " is \"" + landing + "\" for a token in its yard");
      continue;
    }
    // Steps count from 1 and the list from 0: steps 1 is the entry square at index 0, and steps L
    // the house at index L - 1.
    const plat::Object* block = g.colours[c].blocks[size_t(s - 1)];
    if (!block) continue;
    if (!near(at, block->position()))
      out.push_back(tn[t].object + " has steps " + std::to_string(s) + " but stands at " + str(at) +
                    ", not on " + cn[c].list + "[" + std::to_string(s - 1) + "] at " +
                    str(block->position()));
    // Captures compare landing names, not positions, so a stale name would send home the wrong
    // token or miss one.
    if (landing != block->name)
      out.push_back(tn[t].colName + " is \"" + landing + "\", but " + tn[t].object +
                    " stands on \"" + block->name + "\"");
    // This looks at the component's enabled flag, not interactable, which the rolls and hand-overs
    // keep switching for tokens still on their way.
    if (s == L && slot.button.object && slot.button.object->button &&
        slot.button.object->button->enabled)
      out.push_back(tn[t].button + " is still switched on for a token in the house");
  }

  // An empty turn stands for both "NONE" and unknown text, so the string itself has to tell them
  // apart.
  const std::optional<Colour> turn = colourFromId(g.playerTurn);
  if (!turn && g.playerTurn != kNoTurn)
    out.push_back("playerTurn is \"" + g.playerTurn +
                  "\", not one of RED, GREEN, BLUE, YELLOW, NONE");
  if (turn && counted && !inPlay(players, *turn))
    out.push_back("playerTurn is \"" + g.playerTurn + "\", a colour not in play with " +
                  std::to_string(players) + " players");
  if (g.selectDiceNumAnimation < 0 || g.selectDiceNumAnimation > kDieFaces)
    out.push_back("selectDiceNumAnimation is " + std::to_string(g.selectDiceNumAnimation) +
                  ", not 0 to 6");

  int finished = 0;
  for (int c = 0; c < COLOUR_NB; ++c) {
    int home = 0;
    // Without the length test, an empty list would make L 0 and count every yard token, at steps
    // 0, as being in the house.
    for (int t : tokensOf(Colour(c)))
      if (g.length(Colour(c)) > 0 && g.tokens[t].steps == g.length(Colour(c))) ++home;
    if (g.colours[c].houseCount != home)
      out.push_back(cn[c].house + " is " + std::to_string(g.colours[c].houseCount) + ", but " +
                    std::to_string(home) + " of its tokens stand in the house");
    // Only colours in play count here, because the total is later compared with the number of
    // players.
    if (counted && inPlay(players, Colour(c)) && g.finished(Colour(c))) ++finished;
  }

  // The board as a hand-over leaves it, waiting for the next roll.
  if (g.selectDiceNumAnimation != 0 || !counted) return out;
  const plat::ButtonRef& dice = g.DiceRollButton;
  if (dice.object && dice.object->button && !dice.object->button->interactable)
    out.push_back("DiceRollButton takes no taps, yet no roll is pending");
  for (int t = 0; t < kTokenNb; ++t) {
    if (!inPlay(players, colourOf(t))) continue;
    const GameScript::TokenSlot& slot = g.tokens[t];
    if (isShown(slot.border)) out.push_back(tn[t].border + " is shown while no roll is pending");
    if (slot.button.object && slot.button.object->button && slot.button.object->button->takesTaps())
      out.push_back(tn[t].button + " takes taps while no roll is pending");
  }
  // The match ends when one colour is left unfinished: after 3 of 4 colours, or after 1 of 2. The
  // turn must be "NONE" exactly then, so both a match that runs on and one that stops early are
  // reported.
  const bool over = finished >= players - 1;
  if (over != (g.playerTurn == kNoTurn))
    out.push_back("playerTurn is \"" + g.playerTurn + "\" with " + std::to_string(finished) +
                  " of " + std::to_string(players) + " colours finished");
  for (int c = 0; c < COLOUR_NB; ++c) {
    if (!inPlay(players, Colour(c))) continue;
    const bool done = g.finished(Colour(c));
    // The screen must agree in both directions: shown for a finished colour, hidden for the rest.
    if (done != isShown(g.colours[c].screen))
      out.push_back(cn[c].screen + (done ? " is hidden, but the colour has finished"
                                         : " is shown, but the colour has not finished"));
    // An empty turn equals no colour, so a finished match passes this test.
    if (done && turn == Colour(c))
      out.push_back("playerTurn is \"" + g.playerTurn + "\", a colour that has finished");
  }
  // presentTurn leaves the frames as they were when the turn is "NONE", so they are compared only
  // while a colour is to move. All four are tested, in play or not: on GREEN's turn only the green
  // frame may show.
  if (turn)
    for (int c = 0; c < COLOUR_NB; ++c)
      if (isShown(g.colours[c].frame) != (c == *turn))
        out.push_back(cn[c].frame + (c == *turn ? " is hidden on its own turn"
                                                : " is shown on another colour's turn"));
  return out;
}

}  // namespace cb
