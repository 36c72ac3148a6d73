// The real game headless: whole matches through real taps per player count (the simulator), one
// engine frame of the board while a token moves, and a load of the board scene.
#include <benchmark/benchmark.h>

#include <sstream>

#include "app/driver/simulate.h"
#include "walking_board.h"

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

// One fixed step of the board while a token walks along its squares: tween, contacts with the
// squares, the token's landing callbacks. What the engine spends per animated frame.
void BM_BoardFrameDuringMove(benchmark::State& state) {
  bench::WalkingBoard b;
  size_t from = 0;
  for (auto _ : state) b.walk(from);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoardFrameDuringMove);

// Loading the board scene again, as "play again" does once per match.
void BM_BoardLoad(benchmark::State& state) {
  bench::WalkingBoard b;
  for (auto _ : state) b.engine->loadNow("Crossboard");
}
BENCHMARK(BM_BoardLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
