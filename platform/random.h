// Die generator: std::mt19937 with a draw of our own, so both standard libraries give the same
// values.
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace plat {

// Values queued by a test or a replay; drawn before the generator, whoever draws.
struct ForcedDraws {
  std::deque<int> values;
  // Every value drawn since the last look, forced or not; a recorder reads and clears it.
  std::vector<int> drawn;
  bool keepDrawn = false;
};

class Random {
 public:
  Random() = default;
  Random(uint32_t seed, ForcedDraws* forced) : gen_(seed), seed_(seed), forced_(forced) {}

  // Uniform integer in [lo, hiExclusive); a queued forced value wins when it lies in range.
  int range(int lo, int hiExclusive);
  uint32_t seed() const { return seed_; }
  uint64_t draws() const { return draws_; }

 private:
  int draw(int lo, int hiExclusive);
  std::mt19937 gen_;
  uint32_t seed_ = 0;
  uint64_t draws_ = 0;
  ForcedDraws* forced_ = nullptr;
};

}  // namespace plat
