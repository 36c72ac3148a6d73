// The board in words, for a player who cannot see it: what each move would do, and where every
// colour stands. Squares are named as they hold for every colour (squares to go to the house,
// stars, who shares them, who is close behind or ahead), never by one colour's own count.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/catalogue.h"
#include "tokens/names.h"

namespace plat {
class Object;
class Scene;
}  // namespace plat

namespace cb {

// What the words are made of, read from the match once per screen.
struct BoardFacts {
  struct Move {
    int squares = 0;    // how far it walks (1 for a yard exit)
    bool exit = false;  // out of the yard
    bool house = false;
    bool star = false;
    bool homeColumn = false;    // it walks into its colour's own squares
    std::vector<int> captures;  // the tokens it would send home
    std::vector<int> joins;     // the tokens it would share its square with
    int toGo = 0;               // squares to the house after it
  };
  struct Token {
    int steps = 0;  // 0: in the yard; length: in the house
    int length = 0;
    const plat::Object* square = nullptr;  // where it stands on the board, null in the yard
    std::optional<Move> move;              // the move it may make now
  };
  std::array<Token, kTokenNb> tokens{};
  std::vector<Colour> order;  // the colours in play, the colour to move first
  std::optional<Colour> mover;
  std::array<int, COLOUR_NB> place{};  // 1st, 2nd..; 0 until the colour has finished
  // For each colour, its squares in walking order (entry first, house last).
  std::array<std::vector<const plat::Object*>, COLOUR_NB> squares{};
};

// What a move would do: "leaves the yard", "4 squares to a star, captures Blue token 1, then
// 40 to go", "3 squares into the house".
std::string moveWords(const plat::Catalogue& w, const BoardFacts::Move& move);

// Where a token stands: "in the yard", "40 to go, on a star, with Blue token 1, Green token 3
// is 2 behind", "in the house".
std::string whereWords(const plat::Catalogue& w, const BoardFacts& facts, int token);

// The button of one of the mover's tokens: "Red token 2: 4 squares to a star, then 40 to go"
// when it may move, else "Red token 2, in the yard".
std::string tokenButtonWords(const plat::Catalogue& w, const BoardFacts& facts, int token);

// Every colour in play, the mover first: yard, track, house, place.
std::string standingsWords(const plat::Catalogue& w, const BoardFacts& facts);

// How often a face came up: "1 six", "3 fives".
std::string faceCountWords(const plat::Catalogue& w, int face, int count);

// The control that reads the standings.
std::string standingsLabel(const plat::Catalogue& w);

}  // namespace cb
