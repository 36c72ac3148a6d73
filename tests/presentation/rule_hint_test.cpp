// Rule hints: the first star landing, exact-count pass and capture of a run's first match each add
// their hint to the status line once; a second match of the run adds none.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/driver/script.h"
#include "app/driver/toolkit.h"
#include "presentation/rule_hint_script.h"

namespace {

class HintRun {
 public:
  HintRun() : game_(config()), e_(*game_) { e_.start(); }
  // Runs the lines; the status line as they leave it.
  std::string after(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    driver::ScriptRunner runner(e_, out, err, {});
    EXPECT_EQ(runner.run(in), 0) << err.str();
    return driver::buttonFor(*e_.scene(), "DiceRoll") ? status() : "";
  }
  std::string status() {
    for (const auto& o : e_.scene()->objects())
      if (o.id() == "statusText") return o.visual.text;
    return "";
  }

 private:
  static plat::EngineConfig config() {
    plat::EngineConfig cfg;
    cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
    cfg.seed = 3;
    return cfg;
  }
  driver::GameEngine game_;
  plat::Engine& e_;
};

std::string hint(cb::RuleHint h) { return cb::RuleHintScript::text(plat::Catalogue(), h); }

bool ends(const std::string& s, const std::string& tail) {
  return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0 &&
         s[s.size() - tail.size() - 1] == '\n';
}

// Red's only token on the board two squares short of its house; a 5 rolled: a pass.
const char* const kShortPass = "place redPlayerI 55\ndice 5\npress DiceRoll\nsettle\n";
// Red I three squares behind green I (red's 27th square is green's 4th), a 3 rolled.
const char* const kCapture =
    "set playerTurn \"RED\"\nplace redPlayerI 27\nplace greenPlayerI 4\ndice 3\npress DiceRoll\n"
    "wait 1\npress redPlayerI_UI\nsettle\n";
// Red's six and yard exit onto its entry square, a star.
const char* const kOntoStar =
    "set playerTurn \"RED\"\ndice 6\npress DiceRoll\nwait 1\n"
    "press redPlayerII_UI\nsettle\n";

TEST(RuleHints, EachRuleIsToldOnceInTheRunsFirstMatch) {
  HintRun r;
  r.after("press two_player\n");
  const std::string pass = r.after(kShortPass);
  EXPECT_TRUE(ends(pass, hint(cb::HINT_EXACT))) << pass;
  EXPECT_EQ(pass.find("Tip:"), pass.rfind("Tip:")) << "one hint at a time";
  EXPECT_EQ(r.after("set playerTurn \"RED\"\n" + std::string(kShortPass)).find("Tip:"),
            std::string::npos)
      << "told once";

  const std::string capture = r.after(kCapture);
  EXPECT_NE(capture.find("sent a Green token back to its yard"), std::string::npos) << capture;
  EXPECT_TRUE(ends(capture, hint(cb::HINT_CAPTURE))) << capture;

  const std::string star = r.after(kOntoStar);
  EXPECT_TRUE(ends(star, hint(cb::HINT_STAR))) << star;
  EXPECT_EQ(r.after("place redPlayerII 0\n" + std::string(kOntoStar)).find("Tip:"),
            std::string::npos);
  EXPECT_EQ(r.after(kCapture).find("Tip:"), std::string::npos);
}

TEST(RuleHints, ALaterMatchOfTheRunTellsNone) {
  HintRun r;
  r.after("press two_player\npress ExitMethod\npress yesMethod\npress two_player\n");
  for (const char* s : {kShortPass, kCapture, kOntoStar}) {
    const std::string line = r.after(s);
    EXPECT_EQ(line.find("Tip:"), std::string::npos) << line;
  }
}

TEST(RuleHints, AnOrdinaryMoveTellsNothing) {
  HintRun r;
  r.after("press two_player\nplace redPlayerI 2\n");
  const std::string moved =
      r.after("dice 3\npress DiceRoll\nwait 1\npress redPlayerI_UI\nsettle\n");
  EXPECT_EQ(moved.find("Tip:"), std::string::npos) << moved;
}

}  // namespace
