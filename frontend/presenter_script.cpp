// The board's presenter: what the status line says after each step of play, the finishing
// order, the die's face counts and the drawn-only motions, all read from the match's fields.
#include "frontend/presenter_script.h"

#include <algorithm>
#include <string_view>
#include <variant>

#include "platform/engine.h"
#include "platform/field_table.h"
#include "tokens/names.h"

namespace cb {

namespace {

using plat::Notice;

// Puts the match into words and drawn effects while only reading its fields. awake binds pointers
// to those fields; engine notices then compare their current values with lastSteps_ and with what
// was kept at the roll. A roll tap stores roller_ and value_, the end of its pause shows an offer
// or a pass, a token tap names the move, and handedOver reports captures, finishes and the next
// turn. noticed ends with snapshot, so handlers can see steps before and after.
constexpr int kRed = RED, kGreen = GREEN, kBlue = BLUE, kYellow = YELLOW;
constexpr int64_t kFlashFrames = 18;     // the capture flash: 0.6 s
constexpr int64_t kTumbleFallback = 24;  // when no roll routine waits (cannot happen in a match)
constexpr plat::Colour kNeutralInk{232, 232, 240, 255};

// The turn order of each player count, which is also the order of the colours in play.
std::vector<int> turnOrder(int32_t players) {
  // Any other count gives an empty order, so no finish is recorded and no place shown.
  if (players == 2) return {kRed, kGreen};
  if (players == 3) return {kRed, kBlue, kYellow};
  if (players == 4) return {kRed, kBlue, kGreen, kYellow};
  return {};
}

std::string ordinal(size_t place) {
  static constexpr std::array<const char*, 4> kSuffix = {"st", "nd", "rd", "th"};
  // Places count from 1: 2 takes index 1, "nd", while 4 and above share "th". A 0 would index
  // outside the array.
  return std::to_string(place) + kSuffix[std::min<size_t>(place, 4) - 1];
}

std::string word(int colour) {
  return colour >= 0 ? std::string(kColourTitle[size_t(colour)]) : "";
}

std::string joined(const std::vector<std::string>& parts, const std::string& last) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += i + 1 == parts.size() ? last : ", ";
    out += parts[i];
  }
  return out;
}

void setText(const plat::TextRef& t, const std::string& text) {
  if (t.object) t.object->visual.text = text;
}

}  // namespace

void PresenterScript::fields(plat::Fields& f) {
  f.field("statusText", statusText);
  f.field("rollingDie", rollingDie);
  f.field("captureFlash", captureFlash);
  for (int c = 0; c < kColours; ++c)
    f.field(std::string(kColourLower[size_t(c)]) + "PlaceText", placeTexts[size_t(c)]);
  f.field("placesText", placesText);
  for (int n = 0; n < kFaces; ++n)
    f.field("face" + std::to_string(n + 1) + "CountText", faceCountTexts[size_t(n)]);
  f.field("faceBars", faceBars);
}

void PresenterScript::awake() {
  bindMatch();
  engine().watch(*this);
  // Rest position and full height are stored before showCounts resizes the bars, so each update
  // scales from the original and not from the last result.
  for (plat::Object* bar : faceBars)
    if (bar) bars_.push_back({bar, bar->position(), bar->size.y});
}

void PresenterScript::bindMatch() {
  // The pointers found here are kept, so later reads give the match's current values without
  // another lookup.
  const auto fields = plat::collectFields(&object().scene(), engine().registry());
  const plat::FieldIndex index(fields.slots);
  auto slot = [&](std::string_view name) -> const plat::FieldPtr* {
    const plat::FieldSlot* s = index.find(name);
    return s ? &s->ptr : nullptr;
  };
  auto find = [&](const std::string& name, auto*& out) {
    out = nullptr;
    const plat::FieldPtr* p = slot(name);
    if (!p) return;
    using Slot = std::remove_reference_t<decltype(out)>;
    // A slot of another type leaves out null, just as a missing name does.
    if (auto* q = std::get_if<Slot>(p)) out = *q;
  };
  auto object = [&](const std::string& name) {
    const plat::FieldPtr* p = slot(name);
    return p ? plat::referencedObject(*p) : nullptr;
  };
  find("playerTurn", m_.playerTurn);
  find("currentPlayerName", m_.moverName);
  find("selectDiceNumAnimation", m_.rolled);
  find("howManyPlayers", m_.players);
  find("diceRoll", m_.die);
  find("DiceRollButton", m_.diceButton);
  for (int c = 0; c < kColours; ++c) {
    const ColourNames& names = colourNames()[size_t(c)];
    find(names.house, m_.house[size_t(c)]);
    find(names.list, m_.blocks[size_t(c)]);
    find(names.rank, m_.rankTexts[size_t(c)]);
    for (int t : tokensOf(Colour(c))) {
      const TokenNames& token = tokenNames()[size_t(t)];
      find(token.steps, m_.steps[size_t(t)]);
      m_.tokens[size_t(t)] = object(token.object);
      m_.borders[size_t(t)] = object(token.border);
      m_.tokenNames[size_t(t)] = token.name;
    }
  }
}

