// The command line's window size: what parses, and what is refused with the reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace {

bool parse(const std::string& size, app::Options& o, std::string& error) {
  std::vector<std::string> args = {"crossboard", "--window", size};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return app::parseOptions(int(argv.size()), argv.data(), o, error);
}

TEST(Options, WindowSizesParseOrAreRefused) {
  struct Case {
    const char* text;
    bool ok;
    int w, h;
  };
  for (const Case& c :
       {Case{"540x960", true, 540, 960}, Case{"100x16384", true, 100, 16384},
        Case{"99x960", false, 0, 0}, Case{"540", false, 0, 0}, Case{"x960", false, 0, 0},
        Case{"540x", false, 0, 0}, Case{"-5x9", false, 0, 0}, Case{"540x960x2", false, 0, 0},
        Case{"99999x100", false, 0, 0}, Case{" 540x960", false, 0, 0}}) {
    app::Options o;
    std::string error;
    EXPECT_EQ(parse(c.text, o, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(o.windowWidth, c.w) << c.text;
      EXPECT_EQ(o.windowHeight, c.h) << c.text;
    } else {
      EXPECT_NE(error.find("--window expects WIDTHxHEIGHT"), std::string::npos) << error;
    }
  }
}

}  // namespace
