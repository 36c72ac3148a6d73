// A small world for engine tests: fixture scenes written to a temporary assets folder and a
// probe component that records what reaches it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace fixture {

class Probe : public plat::Component {
 public:
  int32_t count = 0;
  float seconds = 0.5f;
  std::string text = "linear";
  plat::Vec3 point;
  plat::Object* target = nullptr;
  plat::Placement place;
  plat::ButtonRef button;
  plat::TextRef label;
  plat::ObjectList path;
  plat::ClipRef clip;
  plat::SoundPlayerRef player;
  plat::Random random;
  std::string greeting;  // logged at awake, when set
  int done = 0;
  int starts = 0;
  static int destroyed;
  static int alive;
  static plat::SoundPlayerRef shared;  // a class-wide player, like the game's
  Probe() { ++alive; }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  ~Probe() override {
    ++destroyed;
    --alive;
  }

  void fields(plat::Fields& f) override;
  void awake() override;
  void operations(plat::Operations& o) override;
  void sceneStart() override;
  void contactBegan(plat::Object& other) override;
  std::vector<std::string> seen;  // every call, in order
};

// An assets folder of its own, with the given scenes ("name" -> JSON text); the first is first.
class World {
 public:
  explicit World(const std::vector<std::pair<std::string, std::string>>& scenes);
  ~World();
  std::unique_ptr<plat::Engine> engine(plat::EngineConfig config = {});
  const std::string& dir() const { return dir_; }
  plat::ComponentRegistry registry;
  void write(const std::string& relative, const std::string& text);

 private:
  std::string dir_;
};

// The engine's log lines since the start (or since the last clear of events).
std::vector<std::string> logLines(plat::Engine& e);
Probe& probe(plat::Engine& e, const std::string& objectId);

// A small valid sound file: a 0.1 s click, 16-bit mono PCM.
std::string wav(size_t dataBytes = 4410);

// A JSON scene with the given objects (a JSON array's contents).
std::string scene(const std::string& name, const std::string& objects);

}  // namespace fixture