void PresenterScript::sceneStart() {
  if (!bound()) return;
  snapshot();
  showCounts();
  showPlaces();
  const int c = turn();
  if (c >= 0) say(word(c) + ": roll the die", c);
}

void PresenterScript::noticed(const Notice& n) {
  // Leaving before snapshot also keeps a log line from moving the baseline in the middle of a
  // step.
  if (!bound() || n.kind == Notice::Kind::Log) return;  // a line says nothing the fields do not
  // A flashEnd_ of 0 means no flash is up. Expiry is checked only here, so the flash is put away
  // by the first notice on or after that frame.
  if (captureFlash && flashEnd_ && engine().frame() >= flashEnd_) {
    captureFlash->setActive(false);
    flashEnd_ = 0;
  }
  switch (n.kind) {
    case Notice::Kind::Tap:
      if (n.name == "DiceRoll")
        rolledDie();
      else if (n.name.size() > 3 && n.name.ends_with("_UI"))
        tokenTapped();
      break;
    case Notice::Kind::Resumed:
      if (n.name == "PlayersNotInitialized") offeredOrPassed();
      break;
    case Notice::Kind::Completed:
      if (n.name == "InitializeDice") handedOver("");
      break;
    case Notice::Kind::Log:
      break;
  }
  // Last, because the handlers above need the steps as the previous notice left them.
  snapshot();
}

int PresenterScript::turn() const {
  for (int c = 0; c < kColours; ++c)
    if (*m_.playerTurn == kColourIds[size_t(c)]) return c;
  // -1 stands for nobody to move; callers test for it before using it as an index.
  return -1;
}

std::vector<int> PresenterScript::inPlay() const { return turnOrder(m_.players ? *m_.players : 0); }

int PresenterScript::length(int colour) const {
  const plat::ObjectList* l = m_.blocks[size_t(colour)];
  return l ? int(l->size()) : 0;
}

int32_t PresenterScript::steps(int token) const {
  const int32_t* s = m_.steps[size_t(token)];
  return s ? *s : 0;
}

int32_t PresenterScript::house(int colour) const {
  const int32_t* h = m_.house[size_t(colour)];
  return h ? *h : 0;
}

void PresenterScript::rolledDie() {
  if (captureFlash && flashEnd_) {  // a new roll: the last capture is old news
    captureFlash->setActive(false);
    flashEnd_ = 0;
  }
  roller_ = turn();
  value_ = *m_.rolled;
  houseAtRoll_ = roller_ >= 0 ? house(roller_) : 0;  // a house move counts at its tap
  if (value_ < 1 || value_ > kFaces) return;
  ++faces_[size_t(value_ - 1)];
  showCounts();
  if (rollingDie && m_.die && m_.die->object) {
    // The die tumbles for as long as the roll's pause lasts, and lands on the drawn value.
    const int64_t now = engine().frame();
    int64_t end = now + kTumbleFallback;
    // The routine's own due frame ends the tumble, so the two match whatever the length of the
    // pause.
    for (const plat::PendingRoutine& r : object().scene().routines())
      if (r.name == "PlayersNotInitialized") end = r.dueFrame;
    rollingDie->setPosition(m_.die->object->position());
    rollingDie->visual.pips = value_;
    rollingDie->visual.motion = {plat::Motion::Kind::Tumble, now, end};
    rollingDie->setActive(true);
    engine().animateUntil(end);
  }
  if (roller_ >= 0) say(word(roller_) + " rolls the die", roller_);
}

