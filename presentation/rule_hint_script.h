// RuleHintScript: during a run's first match, the status line adds a short hint the first time a
// rule comes up (a landing on a star, a pass for want of the exact count, a capture). It only
// watches the match's steps through its view, after the presenter has written the line.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "match/match_view.h"
#include "platform/catalogue.h"
#include "platform/component.h"

namespace cb {

enum RuleHint { HINT_STAR, HINT_EXACT, HINT_CAPTURE, HINT_NB };

// What the run has told so far; nothing keeps it between runs.
struct RuleHintMemory {
  int matches = 0;  // board scenes started in the run
  std::array<bool, HINT_NB> told{};
};

class RuleHintScript : public plat::Component, public MatchWatcher {
 public:
  // The hint in the catalogue's language.
  static std::string text(const plat::Catalogue& words, RuleHint hint);

  plat::TextRef hintLine;  // the status line the presenter writes

  explicit RuleHintScript(std::shared_ptr<RuleHintMemory> memory);

  void fields(plat::Fields& f) override;
  void sceneStart() override;
  void matchStep(MatchStep step) override;

 private:
  void tell(RuleHint hint);

  std::shared_ptr<RuleHintMemory> memory_;
  std::optional<MatchView> match_;
  std::optional<Colour> roller_;
  int32_t value_ = 0;
  std::array<bool, kTokenNb> toStar_{};  // each offered token's move would end on a star
};

}  // namespace cb
