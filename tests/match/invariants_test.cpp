// The invariant checker: each broken rule found, and whole matches played by taps holding all.
#include <random>

#include "match/support/board_fixture.h"

namespace {

using fixture::Game;
using fixture::kL;

// One way to break a sound board. The finding is only part of the expected message, so the text
// around it may change without touching the row.
struct Tamper {
  const char* what;
  std::function<void(Game&)> apply;
  const char* finding;
};

class Invariants : public ::testing::TestWithParam<Tamper> {};

// The untouched board must pass first; otherwise a finding could come from the setup and not from
// the tampering.
TEST_P(Invariants, FindTheBrokenRule) {
  Game g(4);
  ASSERT_TRUE(driver::checkInvariants(g.scene()).empty());
  GetParam().apply(g);
  const auto found = driver::checkInvariants(g.scene());
  // One change may break several rules, so the findings are joined and the wanted one may stand
  // anywhere among them.
  std::string all;
  for (const auto& f : found) all += f + "\n";
  EXPECT_NE(all.find(GetParam().finding), std::string::npos) << all;
}

// The fixture's kL is 17, so in the first row kL + 1 is reported as 18. Each row changes as little
// as it can, so that the rule it names is the one that breaks.
INSTANTIATE_TEST_SUITE_P(
    Tampered, Invariants,
    ::testing::Values(
        Tamper{"stepsPastTheHouse", [](Game& g) { g.token("redPlayerI").steps = kL + 1; },
               "redPlayerI_Steps is 18, outside 0 to 17"},
        Tamper{"unknownTurn", [](Game& g) { g.gs().playerTurn = "PURPLE"; },
               "playerTurn is \"PURPLE\""},
        Tamper{"dieValue", [](Game& g) { g.gs().selectDiceNumAnimation = 7; },
               "selectDiceNumAnimation is 7"},
        Tamper{"houseCount", [](Game& g) { g.gs().colours[cb::BLUE].houseCount = 1; },
               "totalBlueInHouse is 1, but 0"},
        Tamper{"offItsSquare",
               [](Game& g) {
                 // place sets up a token that is consistent on square 3; moving only the object to
                 // square 4 then makes steps and position disagree.
                 g.place("greenPlayerI", 3);
                 g.token("greenPlayerI").object->setPosition(g.square(cb::GREEN, 4));
               },
               "greenPlayerI has steps 3 but stands at"},
        Tamper{"wrongLanding",
               [](Game& g) {
                 // Position and steps stay right here; only the recorded landing name is changed.
                 g.place("greenPlayerI", 3);
                 g.landing("greenPlayerI") = "Ring 9";
               },
               "greenPlayerI_ColName is \"Ring 9\""},
        Tamper{"yardLanding", [](Game& g) { g.landing("yellowPlayerII") = "Star"; },
               "for a token in its yard"},
        Tamper{"highlightedWhileWaiting",
               [](Game& g) { g.token("bluePlayerIII").border->setActive(true); },
               "bluePlayerIII_Border is shown"},
        Tamper{"diceLocked",
               [](Game& g) { g.gs().DiceRollButton.object->button->interactable = false; },
               "DiceRollButton takes no taps"},
        Tamper{"finishedNotAnnounced",
               [](Game& g) {
                 // All four tokens are put home, their buttons switched off and the count set to
                 // 4, so the house itself is consistent and the hidden screen is left as the
                 // contradiction.
                 for (const char* s :
                      {"yellowPlayerI", "yellowPlayerII", "yellowPlayerIII", "yellowPlayerIV"}) {
                   g.place(s, kL);
                   g.token(s).button.object->button->enabled = false;
                 }
                 g.gs().colours[cb::YELLOW].houseCount = 4;
               },
               "yellowScreen is hidden"},
        Tamper{"wrongFrame", [](Game& g) { g.gs().colours[cb::GREEN].frame->setActive(true); },
               "frameGreen is shown on another colour's turn"}),
    [](const auto& row) { return std::string(row.param.what); });

// Whole matches through taps: the dice button, then a random highlighted token.
class WholeMatch : public ::testing::TestWithParam<int> {};

// Plays until the turn reads "NONE", collecting broken rules on the way. The findings are reported
// after the loop, so one failure does not cut the match short.
TEST_P(WholeMatch, HoldsEveryInvariantAtEveryHandOver) {
  const int players = GetParam();
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    Game g(players);
    // Both the die values and the choice of token come from this generator, so a seed that fails
    // can be replayed.
    std::mt19937 pick(seed);
    std::vector<std::string> broken;
    int handOvers = 0;
    // Declared after the list and the counter it captures by reference, so they outlive it.
    driver::HandOverWatch watch([&](const plat::Scene&, const std::vector<std::string>& found) {
      ++handOvers;
      for (auto& f : found) broken.push_back(f);
    });
    // The remainder 0 to 5 plus 1 gives a die value of 1 to 6.
    for (int i = 0; i < 50; ++i) g.engine().forcedDraws().values.push_back(int(pick() % 6) + 1);
    int taps = 0;
    // The cap turns a match that never ends into a failed expectation on the turn below, not a
    // hang.
    while (g.gs().playerTurn != "NONE" && taps < 20000) {
      // Tops up the queue once the first 50 values are used, so that every roll of the match is a
      // forced one.
      if (g.engine().forcedDraws().values.empty())
        g.engine().forcedDraws().values.push_back(int(pick() % 6) + 1);
      // The die must take taps at the top of each round: either the last roll passed, or the
      // chosen token has arrived and the hand-over re-armed it.
      ASSERT_EQ(g.press("DiceRoll"), plat::Engine::TapResult::Delivered);
      // Lets the roll finish before the buttons are read, since the offer depends on its value.
      g.settle();
      std::vector<std::string> offered;
      for (int t = 0; t < cb::kTokenNb; ++t)
        if (g.gs().tokens[t].button.object->button->takesTaps())
          offered.push_back(cb::tokenNames()[t].handler);
      // Nothing offered means that the roll passed by itself. The check also keeps the remainder
      // below from dividing by zero.
      if (!offered.empty()) {
        g.press(offered[pick() % offered.size()]);
        g.settle();
      }
      ++taps;
    }
    EXPECT_EQ(g.gs().playerTurn, "NONE") << "seed " << seed;
    EXPECT_TRUE(g.gs().gameCompletedScreen->activeSelf());
    // Shows that the watch was really called; without hand-overs the list of broken rules would be
    // empty for no good reason.
    EXPECT_GT(handOvers, 20);
    for (auto& b : broken) ADD_FAILURE() << "seed " << seed << ": " << b;
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, WholeMatch, ::testing::Values(2, 3, 4),
                         [](const auto& row) { return "players" + std::to_string(row.param); });

}  // namespace