void PresenterScript::offeredOrPassed() {
  // Hidden before the checks below, so the die goes even when there is no valid roll to report.
  if (rollingDie) rollingDie->setActive(false);
  if (roller_ < 0 || value_ < 1) return;
  for (int k = 0; k < 4; ++k) {
    // Tokens are numbered four to a colour: colour 2 owns 8 to 11. One ring shown is enough to
    // mean the roll can be used.
    const plat::Object* b = m_.borders[size_t(roller_ * 4 + k)];
    if (b && b->shown()) {
      say(word(roller_) + " rolled " + std::to_string(value_) + ": tap a ringed token", roller_);
      return;
    }
  }
  handedOver(passReason(roller_, value_));
}

void PresenterScript::tokenTapped() {
  if (roller_ < 0) return;
  const int L = length(roller_);
  for (int k = 0; k < 4; ++k) {
    const int t = roller_ * 4 + k;
    if (steps(t) == lastSteps_[size_t(t)]) continue;
    if (lastSteps_[size_t(t)] == 0)
      say(word(roller_) + " leaves the yard", roller_);
    else if (steps(t) == L)
      say(word(roller_) + " moves into the house", roller_);
    else
      say(word(roller_) + " moves " + std::to_string(value_), roller_);
  }
  // No tween: the tap handed the turn over at once (or did nothing at all).
  const bool moving = object().scene().tweens().busy();
  const bool diceReady = m_.diceButton && m_.diceButton->object && m_.diceButton->object->button &&
                         m_.diceButton->object->button->interactable;
  // While a tween runs, the hand-over is left to the InitializeDice notice; here the die is ready
  // already, so it is reported now.
  if (!moving && diceReady) handedOver("");
}

std::string PresenterScript::passReason(int colour, int32_t d) const {
  const int L = length(colour);
  bool inYard = false;
  std::vector<int32_t> needs;
  for (int k = 0; k < 4; ++k) {
    const int32_t s = lastSteps_[size_t(colour * 4 + k)];
    if (s == 0) inYard = true;
    // A token on its way is blocked when the roll exceeds what is left: if L were 57, s of 54
    // leaves 3, so a 5 is too much. Equal needs are listed once; tokens at 0 or L are left out.
    if (s >= 1 && s < L && L - s < d && std::find(needs.begin(), needs.end(), L - s) == needs.end())
      needs.push_back(L - s);
  }
  std::sort(needs.begin(), needs.end());
  std::vector<std::string> parts;
  if (inYard && d != kSix) parts.push_back("a 6 leaves the yard");
  if (!needs.empty()) {
    std::vector<std::string> n;
    for (int32_t r : needs) n.push_back(std::to_string(r));
    parts.push_back(word(colour) + " needs " + joined(n, " or ") + " to reach the house");
  }
  // This fallback also keeps the result from being empty, which is how handedOver tells a pass
  // from a move.
  if (parts.empty()) parts.push_back("every token is home");
  return joined(parts, "; ");
}

void PresenterScript::handedOver(const std::string& passReason) {
  // Who moved last, and whom it sent home in this hand-over.
  int mover = -1, moverToken = -1;
  // t / 4 undoes the four-to-a-colour numbering: token 6 belongs to colour 1. With no match both
  // stay -1 and no capture is announced.
  if (m_.moverName)
    for (int t = 0; t < kTokens; ++t)
      if (*m_.moverName == m_.tokenNames[size_t(t)]) moverToken = t, mover = t / 4;
  std::vector<std::string> victims;
  for (int c = 0; c < kColours; ++c) {
    if (c == mover) continue;
    for (int k = 0; k < 4; ++k) {
      const int t = c * 4 + k;
      // Above 0 at the last snapshot and at 0 now means sent home. The break names a colour once,
      // however many of its tokens went back.
      if (lastSteps_[size_t(t)] > 0 && steps(t) == 0) {
        victims.push_back(word(c));
        break;
      }
    }
  }
  // Read before recordFinishes, which may set ended_, so the moment of ending can be told from a
  // game that was over already.
  const bool wasEnded = ended_;
  const int finished = recordFinishes();
  const int next = turn();
  const auto toRoll = [&] { return next >= 0 ? ", " + word(next) + " to roll" : std::string(); };

  if (ended_ && !wasEnded) {
    say("Game over: " + placesLine(), -1);
    return;
  }
  // The branches run by priority and one sentence wins: a capture hides a finish found at the same
  // time, though order_ has recorded it.
  if (!victims.empty() && mover >= 0) {
    flashAt(moverToken);
    say(word(mover) + " sent " + joined(victims, " and ") + " home: " + word(next) + " rolls again",
        next);
  } else if (finished >= 0) {
    const size_t place =
        size_t(std::find(order_.begin(), order_.end(), finished) - order_.begin()) + 1;
    say(word(finished) + " has finished: " + ordinal(place) + toRoll(), next);
  } else if (!passReason.empty()) {
    say(word(roller_) + " rolled " + std::to_string(value_) + ": no token can move (" + passReason +
            ")" + toRoll(),
        next);
  } else if (roller_ >= 0 && house(roller_) > houseAtRoll_ && next == roller_) {
    // Checked ahead of the six, so a 6 that also brings a token home is reported as the house
    // move.
    say(word(roller_) + "'s token is home: " + word(next) + " rolls again", next);
  } else if (value_ == kSix && next >= 0 && next == roller_) {
    say("Six! " + word(next) + " rolls again", next);
  } else if (ended_) {
    say("Game over: " + placesLine(), -1);
  } else if (next >= 0) {
    say(word(next) + ": roll the die", next);
  }
}

