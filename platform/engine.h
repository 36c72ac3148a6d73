// The engine: owns the current scene and its view, the fixed-step clock, deferred scene loads
// and quit, tap delivery, the log, the die's seeding and the record of what happened.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/catalogue.h"
#include "platform/component.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/scene.h"
#include "platform/sound.h"
#include "platform/tween.h"
#include "platform/view.h"

namespace plat {

inline constexpr int kStepsPerSecond = 30;
inline constexpr double kStep = 1.0 / kStepsPerSecond;

// Bad scene data: names the file, the object and the field.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Event {
  enum class Kind { Tap, Ignored, Sound, Log, Load, Quit };
  Kind kind;
  std::string text;
};
const char* eventKindName(Event::Kind k);

struct FramePacing {
  int swapInterval = 0;  // 0: engine default
  int targetFps = -1;    // -1: engine default
};

struct EngineConfig {
  std::string assetsDir;          // holds scenes/, sounds/, fonts/
  AudioBackend* audio = nullptr;  // nullptr: silent
  std::optional<uint32_t> seed;   // k-th generator of the run gets seed + k - 1
  bool recordEvents = true;
  LogSink echo;  // where log lines also go (stderr in a window), may be empty
  // Where the platform cannot end the application (a browser page): what a quit does instead,
  // inside the callback that asked (a scene load it asks for waits for the frame's end as
  // usual). Empty: the quit ends the run.
  std::function<void(Engine&)> quitInstead;
  bool muted = false;  // the sound switch starts off
  // Parsed scene files, kept so that a reload skips the parse; engines made one after another
  // (fuzzing) may share one. Empty: the engine keeps its own.
  std::shared_ptr<SceneParseCache> parseCache;
  // The caller already started an engine on these assets, so start() need not check every scene
  // again (fuzzing makes thousands of engines on the same files).
  bool scenesChecked = false;
  // Asked to switch to a language by its code (the menu's language control): the host finds its
  // catalogue and fonts, sets them with setWords (at once or when they have arrived), and the
  // current scene is built again in it. Empty: the request is logged and ignored.
  std::function<void(Engine&, const std::string& code)> chooseLanguage;
};

