// Files provided in memory (how the page carries its assets) read like files on disk.
#include "platform/file_read.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/engine.h"
#include "platform/registry.h"

namespace {

const std::string kDir = "/nonexistent-crossboard-provided";

TEST(FileRead, ProvidedFilesAreReadBeforeTheDiskUnderTheSameBound) {
  plat::provideFile(kDir + "/a.txt", "first");
  plat::provideFile(kDir + "/a.txt", "second");
  std::string out, error;
  ASSERT_TRUE(plat::readFile(kDir + "/a.txt", out, error)) << error;
  EXPECT_EQ(out, "second");
  EXPECT_FALSE(plat::readFile(kDir + "/a.txt", out, error, 3));
  EXPECT_NE(error.find("larger than 3 bytes"), std::string::npos) << error;
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(plat::readFile(kDir + "/b.txt", out, error)) << "not provided, not on disk";
}

// A file on disk comes in whole, whatever its size against the read's pieces, and so does one
// whose size the system gives as 0 (as /proc's files are); past the bound it is refused, empty.
TEST(FileRead, FilesOnDiskAreReadWholeUnderTheBound) {
  const std::string path =
      ::testing::TempDir() + "crossboard-file-read-" + std::to_string(::getpid());
  for (const size_t size : {size_t(0), size_t(1), size_t(8191), size_t(8192), size_t(70001)}) {
    std::string text(size, ' ');
    for (size_t i = 0; i < size; ++i) text[i] = char('a' + i % 26);
    std::ofstream(path, std::ios::binary) << text;
    std::string out = "left over", error;
    ASSERT_TRUE(plat::readFile(path, out, error)) << size << ": " << error;
    EXPECT_EQ(out, text) << size;
  }
  std::remove(path.c_str());

  std::stringstream status;
  status << std::ifstream("/proc/self/status").rdbuf();
  std::string out, error;
  ASSERT_TRUE(plat::readFile("/proc/self/status", out, error)) << error;
  EXPECT_EQ(out.substr(0, 5), status.str().substr(0, 5));
  EXPECT_GT(out.size(), 100u);
  EXPECT_FALSE(plat::readFile("/proc/self/status", out, error, 100));
  EXPECT_NE(error.find("larger than 100 bytes"), std::string::npos) << error;
  EXPECT_TRUE(out.empty());
}

TEST(FileRead, AnEngineStartsOnScenesProvidedInMemory) {
  plat::provideFile(kDir + "/scenes/index.json",
                    R"({"scenes": [{"name": "Provided", "file": "provided.json"}]})");
  plat::provideFile(kDir + "/scenes/provided.json",
                    R"({"scene": "Provided", "screen": [200, 400], "objects": [)"
                    R"({"id": "box", "position": [0, 0], "size": [10, 10]}]})");
  plat::ComponentRegistry registry;
  plat::EngineConfig cfg;
  cfg.assetsDir = kDir;
  plat::Engine engine(registry, cfg);
  engine.start();
  ASSERT_NE(engine.scene(), nullptr);
  EXPECT_EQ(engine.scene()->name(), "Provided");
  EXPECT_NE(engine.scene()->findById("box"), nullptr);
}

}  // namespace
