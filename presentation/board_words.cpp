// The board in words: moves, token places and the standings, from the facts alone.
#include "presentation/board_words.h"

#include <algorithm>

#include "platform/component.h"
#include "platform/object.h"

namespace cb {

namespace {

// As far as a die reaches: who could land on a token, or be landed on by it, next roll.
constexpr int kReach = kDieFaces;

// An empty list gives an empty string, one part stands alone, two become "a and b", three "a, b
// and c".
std::string listed(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += i + 1 == parts.size() ? " and " : ", ";
    out += parts[i];
  }
  return out;
}

std::string tokensWords(const std::vector<int>& tokens) {
  std::vector<std::string> parts;
  for (int t : tokens) parts.push_back(tokenWord(t));
  return listed(parts);
}

// The place must be 1 or more, since it picks the suffix at index place - 1; from 4 up, all share
// the last one, "th".
std::string ordinal(int place) {
  static constexpr const char* kSuffix[] = {"st", "nd", "rd", "th"};
  return std::to_string(place) + kSuffix[std::min(place, 4) - 1];
}

std::string squaresWord(int n) { return std::to_string(n) + (n == 1 ? " square" : " squares"); }

// The home column still counts as track, since steps stays below length until the house. A token
// that passes has a square, so callers may compare squares without a null check.
bool onTrack(const BoardFacts::Token& t) { return t.steps > 0 && t.steps < t.length && t.square; }

// Where `square` stands in the colour's walk, or -1 when the colour never walks it.
int indexIn(const BoardFacts& facts, Colour c, const plat::Object* square) {
  // The index counts from 0 while steps counts from 1, so a token with 10 steps stands at index 9.
  const auto& list = facts.squares[c];
  const auto it = std::find(list.begin(), list.end(), square);
  return it == list.end() ? -1 : int(it - list.begin());
}

bool isStar(const plat::Object* square) { return square && square->name == kStar; }

bool inPlay(const BoardFacts& facts, Colour c) {
  return std::find(facts.order.begin(), facts.order.end(), c) != facts.order.end();
}

// The opponents in play within a roll of this token on the track: "Blue token 1 is 3 behind",
// "Green token 2 is 4 ahead".
std::vector<std::string> nearby(const BoardFacts& facts, int token) {
  const BoardFacts::Token& me = facts.tokens[size_t(token)];
  const Colour mine = colourOf(token);
  std::vector<std::string> out;
  for (int o = 0; o < kTokenNb; ++o) {
    const Colour theirs = colourOf(o);
    const BoardFacts::Token& them = facts.tokens[size_t(o)];
    // Tokens on the very same square are left out because whereWords lists them under "with".
    if (theirs == mine || !inPlay(facts, theirs) || !onTrack(them) || them.square == me.square)
      continue;
    // Behind: it walks onto my square within a roll. Ahead: I walk onto its square.
    const int behind = indexIn(facts, theirs, me.square) - (them.steps - 1);
    // Each distance is measured along the walk of the colour that would move. If the other token
    // has 10 steps (index 9) and my square is index 12 of its walk, it is 3 behind.
    const int ahead = indexIn(facts, mine, them.square) - (me.steps - 1);
    if (indexIn(facts, theirs, me.square) >= 0 && behind >= 1 && behind <= kReach)
      out.push_back(tokenWord(o) + " is " + std::to_string(behind) + " behind");
    else if (indexIn(facts, mine, them.square) >= 0 && ahead >= 1 && ahead <= kReach)
      out.push_back(tokenWord(o) + " is " + std::to_string(ahead) + " ahead");
  }
  return out;
}

}  // namespace

std::string tokenWord(int token) {
  return std::string(kColourTitle[colourOf(token)]) + " token " +
         std::to_string(token % kTokensPerColour + 1);
}

// Every later piece brings its own leading space or comma, so any may be missing: one square into
// the home column reads "1 square into the home column, then 5 to go". A move into the house
// returns early, without captures or a count to go.
std::string moveWords(const BoardFacts::Move& move) {
  std::string s;
  if (move.exit)
    s = "leaves the yard";
  else if (move.house)
    return squaresWord(move.squares) + " into the house";
  else
    s = squaresWord(move.squares);
  if (move.star && !move.exit) s += " to a star";
  if (move.homeColumn) s += " into the home column";
  if (!move.captures.empty()) s += ", captures " + tokensWords(move.captures);
  if (!move.joins.empty()) s += ", joins " + tokensWords(move.joins);
  return s + ", then " + std::to_string(move.toGo) + " to go";
}

