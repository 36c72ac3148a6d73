// Inputs the fuzzers found or that stand for faults once fixed, replayed through the targets' own
// input runners: each must run to its end, and where an .expect file sits beside it, the loader's
// refusal or the first script error must say what it holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/harness.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRegressions = fs::path(CROSSBOARD_TEST_DIR) / ".." / "fuzz" / "regressions";

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every input of a target's folder, by name; .expect files are not inputs.
std::vector<fs::path> inputs(const std::string& target) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(kRegressions / target))
    if (e.is_regular_file() && e.path().extension() != ".expect") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

void replay(const std::string& target, std::string (*runner)(const uint8_t*, size_t)) {
  const auto files = inputs(target);
  ASSERT_FALSE(files.empty()) << "no regression inputs in " << (kRegressions / target);
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    const std::string data = slurp(f);
    const std::string outcome = runner(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    fs::path expect = f;
    expect += ".expect";
    if (!fs::exists(expect)) continue;
    std::string want = slurp(expect);
    while (!want.empty() && (want.back() == '\n' || want.back() == '\r')) want.pop_back();
    EXPECT_NE(outcome.find(want), std::string::npos) << "got: " << outcome;
  }
}

TEST(FuzzRegressions, SceneInputsLoadOrAreRefusedWithTheirReason) {
  replay("scene", fuzzharness::runScene);
}

TEST(FuzzRegressions, ScriptInputsRunToTheirEnd) { replay("script", fuzzharness::runScript); }

}  // namespace
