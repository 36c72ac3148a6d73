// The board's presenter: what the status line says after each step of play, the finishing
// order, the die's face counts and the drawn-only motions, all read through the match's view.
#include "presentation/presenter_script.h"

#include <algorithm>
#include <cctype>

#include "platform/engine.h"
#include "presentation/auto_move_script.h"
#include "presentation/words.h"

namespace cb {

namespace {

using plat::Notice;

constexpr int64_t kFlashFrames = 18;     // the capture flash: 0.6 s
constexpr int64_t kTumbleFallback = 24;  // when no roll routine waits (cannot happen in a match)
constexpr plat::Colour kNeutralInk{232, 232, 240, 255};

void setText(const plat::TextRef& t, const std::string& text) {
  if (t.object) t.object->visual.text = text;
}

// Each line a sentence of its own: a full stop where one ends without one.
void appendSentences(std::string& out, const std::string& text) {
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      if (!out.empty()) {
        if (out.back() != '.' && out.back() != '!' && out.back() != '?') out += '.';
        out += ' ';
      }
      out.append(text, start, end - start);
    }
    start = end + 1;
  }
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
  if (c >= 0) say(words().tr("{colour}: roll the die", {{"colour", name(c)}}), c);
  announce();
}

void PresenterScript::matchStep(MatchStep step) {
  if (!match_) return;
  endFlash();
  switch (step) {
    case MatchStep::Rolled:
      rolledDie();
      heard_.clear();  // the die tumbles: what it lands on is told
      break;
    case MatchStep::Offered:
      offeredOrPassed();
      // The aid's lone move says what it moves and how far once the token stands: one
      // announcement for the roll and the move.
      heldForTheAid_ = aidWillMove();
      if (heldForTheAid_)
        heard_.clear();
      else
        announce();
      break;
    case MatchStep::Tapped:
      tokenTapped();
      // A move is told with its outcome, once the token stands.
      if (!object().scene().tweens().busy()) announce();
      break;
    case MatchStep::MoveEnded:
      handedOver(std::nullopt);
      announce();
      break;
  }
  snapshot();
}

bool PresenterScript::aidWillMove() const {
  for (plat::Component* c : object().scene().components())
    if (auto* aid = dynamic_cast<const AutoMoveScript*>(c); aid && aid->on() && aid->loneToken())
      return true;
  return false;
}

void PresenterScript::announce() {
  heldForTheAid_ = false;
  if (heard_.empty() || !statusText.object) return;
  announced_.clear();
  for (size_t i = 0; i + 1 < heard_.size(); ++i) appendSentences(announced_, heard_[i]);
  announcedLine_ = statusText.object->visual.text;
  heard_.clear();
  ++announcements_;
}

std::string PresenterScript::announcement() const {
  std::string out = announced_;
  // The line as it stands now where only a tip has joined it since.
  const std::string& now = statusText.object ? statusText.object->visual.text : announcedLine_;
  appendSentences(out, now.rfind(announcedLine_, 0) == 0 ? now : announcedLine_);
  return out;
}

void PresenterScript::noticed(const Notice& n) {
  // Whatever else ran (a dialog's button, the sound switch) ends a flash whose time is up; a log
  // line says nothing the match does not.
  if (!match_ || n.kind == Notice::Kind::Log) return;
  // The aid switched off in its pause: the roll's offer is the player's again, and told.
  if (heldForTheAid_ && !aidWillMove() && !object().scene().tweens().busy() && statusText.object) {
    heard_ = {statusText.object->visual.text};
    announce();
  }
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
  if (roller_ >= 0) say(words().tr("{colour} rolls the die", {{"colour", name(roller_)}}), roller_);
}

void PresenterScript::offeredOrPassed() {
  if (rollingDie) rollingDie->setActive(false);
  if (roller_ < 0 || value_ < 1) return;
  std::vector<int> offered;
  for (int t : tokensOf(Colour(roller_)))
    if (match_->offered(t)) offered.push_back(t);
  lone_ = offered.size() == 1 ? offered[0] : -1;
  if (offered.size() == 1) {
    say(words().tr("{colour} rolled {count}: only token {number} can move",
                   {{"colour", name(roller_)},
                    {"count", value_},
                    {"number", offered[0] % kTokensPerColour + 1}}),
        roller_);
    return;
  }
  if (!offered.empty()) {
    say(words().tr("{colour} rolled {count}: choose a token",
                   {{"colour", name(roller_)}, {"count", value_}}),
        roller_);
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
    const plat::Catalogue& w = words();
    const std::initializer_list<Arg> args = {
        {"colour", name(roller_)}, {"number", t % kTokensPerColour + 1}, {"count", value_}};
    // A lone offered token moved: said as the only move, however it was tapped.
    if (t == lone_)
      say(lastSteps_[size_t(t)] == 0
              ? w.tr("{colour}'s only move: token {number} leaves the yard", args)
          : now == L ? w.tr("{colour}'s only move: token {number} moves into the house", args)
                     : w.tr("{colour}'s only move: token {number} moves {count}", args),
          roller_);
    else if (lastSteps_[size_t(t)] == 0)
      say(w.tr("{colour} token {number} leaves the yard", args), roller_);
    else if (now == L)
      say(w.tr("{colour} token {number} moves into the house", args), roller_);
    else
      say(w.tr("{colour} token {number} moves {count}", args), roller_);
  }
  // No tween: the tap handed the turn over at once (or did nothing at all).
  const bool moving = object().scene().tweens().busy();
  if (!moving && match_->mayRoll()) handedOver(std::nullopt);
}

