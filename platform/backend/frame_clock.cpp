// Real-time pacing shared by the desktop window and the browser page.
#include "platform/backend/frame_clock.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine.h"

namespace plat {

namespace {
// Timer jitter must not turn an on-time wake into "not yet due".
constexpr double kSlack = 1e-4;

int fpsOrDefault(int targetFps) { return targetFps > 0 ? targetFps : kStepsPerSecond; }

// Something moves: each step must be run (and shown) in turn.
bool tweening(const Engine& engine) {
  const Scene* s = engine.scene();
  return s && (s->tweens().busy() || engine.contactsPending());
}

constexpr int64_t kNoRoutine = std::numeric_limits<int64_t>::max();

int64_t nextRoutineFrame(const Engine& engine) {
  int64_t due = kNoRoutine;
  if (const Scene* s = engine.scene())
    for (const PendingRoutine& r : s->routines()) due = std::min(due, r.dueFrame);
  return due;
}
}  // namespace

int FrameClock::dueSteps(double now) {
  if (now > last_) carry_ += now - last_;
  last_ = now;
  const double n = std::floor((carry_ + kSlack) / kStep);
  if (n <= 0) return 0;
  carry_ = std::max(0.0, carry_ - n * kStep);
  // An absurd backlog (a suspended laptop) must not overflow the count.
  return int(std::min(n, 1e9));
}

int FrameClock::advance(Engine& engine, double now) {
  const int due = dueSteps(now);
  if (due == 0) return 0;
  if (!tweening(engine)) {
    // No tween: the engine jumps idle stretches to the next due routine, with the same results.
    // Stop at a routine that starts a tween, so the tween is shown from its start.
    int done = 0;
    while (done < due && !engine.quitRequested()) {
      const int64_t target = nextRoutineFrame(engine);
      const int64_t chunk =
          std::min<int64_t>(due - done, std::max<int64_t>(1, target - engine.frame()));
      engine.advance(chunk);
      done += int(chunk);
      if (tweening(engine)) break;
    }
    if (done < due) {
      // The rest belongs to the tween that just started: run it like a busy frame.
      const int more = std::min(due - done, kMaxStepsPerFrame);
      for (int i = 0; i < more && !engine.quitRequested(); ++i) engine.step();
      dropped_ += due - done - more;
      done += more;
    }
    return done;
  }
  const int run = std::min(due, kMaxStepsPerFrame);
  dropped_ += due - run;
  for (int i = 0; i < run && !engine.quitRequested(); ++i) engine.step();
  return run;
}

bool FrameClock::drawDue(double now, bool changed, int targetFps) const {
  if (!changed) return false;
  return now - lastDraw_ + kSlack >= 1.0 / fpsOrDefault(targetFps) * 0.9;
}

double FrameClock::sleepFor(const Engine& engine, double now, bool redrawWanted,
                            int targetFps) const {
  double wait = kForever;
  const double sinceLast = std::max(0.0, now - last_);
  if (tweening(engine)) {
    wait = kStep - (carry_ + sinceLast);
  } else {
    const int64_t due = nextRoutineFrame(engine);
    if (due != kNoRoutine) wait = double(due - engine.frame()) * kStep - (carry_ + sinceLast);
  }
  if (redrawWanted) wait = std::min(wait, lastDraw_ + 1.0 / fpsOrDefault(targetFps) * 0.9 - now);
  return std::max(0.0, wait);
}

}  // namespace plat