int PresenterScript::recordFinishes() {
  int newest = -1;
  const std::vector<int> colours = inPlay();
  for (int c : colours)
    if (hasFinished(house(c)) && std::find(order_.begin(), order_.end(), c) == order_.end()) {
      order_.push_back(c);
      newest = c;
    }
  // Needs both NONE and at least one finisher; ended_ lets the filling run once. With four in play
  // and red, blue and green placed, yellow is added as 4th.
  if (!ended_ && *m_.playerTurn == "NONE" && !order_.empty()) {
    ended_ = true;  // whoever is left comes last, in turn order
    for (int c : colours)
      if (std::find(order_.begin(), order_.end(), c) == order_.end()) order_.push_back(c);
  }
  showPlaces();
  return newest;
}

std::string PresenterScript::placesLine() const {
  std::vector<std::string> parts;
  for (size_t i = 0; i < order_.size(); ++i)
    parts.push_back(ordinal(i + 1) + " " + word(order_[i]));
  return joined(parts, ", ");
}

void PresenterScript::flashAt(int token) {
  // The flash goes where the capturing token stands. Token -1 or an unbound object means no flash.
  const plat::Object* square = token >= 0 ? m_.tokens[size_t(token)] : nullptr;
  if (!captureFlash || !square) return;
  const int64_t now = engine().frame();
  captureFlash->setPosition(square->position());
  captureFlash->visual.motion = {plat::Motion::Kind::Flash, now, now + kFlashFrames};
  captureFlash->setActive(true);
  flashEnd_ = now + kFlashFrames;
  engine().animateUntil(flashEnd_);
}

void PresenterScript::snapshot() {
  for (int t = 0; t < kTokens; ++t) lastSteps_[size_t(t)] = steps(t);
}

void PresenterScript::say(const std::string& text, int colourToMove) {
  if (!statusText.object) return;
  plat::Visual& v = statusText.object->visual;
  v.text = text;
  // Set first so that a negative colour, or one without a rank text, does not keep the ink of the
  // previous message.
  v.textColour = kNeutralInk;
  if (colourToMove >= 0)
    if (const plat::TextRef* rank = m_.rankTexts[size_t(colourToMove)]; rank && rank->object)
      v.textColour = rank->object->visual.textColour;
  engine().markDirty();
}

void PresenterScript::showCounts() {
  // Starting at 1 avoids dividing by zero before the first roll.
  int32_t most = 1;
  for (int32_t n : faces_) most = std::max(most, n);
  for (int n = 0; n < kFaces; ++n)
    setText(faceCountTexts[size_t(n)], std::to_string(faces_[size_t(n)]));
  for (size_t i = 0; i < bars_.size() && i < size_t(kFaces); ++i) {
    // Bars stand on the line their full height rests on; a face never rolled shows a sliver.
    Bar& b = bars_[i];
    // With full at 40 and 3 rolls against a most of 4, h is 30 and the centre moves to rest.y - 20
    // + 15. The edge at rest.y - 20 stays put whatever the count.
    const float h = std::max(2.0f, b.full * float(faces_[i]) / float(most));
    b.object->size.y = h;
    b.object->setPosition({b.rest.x, b.rest.y - b.full * 0.5f + h * 0.5f, b.rest.z});
  }
}

void PresenterScript::showPlaces() {
  // order_ lists colours by place, so index 0 writes "1st" beside that colour; colours without a
  // place are left untouched.
  for (size_t i = 0; i < order_.size(); ++i) setText(placeTexts[size_t(order_[i])], ordinal(i + 1));
  setText(placesText, order_.empty() ? std::string() : placesLine());
}

}  // namespace cb
