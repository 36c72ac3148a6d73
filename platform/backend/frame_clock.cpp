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
  return s && (s->tweens().busy() || engine.contactsPending() || engine.animating());
}

constexpr int64_t kNoRoutine = std::numeric_limits<int64_t>::max();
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
  int done = 0, moving = 0;
  while (done < due && !engine.quitRequested()) {
    const Scene* s = engine.scene();
    if (s && s->tweens().busy()) {
      // Each moving step is shown; past the cap the backlog is dropped and game time slows.
      if (moving == kMaxStepsPerFrame) break;
      engine.step();
      ++done;
      ++moving;
    } else if (engine.contactsPending()) {
      engine.step();  // settles contacts of objects that were just moved or loaded
      ++done;
    } else {
      // Nothing moves: the engine jumps to the next due routine with the same results. Stop
      // there, so a tween that the routine starts is shown from its start.
      const int64_t next = engine.nextRoutineFrame();
      const int64_t chunk =
          std::min<int64_t>(due - done, std::max<int64_t>(1, next - engine.frame()));
      engine.advance(chunk);
      done += int(chunk);
    }
  }
  if (!engine.quitRequested()) dropped_ += due - done;
  return done;
}

bool FrameClock::drawDue(double now, bool changed, int targetFps) const {
  if (!changed) return false;
  return now - lastDraw_ + kSlack >= 1.0 / fpsOrDefault(targetFps) * 0.9;
}

double FrameClock::secondsUntilFrame(const Engine& engine, double now, int64_t frame) const {
  if (frame == kNoRoutine) return kForever;
  const double sinceLast = std::max(0.0, now - last_);
  return std::max(0.0, double(frame - engine.frame()) * kStep - (carry_ + sinceLast));
}

double FrameClock::sleepFor(const Engine& engine, double now, bool redrawWanted,
                            int targetFps) const {
  // A load or quit asked for by a tap happens at the end of the next step: without it the
  // screen would show the old scene until some input woke the loop.
  const bool nextStep = tweening(engine) || engine.endOfFramePending();
  double wait =
      secondsUntilFrame(engine, now, nextStep ? engine.frame() + 1 : engine.nextRoutineFrame());
  if (redrawWanted) wait = std::min(wait, lastDraw_ + 1.0 / fpsOrDefault(targetFps) * 0.9 - now);
  return std::max(0.0, wait);
}

}  // namespace plat
