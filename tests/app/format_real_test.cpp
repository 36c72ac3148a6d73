// The driver's number format: at most three decimals, always a decimal point, no "-0.0", the
// same text as the C library's "%.3f" rounding it replaced on the fast path, and the value the
// text reads back as.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/driver/json_out.h"

namespace {

// "%.3f" without its trailing zeros, one kept after the point.
std::string printed(double r) {
  char buf[400];  // the largest double has 309 digits before its point
  std::snprintf(buf, sizeof buf, "%.3f", r);
  std::string s = buf;
  while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
  return s;
}

std::string viaPrintf(double v) {
  double r = std::round(v * 1000.0) / 1000.0;
  if (r == 0) r = 0;
  return printed(r);
}

TEST(FormatReal, Table) {
  const std::pair<double, const char*> rows[] = {
      {0, "0.0"},
      {-0.0, "0.0"},
      {-0.0004, "0.0"},
      {0.0005, "0.001"},
      {-0.0005, "-0.001"},
      {1, "1.0"},
      {12.3, "12.3"},
      {0.125, "0.125"},
      {-7.25, "-7.25"},
      {1.9999, "2.0"},
      {123456.7894, "123456.789"},
      {std::numeric_limits<double>::infinity(), "null"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
  };
  for (auto& [v, text] : rows) EXPECT_EQ(driver::formatReal(v), text) << v;
}

TEST(FormatReal, HugeNumbersKeepEveryDigit) {
  for (double v : {1e60, -3.5e200, 1e306, std::numeric_limits<double>::max()}) {
    const std::string s = driver::formatReal(v);
    EXPECT_EQ(s.substr(s.size() - 2), ".0") << s;
    EXPECT_EQ(std::strtod(s.c_str(), nullptr), v) << s;
  }
}

// Large numbers are written without the C library: every digit, and from 2^43 to 2^53 the few
// binary places rounded to thousandths half to even, as "%.3f" rounds them.
TEST(FormatReal, LargeNumbersSameTextAsPrintf) {
  std::vector<double> values = {8796093022208.0,
                                8796093022208.0625,
                                8796093022208.0615,
                                9007199254740991.5,
                                9007199254740993.0,
                                1e60,
                                -3.5e200,
                                1e306,
                                std::ldexp(1.0, 600) + std::ldexp(1.0, 560),
                                std::numeric_limits<double>::max(),
                                -std::numeric_limits<double>::max()};
  for (double base : {std::ldexp(1.0, 43), std::ldexp(1.0, 44), std::ldexp(1.0, 52)})
    for (int k = 0; k < 4096; ++k)
      values.push_back(base + k * std::ldexp(1.0, -9) * (base / std::ldexp(1.0, 43)));
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int e = 12; e <= 300; ++e) values.push_back(unit(rng) * std::pow(10.0, e));
  for (double v : values) {
    // Past about 1e305 the thousandths overflow and the number is written as it is.
    const bool scaled = std::isfinite(v * 1000.0);
    ASSERT_EQ(driver::formatReal(v), scaled ? viaPrintf(v) : printed(v)) << v;
  }
}

TEST(FormatReal, SameTextAsPrintfAcrossMagnitudes) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int e = -6; e <= 18; ++e)
    for (int i = 0; i < 2000; ++i) {
      const double v = unit(rng) * std::pow(10.0, e);
      ASSERT_EQ(driver::formatReal(v), viaPrintf(v)) << v;
    }
  // Halves of a thousandth and screen-like coordinates, where rounding is decided.
  for (int i = -200000; i <= 200000; ++i) {
    const double v = i * 0.0005;
    ASSERT_EQ(driver::formatReal(v), viaPrintf(v)) << v;
    const float f = float(i) / 7.0f;
    ASSERT_EQ(driver::formatReal(f), viaPrintf(f)) << f;
  }
}

// Taps are placed where their script's text reads back: any differing bit moves a replay.
TEST(FormatReal, ValueIsWhatTheTextReadsBack) {
  auto same = [](double v) {
    const double read = std::strtod(driver::formatReal(v).c_str(), nullptr);
    const double value = driver::formatRealValue(v);
    return std::memcmp(&read, &value, sizeof read) == 0;
  };
  for (double v :
       {0.0, -0.0, -0.0004, 0.0005, -0.0005, 1e14, -9.99e11, 1e60, -3.5e200,
        std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
    EXPECT_TRUE(same(v)) << v;
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int e = -6; e <= 18; ++e)
    for (int i = 0; i < 2000; ++i) {
      const double v = unit(rng) * std::pow(10.0, e);
      ASSERT_TRUE(same(v)) << v;
    }
  for (int i = -200000; i <= 200000; ++i) {
    const float f = float(i) / 7.0f;
    ASSERT_TRUE(same(f)) << f;
  }
}

}  // namespace
