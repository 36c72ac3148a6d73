// What each fuzz target does with one input, shared by the libFuzzer targets and the gtest that
// replays fuzz/regressions/. Every input runs on a fresh engine with the class-wide fields as a
// new process has them, so a crash reproduces from its input alone.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <streambuf>
#include <string>
#include <variant>
#include <vector>

#include "app/driver/board.h"
#include "app/driver/script.h"
#include "app/register_game.h"
#include "frontend/main_menu_script.h"
#include "platform/engine.h"
#include "platform/scene_loader.h"

namespace fuzzharness {

// Game time an input may use, and one `wait` or one stretch of a `settle`: enough for a roll,
// a walk of six squares and its hand-over, little enough that an input takes about a millisecond
// (a `wait 86400` would otherwise run a day of frames).
inline constexpr int64_t kFrameBudget = 90 * plat::kStepsPerSecond;
inline constexpr int64_t kWaitCap = 4 * plat::kStepsPerSecond;

// Restores every class-wide field to what it held when the snapshot was taken.
class StaticsSnapshot final : public plat::Fields {
 public:
  explicit StaticsSnapshot(const plat::ComponentRegistry& r) { r.statics(*this); }
  void restore() const {
    for (auto& f : restorers_) f();
  }
  void slot(const std::string&, const plat::FieldPtr& p) override {
    std::visit([&](auto* v) { keep(*v); }, p);
  }

 private:
  template <class T>
  void keep(T& v) {
    restorers_.push_back([&v, saved = v] { v = saved; });
  }
  std::vector<std::function<void()>> restorers_;
};

// The game's registry and the class-wide fields as the process started, made once.
struct Game {
  plat::ComponentRegistry registry;
  std::unique_ptr<StaticsSnapshot> fresh;
  // One for every input's engines, so the real scenes are read and checked once.
  std::shared_ptr<plat::SceneParseCache> parsed = std::make_shared<plat::SceneParseCache>();
  Game() {
    app::registerGame(registry);
    fresh = std::make_unique<StaticsSnapshot>(registry);
  }
};
inline Game& game() {
  static Game g;
  return g;
}

inline std::string assetsDir() {
  if (const char* env = std::getenv("CROSSBOARD_ASSETS")) return env;
  return CROSSBOARD_ASSETS_DIR;
}

// The real assets' start-up check, made once: it reads every scene, which cost more than the rest
// of a script input. Its outcome is the same for every input (same files, same fields before it),
// so each input starts from the class-wide fields as the check left them and skips it.
inline const StaticsSnapshot& checkedStart(const plat::EngineConfig& cfg) {
  static const std::unique_ptr<StaticsSnapshot> after = [&] {
    Game& g = game();
    g.fresh->restore();
    try {
      plat::Engine(g.registry, cfg).checkScenes();
    } catch (const plat::SceneError&) {
      std::abort();  // the real assets have no bad data
    }
    return std::make_unique<StaticsSnapshot>(g.registry);
  }();
  return *after;
}

// Thrown by the advance hook once an input has used its game time; ends that input.
struct OutOfTime {};

// Where an input's dumps and messages go: every one is made, none is read (the first error comes
// back through runLine), so nothing is kept or copied.
class Discard final : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

// ---- the script parser: every line through a runner on the real assets ----

// Returns the first script error, empty when every line ran.
inline std::string runScript(const uint8_t* data, size_t size) {
  Game& g = game();
  plat::EngineConfig cfg;
  cfg.assetsDir = assetsDir();
  cfg.seed = 1;
  cfg.parseCache = g.parsed;
  checkedStart(cfg).restore();
  cfg.scenesChecked = true;
  plat::Engine engine(g.registry, cfg);
  engine.start();
  int64_t budget = kFrameBudget;
  driver::ScriptHooks hooks;
  hooks.advance = [&](int64_t frames) {
    if (budget <= 0) throw OutOfTime{};
    const int64_t n = std::min({frames, budget, kWaitCap});
    budget -= n;
    engine.advance(n);
  };
  Discard sink;
  std::ostream out(&sink), err(&sink);
  driver::ScriptRunner runner(engine, out, err, hooks);
  std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  std::string line, error, first;
  try {
    while (!runner.finished() && std::getline(in, line)) {
      // A bad line stops a real run; here the next line runs anyway, to reach further states.
      if (!runner.runLine(line, error) && first.empty()) first = error;
      if (engine.scene()) (void)driver::checkInvariants(*engine.scene());
    }
  } catch (const OutOfTime&) {
  } catch (const plat::SceneError&) {
    // Only bad scene data throws this; the real assets have none, so it is a finding.
    std::abort();
  }
  g.fresh->restore();
  return first;
}

// ---- the scene loader: parse and bind, then play what loaded ----

// A private assets folder: the real sounds and menu, and the input as a scene file.
class SceneFolder {
 public:
  SceneFolder() {
    namespace fs = std::filesystem;
    dir_ = (fs::temp_directory_path() / ("crossboard-fuzz-" + std::to_string(getpid()))).string();
    fs::create_directories(dir_ + "/scenes");
    std::error_code ec;
    fs::remove(dir_ + "/sounds", ec);
    fs::create_directory_symlink(fs::absolute(assetsDir() + "/sounds"), dir_ + "/sounds", ec);
    fs::copy_file(assetsDir() + "/scenes/main-menu.json", dir_ + "/scenes/main-menu.json",
                  fs::copy_options::overwrite_existing);
    write("index.json", R"({"scenes": [{"name": "Main Menu", "file": "main-menu.json"}]})");
  }
  ~SceneFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& dir() const { return dir_; }
  void write(const std::string& file, const std::string& text) const {
    std::ofstream(dir_ + "/scenes/" + file, std::ios::binary | std::ios::trunc) << text;
  }

