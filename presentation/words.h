// The game's words shared by the status line and the board in words: colours, tokens, places
// and lists, each a message of the catalogue; a colour's name is a run tagged with its colour.
#pragma once

#include <optional>
#include <vector>

#include "platform/catalogue.h"
#include "platform/object.h"
#include "tokens/names.h"

namespace cb {

using plat::Arg;
using plat::Catalogue;
using plat::Words;

// "Red", tagged with the colour.
Words colourName(const Catalogue& w, Colour c);
// "Red token 2"
Words tokenName(const Catalogue& w, int token);
// "1st", "2nd": places as messages of their own.
Words placeName(const Catalogue& w, int place);
// "Red, Green and Blue" / "1, 2 or 4" / "a; b; c".
enum class ListKind { And, Or, Semicolon, Comma };
Words listed(const Catalogue& w, const std::vector<Words>& parts, ListKind kind);
// The finishing order: "1st Red, 2nd Green".
Words placesWords(const Catalogue& w, const std::vector<Colour>& colours);

// A text into a visual: its tagged runs drawn in each colour's ink (`ink` gives none for a
// colour that has no ink here).
template <class InkOf>
void show(plat::Visual& v, const Words& words, InkOf ink) {
  v.text = words.text;
  v.spans.clear();
  for (const Words::Run& r : words.runs)
    if (r.tag >= 0 && r.tag < COLOUR_NB)
      if (const std::optional<plat::Colour> c = ink(Colour(r.tag)))
        v.spans.push_back({r.begin, r.end, *c, {}});
}

}  // namespace cb
