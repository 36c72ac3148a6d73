// Finish detection: winner screens, skipping finished colours, and the end of the match.
// Each player count has its table of rows; the turn order decides the rest.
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
constexpr int count(ColourSet s) {
  int n = 0;
  for (int c = 0; c < COLOUR_NB; ++c) n += (s >> c) & 1;
  return n;
}

// A row names the colours finished and what is shown and logged. The rest follows from the turn
// order: a row that leaves one colour in play ends the match, whatever playerTurn holds, and
// starts GameCompletedRoutine; any other applies in the turn of one of its finished colours and
// gives the turn to the first colour after it that has not finished.
struct FinishRow {
  ColourSet finished;  // the colours in play whose counts exceed 3 (exactly these, but see below)
  ColourList screens;  // winner screens shown, in this order
  std::string_view log;
};

constexpr FinishRow kFour[] = {
    {colourSet({RED}), colourList({RED}), "Red Player WON"},
    {colourSet({BLUE}), colourList({BLUE}), "Blue Player WON"},
    {colourSet({GREEN}), colourList({GREEN}), "Green Player WON"},
    {colourSet({YELLOW}), colourList({YELLOW}), "Yellow Player WON"},
    {colourSet({RED, BLUE}), colourList({RED, BLUE}), "RED & BLUE - ALREADY WON"},
    {colourSet({BLUE, GREEN}), colourList({BLUE, GREEN}), "GREEN & BLUE - ALREADY WON"},
    {colourSet({GREEN, YELLOW}), colourList({GREEN, YELLOW}), "GREEN & YELLOW - ALREADY WON"},
    {colourSet({YELLOW, RED}), colourList({RED, YELLOW}), "YELLOW & RED - ALREADY WON"},
    {colourSet({RED, GREEN}), colourList({RED, GREEN}), "RED & GREEN - ALREADY WON"},
    {colourSet({BLUE, YELLOW}), colourList({YELLOW, BLUE}), "BLUE & YELLOW - ALREADY WON"},
    {colourSet({GREEN, BLUE, YELLOW}), colourList({BLUE, GREEN, YELLOW}), ""},
    {colourSet({RED, BLUE, YELLOW}), colourList({BLUE, RED, YELLOW}), ""},
    {colourSet({RED, GREEN, YELLOW}), colourList({RED, GREEN, YELLOW}), ""},
    {colourSet({RED, GREEN, BLUE}), colourList({RED, GREEN, BLUE}), ""},
};

constexpr FinishRow kThree[] = {
    {colourSet({RED}), colourList({RED}), "Red Player WON"},
    {colourSet({BLUE}), colourList({BLUE}), "Blue Player WON"},
    {colourSet({YELLOW}), colourList({YELLOW}), "Yellow Player WON"},
    {colourSet({RED, BLUE}), colourList({RED, BLUE}), "GAME ENDED"},
    {colourSet({RED, YELLOW}), colourList({RED, YELLOW}), "GAME ENDED"},
    {colourSet({BLUE, YELLOW}), colourList({YELLOW, BLUE}), "GAME ENDED"},
};

constexpr FinishRow kTwo[] = {
    {colourSet({RED}), colourList({RED}), ""},
    {colourSet({GREEN}), colourList({GREEN}), ""},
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

constexpr bool endsMatch(int32_t players, const FinishRow& row) {
  return count(row.finished) == players - 1;
}

// Each row names colours in play only, and every count's rows end the match once just one
// colour is left.
constexpr bool rowsInPlay() {
  for (int32_t p = kMinPlayers; p <= kMaxPlayers; ++p)
    for (const FinishRow& row : kFinish[size_t(p - kMinPlayers)].rows)
      for (int c = 0; c < COLOUR_NB; ++c)
        if ((row.finished & bit(Colour(c))) && !inPlay(p, Colour(c))) return false;
  return true;
}
static_assert(rowsInPlay());

// The first colour after `turn` in turn order that has not finished.
constexpr Colour nextUnfinished(int32_t players, Colour turn, ColourSet finished) {
  Colour c = successor(players, turn);
  for (int n = 0; n < COLOUR_NB && c != COLOUR_NB && (finished & bit(c)); ++n)
    c = successor(players, c);
  return c;
}
static_assert(nextUnfinished(4, RED, colourSet({RED, BLUE})) == GREEN);
static_assert(nextUnfinished(3, BLUE, colourSet({BLUE})) == YELLOW);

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
    const bool ends = endsMatch(players, row);
    if (!ends && !(turn && (row.finished & bit(*turn)))) continue;
    for (Colour c : row.screens)
      if (table.soundEveryTime || !isShown(colours[c].screen)) SoundManagerScript::play(SFX_WIN);
    for (Colour c : row.screens) setShown(colours[c].screen, true);
    if (ends) engine().startRoutine(*this, "GameCompletedRoutine");
    if (!row.log.empty()) engine().log(std::string(row.log));
    giveTurn(ends ? COLOUR_NB : nextUnfinished(players, *turn, row.finished));
  }
}

}  // namespace cb
