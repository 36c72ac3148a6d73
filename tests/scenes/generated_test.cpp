// The committed scene files and sound clips are exactly what tools/ generates, and the
// generators' --check notices a stale or missing file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kRoot = std::string(CROSSBOARD_TEST_DIR) + "/..";

struct ToolRun {
  int status;
  std::string err;
};

// Runs a generator from the repository root; stderr is kept so a crash is not taken for a
// detected difference.
ToolRun generator(const std::string& args, const fs::path& scratch) {
  fs::path errFile = scratch / "stderr.txt";
  std::string cmd = "cd \"" + kRoot + "\" && python3 " + args + " 2>\"" + errFile.string() + "\"";
  int status = std::system(cmd.c_str());
  std::ifstream in(errFile);
  std::stringstream ss;
  ss << in.rdbuf();
  return {status, ss.str()};
}

class Generated : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // Unique per process and test: ctest may run these side by side, from several build trees.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '-');
    scratch_ =
        fs::temp_directory_path() / ("crossboard-" + test + "-" + std::to_string(::getpid()));
    fs::remove_all(scratch_);
    fs::create_directories(scratch_ / "out");
  }
  void TearDown() override { fs::remove_all(scratch_); }
  fs::path scratch_;
};

TEST_P(Generated, CommittedFilesAreUpToDate) {
  ToolRun r = generator(std::string(GetParam()) + " --check", scratch_);
  EXPECT_EQ(r.status, 0) << GetParam() << " --check failed: " << r.err;
}

TEST_P(Generated, CheckNoticesAStaleOrMissingFile) {
  std::string dir = " --dir \"" + (scratch_ / "out").string() + "\"";
  ASSERT_EQ(generator(std::string(GetParam()) + dir, scratch_).status, 0);
  ASSERT_EQ(generator(std::string(GetParam()) + " --check" + dir, scratch_).status, 0);

  std::vector<fs::path> files;
  for (auto& e : fs::directory_iterator(scratch_ / "out")) files.push_back(e.path());
  ASSERT_GE(files.size(), 3u);
  std::sort(files.begin(), files.end());

  {  // one byte more in one file
    std::ofstream(files[0], std::ios::app | std::ios::binary) << ' ';
    ToolRun r = generator(std::string(GetParam()) + " --check" + dir, scratch_);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("out of date"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(files[0].filename().string()), std::string::npos) << r.err;
  }
  ASSERT_EQ(generator(std::string(GetParam()) + dir, scratch_).status, 0);
  {  // a file gone
    fs::remove(files[1]);
    ToolRun r = generator(std::string(GetParam()) + " --check" + dir, scratch_);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(files[1].filename().string()), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(files[1])) << "--check must not write";
  }
}

std::string toolName(const ::testing::TestParamInfo<const char*>& p) {
  return std::string(p.param).find("scenes") != std::string::npos ? "Scenes" : "Sounds";
}

INSTANTIATE_TEST_SUITE_P(Tools, Generated,
                         ::testing::Values("tools/gen_scenes.py", "tools/gen_sounds.py"), toolName);

}  // namespace
