// Tweens: routes, eases and the per-step update. Arithmetic sticks to + - * / and exact scaling
// so native and browser builds put a token on the same bits.
#include "platform/tween.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/engine.h"
#include "platform/object.h"

namespace plat {

namespace {
// x * 2^n from the exponent's bits: for x in [1, 2] and n well inside the normal range the product
// is normal, so exact, as ldexp is; anything else goes to ldexp.
double timesPowerOfTwo(double x, int n) {
  if (n < -1021 || n > 1022 || !(x >= 1 && x <= 2)) return std::ldexp(x, n);
  // memcpy, not std::bit_cast: the browser build's libc++ 13 has no bit_cast.
  const uint64_t bits = uint64_t(n + 1023) << 52;
  double scale = 0;
  std::memcpy(&scale, &bits, sizeof scale);
  return x * scale;
}
}  // namespace

double exactExp2(double x) {
  double n = std::floor(x);
  double y = (x - n) * 0.6931471805599453;  // ln 2
  // e^y for y in [0, ln 2): 17 terms of the series reach double precision.
  double sum = 1;
  for (int k = 17; k >= 1; --k) sum = 1 + sum * y / k;
  return timesPowerOfTwo(sum, int(n));
}

double easeOutExpo(double t) {
  if (t >= 1) {
    static const double end = 1 - exactExp2(-10);
    return end;
  }
  return 1 - exactExp2(-10 * t);
}

void easeOutExpo4(const double t[4], double out[4]) {
  // exactExp2 lane by lane: its 17 dependent divisions are slow one after another, but four
  // independent chains share the divider's latency.
  double n[4], y[4], sum[4];
  for (int i = 0; i < 4; ++i) {
    const double x = t[i] >= 1 ? -10 : -10 * t[i];
    n[i] = std::floor(x);
    y[i] = (x - n[i]) * 0.6931471805599453;  // ln 2
    sum[i] = 1;
  }
  for (int k = 17; k >= 1; --k)
    for (int i = 0; i < 4; ++i) sum[i] = 1 + sum[i] * y[i] / k;
  for (int i = 0; i < 4; ++i) out[i] = 1 - timesPowerOfTwo(sum[i], int(n[i]));
}

namespace {
double easeLinear(double t) { return t; }
double easeOutQuad(double t) { return t * (2 - t); }
double easeInOutQuad(double t) { return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t); }
double easeInQuad(double t) { return t * t; }

struct EaseEntry {
  const char* name;
  EaseFn fn;
};
constexpr EaseEntry kEases[] = {
    {"linear", easeLinear},       {"inQuad", easeInQuad},   {"outQuad", easeOutQuad},
    {"inOutQuad", easeInOutQuad}, {"outExpo", easeOutExpo},
};

Vec3 catmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, double u) {
  auto axis = [u](double a, double b, double c, double d) {
    double u2 = u * u, u3 = u2 * u;
    return 0.5 *
           (2 * b + (c - a) * u + (2 * a - 5 * b + 4 * c - d) * u2 + (3 * b - a - 3 * c + d) * u3);
  };
  return {float(axis(p0.x, p1.x, p2.x, p3.x)), float(axis(p0.y, p1.y, p2.y, p3.y)),
          float(axis(p0.z, p1.z, p2.z, p3.z))};
}
}  // namespace

EaseFn findEase(const std::string& name) {
  for (auto& e : kEases)
    if (name == e.name) return e.fn;
  return nullptr;
}

namespace {
// Known routes by the exact bits of their points: the same few thousand moves recur across a
// session, and a route's length and eased points are pure functions of them. Bounded in routes
// and in steps kept; full means start over (a tween keeps the track it holds).
class RouteTable {
 public:
  std::shared_ptr<RouteTrack> find(const std::vector<Vec3>& pts, bool curved) {
    key_.assign(1, curved ? 'c' : 's');
    key_.append(reinterpret_cast<const char*>(pts.data()), pts.size() * sizeof(Vec3));
    auto it = tracks_.find(key_);
    return it == tracks_.end() ? nullptr : it->second;
  }
  void add(std::shared_ptr<RouteTrack> track) {  // for the key of the last find
    if (tracks_.size() >= kMaxRoutes) clear();
    tracks_.emplace(key_, std::move(track));
  }
  // Room for one more step on a track; false when the table has kept enough.
  bool roomForStep() {
    if (steps_ >= kMaxSteps) return false;
    ++steps_;
    return true;
  }

 private:
  static constexpr size_t kMaxRoutes = 4096, kMaxSteps = size_t(1) << 18;
  static_assert(sizeof(Vec3) == 3 * sizeof(float), "points are keyed by their bytes");
  void clear() {
    tracks_.clear();
    steps_ = 0;
  }
  std::string key_;
  std::unordered_map<std::string, std::shared_ptr<RouteTrack>> tracks_;
  size_t steps_ = 0;
};

thread_local RouteTable routeTable;
}  // namespace

Route::Route(std::vector<Vec3> points, bool curved) : pts_(std::move(points)), curved_(curved) {
  if (pts_.size() < 2) return;
  track_ = routeTable.find(pts_, curved_);
  if (track_) return;
  track_ = std::make_shared<RouteTrack>();
  constexpr int kSamples = 24;  // per segment; enough for a thousandth of a square's length
  Vec3 prev = pts_.front();
  size_t segs = pts_.size() - 1;
  for (size_t s = 0; s < segs; ++s)
    for (int k = 1; k <= kSamples; ++k) {
      Vec3 p = at((double(s) + double(k) / kSamples) / double(segs));
      track_->length += double((p - prev).length());
      prev = p;
    }
  routeTable.add(track_);
}