std::string whereWords(const BoardFacts& facts, int token) {
  const BoardFacts::Token& t = facts.tokens[size_t(token)];
  if (t.steps <= 0) return "in the yard";
  if (t.steps >= t.length) return "in the house";
  std::vector<std::string> parts = {std::to_string(t.length - t.steps) + " to go"};
  if (isStar(t.square)) parts.push_back("on a star");
  // The home column is recognised by exclusion: a square on this colour's walk and on no other's.
  // Colours out of play are asked too, so facts.squares must be filled for them as well, or a
  // common square could pass for a home column.
  if (indexIn(facts, colourOf(token), t.square) >= 0) {
    bool shared = false;
    for (int c = 0; c < COLOUR_NB && !shared; ++c)
      shared = c != colourOf(token) && indexIn(facts, Colour(c), t.square) >= 0;
    if (!shared) parts.push_back("in the home column");
  }
  // Unlike nearby, this includes tokens of the same colour.
  std::vector<int> with;
  for (int o = 0; o < kTokenNb; ++o)
    if (o != token && onTrack(facts.tokens[size_t(o)]) &&
        facts.tokens[size_t(o)].square == t.square && inPlay(facts, colourOf(o)))
      with.push_back(o);
  if (!with.empty()) parts.push_back("with " + tokensWords(with));
  for (std::string& n : nearby(facts, token)) parts.push_back(std::move(n));
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
  return out;
}

std::string tokenButtonWords(const BoardFacts& facts, int token) {
  const auto& move = facts.tokens[size_t(token)].move;
  if (move) return tokenWord(token) + ": " + moveWords(*move);
  return tokenWord(token) + ", " + whereWords(facts, token);
}

std::string placesWords(const std::vector<int>& colours) {
  std::string out;
  // The place comes from the position in the list, so a skipped invalid colour leaves a gap: Red,
  // -1, Green reads "1st Red, 3rd Green".
  for (size_t i = 0; i < colours.size(); ++i)
    if (colours[i] >= 0 && colours[i] < COLOUR_NB)
      out += std::string(out.empty() ? "" : ", ") + ordinal(int(i) + 1) + " " +
             std::string(kColourTitle[size_t(colours[i])]);
  return out;
}

std::string faceCountWords(int face, int count) {
  static constexpr const char* kFaces[][2] = {{"one", "ones"},     {"two", "twos"},
                                              {"three", "threes"}, {"four", "fours"},
                                              {"five", "fives"},   {"six", "sixes"}};
  // A face outside the table yields the bare count, which also keeps face - 1 within bounds.
  if (face < 1 || face > kDieFaces) return std::to_string(count);
  return std::to_string(count) + " " + kFaces[face - 1][count == 1 ? 0 : 1];
}

std::string standingsWords(const BoardFacts& facts) {
  std::string out = std::string(kStandingsLabel) + ".";
  for (Colour c : facts.order) {
    out += std::string(" ") + std::string(kColourTitle[c]);
    if (facts.mover == c) out += ", to move";
    // A place of 0 means not finished, and must not reach ordinal.
    if (facts.place[c] > 0) {
      out += ": all in the house, " + ordinal(facts.place[c]) + ".";
      continue;
    }
    int yard = 0, house = 0;
    std::vector<std::string> parts;
    for (int t : tokensOf(c)) {
      const BoardFacts::Token& k = facts.tokens[size_t(t)];
      if (k.steps <= 0)
        ++yard;
      else if (k.steps >= k.length)
        ++house;
      else
        parts.push_back("token " + std::to_string(t % kTokensPerColour + 1) + ", " +
                        whereWords(facts, t));
    }
    // Inserted after the loop, once the count is complete, so that the yard leads whatever the
    // token order.
    if (yard) parts.insert(parts.begin(), std::to_string(yard) + " in the yard");
    if (house) parts.push_back(std::to_string(house) + " in the house");
    out += ": ";
    // Semicolons separate tokens because whereWords already uses commas: "2 in the yard; token 3,
    // 40 to go; 1 in the house".
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "; " : "") + parts[i];
    out += ".";
  }
  return out;
}

}  // namespace cb
