// MatchView on the real board: the colours in play, what a value would do to a token before it
// moves (and that the move then does it), and the record of the last hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/driver/script.h"
#include "app/register_game.h"
#include "match/match_view.h"
#include "platform/engine.h"

namespace {

using cb::Colour;
using cb::Move;

// The assets path comes from the build as a macro. The seed is fixed, so draws that a script does
// not force do not vary between runs.
plat::EngineConfig config() {
  plat::EngineConfig cfg;
  cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
  cfg.seed = 3;
  return cfg;
}

// One engine with the real assets, driven by script text. It starts on the menu, so a test must
// press a player-count button before it asks for a view.
class Board {
 public:
  // The comma expression registers the game's components first and then yields the registry, so
  // the engine is built with a filled one.
  Board() : engine_((app::registerGame(registry_), registry_), config()) { engine_.start(); }
  // Runs script lines; the test fails on a bad line.
  void run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    driver::ScriptRunner runner(engine_, out, err, {});
    // ASSERT_EQ returns only from run; the calling test goes on, already marked as failed.
    ASSERT_EQ(runner.run(in), 0) << err.str();
  }
  cb::MatchView view() {
    std::optional<cb::MatchView> v = cb::findMatch(*engine_.scene());
    // A function that returns a value cannot use ASSERT, so a missing match is thrown, which ends
    // the test with the scene's name in the message.
    if (!v) throw std::runtime_error("no match on " + engine_.scene()->name());
    return *v;
  }
  plat::Engine& engine() { return engine_; }

 private:
  // Must stay above engine_: members are built in the order of declaration, and the engine's
  // initialiser uses the registry.
  plat::ComponentRegistry registry_;
  plat::Engine engine_;
};

int token(Colour c, int numeral) { return cb::tokenOf(c, numeral); }

TEST(MatchView, TheColoursInPlayInTurnOrder) {
  struct Row {
    const char* menu;
    std::vector<Colour> colours;
    Colour first;
  };
  // The list gives the order of turns, not who begins: with three players it starts at red, yet
  // yellow moves first.
  const Row rows[] = {{"two_player", {cb::RED, cb::GREEN}, cb::RED},
                      {"three_player", {cb::RED, cb::BLUE, cb::YELLOW}, cb::YELLOW},
                      {"four_player", {cb::RED, cb::BLUE, cb::GREEN, cb::YELLOW}, cb::RED}};
  for (const Row& row : rows) {
    Board b;
    b.run(std::string("press ") + row.menu + "\n");
    const cb::MatchView v = b.view();
    const cb::ColourList l = v.colours();
    // Comparing whole vectors checks the order too; the loop below also asks about the colours
    // that do not play.
    EXPECT_EQ(std::vector<Colour>(l.begin(), l.end()), row.colours) << row.menu;
    for (int c = 0; c < cb::COLOUR_NB; ++c)
      EXPECT_EQ(v.inPlay(Colour(c)), l.contains(Colour(c))) << row.menu << " colour " << c;
    EXPECT_EQ(v.turn(), row.first) << row.menu;
    EXPECT_FALSE(v.over());
    EXPECT_TRUE(v.mayRoll());
  }
}

// What a value would do, asked before the move, for the colour to move.
struct Case {
  const char* name;
  const char* menu;
  const char* setup;  // place lines
  Colour colour;
  int value;
  Move move;
  // Steps after the move. For a refused value it is where the token already stands: 55 for TooFar,
  // 57 for InHouse, 0 for NeedsSix.
  int target;
  bool star;
  // Compared in order with the outcome, so a row must list the tokens as the rules visit them.
  std::vector<int> sendsHome;
};