Vec3 Route::at(double progress) const {
  if (pts_.empty()) return {};
  if (pts_.size() == 1) return pts_[0];
  size_t segs = pts_.size() - 1;
  if (progress <= 0) return pts_.front();
  double s = progress * double(segs);
  size_t i = s >= double(segs) ? segs - 1 : size_t(s);
  double u = s - double(i);
  const Vec3& p1 = pts_[i];
  const Vec3& p2 = pts_[i + 1];
  if (!curved_) return p1 + (p2 - p1) * float(u);
  // Mirrored end points keep the curve straight-ish into the first and last point.
  Vec3 p0 = i > 0 ? pts_[i - 1] : p1 * 2 - p2;
  Vec3 p3 = i + 2 < pts_.size() ? pts_[i + 2] : p2 * 2 - p1;
  return catmullRom(p0, p1, p2, p3, u);
}

void TweenService::add(TweenRequest request) {
  Tween t;
  t.pathForm = request.points.size() >= 2;
  t.ease = findEase(request.ease);
  if (!t.ease) {
    engine_.log("Tween: unknown ease \"" + request.ease +
                "\", using the default exponential ease-out");
    t.ease = easeOutExpo;
  }
  t.request = std::move(request);
  tweens_.push_back(std::move(t));
}

void TweenService::begin(Tween& t) {
  t.started = true;
  Vec3 from = t.request.target->position();
  std::vector<Vec3> pts;
  if (!t.pathForm || from != t.request.points.front()) pts.push_back(from);
  for (auto& p : t.request.points) pts.push_back(p);
  t.route = Route(std::move(pts), t.pathForm);
  t.duration =
      t.request.speed > 0 ? t.route.length() / double(t.request.speed) : double(t.request.time);
}

double TweenService::eased(Tween& t, double dt) {
  const double progress = t.elapsed / t.duration;
  for (int i = 0; i < t.aheadCount; ++i)
    if (t.aheadArg[i] == progress) return t.aheadVal[i];
  if (t.ease != easeOutExpo) return t.ease(progress);
  // The next steps' progress, summed as update() will sum it; a step of another length or a
  // restart simply misses and computes afresh.
  double elapsed = t.elapsed;
  t.aheadArg[0] = progress;
  for (int i = 1; i < Tween::kAhead; ++i) {
    elapsed += dt;
    t.aheadArg[i] = elapsed / t.duration;
  }
  t.aheadCount = 0;
  // Only progress in [0, 1) reaches the series; anything else is left to the plain call.
  while (t.aheadCount < Tween::kAhead && t.aheadArg[t.aheadCount] >= 0 &&
         t.aheadArg[t.aheadCount] < 1)
    ++t.aheadCount;
  if (t.aheadCount == 0) return easeOutExpo(progress);
  double args[Tween::kAhead];
  for (int i = 0; i < Tween::kAhead; ++i) args[i] = i < t.aheadCount ? t.aheadArg[i] : 0;
  easeOutExpo4(args, t.aheadVal);
  return t.aheadVal[0];
}

Vec3 TweenService::stepPoint(Tween& t, double dt) {
  const size_t k = t.steps++;
  RouteTrack* track = t.route.track();
  if (track && track->steps.empty()) track->ease = t.ease;
  if (!track || track->ease != t.ease) return t.route.at(eased(t, dt));
  const double progress = t.elapsed / t.duration;
  if (k < track->steps.size() && track->steps[k].progress == progress) return track->steps[k].point;
  const Vec3 p = t.route.at(eased(t, dt));
  if (k == track->steps.size() && routeTable.roomForStep()) track->steps.push_back({progress, p});
  return p;
}

std::vector<TweenService::Completion> TweenService::update(double dt) {
  std::vector<Completion> done;
  for (auto& t : tweens_) {
    if (t.finished) continue;
    if (!t.started) begin(t);
    t.elapsed += dt;
    Object& target = *t.request.target;
    if (t.elapsed + 1e-9 < t.duration) {
      target.setPosition(stepPoint(t, dt));
      continue;
    }
    // Final progress: the point form lands exactly; the path form where the ease ends.
    if (t.pathForm)
      target.setPosition(t.route.at(t.ease(1.0)));
    else
      target.setPosition(t.request.points.front());
    ++t.runsDone;
    bool again = t.request.loops < 0 || t.runsDone < t.request.loops;
    if (again && t.request.loop != Loop::None) {
      t.elapsed = 0;
      t.steps = 0;
      if (t.request.loop == Loop::Restart) {
        target.setPosition(t.route.at(0));
      } else {
        std::vector<Vec3> back;
        for (size_t i = t.route.pointCount(); i-- > 0;)
          back.push_back(t.route.at(double(i) / double(t.route.pointCount() - 1)));
        t.route = Route(std::move(back), t.pathForm);
      }
      continue;
    }
    t.finished = true;
    if (!t.request.complete.empty() && t.request.completeTarget)
      done.push_back({t.request.completeTarget, t.request.complete});
  }
  std::erase_if(tweens_, [](const Tween& t) { return t.finished; });
  return done;
}

}  // namespace plat
