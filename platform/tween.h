// Tweening: move an object to a point or along a Catmull-Rom route at a speed, then call a
// named operation on a target object. Progress is eased; one table holds the eases.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

namespace plat {

class Object;
class Engine;

enum class Loop { None, Restart, Yoyo };

struct TweenRequest {
  Object* target = nullptr;
  std::vector<Vec3> points;  // one point: point form; two or more: path form
  float speed = 0;           // world units a second; when positive it decides the duration
  float time = 1;            // seconds, used only without a speed
  std::string ease = "outExpo";
  Loop loop = Loop::None;
  int loops = 1;         // runs in all; -1 repeats for ever
  std::string complete;  // operation called on completeTarget when the tween ends
  Object* completeTarget = nullptr;
};

using EaseFn = double (*)(double t);
// Known eases by name; nullptr for an unknown one.
EaseFn findEase(const std::string& name);
double easeOutExpo(double t);
// easeOutExpo of four values at once, each lane with the same operations, so the same bits.
void easeOutExpo4(const double t[4], double out[4]);
// 2^x from + - * / only, so every platform computes the same bits.
double exactExp2(double x);

// What is known of a route by the exact bits of its points: its length, and the points the
// first tween on it reached step by step, by the progress of each step and for that tween's ease.
// Later tweens on the same route read the points whose progress they share.
struct RouteTrack {
  double length = 0;
  EaseFn ease = nullptr;
  struct Step {
    double progress;
    Vec3 point;
  };
  std::vector<Step> steps;
};

// A curve through the points, equal share of progress per segment.
class Route {
 public:
  Route() = default;
  Route(std::vector<Vec3> points, bool curved);
  Vec3 at(double progress) const;  // progress 0..1
  double length() const { return track_ ? track_->length : 0; }
  size_t pointCount() const { return pts_.size(); }
  // Null for a route of fewer than two points.
  RouteTrack* track() const { return track_.get(); }

 private:
  std::vector<Vec3> pts_;
  bool curved_ = false;
  std::shared_ptr<RouteTrack> track_;  // shared with the table of known routes
};

struct Tween {
  TweenRequest request;
  bool started = false;
  bool finished = false;
  bool pathForm = false;
  Route route;
  double duration = 0;
  double elapsed = 0;
  int runsDone = 0;
  size_t steps = 0;  // taken in this run
  EaseFn ease = nullptr;
  // Eased progress worked out ahead for the coming steps, by the progress it was given.
  static constexpr int kAhead = 4;
  double aheadArg[kAhead] = {};
  double aheadVal[kAhead] = {};
  int aheadCount = 0;
};

class TweenService {
 public:
  explicit TweenService(Engine& engine) : engine_(engine) {}
  void add(TweenRequest request);
  // Advances every tween by dt; returns the completions to call, in request order.
  struct Completion {
    Object* target;
    std::string operation;
  };
  std::vector<Completion> update(double dt);
  bool busy() const { return !tweens_.empty(); }
  const std::vector<Tween>& tweens() const { return tweens_; }
  void clear() { tweens_.clear(); }

 private:
  void begin(Tween& t);
  double eased(Tween& t, double dt);
  Vec3 stepPoint(Tween& t, double dt);
  Engine& engine_;
  std::vector<Tween> tweens_;
};

}  // namespace plat
