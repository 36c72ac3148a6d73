// The command line: what parses, and what is refused with the reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace {

// Parses a command line holding just the window size and returns what parseOptions returned; the
// reason for a refusal comes back in error.
bool parse(const std::string& size, app::Options& o, std::string& error) {
  std::vector<std::string> args = {"crossboard", "--window", size};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args has to be complete before this loop and
  // outlive the call.
  for (std::string& a : args) argv.push_back(a.data());
  return app::parseOptions(int(argv.size()), argv.data(), o, error);
}

TEST(Options, WindowSizesParseOrAreRefused) {
  // The w and h of a refused row are never compared, hence their zeros.
  struct Case {
    const char* text;
    const char* refusal;  // nullptr: parses
    int w, h;
  };
  const char* form = "--window expects WIDTHxHEIGHT";
  const char* small = "the smallest window is 360x360";
  // The rows sit on both sides of the limit: 360x360 parses, while 359x960 and 540x359 are each
  // one short on one side. 99x960 must be refused for its form, although 320x240, also too small,
  // gets the message about the smallest window.
  for (const Case& c :
       {Case{"540x960", nullptr, 540, 960}, Case{"360x16384", nullptr, 360, 16384},
        Case{"360x360", nullptr, 360, 360}, Case{"359x960", small, 0, 0},
        Case{"540x359", small, 0, 0}, Case{"320x240", small, 0, 0}, Case{"99x960", form, 0, 0},
        Case{"540", form, 0, 0}, Case{"x960", form, 0, 0}, Case{"540x", form, 0, 0},
        Case{"-5x9", form, 0, 0}, Case{"540x960x2", form, 0, 0}, Case{"99999x400", form, 0, 0},
        Case{" 540x960", form, 0, 0}}) {
    // Fresh options for each row, so a size accepted earlier cannot make a later row pass.
    app::Options o;
    std::string error;
    EXPECT_EQ(parse(c.text, o, error), c.refusal == nullptr) << c.text;
    if (!c.refusal) {
      EXPECT_EQ(o.windowWidth, c.w) << c.text;
      EXPECT_EQ(o.windowHeight, c.h) << c.text;
    } else {
      // The refusal is looked for inside the message, so the message may say more around it.
      EXPECT_NE(error.find(c.refusal), std::string::npos) << c.text << ": " << error;
    }
  }
}

// The arguments are taken by value, so putting the program name in front changes only this copy.
// That has to happen before the pointers are collected, because an insertion moves the strings.
bool parseLine(std::vector<std::string> args, app::Options& o, std::string& error) {
  args.insert(args.begin(), "crossboard");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return app::parseOptions(int(argv.size()), argv.data(), o, error);
}

// Each option's value is read by its own row: a value it refuses names the option, and one it
// takes lands in its field.
TEST(Options, EachOptionReadsItsValue) {
  // A refusal may be just the telling part of the message: for "6,7" it is the 7 that must be
  // named, not the whole list, and for "6,,3" the empty item between the commas. The seed
  // 4294967296 is 2^32, one more than 32 unsigned bits can hold.
  const struct {
    std::vector<std::string> args;
    const char* refusal;  // nullptr: parses
  } rows[] = {
      {{"--headless", "--script", "-", "--dice", "6,3,5"}, nullptr},
      {{"--headless", "--script", "-", "--dice", "0"},
       "--dice values must be whole numbers from 1 to 6, got \"0\""},
      {{"--headless", "--script", "-", "--dice", "6,7"}, "got \"7\""},
      {{"--headless", "--script", "-", "--dice", "6,,3"}, "got \"\""},
      {{"--headless", "--script", "-", "--seed", "4294967296"}, "--seed expects a whole number"},
      {{"--headless", "--script", "-", "--seed"}, "--seed needs a number"},
      {{"--simulate", "0"}, "--simulate expects a number of matches of at least 1"},
      {{"--simulate", "2", "--players", "5"}, "--players expects 2, 3 or 4"},
      {{"--lang", "!!"}, "--lang expects a language code"},
      {{"--headless", "--script", "-", "--record", ""},
       "--record needs a file name, got an empty one"},
      {{"-h"}, nullptr},
      {{"--help", "--version"}, nullptr},
      {{"-x"}, "unknown option \"-x\""},
      {{"--headless"}, "--headless needs --script FILE or --script -"},
  };
  for (const auto& row : rows) {
    app::Options o;
    std::string error;
    std::string line;
    for (const std::string& a : row.args) line += a + " ";
    EXPECT_EQ(parseLine(row.args, o, error), row.refusal == nullptr) << line << error;
    if (row.refusal) {
      EXPECT_NE(error.find(row.refusal), std::string::npos) << line << error;
    }
  }
  // The rows above show only that a line is accepted or refused; from here on the values are
  // checked in their fields, with several options on one line.
  app::Options o;
  std::string error;
  ASSERT_TRUE(parseLine({"--headless", "--script", "run.txt", "--dice", "6,3,5", "--seed", "9",
                         "--auto-move", "--lang", "de", "--assets", "a"},
                        o, error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script, "run.txt");
  EXPECT_EQ(o.dice, (std::vector<int>{6, 3, 5}));
  EXPECT_EQ(o.seed, 9u);
  EXPECT_TRUE(o.autoMove);
  EXPECT_EQ(o.lang, "de");
  EXPECT_EQ(o.assetsDir, "a");
  // The assignment o = {} empties the options and passes that same object on, so nothing from the
  // line before can satisfy the checks that follow.
  ASSERT_TRUE(parseLine({"--simulate", "3", "--players", "2", "--storm"}, o = {}, error)) << error;
  EXPECT_EQ(o.simulate, 3);
  EXPECT_EQ(o.players, 2);
  EXPECT_TRUE(o.storm);
  ASSERT_TRUE(parseLine({"-h"}, o = {}, error));
  EXPECT_TRUE(o.help);
}

}  // namespace
