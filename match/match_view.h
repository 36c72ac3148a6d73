// MatchView: what presentation may know of a match, typed and read-only. Every answer comes from
// the rules' own state and tables (turn_order.h, move_rule.h, captures.h), so a reader above the
// rules holds no copy of them. MatchStep tells a watcher which of the match's callbacks just ran.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "match/move_rule.h"
#include "match/turn_order.h"
#include "platform/math.h"
#include "tokens/names.h"

namespace plat {
class Object;
class Scene;
}  // namespace plat

namespace cb {

class GameScript;

// The match's callbacks, as the engine runs them; a watcher hears each right after it ran,
// before the engine tells its own watchers (plat::Notice) of the same callback.
enum class MatchStep {
  Rolled,     // the die was rolled (a tap on it)
  Offered,    // the roll's pause ended: tokens offered, or the turn passed
  Tapped,     // a token's tap, whether it moved or not
  MoveEnded,  // a move's walk ended and the turn was handed over
};

class MatchWatcher {
 public:
  virtual void matchStep(MatchStep step) = 0;

 protected:
  ~MatchWatcher() = default;
};

// The outcome of the last hand-over (after a move or a pass).
struct HandOver {
  int64_t count = 0;             // hand-overs since the board loaded: a new one has a new count
  bool passed = false;           // no token moved: the turn passed
  std::vector<int> sentHome;     // tokens captured in it, I to IV of each colour in turn order
  std::vector<Colour> finished;  // colours whose last token came home in it, in turn order
};

// What a move by a value would do, before it is made.
struct MoveOutcome {
  Move move = Move::OffBoard;
  int32_t target = 0;          // the token's steps after the move; its steps now if it may not
  bool star = false;           // it ends on a star square (no capture there)
  std::vector<int> sendsHome;  // the tokens it would capture
};

class MatchView {
 public:
  explicit MatchView(const GameScript& game) : g_(&game) {}

  int32_t players() const;
  ColourList colours() const;  // in play, in turn order
  bool inPlay(Colour c) const;
  std::optional<Colour> turn() const;         // the colour to move; none before set-up or once over
  bool over() const;                          // the match has ended: no one is left to move
  int32_t rolled() const;                     // the value rolled, until the hand-over; else 0
  bool mayRoll() const;                       // the die takes a tap
  std::optional<int64_t> offerFrame() const;  // when a pending roll's pause ends

  int32_t steps(int token) const;  // 0 in the yard, length() in the house
  int32_t length(Colour c) const;  // squares from the yard to the house
  // The colour's squares in walking order, entry first, house last: a token of c with s steps
  // stands on item s - 1.
  const std::vector<plat::Object*>& squares(Colour c) const;
  int32_t houseCount(Colour c) const;
  bool finished(Colour c) const;
  bool offered(int token) const;         // ringed: the roll let it move
  std::optional<int> lastMover() const;  // the token that moved last (not into the house)
  MoveOutcome outcome(int token, int32_t value) const;
  const HandOver& lastHandOver() const;
  // The colours in the order the hand-overs recorded them finished; once the match is over,
  // whoever is left follows, in turn order.
  const std::vector<Colour>& places() const;

  // Where presentation draws: the token's and the die's objects, and each colour's own ink.
  const plat::Object* tokenObject(int token) const;
  const plat::Object* dieObject() const;
  std::optional<plat::Colour> ink(Colour c) const;
  // What a player taps and the dialogs the match opens.
  const plat::Object* tokenButton(int token) const;
  const plat::Object* dieButton() const;
  const plat::Object* confirmScreen() const;    // the exit dialog
  const plat::Object* completedScreen() const;  // the game-completed screen

 private:
  const GameScript* g_;
};

// The scene's match, if it has one.
std::optional<MatchView> findMatch(const plat::Scene& scene);
// The same, and the watcher hears each of its steps from now on, for the scene's life.
std::optional<MatchView> watchMatch(plat::Scene& scene, MatchWatcher& watcher);

}  // namespace cb
