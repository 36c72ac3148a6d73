// Real-time pacing for a window or a page: fixed 1/30 s game steps as real time asks, drawing
// capped and only on change, and how long the loop may sleep. Pure arithmetic, no platform calls.
#pragma once

#include <cstdint>
#include <limits>

namespace plat {

class Engine;

class FrameClock {
 public:
  static constexpr int kMaxStepsPerFrame = 4;
  static constexpr double kForever = std::numeric_limits<double>::infinity();

  explicit FrameClock(double now) : last_(now) {}

  // Runs the game steps that real time has asked for since the last call. While a tween runs at
  // most kMaxStepsPerFrame are run and the rest of the backlog is dropped (game time slows);
  // otherwise the engine jumps the idle stretch at once. Returns the steps run.
  int advance(Engine& engine, double now);

  // Whether a frame may be drawn now: something changed and the frame cap allows it.
  bool drawDue(double now, bool changed, int targetFps) const;
  void drew(double now) { lastDraw_ = now; }

  // Seconds the loop may sleep before a step, a routine or a held-back frame is due; kForever
  // when nothing is pending. Pending: a tween or contacts (every step), a scene load or the
  // quit (the next step), a timed routine (its step), a frame held back by the cap
  // (`redrawWanted`: the next frame the cap allows).
  double sleepFor(const Engine& engine, double now, bool redrawWanted, int targetFps) const;
  // Seconds until real time reaches the start of a game frame; 0 when it has.
  double secondsUntilFrame(const Engine& engine, double now, int64_t frame) const;

  double backlog() const { return carry_; }
  int64_t droppedSteps() const { return dropped_; }

 private:
  int dueSteps(double now);
  double last_;
  double carry_ = 0;
  double lastDraw_ = -1e9;
  int64_t dropped_ = 0;
};

}  // namespace plat
