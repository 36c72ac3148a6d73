// Whole matches played headless through real taps, with the rules' invariants checked.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace driver {

struct SimulateOptions {
  int matches = 1;
  int players = 4;
  uint32_t seed = 1;
  std::string assetsDir;
  bool autoMove = false;   // the lone-move aid plays lone choices; the simulator taps the rest
  std::string failureDir;  // where a failing run's replay script goes; empty: TMPDIR, else /tmp
};

struct SimulateResult {
  int matches = 0;
  int64_t moves = 0;
  int64_t captures = 0;
  int64_t taps = 0;      // the simulator's own taps in the matches (dice and tokens), not the aid's
  int64_t loneTaps = 0;  // of those, taps on a token that was the only one that could move
  int failures = 0;
  bool badScene = false;  // refused scene data: the run stopped before it began
  double seconds = 0;
  std::array<int64_t, 6> faces{};  // how often each value came up, 1 to 6
};

// Prints the summary line on out, failures with their seed and replay script on err.
SimulateResult simulate(const SimulateOptions& options, std::ostream& out, std::ostream& err);

}  // namespace driver
