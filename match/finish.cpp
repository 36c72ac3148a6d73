// Finish detection: winner screens, skipping finished colours, and the end of the match.
// Each player count has its table of rows.
#include <span>

#include "frontend/main_menu_script.h"
#include "frontend/sound_manager_script.h"
#include "match/game_script.h"
#include "match/refs.h"
#include "match/turn_order.h"
#include "platform/engine.h"

namespace cb {

namespace {

using ColourSet = uint8_t;
constexpr ColourSet bit(Colour c) { return ColourSet(1u << unsigned(c)); }
constexpr ColourSet colourSet(std::initializer_list<Colour> cs) {
  ColourSet s = 0;
  for (Colour c : cs) s = ColourSet(s | bit(c));
  return s;
}
constexpr ColourSet kAnyTurn = 0xFF;  // the row applies whatever playerTurn holds, "NONE" too
constexpr Colour kEnds = COLOUR_NB;   // playerTurn becomes "NONE"

struct FinishRow {
  ColourSet finished;  // the colours in play whose counts exceed 3 (exactly these, but see below)
  ColourSet turns;     // the playerTurn values (at the start of the check) the row needs
  ColourList screens;  // winner screens shown, in this order
  bool routine;        // starts GameCompletedRoutine
  std::string_view log;
  Colour after;
};

constexpr FinishRow kFour[] = {
    {colourSet({RED}), colourSet({RED}), colourList({RED}), false, "Red Player WON", BLUE},
    {colourSet({BLUE}), colourSet({BLUE}), colourList({BLUE}), false, "Blue Player WON", GREEN},
    {colourSet({GREEN}), colourSet({GREEN}), colourList({GREEN}), false, "Green Player WON",
     YELLOW},
    {colourSet({YELLOW}), colourSet({YELLOW}), colourList({YELLOW}), false, "Yellow Player WON",
     RED},
    {colourSet({RED, BLUE}), colourSet({RED, BLUE}), colourList({RED, BLUE}), false,
     "RED & BLUE - ALREADY WON", GREEN},
    {colourSet({BLUE, GREEN}), colourSet({BLUE, GREEN}), colourList({BLUE, GREEN}), false,
     "GREEN & BLUE - ALREADY WON", YELLOW},
    {colourSet({GREEN, YELLOW}), colourSet({GREEN, YELLOW}), colourList({GREEN, YELLOW}), false,
     "GREEN & YELLOW - ALREADY WON", RED},
    {colourSet({YELLOW, RED}), colourSet({YELLOW, RED}), colourList({RED, YELLOW}), false,
     "YELLOW & RED - ALREADY WON", BLUE},
    {colourSet({RED, GREEN}), colourSet({RED}), colourList({RED, GREEN}), false,
     "RED & GREEN - ALREADY WON", BLUE},
    {colourSet({RED, GREEN}), colourSet({GREEN}), colourList({RED, GREEN}), false,
     "RED & GREEN - ALREADY WON", YELLOW},
    {colourSet({BLUE, YELLOW}), colourSet({BLUE}), colourList({YELLOW, BLUE}), false,
     "BLUE & YELLOW - ALREADY WON", GREEN},
    {colourSet({BLUE, YELLOW}), colourSet({YELLOW}), colourList({YELLOW, BLUE}), false,
     "BLUE & YELLOW - ALREADY WON", RED},
    {colourSet({GREEN, BLUE, YELLOW}), kAnyTurn, colourList({BLUE, GREEN, YELLOW}), true, "",
     kEnds},
    {colourSet({RED, BLUE, YELLOW}), kAnyTurn, colourList({BLUE, RED, YELLOW}), true, "", kEnds},
    {colourSet({RED, GREEN, YELLOW}), kAnyTurn, colourList({RED, GREEN, YELLOW}), true, "", kEnds},
    {colourSet({RED, GREEN, BLUE}), kAnyTurn, colourList({RED, GREEN, BLUE}), true, "", kEnds},
};

constexpr FinishRow kThree[] = {
    {colourSet({RED}), colourSet({RED}), colourList({RED}), false, "Red Player WON", BLUE},
    {colourSet({BLUE}), colourSet({BLUE}), colourList({BLUE}), false, "Blue Player WON", YELLOW},
    {colourSet({YELLOW}), colourSet({YELLOW}), colourList({YELLOW}), false, "Yellow Player WON",
     RED},
    {colourSet({RED, BLUE}), kAnyTurn, colourList({RED, BLUE}), true, "GAME ENDED", kEnds},
    {colourSet({RED, YELLOW}), kAnyTurn, colourList({RED, YELLOW}), true, "GAME ENDED", kEnds},
    {colourSet({BLUE, YELLOW}), kAnyTurn, colourList({YELLOW, BLUE}), true, "GAME ENDED", kEnds},
};

constexpr FinishRow kTwo[] = {
    {colourSet({RED}), kAnyTurn, colourList({RED}), true, "", kEnds},
    {colourSet({GREEN}), kAnyTurn, colourList({GREEN}), true, "", kEnds},
};

struct FinishTable {
  std::span<const FinishRow> rows;
  // Two players: each row applies when its own colours have finished, whatever the others did,
  // so with both finished both rows apply, one after the other; and the win sound plays without
  // asking whether the screen shows.
  bool rowsByThemselves;
  bool soundEveryTime;
};
constexpr std::array<FinishTable, kCounts> kFinish = {{
    {kTwo, true, true},
    {kThree, false, false},
    {kFour, false, false},
}};

}  // namespace

void GameScript::checkFinish() {
  const int32_t players = MainMenuScript::howManyPlayers;
  if (!isPlayerCount(players)) return;
  const FinishTable& table = kFinish[size_t(players - kMinPlayers)];
  ColourSet done = 0;
  for (int c = 0; c < COLOUR_NB; ++c)
    if (inPlay(players, Colour(c)) && finished(Colour(c))) done = ColourSet(done | bit(Colour(c)));
  // Every row compares the turn the check started with, not one an earlier row set.
  const std::optional<Colour> turn = colourFromId(playerTurn);
  for (const FinishRow& row : table.rows) {
    const bool applies =
        table.rowsByThemselves ? (done & row.finished) == row.finished : done == row.finished;
    if (!applies) continue;
    if (row.turns != kAnyTurn && !(turn && (row.turns & bit(*turn)))) continue;
    for (Colour c : row.screens)
      if (table.soundEveryTime || !isShown(colours[c].screen)) SoundManagerScript::play(SFX_WIN);
    for (Colour c : row.screens) setShown(colours[c].screen, true);
    if (row.routine) engine().startRoutine(*this, "GameCompletedRoutine");
    if (!row.log.empty()) engine().log(std::string(row.log));
    giveTurn(row.after);
  }
}

}  // namespace cb
