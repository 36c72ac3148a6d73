// The board's facts from the match's view: steps, squares, the moves the rules offer and what
// the rules say each would do.
#include "presentation/board_facts.h"

#include <algorithm>

#include "match/match_view.h"
#include "platform/scene.h"

namespace cb {

namespace {

// Steps count from 1, so step 1 is list[0] and the last step is the list's last entry. A yard
// token (0 steps) or a count past the list gives null instead of an index out of range.
const plat::Object* squareAt(const BoardFacts& f, Colour c, int32_t steps) {
  const auto& list = f.squares[c];
  return steps >= 1 && size_t(steps) <= list.size() ? list[size_t(steps - 1)] : nullptr;
}

// Squares are matched by object identity, so two colours share a square only when both walks hold
// the same pointer. Every other colour's walk is searched, whether or not it is in f.order.
bool walkedByOthers(const BoardFacts& f, Colour c, const plat::Object* square) {
  for (int o = 0; o < COLOUR_NB; ++o)
    if (o != c && std::find(f.squares[o].begin(), f.squares[o].end(), square) != f.squares[o].end())
      return true;
  return false;
}

bool playing(const BoardFacts& f, Colour c) {
  return std::find(f.order.begin(), f.order.end(), c) != f.order.end();
}

// Reads squares, order and the places of all tokens from `f`, so those must be filled before it is
// called. With 5 steps walked, a target of 9 and a length of 45, the move is 4 squares with 36 to
// go.
BoardFacts::Move moveOf(const BoardFacts& f, const MatchView& view, int token) {
  const Colour c = colourOf(token);
  const BoardFacts::Token& t = f.tokens[size_t(token)];
  const MoveOutcome outcome = view.outcome(token, view.rolled());
  BoardFacts::Move m;
  m.exit = outcome.move == Move::LeavesYard;
  m.house = outcome.move == Move::IntoHouse;
  m.squares = outcome.target - t.steps;
  m.toGo = t.length - outcome.target;
  m.star = outcome.star;
  m.captures = outcome.sendsHome;
  const plat::Object* square = squareAt(f, c, outcome.target);
  // True only for the move that crosses over: the target is walked by no other colour while the
  // present square still is. A token already in its column fails the last test, so a further step
  // inside is told as plain squares.
  m.homeColumn =
      !m.house && square && !walkedByOthers(f, c, square) && walkedByOthers(f, c, t.square);
  if (m.house || !square) return m;
  for (int o = 0; o < kTokenNb; ++o) {
    const BoardFacts::Token& other = f.tokens[size_t(o)];
    // Tokens the move would send home are left out, or the same token would be told as both
    // captured and joined. Tokens that have walked their full length are not counted as company
    // either.
    if (o != token && other.square == square && other.steps < other.length &&
        playing(f, colourOf(o)) &&
        std::find(m.captures.begin(), m.captures.end(), o) == m.captures.end())
      m.joins.push_back(o);
  }
  return m;
}

}  // namespace

std::optional<BoardFacts> readBoard(const plat::Scene& scene) {
  const std::optional<MatchView> view = findMatch(scene);
  if (!view) return std::nullopt;
  BoardFacts f;
  f.mover = view->turn();
  // In turn order, from the colour to move.
  const ColourList colours = view->colours();
  f.order.assign(colours.begin(), colours.end());
  // With the order 0, 1, 2, 3 and colour 2 to move, this gives 2, 3, 0, 1. Without a mover, or
  // with one missing from the list, the order stays as the view gave it.
  if (f.mover) {
    const auto at = std::find(f.order.begin(), f.order.end(), *f.mover);
    if (at != f.order.end()) std::rotate(f.order.begin(), at, f.order.end());
  }
  for (int c = 0; c < COLOUR_NB; ++c)
    for (const plat::Object* o : view->squares(Colour(c))) f.squares[size_t(c)].push_back(o);
  // Needs the squares gathered above. It runs over all tokens before any move is worked out,
  // because moveOf compares the target with where every other token stands.
  for (int t = 0; t < kTokenNb; ++t) {
    BoardFacts::Token& k = f.tokens[size_t(t)];
    k.steps = view->steps(t);
    k.length = view->length(colourOf(t));
    k.square = squareAt(f, colourOf(t), k.steps);
  }
  // The moves the rules offer now, and what the rules say each would do.
  if (f.mover && view->rolled() > 0)
    for (int t : tokensOf(*f.mover))
      if (view->offered(t)) f.tokens[size_t(t)].move = moveOf(f, *view, t);
  const std::vector<Colour>& places = view->places();
  // The first entry gets place 1. Colours not listed keep 0, which the standings read as still
  // playing.
  for (size_t i = 0; i < places.size(); ++i) f.place[size_t(places[i])] = int(i) + 1;
  return f;
}

}  // namespace cb
