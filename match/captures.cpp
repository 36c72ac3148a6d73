// Captures: the mover lookup and the victims, every colour in play but the mover's, matched by
// landing-block name.
#include "match/captures.h"

#include "frontend/main_menu_script.h"
#include "frontend/sound_manager_script.h"
#include "match/game_script.h"
#include "match/turn_order.h"
#include "platform/engine.h"
#include "tokens/token_script.h"

namespace cb {

namespace {

// A token's name holds one colour word, so any order finds the same mover.
constexpr std::array<Colour, COLOUR_NB> kLookupOrder = {RED, BLUE, GREEN, YELLOW};
// Only red and green movers are written to the log when looked up.
constexpr std::array<bool, COLOUR_NB> kLookupLogged = {true, true, false, false};

// Every colour in play but the mover, in turn order from the one after it.
constexpr ColourList victimsOf(int32_t players, Colour mover) {
  ColourList l;
  if (!inPlay(players, mover)) return l;
  for (Colour c = successor(players, mover); c != mover && l.n < COLOUR_NB;
       c = successor(players, c))
    l.items[size_t(l.n++)] = c;
  return l;
}
constexpr auto kVictims = [] {
  std::array<std::array<ColourList, COLOUR_NB>, kCounts> t{};
  for (int32_t p = kMinPlayers; p <= kMaxPlayers; ++p)
    for (int c = 0; c < COLOUR_NB; ++c)
      t[size_t(p - kMinPlayers)][size_t(c)] = victimsOf(p, Colour(c));
  return t;
}();
static_assert(kVictims[2][RED].n == 3 && kVictims[1][GREEN].n == 0 && kVictims[0][GREEN].n == 1);

bool contains(std::string_view s, std::string_view word) {
  return s.find(word) != std::string::npos;
}

}  // namespace

void GameScript::lookUpMover() {
  for (Colour c : kLookupOrder) {
    if (!contains(currentPlayerName, kColourWords[c])) continue;
    for (int t : tokensOf(c)) {
      if (currentPlayerName != tokenNames()[t].name) continue;
      if (kLookupLogged[c]) engine().log("currentPlayerName = " + currentPlayerName);
      currentPlayer = TokenScript::landing[size_t(t)];
      return;
    }
  }
}

namespace {
// The mover's colour, found by its word in the token name; COLOUR_NB when none in play is.
Colour moverColour(int32_t players, std::string_view moverName) {
  if (!isPlayerCount(players)) return COLOUR_NB;
  for (int c = 0; c < COLOUR_NB; ++c)
    if (inPlay(players, Colour(c)) && contains(moverName, kColourWords[c])) return Colour(c);
  return COLOUR_NB;
}
}  // namespace

const ColourList* victimColours(int32_t players, std::string_view moverName) {
  const Colour mover = moverColour(players, moverName);
  return mover == COLOUR_NB ? nullptr : &kVictims[size_t(players - kMinPlayers)][mover];
}

void GameScript::resolveCaptures() {
  const int32_t players = MainMenuScript::howManyPlayers;
  const Colour mover = moverColour(players, currentPlayerName);
  if (mover == COLOUR_NB) return;
  for (Colour v : kVictims[size_t(players - kMinPlayers)][mover])
    for (int t : tokensOf(v)) {
      std::string& landing = TokenScript::landing[size_t(t)];
      if (!sendsHome(currentPlayer, landing)) continue;
      SoundManagerScript::play(SFX_DISMISSAL);
      if (tokens[t].object) tokens[t].object->setPosition(tokens[t].yardPos);
      landing = kNoBlock;
      if (tokens[t].steps > 0) handOver_.sentHome.push_back(t);
      tokens[t].steps = 0;
      rollAgain(mover);
    }
}

}  // namespace cb
