// The command line's window size: what parses, and what is refused with the reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace {

// Builds a command line around the size. The strings in args own the text that argv points into,
// so args must not change once the pointers are taken. The program's name fills the first place,
// as in a real argv.
bool parse(const std::string& size, app::Options& o, std::string& error) {
  std::vector<std::string> args = {"crossboard", "--window", size};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return app::parseOptions(int(argv.size()), argv.data(), o, error);
}

TEST(Options, WindowSizesParseOrAreRefused) {
  struct Case {
    const char* text;
    const char* refusal;  // nullptr: parses
    int w, h;
  };
  const char* form = "--window expects WIDTHxHEIGHT";
  const char* small = "the smallest window is 360x360";
  // A size that reads well but is below 360 on either side gets the smallest-window reason, while
  // a malformed one gets the form. 99x960 and 99999x400 count as malformed, though both are
  // numbers. Both 360 and 16384 are accepted.
  for (const Case& c :
       {Case{"540x960", nullptr, 540, 960}, Case{"360x16384", nullptr, 360, 16384},
        Case{"360x360", nullptr, 360, 360}, Case{"359x960", small, 0, 0},
        Case{"540x359", small, 0, 0}, Case{"320x240", small, 0, 0}, Case{"99x960", form, 0, 0},
        Case{"540", form, 0, 0}, Case{"x960", form, 0, 0}, Case{"540x", form, 0, 0},
        Case{"-5x9", form, 0, 0}, Case{"540x960x2", form, 0, 0}, Case{"99999x400", form, 0, 0},
        Case{" 540x960", form, 0, 0}}) {
    // Fresh options for each case, so a size parsed earlier cannot stand in for one that failed to
    // parse.
    app::Options o;
    std::string error;
    EXPECT_EQ(parse(c.text, o, error), c.refusal == nullptr) << c.text;
    if (!c.refusal) {
      EXPECT_EQ(o.windowWidth, c.w) << c.text;
      EXPECT_EQ(o.windowHeight, c.h) << c.text;
    } else {
      EXPECT_NE(error.find(c.refusal), std::string::npos) << c.text << ": " << error;
    }
  }
}

}  // namespace
