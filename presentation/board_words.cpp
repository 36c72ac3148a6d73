// The board in words: moves, token places and the standings, from the facts alone.
#include "presentation/board_words.h"

#include <algorithm>

#include "platform/component.h"
#include "platform/object.h"
#include "presentation/words.h"

namespace cb {

namespace {

// As far as a die reaches: who could land on a token, or be landed on by it, next roll.
constexpr int kReach = kDieFaces;

Words tokensWords(const Catalogue& w, const std::vector<int>& tokens) {
  std::vector<Words> parts;
  for (int t : tokens) parts.push_back(tokenName(w, t));
  return listed(w, parts, ListKind::And);
}

// Strict at both ends: neither the yard nor the house counts. A token in its own column does
// count, and the last test rules out a token with no known square.
bool onTrack(const BoardFacts::Token& t) { return t.steps > 0 && t.steps < t.length && t.square; }

// Where `square` stands in the colour's walk, or -1 when the colour never walks it.
int indexIn(const BoardFacts& facts, Colour c, const plat::Object* square) {
  // The index counts from 0 while steps count from 1, so a token with s steps stands at index s -
  // 1. That is why nearby() subtracts `steps - 1` from what this returns.
  const auto& list = facts.squares[c];
  const auto it = std::find(list.begin(), list.end(), square);
  return it == list.end() ? -1 : int(it - list.begin());
}

// The star is known by the square object's name alone, so renaming those objects in the scene
// would drop the words "on a star".
bool isStar(const plat::Object* square) { return square && square->name == kStar; }

bool inPlay(const BoardFacts& facts, Colour c) {
  return std::find(facts.order.begin(), facts.order.end(), c) != facts.order.end();
}

// The other colours' tokens within a roll of this token on the track: "Blue token 1 is 3
// behind", "Green token 2 is 4 ahead".
std::vector<Words> nearby(const Catalogue& w, const BoardFacts& facts, int token) {
  const BoardFacts::Token& me = facts.tokens[size_t(token)];
  const Colour mine = colourOf(token);
  std::vector<Words> out;
  for (int o = 0; o < kTokenNb; ++o) {
    const Colour theirs = colourOf(o);
    const BoardFacts::Token& them = facts.tokens[size_t(o)];
    // A token on the same square is skipped because whereParts already tells it under "with".
    if (theirs == mine || !inPlay(facts, theirs) || !onTrack(them) || them.square == me.square)
      continue;
    // Behind: it walks onto my square within a roll. Ahead: I walk onto its square.
    const int behind = indexIn(facts, theirs, me.square) - (them.steps - 1);
    // Each distance is measured along the walk of the colour that would do the moving, since the
    // same square has a different index in each walk. If they have 10 steps (index 9) and my
    // square is index 12 in their walk, they are 3 behind.
    const int ahead = indexIn(facts, mine, them.square) - (me.steps - 1);
    // One clause at most for each token: if both distances fit within a roll, only "behind" is
    // told. The index tests shut out a square the walking colour never reaches, such as one in
    // another colour's column.
    if (indexIn(facts, theirs, me.square) >= 0 && behind >= 1 && behind <= kReach)
      out.push_back(
          w.tr("{token} is {count} behind", {{"token", tokenName(w, o)}, {"count", behind}}));
    else if (indexIn(facts, mine, them.square) >= 0 && ahead >= 1 && ahead <= kReach)
      out.push_back(
          w.tr("{token} is {count} ahead", {{"token", tokenName(w, o)}, {"count", ahead}}));
  }
  return out;
}

Words toGo(const Catalogue& w, int n) { return w.tr("{count} to go", {{"count", n}}); }

// The yard and house return first with a single part, so everything below, nearby() included, may
// count on a token that is partway along its walk. The parts are in the order they are read out,
// beginning with the distance left.
std::vector<Words> whereParts(const Catalogue& w, const BoardFacts& facts, int token) {
  const BoardFacts::Token& t = facts.tokens[size_t(token)];
  if (t.steps <= 0) return {w.tr("in the yard")};
  if (t.steps >= t.length) return {w.tr("in the house")};
  std::vector<Words> parts = {toGo(w, t.length - t.steps)};
  if (isStar(t.square)) parts.push_back(w.tr("on a star"));
  // The token's square must be found in its own walk first. Without that test, a null or unlisted
  // square would be found in no other walk either and be called its own column.
  if (indexIn(facts, colourOf(token), t.square) >= 0) {
    bool shared = false;
    for (int c = 0; c < COLOUR_NB && !shared; ++c)
      shared = c != colourOf(token) && indexIn(facts, Colour(c), t.square) >= 0;
    if (!shared) parts.push_back(w.tr("in its own column"));
  }
  std::vector<int> with;
  // Tokens of any colour in play count here, the token's own colour included.
  for (int o = 0; o < kTokenNb; ++o)
    if (o != token && onTrack(facts.tokens[size_t(o)]) &&
        facts.tokens[size_t(o)].square == t.square && inPlay(facts, colourOf(o)))
      with.push_back(o);
  if (!with.empty()) parts.push_back(w.tr("with {tokens}", {{"tokens", tokensWords(w, with)}}));
  for (Words& n : nearby(w, facts, token)) parts.push_back(std::move(n));
  return parts;
}

Words moveClauses(const Catalogue& w, const BoardFacts::Move& move) {
  // Returns before the shared ending, so a move into the house is not followed by "then 0 to go".
  if (move.house)
    return w.trn("{n} square into the house", "{n} squares into the house", move.squares);
  // Only one of the four walking clauses is used, and their order decides which: a yard exit that
  // lands on a star says just that it leaves the yard. Captures and joins are added after it, each
  // only when there are some.
  std::vector<Words> parts;
  if (move.exit)
    parts.push_back(w.tr("leaves the yard"));
  else if (move.star)
    parts.push_back(w.trn("{n} square to a star", "{n} squares to a star", move.squares));
  else if (move.homeColumn)
    parts.push_back(
        w.trn("{n} square into its own column", "{n} squares into its own column", move.squares));
  else
    parts.push_back(w.trn("{n} square", "{n} squares", move.squares));
  if (!move.captures.empty())
    parts.push_back(w.tr("captures {tokens}", {{"tokens", tokensWords(w, move.captures)}}));
  if (!move.joins.empty())
    parts.push_back(w.tr("joins {tokens}", {{"tokens", tokensWords(w, move.joins)}}));
  return w.tr("{move}, then {count} to go",
              {{"move", listed(w, parts, ListKind::Comma)}, {"count", move.toGo}});
}

}  // namespace

std::string moveWords(const Catalogue& w, const BoardFacts::Move& move) {
  return moveClauses(w, move).text;
}

std::string whereWords(const Catalogue& w, const BoardFacts& facts, int token) {
  return listed(w, whereParts(w, facts, token), ListKind::Comma).text;
}

std::string tokenButtonWords(const Catalogue& w, const BoardFacts& facts, int token) {
  // readBoard sets a move only for tokens the rules offer after a roll, so before the roll every
  // button tells where its token stands.
  const auto& move = facts.tokens[size_t(token)].move;
  if (move)
    return w
        .tr("{token}: {move}", {{"token", tokenName(w, token)}, {"move", moveClauses(w, *move)}})
        .text;
  return w
      .tr("{token}, {where}", {{"token", tokenName(w, token)},
                               {"where", listed(w, whereParts(w, facts, token), ListKind::Comma)}})
      .text;
}

std::string faceCountWords(const Catalogue& w, int face, int count) {
  // Each face has a whole phrase with its own singular and plural instead of a face name put into
  // a common pattern, so a translation can inflect each one. A face outside 1 to 6 gives the bare
  // count.
  switch (face) {
    case 1:
      return w.trnc("die face", "{n} one", "{n} ones", count).text;
    case 2:
      return w.trnc("die face", "{n} two", "{n} twos", count).text;
    case 3:
      return w.trnc("die face", "{n} three", "{n} threes", count).text;
    case 4:
      return w.trnc("die face", "{n} four", "{n} fours", count).text;
    case 5:
      return w.trnc("die face", "{n} five", "{n} fives", count).text;
    case 6:
      return w.trnc("die face", "{n} six", "{n} sixes", count).text;
    default:
      return std::to_string(count);
  }
}

std::string standingsLabel(const Catalogue& w) { return w.tr("Where everyone stands").text; }

std::string standingsWords(const Catalogue& w, const BoardFacts& facts) {
  // The full stop makes this a different catalogue text from the one in standingsLabel, so each
  // needs its own translation.
  std::vector<Words> sentences = {w.tr("Where everyone stands.")};
  for (Colour c : facts.order) {
    const Words name = colourName(w, c);
    // A finished colour gets its place and nothing about single tokens. Place 0 means not finished
    // and falls through to the count below.
    if (facts.place[c] > 0) {
      sentences.push_back(w.tr("{colour}: all in the house, {place}.",
                               {{"colour", name}, {"place", placeName(w, facts.place[c])}}));
      continue;
    }
    int yard = 0, house = 0;
    std::vector<Words> parts;
    // Tokens in the yard and house are only counted, while each one on the way gets a part of its
    // own, numbered from 1 within its colour.
    for (int t : tokensOf(c)) {
      const BoardFacts::Token& k = facts.tokens[size_t(t)];
      if (k.steps <= 0)
        ++yard;
      else if (k.steps >= k.length)
        ++house;
      else
        parts.push_back(w.tr("token {number}, {where}",
                             {{"number", t % kTokensPerColour + 1},
                              {"where", listed(w, whereParts(w, facts, t), ListKind::Comma)}}));
    }
    // Inserted at the front because the count is known only after the loop, so a colour reads
    // yard, then tokens on the way, then house. Both forms are the same in English but may differ
    // in a translation.
    if (yard) parts.insert(parts.begin(), w.trn("{n} in the yard", "{n} in the yard", yard));
    if (house) parts.push_back(w.trn("{n} in the house", "{n} in the house", house));
    // Semicolons, because a token's own part is already a list with commas and its end would
    // otherwise be lost.
    const Words all = listed(w, parts, ListKind::Semicolon);
    // Comparing an empty mover with a colour is false, so when nobody is to move every colour gets
    // the plain sentence.
    sentences.push_back(
        facts.mover == c
            ? w.tr("{colour}, to move: {standing}.", {{"colour", name}, {"standing", all}})
            : w.tr("{colour}: {standing}.", {{"colour", name}, {"standing", all}}));
  }
  std::string out;
  // The space goes in only once there is text before it, so the result has none at the start.
  for (const Words& s : sentences) out += (out.empty() ? "" : " ") + s.text;
  return out;
}

}  // namespace cb
