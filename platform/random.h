// Die generator: std::mt19937 with a draw of our own, so both standard libraries give the same values.
#pragma once

#include <cstdint>
#include <deque>
#include <random>

namespace plat {

// Values queued by a test or a replay; drawn before the generator, whoever draws.
struct ForcedDraws {
  std::deque<int> values;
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
  std::mt19937 gen_;
  uint32_t seed_ = 0;
  uint64_t draws_ = 0;
  ForcedDraws* forced_ = nullptr;
};

}  // namespace plat
