// Captures: the mover lookup and the victims by player count, matched by landing-block name.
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

struct CaptureRow {
  int32_t players;
  Colour mover;        // tested as its colour word in currentPlayerName; the turn after a capture
  ColourList victims;  // whose tokens on the mover's block go home
};
constexpr std::array<CaptureRow, 9> kCaptures = {{
    {4, RED, colourList({GREEN, BLUE, YELLOW})},
    {4, GREEN, colourList({RED, BLUE, YELLOW})},
    {4, BLUE, colourList({RED, GREEN, YELLOW})},
    {4, YELLOW, colourList({RED, GREEN, BLUE})},
    {3, RED, colourList({YELLOW, BLUE})},
    {3, YELLOW, colourList({RED, BLUE})},
    {3, BLUE, colourList({RED, YELLOW})},
    {2, RED, colourList({GREEN})},
    {2, GREEN, colourList({RED})},
}};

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
const CaptureRow* captureRow(int32_t players, std::string_view moverName) {
  for (const CaptureRow& r : kCaptures)
    if (r.players == players && contains(moverName, kColourWords[r.mover])) return &r;
  return nullptr;
}
}  // namespace

const ColourList* victimColours(int32_t players, std::string_view moverName) {
  const CaptureRow* row = captureRow(players, moverName);
  return row ? &row->victims : nullptr;
}

void GameScript::resolveCaptures() {
  const CaptureRow* row = captureRow(MainMenuScript::howManyPlayers, currentPlayerName);
  if (!row) return;
  for (Colour v : row->victims)
    for (int t : tokensOf(v)) {
      std::string& landing = TokenScript::landing[size_t(t)];
      if (!sendsHome(currentPlayer, landing)) continue;
      SoundManagerScript::play(SFX_DISMISSAL);
      if (tokens[t].object) tokens[t].object->setPosition(tokens[t].yardPos);
      landing = kNoBlock;
      if (tokens[t].steps > 0) handOver_.sentHome.push_back(t);
      tokens[t].steps = 0;
      rollAgain(row->mover);
    }
}

}  // namespace cb
