// Engine costs: one headless frame with a tween running among ~90 trigger areas, an idle second
// skipped, and the load of a scene whose objects form one long chain of parents.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "platform/engine.h"
#include "platform/scene_loader.h"

namespace {

// A temporary assets folder with one scene: a 9 x 10 grid of areas and a runner.
class GridWorld {
 public:
  GridWorld() {
    char tmpl[] = "/tmp/crossboard-bench-XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::filesystem::create_directories(dir_ + "/scenes");
    std::string objects;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 9; ++x)
        objects += "{\"id\": \"a" + std::to_string(y * 9 + x) + "\", \"tag\": \"blocks\", " +
                   "\"position\": [" + std::to_string(x * 40 - 160) + ", " +
                   std::to_string(y * 40 - 180) + "], \"trigger\": {\"size\": [24, 24]}},";
    objects += R"({"id": "runner", "position": [-160, -180], "trigger": {"size": [8, 8]}})";
    std::ofstream(dir_ + "/scenes/grid.json")
        << "{\"scene\": \"Grid\", \"objects\": [" << objects << "]}";
    std::ofstream(dir_ + "/scenes/index.json")
        << R"({"scenes": [{"name": "Grid", "file": "grid.json"}]})";
  }
  ~GridWorld() { std::filesystem::remove_all(dir_); }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// An engine over the grid world, not started.
struct GridEngine {
  explicit GridEngine(bool recordEvents = true) : engine(registry, config(recordEvents)) {}
  plat::EngineConfig config(bool recordEvents) const {
    plat::EngineConfig cfg;
    cfg.assetsDir = world.dir();
    cfg.recordEvents = recordEvents;
    return cfg;
  }
  GridWorld world;
  plat::ComponentRegistry registry;
  plat::Engine engine;
};

void BM_FrameWithOneTween(benchmark::State& state) {
  GridEngine grid(false);
  plat::Engine& e = grid.engine;
  e.start();
  plat::Object* runner = e.scene()->findById("runner");
  auto request = [&] {
    plat::TweenRequest r;
    r.target = runner;
    r.points.clear();
    for (int i = 1; i <= 6; ++i)
      r.points.push_back({float(-160 + 40 * i), float(-180 + 40 * (i % 2)), 0});
    r.speed = 125;
    r.ease = "outExpo";
    return r;
  };
  for (auto _ : state) {
    if (!e.scene()->tweens().busy()) {
      runner->setPosition({-160, -180, 0});
      e.tween(request());
    }
    e.step();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameWithOneTween);

void BM_IdleSecondSkipped(benchmark::State& state) {
  GridEngine grid;
  plat::Engine& e = grid.engine;
  e.start();
  e.step();
  for (auto _ : state) e.advance(plat::kStepsPerSecond);
  benchmark::DoNotOptimize(e.frame());
}
BENCHMARK(BM_IdleSecondSkipped);

// N objects, each the parent of the next: the load (parse included) should grow linearly.
void BM_LoadParentChain(benchmark::State& state) {
  GridEngine grid;
  std::string text = R"({"scene": "Chain", "objects": [{"id": "o0", "position": [0, 0]})";
  for (int64_t i = 1; i < state.range(0); ++i)
    text += ",{\"id\": \"o" + std::to_string(i) + "\", \"parent\": \"o" + std::to_string(i - 1) +
            "\", \"position\": [" + std::to_string(i % 100) + ", 0]}";
  text += "]}";
  // Parsed trees are kept for a few texts: a different tail every time parses afresh.
  size_t n = 0;
  for (auto _ : state) {
    auto scene = plat::loadSceneText(grid.engine, text + std::string(++n % 8, ' '), "chain.json");
    benchmark::DoNotOptimize(scene.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadParentChain)->Arg(12500)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
