// Where the program finds its assets: asked for, installed beside it, or its build's source tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/asset_search.h"

namespace {

namespace fs = std::filesystem;

class AssetSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "crossboard-assets-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = fs::canonical(pattern);
  }
  void TearDown() override { fs::remove_all(root_); }

  // A file at root/rel, folders made on the way; returns its path.
  std::string file(const std::string& rel) const {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel) << "{}";
    return (root_ / rel).string();
  }
  std::string assets(const std::string& rel) const {
    file(rel + "/scenes/index.json");
    return (root_ / rel).string();
  }
  fs::path root_;
};

TEST_F(AssetSearchTest, EachPlaceInItsTurn) {
  struct Case {
    const char* what;
    bool installed, askedExists, inBuild;
    const char* asked;   // relative to root, "" for none
    const char* expect;  // relative to root, "" for none found
  };
  for (const Case& c : {
           Case{"installed beside the program", true, false, false, "", "usr/share/crossboard"},
           Case{"asked for wins over the installed copy", true, true, false, "mine", "mine"},
           Case{"asked for but missing: no other copy hides it", true, false, false, "mine", ""},
           Case{"run from its build folder", false, false, true, "", "src/assets"},
           // The build's source tree is there, but serves only a program in the build folder.
           Case{"a copy of the program alone", false, false, false, "", ""},
       }) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_);
    fs::create_directories(root_);
    app::AssetPlaces p;
    const std::string bin = c.inBuild ? "build/crossboard" : "usr/bin/crossboard";
    p.program = file(bin);
    if (c.installed) assets("usr/share/crossboard");
    if (c.askedExists) assets(c.asked);
    if (*c.asked) p.asked = (root_ / c.asked).string();
    p.buildDir = (root_ / "build").string();
    p.buildAssets = assets("src/assets");
    const std::string expect = *c.expect ? (root_ / c.expect).string() : "";
    const app::AssetSearch s = app::findAssets(p);
    EXPECT_EQ(s.found.value_or(""), expect);
    EXPECT_FALSE(s.tried.empty());
    if (!s.found) {
      const std::string why = app::missingAssets(s);
      for (const std::string& place : s.tried) EXPECT_NE(why.find(place), std::string::npos) << why;
      EXPECT_NE(why.find("--assets DIR"), std::string::npos) << why;
    }
  }
}

}  // namespace
