// Tap storms in process: on the project's board they complete every match with no failure and
// replay the same from the same seed; on a board whose token button is bound crosswise (the
// game locks one object, the finger taps another) they catch the second move.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/driver/storm.h"

namespace {

namespace fs = std::filesystem;

driver::SimulateOptions options(int matches, int players, uint32_t seed) {
  driver::SimulateOptions o;
  o.matches = matches;
  o.players = players;
  o.seed = seed;
  o.assetsDir = CROSSBOARD_ASSETS_DIR;
  o.failureDir = fs::temp_directory_path().string();
  return o;
}

// The summary without its rate, which is the only part that may differ between two runs.
std::string withoutRate(const std::string& line) {
  auto at = line.find(", matches a second");
  auto end = line.find(", invariant failures");
  return line.substr(0, at) + line.substr(end);
}

// With the aid on, its taps are the replay's own: the script's first lines switch it on.
TEST(Storm, EveryPlayerCountCompletesItsMatchesUnderTapsAtEveryMoment) {
  for (bool aid : {false, true})
    for (int players : {2, 3, 4}) {
      SCOPED_TRACE(std::to_string(players) + (aid ? " players, --auto-move" : " players"));
      std::ostringstream out, err;
      driver::SimulateOptions o = options(3, players, 40);
      o.autoMove = aid;
      const driver::StormResult r = driver::storm(o, out, err);
      EXPECT_EQ(r.failures, 0) << err.str();
      EXPECT_EQ(r.storms, 3);
      EXPECT_EQ(r.completed, 3) << out.str();
      // The storm reached every moment it is there for.
      EXPECT_GT(r.atPause, 0);
      EXPECT_GT(r.atMove, 0);
      EXPECT_GT(r.atDialog, 0);
      EXPECT_GT(r.atLoad, 0);
      EXPECT_GT(r.sameFrame, 0);
      EXPECT_GT(r.ignored, 0);
      EXPECT_GT(r.menuTrips, 0);
      EXPECT_EQ(out.str().rfind(
                    "storm: matches 3, completed 3, players " + std::to_string(players) + ", ", 0),
                0u)
          << out.str();
    }
}

// The rules screen is one tap away on the menu: a storm that opens it at once (this seed
// presses "showRules" in its first frame) comes back and plays its match.
TEST(Storm, AStormThatOpensTheRulesComesBackToPlay) {
  std::ostringstream out, err;
  const driver::StormResult r = driver::storm(options(1, 4, 798243351), out, err);
  EXPECT_EQ(r.failures, 0) << err.str();
  EXPECT_EQ(r.completed, 1) << out.str();
}

// A stray tap on the menu's language control opens the languages: the player goes back from
// them, whatever the chaos picked there.
TEST(Storm, AStormThatOpensTheLanguagesComesBackToPlay) {
  std::ostringstream out, err;
  const driver::StormResult r = driver::storm(options(1, 2, 3006), out, err);
  EXPECT_EQ(r.failures, 0) << err.str();
  EXPECT_EQ(r.completed, 1) << out.str();
}

TEST(Storm, TheSameSeedStormsTheSameWay) {
  std::ostringstream a, b, err;
  driver::storm(options(2, 4, 9), a, err);
  driver::storm(options(2, 4, 9), b, err);
  EXPECT_EQ(withoutRate(a.str()), withoutRate(b.str()));
  std::ostringstream c;
  driver::storm(options(2, 4, 10), c, err);
  EXPECT_NE(withoutRate(a.str()), withoutRate(c.str()));
}

TEST(Storm, ABoardThatLocksTheWrongButtonLetsASecondMoveThroughAndIsCaught) {
  std::string pattern = (fs::temp_directory_path() / "crossboard-storm-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  fs::copy(CROSSBOARD_ASSETS_DIR, dir / "assets", fs::copy_options::recursive);
  const fs::path board = dir / "assets" / "scenes" / "crossboard.json";
  nlohmann::json j = nlohmann::json::parse(std::ifstream(board));
  // The game locks and unlocks "decoy"; red I's own button takes taps all along.
  j["objects"].push_back(
      {{"id", "decoy"},
       {"position", {0, -1000}},
       {"size", {10, 10}},
       {"button", {{"operation", "GameScript.redPlayerI_UI"}, {"interactable", false}}}});
  for (auto& o : j["objects"]) {
    if (o["id"] == "redPlayerI") o["button"]["interactable"] = true;
    if (o.contains("components"))
      for (auto& c : o["components"])
        if (c["type"] == "GameScript") c["fields"]["RedPlayerI_Button"] = "decoy";
  }
  std::ofstream(board) << j.dump();

  auto o = options(2, 4, 1);
  o.assetsDir = (dir / "assets").string();
  o.failureDir = dir.string();
  std::ostringstream out, err;
  const driver::StormResult r = driver::storm(o, out, err);
  EXPECT_EQ(r.failures, 2) << err.str();
  EXPECT_EQ(r.completed, 0);
  const std::string e = err.str();
  EXPECT_NE(e.find("storm 1 (seed 1) failed: frame "), std::string::npos) << e;
  EXPECT_TRUE(e.find("tweens pending at once") != std::string::npos ||
              e.find("a second move in one turn") != std::string::npos)
      << e;
  EXPECT_NE(e.find("replay: crossboard --simulate 1 --storm --players 4 --seed 1"),
            std::string::npos)
      << e;
  // A file of this run's own, named where the failure is told, that replays with no option.
  fs::path script;
  for (auto& f : fs::directory_iterator(dir))
    if (f.path().filename().string().rfind("crossboard-storm-failure-1-", 0) == 0) script = f;
  ASSERT_FALSE(script.empty());
  EXPECT_EQ(script.extension(), ".txt");
  EXPECT_NE(e.find("script: crossboard --headless --script " + script.string() + "\n"),
            std::string::npos)
      << e;
  std::ifstream in(script);
  std::string first, seed;
  std::getline(in, first);
  EXPECT_EQ(first.rfind("# storm seed 1;", 0), 0u) << first;
  std::getline(in, seed);
  std::getline(in, seed);
  EXPECT_EQ(seed, "seed 1");
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
