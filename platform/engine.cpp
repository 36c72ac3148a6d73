// The engine's clock, scene changes and services for components (taps: engine_input.cpp).
#include "platform/engine.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <utility>

#include "platform/file_read.h"
#include "platform/quote.h"
#include "platform/scene_loader.h"

namespace plat {

// Runs one scene at a time on a counted fixed-step clock. A step resumes the routines that are
// due, advances tweens, refreshes contacts and then calls the completed tweens' operations. A
// scene asked for through loadScene() is only noted and swapped in once the step is over, so the
// callbacks keep the scene they run in. Advancing many frames repeats that step but jumps over
// stretches in which only timed routines wait. Work that may alter the picture sets dirty_, which
// takeDirty() hands over and clears.
const char* eventKindName(Event::Kind k) {
  switch (k) {
    case Event::Kind::Tap:
      return "tap";
    case Event::Kind::Ignored:
      return "ignored";
    case Event::Kind::Sound:
      return "sound";
    case Event::Kind::Log:
      return "log";
    case Event::Kind::Load:
      return "load";
    case Event::Kind::Quit:
      return "quit";
  }
  return "?";
}

Engine::Engine(const ComponentRegistry& registry, EngineConfig config)
    : registry_(registry), config_(std::move(config)), muted_(config_.muted) {
  // Must come before the index is read: the next line and parseCache() dereference the pointer
  // without a test.
  if (!config_.parseCache) config_.parseCache = std::make_shared<SceneParseCache>();
  loadSceneIndex(config_.assetsDir, *config_.parseCache, sceneNames_, sceneFiles_);
  if (muted_ && config_.audio) config_.audio->setMuted(true);
}

Engine::~Engine() {
  // Components may hold sound handles; the scene goes before the clip cache.
  scene_.reset();
}

void Engine::start() {
  if (!config_.scenesChecked) checkScenes();
  loadNow(sceneNames_.front());
}

void Engine::checkScenes() {
  // The check's log lines are undone: they are said when their scene loads. The clips it read
  // stay read.
  const size_t events = events_.size();
  // With the sink taken out, log() echoes nothing during the check, while events still collect and
  // are cut off by undo.
  LogSink echo = std::exchange(config_.echo, {});
  auto undo = [&] {
    events_.resize(std::min(events, events_.size()));
    config_.echo = std::move(echo);
  };
  try {
    for (const std::string& name : sceneNames_) {
      // Each scene lives for one pass of the loop and is never put in scene_. Its components are
      // awoken but get no sceneStart().
      std::unique_ptr<Scene> s = readScene(name);
      for (Component* c : s->components()) c->awake();
    }
  } catch (...) {
    // The sink has to be back before the exception leaves, or later log lines would stay unechoed.
    undo();
    throw;
  }
  undo();
}

// The two index lists run in parallel, so a name's position picks its file. The name inside the
// file must agree with the index.
std::unique_ptr<Scene> Engine::readScene(const std::string& name) {
  auto it = std::find(sceneNames_.begin(), sceneNames_.end(), name);
  if (it == sceneNames_.end())
    throw SceneError("no scene named \"" + name + "\" in the scene index");
  auto next = loadSceneFile(*this, sceneFiles_[size_t(it - sceneNames_.begin())]);
  if (next->name() != name)
    throw SceneError(next->file() + ": field \"scene\": expected \"" + name + "\", got \"" +
                     next->name() + "\"");
  return next;
}

void Engine::record(Event::Kind kind, const std::string& text) {
  if (config_.recordEvents) events_.push_back({kind, text});
}

void Engine::log(const std::string& line) {
  record(Event::Kind::Log, line);
  if (config_.echo) config_.echo(line);
  notify(Notice::Kind::Log, line);
}

void Engine::watch(Component& c) {
  auto& w = c.object().scene().watchers();
  // A component that registers twice is listed once and so gets each notice once.
  if (std::find(w.begin(), w.end(), &c) == w.end()) w.push_back(&c);
}

void Engine::notify(Notice::Kind kind, const std::string& name) {
  if (!scene_) return;
  const Notice n{kind, name};
  for (Component* c : scene_->watchers()) c->noticed(n);
}

void Engine::setMuted(bool on) {
  muted_ = on;
  if (config_.audio) config_.audio->setMuted(on);
  dirty_ = true;
}

void Engine::setWords(std::shared_ptr<const Catalogue> words, std::string language) {
  // words() dereferences the pointer without a test, so null becomes an empty catalogue.
  words_ = words ? std::move(words) : std::make_shared<Catalogue>();
  language_ = std::move(language);
  dirty_ = true;
}

void Engine::requestLanguage(const std::string& code) {
  if (!config_.chooseLanguage) {
    log("no way to change the language here: '" + code + "' ignored");
    return;
  }
  config_.chooseLanguage(*this, code);
}

void Engine::animateUntil(int64_t frame) {
  // The later end wins: a short flash does not cut off a longer motion already asked for.
  animatedUntil_ = std::max(animatedUntil_, frame);
  dirty_ = true;
}

void Engine::loadScene(const std::string& name) {
  if (std::find(sceneNames_.begin(), sceneNames_.end(), name) == sceneNames_.end()) {
    log("Scene \"" + name + "\" is not in the scene list; staying on \"" +
        (scene_ ? scene_->name() : std::string()) + "\"");
    return;
  }
  // Checked against the index above, so readScene() will find it. A second request in the same
  // frame replaces the first.
  pendingLoad_ = name;
}

void Engine::quit() {
  // On this path quit_ stays false, so advance() keeps running, and each call is recorded.
  // Otherwise only the first one is.
  if (config_.quitInstead) {
    record(Event::Kind::Quit, "");
    config_.quitInstead(*this);
    return;
  }
  if (!quit_) record(Event::Kind::Quit, "");
  quit_ = true;
}

void Engine::loadNow(const std::string& name) {
  // Reading comes first because it can throw; the current scene and the pending request are then
  // still untouched.
  auto next = readScene(name);
  // Cleared before the components run, so a load they ask for in awake() or sceneStart() survives
  // and happens at the end of the next step.
  pendingLoad_.reset();
  auto old = std::move(scene_);
  scene_ = std::move(next);
  old.reset();
  ++sceneLoads_;
  scene_->applyLayout(view_.viewport());
  record(Event::Kind::Load, name);
  dirty_ = true;
  // Every creation before any scene start, in file order.
  std::vector<Component*> comps = scene_->components();
  // comps is a separate list, so these loops are not disturbed if the scene's own list changes.
  for (Component* c : comps) c->awake();
  for (Component* c : comps) c->sceneStart();
  scene_->updateStacking();
}

std::optional<int64_t> Engine::startRoutine(Component& owner, const std::string& name) {
  int idx = owner.findRoutine(name);
  if (idx < 0) {
    log("Routine \"" + name + "\" not found on " + owner.typeName());
    return std::nullopt;
  }
  Routine r = owner.makeRoutine(idx);
  // Seconds become the nearest whole number of steps, at least one: 0.5 gives 15, while 0.01
  // rounds to 0 and is raised to 1. The minimum keeps a routine from coming due in the frame that
  // starts it.
  int64_t frames = std::max<int64_t>(1, std::llround(double(r.wait) * kStepsPerSecond));
  owner.object().scene().routines().push_back({&owner, name, frame_ + frames, std::move(r.resume)});
  return frame_ + frames;
}

void Engine::tween(TweenRequest request) {
  if (!scene_ || !request.target) {
    log("Tween: a request without a target object was ignored");
    return;
  }
  if (request.points.empty()) {
    log("Tween: a request for \"" + request.target->id() + "\" without points was ignored");
    return;
  }
  scene_->tweens().add(std::move(request));
}

Random Engine::newRandom() {
  uint32_t seed;
  if (config_.seed) {
    // With a seed of 100 the generators get 100, 101, 102 and so on; reseed() sets the count back
    // to zero so its seed is used unchanged.
    seed = *config_.seed + generators_;
  } else {
    // The monotonic clock's milliseconds, read as steady_clock reads them; steady_clock itself
    // would bring the page libc++'s system_error and every errno message with it.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    seed = uint32_t(int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
  }
  ++generators_;
  return Random(seed, &forced_);
}

std::optional<uint32_t> Engine::nextSeed() const {
  if (!config_.seed) return std::nullopt;
  return *config_.seed + generators_;
}

void Engine::reseed(uint32_t seed) {
  config_.seed = seed;
  generators_ = 0;
}

void Engine::setFramePacing(int swapInterval, int targetFps) {
  pacing_ = {swapInterval, targetFps};
}

bool Engine::busy() const {
  return scene_ && (scene_->tweens().busy() || !scene_->routines().empty());
}

bool Engine::contactsPending() const { return scene_ && scene_->contactsPending(); }

void Engine::callOperation(Object& target, const std::string& operation) {
  // The first component that knows the operation takes it and the rest are not asked. If none
  // does, nothing happens.
  for (auto& c : target.components()) {
    int idx = c->findOperation(operation);
    if (idx >= 0) {
      c->invoke(idx);
      return;
    }
  }
}

void Engine::step() {
  if (!scene_) return;
  Scene& s = *scene_;
  // Read before the updates, since a tween that finishes in this step would no longer count as
  // busy although its last movement must still be drawn.
  bool active = s.tweens().busy() || s.contactsPending();
  // Due routines, in the order they were started; new ones wait for a later step.
  auto& rs = s.routines();
  // Due routines leave the list before any is resumed, because resuming one may append to that
  // same list and invalidate the iterator.
  std::vector<PendingRoutine> due;
  for (auto it = rs.begin(); it != rs.end();) {
    if (it->dueFrame <= frame_) {
      due.push_back(std::move(*it));
      it = rs.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& r : due) {
    r.resume();
    notify(Notice::Kind::Resumed, r.name);
  }
  auto completions = s.tweens().update(kStep);
  // Contacts are refreshed after the tweens moved things and before completions run, so those
  // callbacks see contacts for the new positions.
  s.updateContacts(true);
  for (auto& c : completions) {
    callOperation(*c.target, c.operation);
    notify(Notice::Kind::Completed, c.operation);
  }
  if (active || animating() || !due.empty() || !completions.empty()) dirty_ = true;
  if (config_.audio) config_.audio->update();
  // Counted before the deferred load, so routines started by the new scene are timed from the
  // coming frame.
  ++frame_;
  endOfFrame();
}

void Engine::endOfFrame() {
  if (pendingLoad_) {
    // A copy, because loadNow() resets pendingLoad_ while it still needs the name.
    std::string name = *pendingLoad_;
    loadNow(name);
  }
}

int64_t Engine::nextRoutineFrame() const {
  int64_t next = std::numeric_limits<int64_t>::max();
  if (scene_)
    for (auto& r : scene_->routines()) next = std::min(next, r.dueFrame);
  return next;
}

bool Engine::stillUntilNextRoutine() const {
  return scene_ && !scene_->tweens().busy() && !scene_->contactsPending() && !pendingLoad_;
}

int64_t Engine::framesToNextEvent() const {
  if (!stillUntilNextRoutine()) return 1;
  const int64_t next = nextRoutineFrame();
  if (next == std::numeric_limits<int64_t>::max()) return 1;
  // The due frame itself is included: at frame 10 with a routine due at 25 the result is 16, since
  // the sixteenth step runs with frame_ at 25.
  return std::max<int64_t>(1, next - frame_ + 1);
}

void Engine::advance(int64_t frames) {
  while (frames > 0) {
    if (stillUntilNextRoutine()) {
      // Nothing moves: the frames up to the next due routine would do nothing.
      const int64_t next = nextRoutineFrame();
      // At frame 10 with 100 frames to go and a routine due at 25, 15 frames are skipped and the
      // step below resumes it, leaving 84. With no routine waiting, all but the last frame are
      // skipped.
      int64_t idle = next == std::numeric_limits<int64_t>::max() ? frames - 1 : next - frame_;
      // At least one frame is left for a real step, which also updates audio and ends the frame.
      idle = std::min(idle, frames - 1);
      if (idle > 0) {
        frame_ += idle;
        frames -= idle;
      }
    }
    step();
    --frames;
    if (quit_) return;  // the frame that asked for it still ends
  }
}

void Engine::setViewport(Vec2 css) {
  if (!view_.setViewport(css)) return;
  dirty_ = true;
  if (viewportObserver) viewportObserver(css);
}

bool Engine::takeDirty() {
  bool d = dirty_;
  dirty_ = false;
  return d;
}

ClipRef Engine::clip(const std::string& path, std::string& error) {
  for (auto& [p, c] : clips_)
    if (p == path) return c;
  auto c = std::make_shared<SoundClip>();
  c->path = path;
  auto slash = path.find_last_of('/');
  std::string stem = path.substr(slash == std::string::npos ? 0 : slash + 1);
  // Directory and last extension are dropped: "sounds/roll.wav" gives "roll". A name without a dot
  // is kept whole.
  c->name = stem.substr(0, stem.find_last_of('.'));
  std::string bytes, why;
  if (!readFile(config_.assetsDir + "/" + path, bytes, why)) {
    error = "cannot read the sound clip " + quoted(path) + ": " + why;
    return nullptr;
  }
  if (!parseWav(bytes, *c, why)) {
    error = "the sound clip " + quoted(path) + " cannot be played: " + why + "; expected " +
            kWavExpected;
    return nullptr;
  }
  // Only a clip that was read and parsed is remembered, so a failed path is tried again, and its
  // error reported again, on the next request.
  clips_.emplace_back(path, c);
  return c;
}

}  // namespace plat
