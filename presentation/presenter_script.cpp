// The board's presenter: what the status line says after each step of play, the finishing
// order, the die's face counts and the drawn-only motions, all read through the match's view.
#include "presentation/presenter_script.h"

#include <algorithm>
#include <cctype>

#include "platform/engine.h"

namespace cb {

namespace {

using plat::Notice;

constexpr int64_t kFlashFrames = 18;     // the capture flash: 0.6 s
constexpr int64_t kTumbleFallback = 24;  // when no roll routine waits (cannot happen in a match)
constexpr plat::Colour kNeutralInk{232, 232, 240, 255};

std::string ordinal(size_t place) {
  static constexpr std::array<const char*, 4> kSuffix = {"st", "nd", "rd", "th"};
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
  f.field("passedDie", passedDie);
  f.field("captureFlash", captureFlash);
  for (int c = 0; c < COLOUR_NB; ++c)
    f.field(std::string(kColourLower[size_t(c)]) + "PlaceText", placeTexts[size_t(c)]);
  for (int c = 0; c < COLOUR_NB; ++c)
    f.field(std::string(kColourLower[size_t(c)]) + "PlaceBadge", placeBadges[size_t(c)]);
  for (int n = 0; n < kDieFaces; ++n)
    f.field("face" + std::to_string(n + 1) + "CountText", faceCountTexts[size_t(n)]);
  f.field("faceBars", faceBars);
}

void PresenterScript::awake() {
  match_ = watchMatch(object().scene(), *this);
  engine().watch(*this);
  for (plat::Object* bar : faceBars)
    if (bar) bars_.push_back({bar, bar->position(), bar->size.y});
  for (int c = 0; c < COLOUR_NB; ++c)
    if (plat::Object* b = placeBadges[size_t(c)].object) badgeSlots_[size_t(c)] = b->position();
}

void PresenterScript::sceneStart() {
  if (!match_) return;
  snapshot();
  showCounts();
  showPlaces();
  const int c = turn();
  if (c >= 0) say(word(c) + ": roll the die", c);
}

void PresenterScript::matchStep(MatchStep step) {
  if (!match_) return;
  endFlash();
  switch (step) {
    case MatchStep::Rolled:
      rolledDie();
      break;
    case MatchStep::Offered:
      offeredOrPassed();
      break;
    case MatchStep::Tapped:
      tokenTapped();
      break;
    case MatchStep::MoveEnded:
      handedOver("");
      break;
  }
  snapshot();
}

void PresenterScript::noticed(const Notice& n) {
  // Whatever else ran (a dialog's button, the sound switch) ends a flash whose time is up; a log
  // line says nothing the match does not.
  if (!match_ || n.kind == Notice::Kind::Log) return;
  endFlash();
  snapshot();
}

void PresenterScript::endFlash() {
  if (captureFlash && flashEnd_ && engine().frame() >= flashEnd_) {
    captureFlash->setActive(false);
    flashEnd_ = 0;
  }
}

int PresenterScript::turn() const {
  const std::optional<Colour> c = match_->turn();
  return c ? int(*c) : -1;
}

void PresenterScript::rolledDie() {
  if (captureFlash && flashEnd_) {  // a new roll: the last capture is old news
    captureFlash->setActive(false);
    flashEnd_ = 0;
  }
  if (passedDie) passedDie->setActive(false);  // the next roll: the pass is old news
  roller_ = turn();
  value_ = match_->rolled();
  if (const plat::Object* die = match_->dieObject()) rolledAt_ = die->position();
  houseAtRoll_ = roller_ >= 0 ? match_->houseCount(Colour(roller_)) : 0;  // counted at its tap
  if (value_ < 1 || value_ > kDieFaces) return;
  ++faces_[size_t(value_ - 1)];
  showCounts();
  if (const plat::Object* die = match_->dieObject(); rollingDie && die) {
    // The die tumbles for as long as the roll's pause lasts, and lands on the drawn value.
    const int64_t now = engine().frame();
    const int64_t end = match_->offerFrame().value_or(now + kTumbleFallback);
    rollingDie->setPosition(die->position());
    rollingDie->visual.pips = value_;
    rollingDie->visual.motion = {plat::Motion::Kind::Tumble, now, end};
    rollingDie->setActive(true);
    engine().animateUntil(end);
  }
  if (roller_ >= 0) say(word(roller_) + " rolls the die", roller_);
}

void PresenterScript::offeredOrPassed() {
  if (rollingDie) rollingDie->setActive(false);
  if (roller_ < 0 || value_ < 1) return;
  for (int t : tokensOf(Colour(roller_)))
    if (match_->offered(t)) {
      say(word(roller_) + " rolled " + std::to_string(value_) + ": choose a token", roller_);
      return;
    }
  handedOver(passReason(Colour(roller_), value_));
  // The rules have put the die away on the next pad: the face that passed stays in sight.
  const plat::Object* die = match_->dieObject();
  if (passedDie && die && !(die->position() == rolledAt_)) {
    passedDie->setPosition(rolledAt_);
    passedDie->visual.pips = value_;
    passedDie->setActive(true);
  }
}

void PresenterScript::tokenTapped() {
  if (roller_ < 0) return;
  const int32_t L = match_->length(Colour(roller_));
  for (int t : tokensOf(Colour(roller_))) {
    const int32_t now = match_->steps(t);
    if (now == lastSteps_[size_t(t)]) continue;
    if (lastSteps_[size_t(t)] == 0)
      say(word(roller_) + " leaves the yard", roller_);
    else if (now == L)
      say(word(roller_) + " moves into the house", roller_);
    else
      say(word(roller_) + " moves " + std::to_string(value_), roller_);
  }
  // No tween: the tap handed the turn over at once (or did nothing at all).
  const bool moving = object().scene().tweens().busy();
  if (!moving && match_->mayRoll()) handedOver("");
}

std::string PresenterScript::passReason(Colour colour, int32_t d) const {
  // As the tokens stood at the roll: why the rule offered none of them.
  const int32_t L = match_->length(colour);
  bool needsSix = false;
  std::vector<int32_t> needs;
  for (int t : tokensOf(colour)) {
    const int32_t s = lastSteps_[size_t(t)];
    const Move m = moveOf(s, L, d);
    if (m == Move::NeedsSix) needsSix = true;
    if (m == Move::TooFar && std::find(needs.begin(), needs.end(), L - s) == needs.end())
      needs.push_back(L - s);
  }
  std::sort(needs.begin(), needs.end());
  // Short enough for two lines on a small phone: "the yard needs a 6, the house 1, 2 or 4".
  std::vector<std::string> n;
  for (int32_t r : needs) n.push_back(std::to_string(r));
  if (needsSix && !needs.empty()) return "the yard needs a 6, the house " + joined(n, " or ");
  if (needsSix) return "the yard needs a 6";
  if (!needs.empty()) return "the house needs " + joined(n, " or ");
  return "every token is home";
}

void PresenterScript::handedOver(const std::string& passReason) {
  // Who moved last, and whom it sent home in this hand-over.
  const std::optional<int> last = match_->lastMover();
  const int moverToken = last.value_or(-1), mover = last ? int(colourOf(*last)) : -1;
  // Only a hand-over in this very step sent anyone home.
  const HandOver& h = match_->lastHandOver();
  std::vector<std::string> victims;
  for (int c = 0; c < COLOUR_NB; ++c) {
    const bool hit =
        h.count != handOversSeen_ && c != mover &&
        std::any_of(h.sentHome.begin(), h.sentHome.end(), [c](int t) { return colourOf(t) == c; });
    if (hit) victims.push_back(word(c));
  }
  const bool wasEnded = ended_;
  const int finished = recordFinishes();
  const int next = turn();
  const auto toRoll = [&] { return next >= 0 ? ", " + word(next) + " to roll" : std::string(); };

  if (ended_ && !wasEnded) {
    say("Game over: " + placesLine(), -1);
    return;
  }
  if (!victims.empty() && mover >= 0) {
    flashAt(moverToken);
    say(word(mover) + " sent " + joined(victims, " and ") + " home: " + word(next) + " rolls again",
        next);
  } else if (finished >= 0) {
    const std::vector<Colour>& places = match_->places();
    const size_t place =
        size_t(std::find(places.begin(), places.end(), finished) - places.begin()) + 1;
    say(word(finished) + " has finished: " + ordinal(place) + toRoll(), next);
  } else if (!passReason.empty()) {
    say(word(roller_) + " rolled " + std::to_string(value_) + ", no move: " + passReason +
            (next >= 0 ? ". " + word(next) + " to roll" : std::string()),
        next);
  } else if (roller_ >= 0 && match_->houseCount(Colour(roller_)) > houseAtRoll_ &&
             next == roller_) {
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
  const HandOver& h = match_->lastHandOver();
  const int newest = h.count != handOversSeen_ && !h.finished.empty() ? h.finished.back() : -1;
  if (!ended_ && match_->over() && !match_->places().empty()) ended_ = true;
  showPlaces();
  return newest;
}

std::string PresenterScript::placesLine() const {
  const std::vector<Colour>& places = match_->places();
  std::vector<std::string> parts;
  for (size_t i = 0; i < places.size(); ++i)
    parts.push_back(ordinal(i + 1) + " " + word(places[i]));
  return joined(parts, ", ");
}

void PresenterScript::flashAt(int token) {
  const plat::Object* square = token >= 0 ? match_->tokenObject(token) : nullptr;
  if (!captureFlash || !square) return;
  const int64_t now = engine().frame();
  captureFlash->setPosition(square->position());
  captureFlash->visual.motion = {plat::Motion::Kind::Flash, now, now + kFlashFrames};
  captureFlash->setActive(true);
  flashEnd_ = now + kFlashFrames;
  engine().animateUntil(flashEnd_);
}

void PresenterScript::snapshot() {
  for (int t = 0; t < kTokenNb; ++t) lastSteps_[size_t(t)] = match_->steps(t);
  handOversSeen_ = match_->lastHandOver().count;
}

void PresenterScript::say(const std::string& text, int colourToMove) {
  if (!statusText.object) return;
  plat::Visual& v = statusText.object->visual;
  v.text = text;
  v.spans.clear();
  // Each colour's name in its own ink; a line that names no other colour than the one to move
  // is written in that colour's ink throughout.
  bool others = false;
  for (int c = 0; c < COLOUR_NB; ++c) {
    const std::optional<plat::Colour> ink = match_->ink(Colour(c));
    if (!ink) continue;
    const std::string name = word(c);
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
      const size_t end = at + name.size();
      const auto letter = [&](size_t i) {
        return std::isalpha(static_cast<unsigned char>(text[i]));
      };
      if ((at > 0 && letter(at - 1)) || (end < text.size() && letter(end))) continue;
      v.spans.push_back({uint32_t(at), uint32_t(end), *ink});
      others = others || c != colourToMove;
    }
  }
  v.textColour = kNeutralInk;
  if (colourToMove >= 0 && !others)
    if (const std::optional<plat::Colour> ink = match_->ink(Colour(colourToMove)))
      v.textColour = *ink;
  engine().markDirty();
}

void PresenterScript::showCounts() {
  int32_t most = 1;
  for (int32_t n : faces_) most = std::max(most, n);
  for (int n = 0; n < kDieFaces; ++n)
    setText(faceCountTexts[size_t(n)], std::to_string(faces_[size_t(n)]));
  for (size_t i = 0; i < bars_.size() && i < size_t(kDieFaces); ++i) {
    // Bars stand on the line their full height rests on; a face never rolled shows a sliver.
    Bar& b = bars_[i];
    const float h = std::max(2.0f, b.full * float(faces_[i]) / float(most));
    b.object->size.y = h;
    b.object->setPosition({b.rest.x, b.rest.y - b.full * 0.5f + h * 0.5f, b.rest.z});
  }
}

void PresenterScript::showPlaces() {
  const std::vector<Colour>& places = match_->places();
  for (size_t i = 0; i < places.size(); ++i) {
    const auto colour = size_t(places[i]);
    setText(placeTexts[colour], ordinal(i + 1));
    if (plat::Object* badge = placeBadges[colour].object; badge && i < badgeSlots_.size()) {
      badge->setPosition(badgeSlots_[i]);
      badge->visual.text = ordinal(i + 1) + "\n" + word(places[i]);
      badge->setActive(true);
    }
  }
}

}  // namespace cb
