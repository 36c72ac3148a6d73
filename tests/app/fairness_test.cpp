// The die is fair: whole simulated matches, each player count, at least 100,000 rolls, and a
// chi-square test of the six face counts against an even die.
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <sstream>

#include "app/driver/simulate.h"

namespace {

// Chi-square with 5 degrees of freedom: an even die exceeds 20.515 once in a thousand runs.
constexpr double kCritical = 20.515;
constexpr int64_t kRolls = 100000;

double chiSquare(const std::array<int64_t, 6>& counts) {
  const double total = double(std::accumulate(counts.begin(), counts.end(), int64_t{0}));
  const double expected = total / 6;
  double x2 = 0;
  for (int64_t n : counts) x2 += (double(n) - expected) * (double(n) - expected) / expected;
  return x2;
}

TEST(Fairness, TheStatisticTellsABiasedDieFromAnEvenOne) {
  // 100,000 rolls of a die that shows a six one roll in a hundred too seldom, and of an even one.
  EXPECT_GT(chiSquare({16867, 16867, 16867, 16867, 16867, 15665}), kCritical);
  EXPECT_LT(chiSquare({16650, 16720, 16580, 16700, 16690, 16660}), kCritical);
}

class FairDie : public ::testing::TestWithParam<int> {};

TEST_P(FairDie, FaceCountsOfWholeMatchesAreEven) {
  const int players = GetParam();
  driver::SimulateOptions o;
  o.players = players;
  o.assetsDir = CROSSBOARD_ASSETS_DIR;
  std::array<int64_t, 6> faces{};
  int64_t rolls = 0;
  // Fixed seeds, a run of matches after another until the rolls are enough.
  for (uint32_t seed = 1000u * uint32_t(players); rolls < kRolls; seed += 100) {
    o.seed = seed;
    o.matches = 50;
    std::ostringstream out, err;
    const driver::SimulateResult r = driver::simulate(o, out, err);
    ASSERT_EQ(r.failures, 0) << err.str();
    for (size_t f = 0; f < 6; ++f) faces[f] += r.faces[f];
    rolls = std::accumulate(faces.begin(), faces.end(), int64_t{0});
  }
  const double x2 = chiSquare(faces);
  EXPECT_LT(x2, kCritical) << "rolls " << rolls << ": " << faces[0] << ' ' << faces[1] << ' '
                           << faces[2] << ' ' << faces[3] << ' ' << faces[4] << ' ' << faces[5];
}

INSTANTIATE_TEST_SUITE_P(PlayerCounts, FairDie, ::testing::Values(2, 3, 4),
                         [](const auto& row) { return std::to_string(row.param) + "Players"; });

}  // namespace
