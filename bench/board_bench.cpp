// The real game headless: whole matches through real taps per player count (the simulator), one
// engine frame of the board while a token moves, and a load of the board scene.
#include <benchmark/benchmark.h>

#include <sstream>
#include <stdexcept>
#include <variant>

#include "app/driver/simulate.h"
#include "match/register_game.h"
#include "platform/engine.h"
#include "platform/field_table.h"

namespace {

// Matches a second on one core, as `crossboard --simulate N --players P` counts them.
void BM_Matches(benchmark::State& state) {
  driver::SimulateOptions o;
  o.players = int(state.range(0));
  o.matches = 5;
  o.assetsDir = CROSSBOARD_ASSETS_DIR;
  int64_t matches = 0, moves = 0;
  for (auto _ : state) {
    std::ostringstream out, err;
    driver::SimulateResult r = driver::simulate(o, out, err);
    if (r.failures) {
      state.SkipWithError(("simulation failed: " + err.str()).c_str());
      return;
    }
    matches += r.matches;
    moves += r.moves;
    ++o.seed;  // another set of matches each round, the same rounds every run
  }
  state.SetItemsProcessed(matches);
  state.counters["moves_per_match"] = double(moves) / double(matches);
}
BENCHMARK(BM_Matches)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// The board after the menu's four-player tap, with its red list of squares.
struct Board {
  plat::ComponentRegistry registry;
  std::unique_ptr<plat::Engine> engine;
  plat::ObjectList* redSquares = nullptr;
  plat::Object* token = nullptr;

  Board() {
    cb::registerGame(registry);
    plat::EngineConfig cfg;
    cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
    cfg.seed = 1;
    cfg.recordEvents = false;
    engine = std::make_unique<plat::Engine>(registry, cfg);
    engine->start();
    engine->press("four_player");
    engine->step();
    for (auto& f : plat::collectFields(engine->scene(), registry))
      if (f.name == "redMovementBlocks") redSquares = std::get<plat::ObjectList*>(f.ptr);
    token = engine->scene()->findById("redPlayerI");
    if (!redSquares || redSquares->size() < 8 || !token)
      throw std::runtime_error("the board scene lacks the red squares or token the bench moves");
  }

  // A six-square move from square `from` at the game's speed, eased as the game eases it.
  void move(size_t from) {
    plat::TweenRequest r;
    r.target = token;
    for (size_t i = from; i < from + 6; ++i) r.points.push_back((*redSquares)[i]->position());
    r.speed = 125;
    r.ease = "outExpo";
    token->setPosition((*redSquares)[from]->position());
    engine->tween(std::move(r));
  }
};

// One fixed step of the board while a token walks along its squares: tween, contacts with the
// squares, the token's landing callbacks. What the engine spends per animated frame.
void BM_BoardFrameDuringMove(benchmark::State& state) {
  Board b;
  size_t from = 0;
  for (auto _ : state) {
    if (!b.engine->busy()) {
      b.move(from);
      from = (from + 6) % 40;
    }
    b.engine->step();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoardFrameDuringMove);

// Loading the board scene again, as "play again" does once per match.
void BM_BoardLoad(benchmark::State& state) {
  Board b;
  for (auto _ : state) b.engine->loadNow("Crossboard");
}
BENCHMARK(BM_BoardLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