const std::vector<Case> kCases = {
    {"YardExitOnAStar", "four_player", "", cb::RED, 6, Move::LeavesYard, 1, true, {}},
    {"YardNeedsASix", "four_player", "", cb::RED, 3, Move::NeedsSix, 0, false, {}},
    {"AlongTheTrack",
     "four_player",
     "place redPlayerI 10\n",
     cb::RED,
     3,
     Move::Moves,
     13,
     false,
     {}},
    {"OntoAStarNoCapture",
     "four_player",
     "place redPlayerI 6\nplace bluePlayerI 48\n",
     cb::RED,
     3,
     Move::Moves,
     9,
     true,
     {}},
    {"CapturesOne",
     "four_player",
     "place redPlayerI 17\nplace bluePlayerI 7\n",
     cb::RED,
     3,
     Move::Moves,
     20,
     false,
     {token(cb::BLUE, 0)}},
    {"CapturesTwoColoursInTurnOrder",
     "four_player",
     "place redPlayerI 17\nplace bluePlayerII 7\nplace greenPlayerIV 46\nplace greenPlayerI 46\n",
     cb::RED,
     3,
     Move::Moves,
     20,
     false,
     {token(cb::BLUE, 1), token(cb::GREEN, 0), token(cb::GREEN, 3)}},
    {"NoCaptureOfAColourNotInPlay",
     "two_player",
     "place redPlayerI 17\nplace bluePlayerI 7\n",
     cb::RED,
     3,
     Move::Moves,
     20,
     false,
     {}},
    {"ThreePlayersBothOthers",
     "three_player",
     "place yellowPlayerI 20\nplace redPlayerI 10\nplace bluePlayerI 49\n",
     cb::YELLOW,
     3,
     Move::Moves,
     23,
     false,
     {token(cb::RED, 0), token(cb::BLUE, 0)}},
    {"IntoTheHouse",
     "four_player",
     "place redPlayerI 55\n",
     cb::RED,
     2,
     Move::IntoHouse,
     57,
     false,
     {}},
    {"TooFarForTheHouse",
     "four_player",
     "place redPlayerI 55\n",
     cb::RED,
     3,
     Move::TooFar,
     55,
     false,
     {}},
    {"AlreadyHome",
     "four_player",
     "place redPlayerI 57\n",
     cb::RED,
     1,
     Move::InHouse,
     57,
     false,
     {}},
};

// Asks for the outcome first, then plays the same value with the same token and compares. The
// colour of each row must be the one that begins under its menu, since no turn is set here.
TEST(MatchView, OutcomeOfEachValueBeforeTheMoveAndTheMoveDoesIt) {
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    // A new board for each row, so tokens placed for one case cannot be captured in the next.
    Board b;
    b.run(std::string("press ") + k.menu + "\n" + k.setup);
    // The view reads the board at the time of each call, so this one, made before the move, also
    // shows the result after it.
    const cb::MatchView v = b.view();
    const int t = token(k.colour, 0);
    const cb::MoveOutcome o = v.outcome(t, k.value);
    EXPECT_EQ(int(o.move), int(k.move));
    EXPECT_EQ(o.target, k.target);
    EXPECT_EQ(o.star, k.star);
    EXPECT_EQ(o.sendsHome, k.sendsHome);
    // A refused value ends the case here: there is no move to play and compare.
    if (!cb::mayMove(k.move)) continue;
    // The rules do what the outcome said: the target reached, the tokens sent home.
    const std::string lower(cb::kColourLower[k.colour]);
    // The wait lets the roll end and the token become tappable; settle then runs the move through
    // to its hand-over, where the record is written.
    b.run("dice " + std::to_string(k.value) + "\npress DiceRoll\nwait 1\npress " + lower +
          "PlayerI_UI\nsettle\n");
    EXPECT_EQ(v.steps(t), k.target);
    std::vector<int> home = v.lastHandOver().sentHome;
    // Both lists are sorted because only which tokens went home matters here; the order was
    // already checked on the outcome.
    std::sort(home.begin(), home.end());
    std::vector<int> said = k.sendsHome;
    std::sort(said.begin(), said.end());
    EXPECT_EQ(home, said);
  }
}

// Follows one view through three hand-overs: a pass, a colour's last token going home, and an
// ordinary yard exit.
TEST(MatchView, TheLastHandOverPassMoverFinish) {
  Board b;
  // Red has no token out, so the 4 passes: one hand-over, no mover, and blue to move.
  b.run("press four_player\ndice 4\npress DiceRoll\nwait 1\n");
  cb::MatchView v = b.view();
  EXPECT_EQ(v.lastHandOver().count, 1);
  EXPECT_TRUE(v.lastHandOver().passed);
  EXPECT_EQ(v.turn(), cb::BLUE);
  EXPECT_FALSE(v.lastMover());

  // Blue's last token walks home; it finishes, and the record says so once.
  b.run(
      "place bluePlayerI 56\nplace bluePlayerII 57\nplace bluePlayerIII 57\nplace bluePlayerIV 57\n"
      "set totalBlueInHouse 3\ndice 1\npress DiceRoll\nwait 1\n");
  EXPECT_TRUE(v.offered(token(cb::BLUE, 0)));
  EXPECT_FALSE(v.offered(token(cb::BLUE, 1)));
  // Between the roll and the hand-over the value stays readable and the die is locked; the
  // hand-over brings rolled back to 0.
  EXPECT_EQ(v.rolled(), 1);
  EXPECT_FALSE(v.mayRoll());
  b.run("press bluePlayerI_UI\nsettle\n");
  EXPECT_EQ(v.lastHandOver().count, 2);
  EXPECT_FALSE(v.lastHandOver().passed);
  EXPECT_EQ(v.lastHandOver().finished, std::vector<Colour>{cb::BLUE});
  EXPECT_TRUE(v.finished(cb::BLUE));
  EXPECT_EQ(v.houseCount(cb::BLUE), 4);
  EXPECT_EQ(v.rolled(), 0);

  // Green moves: the mover is known, and blue is not finished again.
  b.run("dice 6\npress DiceRoll\nwait 1\npress greenPlayerII_UI\nsettle\n");
  EXPECT_EQ(v.lastMover(), token(cb::GREEN, 1));
  // The record covers one hand-over only. Blue finished in the one before, so it is not listed
  // here.
  EXPECT_TRUE(v.lastHandOver().finished.empty());
  EXPECT_TRUE(v.lastHandOver().sentHome.empty());
}