plat::Words PresenterScript::passReason(Colour colour, int32_t d) const {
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
  const plat::Catalogue& w = words();
  std::vector<Words> n;
  for (int32_t r : needs) n.push_back(std::to_string(r));
  const Words counts = listed(w, n, ListKind::Or);
  if (needsSix && !needs.empty())
    return w.tr("the yard needs a 6, the house {counts}", {{"counts", counts}});
  if (needsSix) return w.tr("the yard needs a 6");
  if (!needs.empty()) return w.tr("the house needs {counts}", {{"counts", counts}});
  return w.tr("every token is in the house");
}

void PresenterScript::handedOver(const std::optional<Words>& passReason) {
  // Who moved last, and whom it sent back in this hand-over.
  const std::optional<int> last = match_->lastMover();
  const int moverToken = last.value_or(-1), mover = last ? int(colourOf(*last)) : -1;
  // Only a hand-over in this very step sent anyone back.
  const HandOver& h = match_->lastHandOver();
  std::vector<Words> victims;
  for (int c = 0; c < COLOUR_NB; ++c) {
    const bool hit =
        h.count != handOversSeen_ && c != mover &&
        std::any_of(h.sentHome.begin(), h.sentHome.end(), [c](int t) { return colourOf(t) == c; });
    if (hit) victims.push_back(name(c));
  }
  const bool wasEnded = ended_;
  const int finished = recordFinishes();
  const int next = turn();
  const plat::Catalogue& w = words();

  if (ended_ && !wasEnded) {
    say(w.tr("Game over: {places}", {{"places", placesWords(w, match_->places())}}), -1);
    return;
  }
  if (!victims.empty() && mover >= 0) {
    flashAt(moverToken);
    say(w.trn("{colour} sent a {victims} token back to its yard: {next} rolls again",
              "{colour} sent {victims} tokens back to their yards: {next} rolls again",
              long(victims.size()),
              {{"colour", name(mover)},
               {"victims", listed(w, victims, ListKind::And)},
               {"next", name(next)}}),
        next);
  } else if (finished >= 0) {
    const std::vector<Colour>& places = match_->places();
    const int place = int(std::find(places.begin(), places.end(), finished) - places.begin()) + 1;
    const std::initializer_list<Arg> args = {
        {"colour", name(finished)}, {"place", placeName(w, place)}, {"next", name(next)}};
    say(next >= 0 ? w.tr("{colour} has finished: {place}. {next} to roll", args)
                  : w.tr("{colour} has finished: {place}", args),
        next);
  } else if (passReason) {
    const std::initializer_list<Arg> args = {{"colour", name(roller_)},
                                             {"count", value_},
                                             {"reason", *passReason},
                                             {"next", name(next)}};
    say(next >= 0 ? w.tr("{colour} rolled {count}, no move: {reason}. {next} to roll", args)
                  : w.tr("{colour} rolled {count}, no move: {reason}", args),
        next);
  } else if (roller_ >= 0 && match_->houseCount(Colour(roller_)) > houseAtRoll_ &&
             next == roller_) {
    say(w.tr("A {colour} token reached the house: {next} rolls again",
             {{"colour", name(roller_)}, {"next", name(next)}}),
        next);
  } else if (value_ == kSix && next >= 0 && next == roller_) {
    say(w.tr("Six! {colour} rolls again", {{"colour", name(next)}}), next);
  } else if (ended_) {
    say(w.tr("Game over: {places}", {{"places", placesWords(w, match_->places())}}), -1);
  } else if (next >= 0) {
    say(w.tr("{colour}: roll the die", {{"colour", name(next)}}), next);
  }
}

int PresenterScript::recordFinishes() {
  const HandOver& h = match_->lastHandOver();
  const int newest = h.count != handOversSeen_ && !h.finished.empty() ? h.finished.back() : -1;
  if (!ended_ && match_->over() && !match_->places().empty()) ended_ = true;
  showPlaces();
  return newest;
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

const plat::Catalogue& PresenterScript::words() const { return engine().words(); }

Words PresenterScript::name(int colour) const {
  return colour >= 0 && colour < COLOUR_NB ? colourName(words(), Colour(colour)) : Words();
}

// The mark the colour's tokens wear, drawn before its name too.
plat::Mark PresenterScript::markOf(Colour colour) const {
  const plat::Object* token = match_->tokenObject(tokenOf(colour, 0));
  return token ? token->visual.mark : plat::Mark::None;
}

void PresenterScript::say(const Words& text, int colourToMove) {
  if (!statusText.object) return;
  heard_.push_back(text.text);
  plat::Visual& v = statusText.object->visual;
  // Each colour's name in its own ink; a line that names no other colour than the one to move
  // is written in that colour's ink throughout.
  show(v, text, [this](Colour c) { return match_->ink(c); });
  for (plat::TextSpan& span : v.spans)
    for (const Words::Run& r : text.runs)
      if (r.begin == span.begin && r.tag >= 0 && r.tag < COLOUR_NB)
        span.mark = markOf(Colour(r.tag));
  bool others = false;
  for (const Words::Run& r : text.runs) others = others || r.tag != colourToMove;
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
    const plat::Catalogue& w = words();
    setText(placeTexts[colour], placeName(w, int(i) + 1).text);
    if (plat::Object* badge = placeBadges[colour].object; badge && i < badgeSlots_.size()) {
      badge->setPosition(badgeSlots_[i]);
      badge->visual.text = w.tr("{place}\n{colour}",
                                {{"place", placeName(w, int(i) + 1)}, {"colour", name(places[i])}})
                               .text;
      badge->setActive(true);
    }
  }
}

}  // namespace cb
