// Files provided in memory (how the page carries its assets) read like files on disk.
#include "platform/file_read.h"

#include <gtest/gtest.h>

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