// The places are the hand-overs' record of who finished, in the order they finished, and once the
// match is over whoever is left, in turn order.
TEST(MatchView, PlacesFollowTheRecordOfWhoFinished) {
  const struct {
    int players;
    std::vector<Colour> finishers;            // each made to finish in its own turn, in this order
    std::vector<std::vector<Colour>> places;  // after each
  } rows[] = {
      {2, {cb::GREEN}, {{cb::GREEN, cb::RED}}},
      {3, {cb::BLUE, cb::RED}, {{cb::BLUE}, {cb::BLUE, cb::RED, cb::YELLOW}}},
      {3, {cb::YELLOW, cb::BLUE}, {{cb::YELLOW}, {cb::YELLOW, cb::BLUE, cb::RED}}},
      {4,
       {cb::YELLOW, cb::GREEN, cb::RED},
       {{cb::YELLOW}, {cb::YELLOW, cb::GREEN}, {cb::YELLOW, cb::GREEN, cb::RED, cb::BLUE}}},
  };
  const char* const counts[] = {"", "", "two_player", "three_player", "four_player"};
  for (const auto& row : rows) {
    Board b;
    b.run(std::string("press ") + counts[row.players] + "\n");
    const cb::MatchView v = b.view();
    EXPECT_TRUE(v.places().empty());
    for (size_t i = 0; i < row.finishers.size(); ++i) {
      const Colour c = row.finishers[i];
      const int L = v.length(c);
      std::string s = "set playerTurn \"" + std::string(cb::kColourIds[c]) + "\"\n";
      for (int t : cb::tokensOf(c))
        s += "place " + cb::tokenNames()[size_t(t)].object + " " +
             std::to_string(t == token(c, 0) ? L - 1 : L) + "\n";
      s += "set total" + std::string(cb::kColourTitle[c]) + "InHouse 3\ndice 1\npress DiceRoll\n" +
           "wait 1\npress " + cb::tokenNames()[size_t(token(c, 0))].handler + "\nsettle\n";
      b.run(s);
      EXPECT_EQ(v.places(), row.places[i]) << row.players << " players, finisher " << i;
      EXPECT_EQ(v.over(), i + 1 == row.finishers.size());
    }
  }
}

// A roll's pause is pending until its offer, 0.8 s after the roll, and only then.
TEST(MatchView, TheOfferFrameIsKnownFromTheRollToTheOffer) {
  Board b;
  b.run("press four_player\n");
  const cb::MatchView v = b.view();
  EXPECT_FALSE(v.offerFrame());
  b.run("dice 6\npress DiceRoll\n");
  const int64_t rolledAt = b.engine().frame() - 1;  // the press took its frame
  EXPECT_EQ(v.offerFrame(), rolledAt + 24);
  b.run("wait 0.5\n");
  EXPECT_EQ(v.offerFrame(), rolledAt + 24);
  b.run("wait 0.5\n");
  EXPECT_FALSE(v.offerFrame()) << "offered";
  EXPECT_TRUE(v.offered(token(cb::RED, 0)));
}

// Only the rules' own end of a match is the end: a turn no colour holds is not.
TEST(MatchView, OverOnlyWhenTheRulesEndedIt) {
  Board b;
  b.run("press four_player\nset playerTurn \"PURPLE\"\n");
  const cb::MatchView v = b.view();
  EXPECT_FALSE(v.turn());
  EXPECT_FALSE(v.over());
  b.run("set playerTurn \"NONE\"\n");
  EXPECT_FALSE(v.turn());
  EXPECT_TRUE(v.over());
}

// Nothing is pressed, so the engine is still on its first scene, where findMatch gives an empty
// optional.
TEST(MatchView, NoMatchOnTheMenu) {
  Board b;
  EXPECT_FALSE(cb::findMatch(*b.engine().scene()).has_value());
}

}  // namespace