class Engine {
 public:
  Engine(const ComponentRegistry& registry, EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Checks every scene of the index, then loads the first. Throws SceneError on bad data, in
  // any scene: each is read, bound and created (so its components check what they were given)
  // once here, so that a bad scene is refused at start-up, not when a player first reaches it.
  void start();
  // What start() does first: reads, binds and creates every scene of the index, then drops them.
  void checkScenes();

  // ---- services for components ----
  void log(const std::string& line);
  // Replaces the scene at the end of the frame. Unknown names are logged and ignored.
  void loadScene(const std::string& name);
  void quit();
  // The frame the routine is due at; none when the owner has no routine of that name.
  std::optional<int64_t> startRoutine(Component& owner, const std::string& name);
  void tween(TweenRequest request);
  Random newRandom();
  // The seed the next board's generator gets; none while the clock seeds them.
  std::optional<uint32_t> nextSeed() const;
  // From now on the next generator gets seed, the one after seed + 1, as a configured seed does
  // from the start.
  void reseed(uint32_t seed);
  void setFramePacing(int swapInterval, int targetFps);
  // Tells c of every delivered tap, resumed routine, tween completion and log line of its
  // scene, after the callback (Notice). Ends with the scene.
  void watch(Component& c);
  // The sound switch: while muted, plays are recorded as usual and nothing is heard.
  bool muted() const { return muted_; }
  void setMuted(bool on);
  // Drawn-only motion (a tumbling die, a flash) until that frame: the screen is redrawn every
  // step meanwhile. Nothing of the game waits for it: not busy(), not a pending routine.
  void animateUntil(int64_t frame);
  bool animating() const { return frame_ < animatedUntil_; }
  const FramePacing& pacing() const { return pacing_; }
  // Every word a player reads: scene texts are looked up when a scene is built, components look
  // up their own. English (no catalogue) until a language is set.
  const Catalogue& words() const { return *words_; }
  const std::string& language() const { return language_; }
  // Takes effect for scenes built from now on; a caller that wants the screen in it at once
  // reloads the current scene.
  void setWords(std::shared_ptr<const Catalogue> words, std::string language);
  void requestLanguage(const std::string& code);

  // ---- the clock ----
  // One fixed step: due routines, tweens, contacts, completions; then deferred load or quit.
  void step();
  // n steps; idle stretches (no tween) jump to the next due routine with identical results.
  void advance(int64_t frames);
  bool busy() const;  // a tween or a timed routine is pending
  // The frame at which the next timed routine resumes; INT64_MAX when none waits.
  int64_t nextRoutineFrame() const;
  // How many frames can run in one go: while only timed routines wait, up to and including the
  // next resumption; 1 while anything moves.
  int64_t framesToNextEvent() const;
  int64_t frame() const { return frame_; }
  double time() const { return double(frame_) * kStep; }
  bool quitRequested() const { return quit_; }
  // A scene load or the quit waits for the end of the frame: the next step must run soon.
  bool endOfFramePending() const { return pendingLoad_.has_value() || quit_; }

  // ---- input ----
  enum class TapResult { Delivered, Ignored, Missed, NoSuchOperation };
  // A tap straight to the first shown button bound to the operation, gated like a finger.
  TapResult press(const std::string& operation);
  // A tap at logical screen coordinates through the hit test.
  TapResult tapAt(float x, float y);
  // A tap at the drawn centre of the first shown button bound to the operation, delivered only
  // when the hit test there finds that very button (keys: an open dialog keeps them from the
  // board as it keeps taps). Missed when something else would take it or it takes no taps now;
  // NoSuchOperation when no shown button binds it. Records nothing unless delivered.
  TapResult tapButton(const std::string& operation);
  // Told of every tap after it was delivered or refused (replay recording).
  struct InputRecord {
    bool pointer;  // tapAt, else press
    float x, y;
    TapResult result;
    std::string operation;  // what it reached, empty when nothing
  };
  std::function<void(const InputRecord&)> inputObserver;
  // What a tap there would reach (View::hitTest).
  Object* hitTest(float x, float y) { return view_.hitTest(x, y); }

  // ---- the screen's shape ----
  // The viewport in CSS pixels (window points); the layout follows it. Unset: the scene's own
  // screen size.
  void setViewport(Vec2 css);
  Vec2 viewport() const { return view_.viewport(); }
  // Told of every change of the viewport (replay recording).
  std::function<void(Vec2 css)> viewportObserver;

  // ---- what the back ends and the driver read ----
  Scene* scene() const { return scene_.get(); }
  const ComponentRegistry& registry() const { return registry_; }
  const std::string& assetsDir() const { return config_.assetsDir; }
  SceneParseCache& parseCache() { return *config_.parseCache; }
  const std::vector<std::string>& sceneNames() const { return sceneNames_; }
  // Where objects appear on the screen (platform/view.h).
  Vec2 toScreen(const Vec3& world) const { return view_.toScreen(world); }
  Vec3 toWorld(float sx, float sy) const { return view_.toWorld(sx, sy); }
  Vec2 drawnCentre(const Object& o) const { return view_.drawnCentre(o); }
  Vec2 screenOf(const Object& o) const { return view_.screenOf(o); }
  Vec2 drawnSize(const Object& o) const { return view_.drawnSize(o); }
  Rect hitRect(const Object& o) const { return view_.hitRect(o); }
  float minHitRadius() const { return view_.minHitRadius(); }
  ForcedDraws& forcedDraws() { return forced_; }
  std::vector<Event>& events() { return events_; }
  void record(Event::Kind kind, const std::string& text);
  AudioBackend* audio() const { return config_.audio; }
  // Set whenever a frame changed something; a window redraws only then.
  bool takeDirty();
  bool dirty() const { return dirty_; }
  void markDirty() { dirty_ = true; }
  // Scene loaded by name at the end of this frame, if any.
  const std::optional<std::string>& pendingLoad() const { return pendingLoad_; }
  // Load a scene now (driver's own frame boundary). Throws SceneError.
  void loadNow(const std::string& name);
  int sceneLoads() const { return sceneLoads_; }
  // Brings drawing offsets up to date; hit tests, dumps and drawing call it first.
  void refreshLayout() { view_.refresh(); }
  // A sound clip by asset path, read once. Null for a file that cannot be read or decoded, with
  // the path and the reason in `error`.
  ClipRef clip(const std::string& path, std::string& error);
  // Scene-relative work still to be done next step (contacts of moved objects).
  bool contactsPending() const;

 private:
  void endOfFrame();
  void notify(Notice::Kind kind, const std::string& name);
  std::unique_ptr<Scene> readScene(const std::string& name);  // read and bound, not created
  // Nothing moves and no load waits: only timed routines can change anything.
  bool stillUntilNextRoutine() const;
  void callOperation(Object& target, const std::string& operation);
  void deliver(Object& o);
  const ComponentRegistry& registry_;
  EngineConfig config_;
  std::vector<std::string> sceneNames_;
  std::vector<std::string> sceneFiles_;
  std::unique_ptr<Scene> scene_;
  View view_{scene_};
  std::optional<std::string> pendingLoad_;
  bool quit_ = false;
  int64_t frame_ = 0;
  FramePacing pacing_;
  ForcedDraws forced_;
  uint32_t generators_ = 0;
  std::vector<Event> events_;
  bool dirty_ = true;
  int sceneLoads_ = 0;
  bool muted_ = false;
  int64_t animatedUntil_ = 0;
  std::vector<std::pair<std::string, ClipRef>> clips_;
  std::shared_ptr<const Catalogue> words_ = std::make_shared<Catalogue>();
  std::string language_ = "en";
};

}  // namespace plat
