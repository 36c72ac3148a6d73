// The shared words; every text here is a message, so each language orders and inflects its own.
#include "presentation/words.h"

namespace cb {

// COLOUR_NB matches no name and gives an empty text, still tagged with its number.
Words colourName(const Catalogue& w, Colour c) {
  std::string name;  // a copy: each lookup gives its words by value
  switch (c) {
    case RED:
      name = w.trc("colour", "Red").text;
      break;
    case GREEN:
      name = w.trc("colour", "Green").text;
      break;
    case BLUE:
      name = w.trc("colour", "Blue").text;
      break;
    case YELLOW:
      name = w.trc("colour", "Yellow").text;
      break;
    case COLOUR_NB:
      break;
  }
  return Words::tagged(std::move(name), int(c));
}

Words tokenName(const Catalogue& w, int token) {
  // Tokens are numbered from 0 across the colours; the remainder is the token's index in its own
  // colour, so a remainder of 1 is told as token 2.
  return w.tr("{colour} token {number}", {{"colour", colourName(w, colourOf(token))},
                                          {"number", token % kTokensPerColour + 1}});
}

Words placeName(const Catalogue& w, int place) {
  switch (place) {
    case 1:
      return w.trc("place", "1st");
    case 2:
      return w.trc("place", "2nd");
    case 3:
      return w.trc("place", "3rd");
    case 4:
      return w.trc("place", "4th");
    // A place outside 1 to 4 is given as bare digits, without a catalogue lookup: 5 becomes "5".
    default:
      return std::to_string(place);
  }
}

// Folds from the left, each message wrapping the list so far: 1, 2, 4 with Or grows as "1", "1,
// 2", "1, 2 or 4". A single part comes back unchanged, and no parts give empty words.
Words listed(const Catalogue& w, const std::vector<Words>& parts, ListKind kind) {
  if (parts.empty()) return {};
  Words out = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const std::initializer_list<Arg> args = {{"list", out}, {"item", parts[i]}};
    switch (kind) {
      case ListKind::And:
        out =
            last ? w.trc("list", "{list} and {item}", args) : w.trc("list", "{list}, {item}", args);
        break;
      case ListKind::Or:
        out =
            last ? w.trc("list", "{list} or {item}", args) : w.trc("list", "{list}, {item}", args);
        break;
      // Semicolon and Comma join the last item like the others, so `last` plays no part here.
      case ListKind::Semicolon:
        out = w.trc("list", "{list}; {item}", args);
        break;
      case ListKind::Comma:
        out = w.trc("list", "{list}, {item}", args);
        break;
    }
  }
  return out;
}

// The place comes from the index in `colours`, not from the parts kept. An entry out of range is
// skipped but still uses up its place: Red, an invalid entry, Blue gives "1st Red, 3rd Blue".
Words placesWords(const Catalogue& w, const std::vector<Colour>& colours) {
  std::vector<Words> parts;
  for (size_t i = 0; i < colours.size(); ++i)
    if (colours[i] >= 0 && colours[i] < COLOUR_NB)
      parts.push_back(w.tr("{place} {colour}", {{"place", placeName(w, int(i) + 1)},
                                                {"colour", colourName(w, Colour(colours[i]))}}));
  return listed(w, parts, ListKind::Comma);
}

}  // namespace cb