 private:
  std::string dir_;
};
inline SceneFolder& sceneFolder() {
  static SceneFolder f;
  return f;
}

// Presses every operation the scene binds, taps a grid of points, lets time run; all bounded.
inline void exercise(plat::Engine& e) {
  int64_t budget = kFrameBudget / 4;
  auto run = [&](int64_t frames) {
    frames = std::min(frames, budget);
    budget -= frames;
    e.advance(frames);
  };
  for (int round = 0; round < 3 && budget > 0 && !e.quitRequested(); ++round) {
    std::vector<std::string> ops;
    for (auto& o : e.scene()->objects())
      if (o.button && std::find(ops.begin(), ops.end(), o.button->operation) == ops.end())
        ops.push_back(o.button->operation);
    int loads = e.sceneLoads();
    for (const std::string& op : ops) {
      if (op == "quit" || e.quitRequested() || e.sceneLoads() != loads) break;
      e.press(op);
      (void)driver::checkInvariants(*e.scene());
      run(1);
      (void)driver::checkInvariants(*e.scene());
    }
    for (int y = 0; y < 8 && e.sceneLoads() == loads && !e.quitRequested(); ++y)
      for (int x = 0; x < 6; ++x) {
        plat::Object* hit = e.hitTest(60.0f + 120.0f * float(x), 80.0f + 160.0f * float(y));
        if (hit && hit->button && hit->button->operation == "quit") continue;
        e.tapAt(60.0f + 120.0f * float(x), 80.0f + 160.0f * float(y));
      }
    for (int i = 0; i < 40 && e.busy() && budget > 0 && !e.quitRequested(); ++i) run(30);
    if (!e.quitRequested()) (void)driver::checkInvariants(*e.scene());
  }
}

// Returns the loader's refusal, empty when the scene loaded (and was played).
inline std::string runScene(const uint8_t* data, size_t size) {
  Game& g = game();
  g.fresh->restore();
  const std::string text(reinterpret_cast<const char*>(data), size);
  SceneFolder& folder = sceneFolder();
  plat::EngineConfig cfg;
  cfg.assetsDir = folder.dir();
  cfg.seed = 1;
  cfg.parseCache = g.parsed;
  std::string name;
  {
    plat::Engine parser(g.registry, cfg);
    try {
      name = plat::loadSceneText(parser, text, "fuzz.json")->name();
    } catch (const plat::SceneError& e) {
      return e.what();  // refused with a reason: what bad data should get
    }
  }
  // It loaded: play it as the first scene, the menu beside it so its buttons lead somewhere.
  nlohmann::json index = {
      {"scenes", nlohmann::json::array({{{"name", name}, {"file", "fuzz.json"}}})}};
  if (name != "Main Menu")
    index["scenes"].push_back({{"name", "Main Menu"}, {"file", "main-menu.json"}});
  folder.write("fuzz.json", text);
  folder.write("index.json", index.dump());
  cb::MainMenuScript::howManyPlayers = int32_t(2 + size % 3);
  try {
    plat::Engine engine(g.registry, cfg);
    engine.start();
    exercise(engine);
  } catch (const plat::SceneError& e) {
    // Checks made once the components wake up (the board's block names) refuse here.
    g.fresh->restore();
    return e.what();
  }
  g.fresh->restore();
  return {};
}

}  // namespace fuzzharness
