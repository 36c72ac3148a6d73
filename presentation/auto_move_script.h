// AutoMoveScript: an aid that acts for the players. When a roll leaves exactly one token that
// may move, it waits a short pause in which the ringed token is seen, then taps that token through
// the same hit test, gate and recording as a finger. It knows no rule: it reads which tokens the
// rules offered from the match's view. Its switch (the button it sits on) turns it off and on for
// the rest of the run.
#pragma once

#include <memory>
#include <optional>

#include "match/match_view.h"
#include "platform/component.h"

namespace cb {

// The run's choice, shared by the switches of every scene; nothing keeps it between runs.
struct AutoMoveSetting {
  bool on = false;
};

class AutoMoveScript : public plat::Component, public MatchWatcher {
 public:
  static constexpr float kPause = 0.6f;  // seconds the lone ringed token is seen before it moves

  explicit AutoMoveScript(std::shared_ptr<AutoMoveSetting> setting);

  void operations(plat::Operations& ops) override;
  void sceneStart() override;
  void noticed(const plat::Notice& n) override;
  void matchStep(MatchStep step) override;
  void toggleAutoMove();
  // The run's setting given without a tap (a replay's `automove` line).
  void set(bool on);

  bool on() const { return setting_->on; }
  // The one token the rules offered, when they offered exactly one; none otherwise.
  std::optional<int> loneToken() const;

 private:
  void consider();
  void moveLoneToken();
  void show();

  std::shared_ptr<AutoMoveSetting> setting_;
  std::optional<MatchView> match_;  // none on a scene without a match
  std::optional<int> waitingFor_;   // the lone token of the pause under way
};

}  // namespace cb
