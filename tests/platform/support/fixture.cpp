// Fixture world and probe component for engine tests.
#include "platform/support/fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fixture {

// Gives engine tests real files to run on: World writes scenes, an index and sounds to a fresh
// temporary folder and registers Probe, and engine() starts an engine there. Probe notes what the
// engine does to it in counters, in seen and in the event log, which logLines() reads back. The
// statics are shared by the Probes of a process, so tests compare them with an earlier value.
int Probe::destroyed = 0;
int Probe::alive = 0;
plat::SoundPlayerRef Probe::shared;

// The names a scene file may use under "fields" for a Probe.
void Probe::fields(plat::Fields& f) {
  f.field("count", count);
  f.field("seconds", seconds);
  f.field("text", text);
  f.field("point", point);
  f.field("target", target);
  f.field("place", place);
  f.field("button", button);
  f.field("label", label);
  f.field("path", path);
  f.field("clip", clip);
  f.field("player", player);
  f.field("random", random);
  f.field("greeting", greeting);
}

// Without a greeting nothing is logged, so the event lists of other tests gain no line.
void Probe::awake() {
  if (!greeting.empty()) engine().log(greeting);
}

void Probe::operations(plat::Operations& o) {
  // Positions are read when the operation runs, not at load. When the tween completes, Done is
  // called on this object, not on the target.
  o.op("Go", [this] {
    seen.push_back("Go");
    std::vector<plat::Vec3> pts;
    for (auto* p : path) pts.push_back(p->position());
    plat::TweenRequest r;
    r.target = target;
    r.points = pts;
    r.speed = 125;
    r.time = 2.0f;
    r.ease = text;
    r.complete = "Done";
    r.completeTarget = &object();
    engine().tween(r);
  });
  o.op("Done", [this] {
    ++done;
    seen.push_back("Done");
    engine().log("done");
  });
  o.op("Load", [this] {
    engine().loadScene(text);
    // Still running after the request: the scene must not be gone yet.
    seen.push_back("after load request");
    engine().log("still here");
  });
  o.op("Wait", [this] { engine().startRoutine(*this, "Later"); });
  o.op("Play", [this] {
    player.play();
    shared.play();
  });
  o.op("Quit", [this] { engine().quit(); });
  // The number is taken when the routine is set up and captured by value, so two waits started
  // together log 1 and 2.
  o.routine("Later", [this] {
    int n = ++count;
    return plat::Routine{seconds, [this, n] { engine().log("later " + std::to_string(n)); }};
  });
}

void Probe::sceneStart() {
  ++starts;
  seen.push_back("start");
  // The reference has to be locked before use. shared becomes a second reference to the same
  // player.
  player = object().addSoundPlayer("probePlayer");
  if (auto p = player.lock()) p->clip = clip;
  shared = player;
}

void Probe::contactBegan(plat::Object& other) {
  if (other.tag == "area") engine().log("contact " + other.name);
}

World::World(const std::vector<std::pair<std::string, std::string>>& scenes) {
  char tmpl[] = "/tmp/crossboard-fixture-XXXXXX";
  // mkdtemp() writes the folder's name over the X's, so it needs a writable array.
  dir_ = mkdtemp(tmpl);
  std::filesystem::create_directories(dir_ + "/scenes");
  std::filesystem::create_directories(dir_ + "/sounds");
  std::string index = "{\"scenes\": [";
  for (size_t i = 0; i < scenes.size(); ++i) {
    std::string file = "s" + std::to_string(i) + ".json";
    write("scenes/" + file, scenes[i].second);
    index += std::string(i ? ", " : "") + "{\"name\": \"" + scenes[i].first + "\", \"file\": \"" +
             file + "\"}";
  }
  write("scenes/index.json", index + "]}");
  registry.add("Probe", [] { return std::make_unique<Probe>(); });
  registry.addStatics([](plat::Fields& f) { f.field("shared", Probe::shared); });
}

World::~World() {
  // The error code overload reports failure without throwing, which a destructor must not do.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void World::write(const std::string& relative, const std::string& text) {
  // Replaces an existing file. Binary mode keeps sound bytes as they are, and the temporary stream
  // closes at the end of the statement, so an engine can read the file at once.
  std::ofstream(dir_ + "/" + relative, std::ios::binary) << text;
}

std::unique_ptr<plat::Engine> World::engine(plat::EngineConfig config) {
  config.assetsDir = dir_;
  auto e = std::make_unique<plat::Engine>(registry, config);
  e->start();
  return e;
}

std::vector<std::string> logLines(plat::Engine& e) {
  std::vector<std::string> out;
  for (auto& ev : e.events())
    if (ev.kind == plat::Event::Kind::Log) out.push_back(ev.text);
  return out;
}

// The object must exist and carry a Probe.
Probe& probe(plat::Engine& e, const std::string& objectId) {
  return *e.scene()->findById(objectId)->component<Probe>();
}

// Silent 16-bit mono at 22050 samples a second. The 36 is what follows the size field before the
// data: 4 + 24 + 8 bytes.
std::string wav(size_t dataBytes) {
  const std::string d(dataBytes, '\0');
  // RIFF numbers are stored lowest byte first.
  auto u32 = [](uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  return "RIFF" + u32(36 + uint32_t(d.size())) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) +
         u32(22050) + u32(44100) + u16(2) + u16(16) + "data" + u32(uint32_t(d.size())) + d;
}

std::string scene(const std::string& name, const std::string& objects) {
  return "{\"scene\": \"" + name + "\", \"screen\": [400, 400], \"objects\": [" + objects + "]}";
}

}  // namespace fixture
