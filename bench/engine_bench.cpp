// Engine costs: one headless frame with a tween running among ~90 trigger areas, and an idle
// second skipped.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "platform/engine.h"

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

void BM_FrameWithOneTween(benchmark::State& state) {
  GridWorld world;
  plat::ComponentRegistry registry;
  plat::EngineConfig cfg;
  cfg.assetsDir = world.dir();
  cfg.recordEvents = false;
  plat::Engine e(registry, cfg);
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
  GridWorld world;
  plat::ComponentRegistry registry;
  plat::EngineConfig cfg;
  cfg.assetsDir = world.dir();
  plat::Engine e(registry, cfg);
  e.start();
  e.step();
  for (auto _ : state) e.advance(plat::kStepsPerSecond);
  benchmark::DoNotOptimize(e.frame());
}
BENCHMARK(BM_IdleSecondSkipped);

}  // namespace
