// Rule hints: each told once, in the run's first match, on the line the presenter just wrote.
#include "presentation/rule_hint_script.h"

#include <utility>

#include "platform/engine.h"

namespace cb {

// HINT_NB is the count that sizes the told array, not a hint, so it leaves the switch and gives an
// empty text.
std::string RuleHintScript::text(const plat::Catalogue& w, RuleHint hint) {
  switch (hint) {
    case HINT_STAR:
      return w.tr("Tip: on a star no token can be captured.").text;
    case HINT_EXACT:
      return w.tr("Tip: a token goes into the house only with the exact count.").text;
    case HINT_CAPTURE:
      return w.tr("Tip: a capture sends a token back to its yard and gives another roll.").text;
    case HINT_NB:
      break;
  }
  return "";
}

// A null memory is replaced by a fresh one, so the other methods dereference memory_ without a
// check. Scripts handed the same memory share its count and its told flags.
RuleHintScript::RuleHintScript(std::shared_ptr<RuleHintMemory> memory)
    : memory_(memory ? std::move(memory) : std::make_shared<RuleHintMemory>()) {}

void RuleHintScript::fields(plat::Fields& f) { f.field("hintLine", hintLine); }

void RuleHintScript::sceneStart() {
  // After the presenter's own start, so that the line is the presenter's before a hint joins it.
  match_ = watchMatch(object().scene(), *this);
  // A scene without a match is not counted. The second counted start makes this 2, and matchStep
  // then returns early for the rest of the run.
  if (match_) ++memory_->matches;
}

void RuleHintScript::matchStep(MatchStep step) {
  if (!match_ || memory_->matches != 1) return;
  switch (step) {
    case MatchStep::Rolled:
      roller_ = match_->turn();
      value_ = match_->rolled();
      toStar_.fill(false);
      break;
    case MatchStep::Offered: {
      if (!roller_) return;
      bool any = false;
      bool short_ = false;
      for (int t : tokensOf(*roller_)) {
        const MoveOutcome o = match_->outcome(t, value_);
        if (match_->offered(t)) {
          any = true;
          // Noted at the offer, since MoveEnded reports which token moved but not how its move was
          // judged.
          toStar_[size_t(t)] = o.star;
        }
        // One token that is too far is enough, but the hint also needs that no token was offered.
        short_ = short_ || o.move == Move::TooFar;
      }
      if (!any && short_) tell(HINT_EXACT);
      break;
    }
    case MatchStep::MoveEnded: {
      const HandOver& h = match_->lastHandOver();
      const std::optional<int> mover = match_->lastMover();
      // A capture that lands on a star tells the capture alone; the star hint stays untold and can
      // come with a later landing.
      if (!h.sentHome.empty())
        tell(HINT_CAPTURE);
      else if (mover && toStar_[size_t(*mover)])
        tell(HINT_STAR);
      toStar_.fill(false);
      break;
    }
    case MatchStep::Tapped:
      break;
  }
}

void RuleHintScript::tell(RuleHint hint) {
  // Without a line to write on, the hint is not marked as told.
  if (memory_->told[size_t(hint)] || !hintLine.object) return;
  memory_->told[size_t(hint)] = true;
  plat::Visual& v = hintLine.object->visual;
  // Text is added at the end, so spans already set on the line keep their offsets.
  v.text += (v.text.empty() ? "" : "\n") + text(engine().words(), hint);
  engine().markDirty();
}

}  // namespace cb
