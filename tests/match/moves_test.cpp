// Move tests: yard exit, ordinary, house and overshoot moves, checked through real tweens.
#include <cmath>

#include "match/support/board_fixture.h"

namespace {

using fixture::Game;
using fixture::kL;

// Checks moves in two stages: what a tap settles at once, such as steps, turn, logs and the
// pending tween, and what holds once the token has arrived. Most tests place tokens, then roll or
// write the die value straight into the game state, then press a token's button. pendingTween
// gives the first running tween, or null when nothing moves, so it is read before more frames
// pass. expectArrival then steps the engine itself, and settle afterwards lets the exact end state
// be compared. Clearing the events just before a tap keeps earlier sounds and logs out of the
// checks.
const plat::Tween* pendingTween(Game& g) {
  const auto& ts = g.scene().tweens().tweens();
  return ts.empty() ? nullptr : &ts.front();
}

// What a player sees of a move just tapped (the tap took one frame): the token walks from `from`
// through the squares at about 125 units a second (the straight lines between them are the floor
// of its curve), and the turn is handed over when it stands on the last.
void expectArrival(Game& g, const std::string& token, plat::Vec3 from,
                   const std::vector<plat::Vec3>& squares) {
  double length = 0;
  // `at` trails one square behind `p`, so each pass adds one straight segment, the first from the
  // starting position.
  for (plat::Vec3 at = from; const plat::Vec3& p : squares) {
    length += std::hypot(p.x - at.x, p.y - at.y, p.z - at.z);
    at = p;
  }
  // Units become seconds, then frames: 120 units are 0.96 s, which is 28.8 frames at 30 steps a
  // second.
  const double promised = length / 125 * plat::kStepsPerSecond;
  const plat::Object& die = *g.gs().DiceRollButton.object;
  // This must be checked before any further step, since it shows that the tap did not jump the
  // token to its goal.
  EXPECT_FALSE(fixture::near(g.token(token).object->position(), squares.back()))
      << token << " is there at once";
  // The count starts at 1 for the frame the tap took. The die becoming interactable marks the
  // hand-over, and the cap of 300 frames ends the loop if that never comes.
  int64_t frames = 1;
  for (; !die.button->interactable && frames < 30 * 10; ++frames) g.engine().step();
  // One frame of slack below, a tenth plus two frames above, because the curve may be longer than
  // its straight lines. For 28.8 promised frames, 28 to 33 pass.
  EXPECT_GE(double(frames), promised - 1) << token;
  EXPECT_LE(double(frames), promised * 1.1 + 2) << token;
  EXPECT_TRUE(fixture::near(g.token(token).object->position(), squares.back())) << token;
}

TEST(Moves, ASixBringsAYardTokenToTheFirstSquareInAStraightLine) {
  Game g(4);
  g.roll(6);
  g.clearEvents();
  g.press("redPlayerIII_UI");
  EXPECT_EQ(g.sounds().front(), "playerAudioSource");
  // Steps and turn are final right after the tap, while the token still stands in its yard. The
  // six is what keeps the turn with red.
  EXPECT_EQ(g.token("redPlayerIII").steps, 1);
  EXPECT_EQ(g.gs().playerTurn, "RED");
  EXPECT_EQ(g.gs().currentPlayerName, "RED PLAYER III");
  // One tap withdraws the whole offer, so a second token cannot be moved with the same roll.
  for (int k = 0; k < 4; ++k) {
    EXPECT_FALSE(g.gs().tokens[size_t(k)].border->activeSelf());
    EXPECT_FALSE(g.gs().tokens[size_t(k)].button.object->button->interactable);
  }
  const plat::Tween* t = pendingTween(g);
  ASSERT_NE(t, nullptr);
  // The rolled value stays while the token walks and goes back to 0 on arrival.
  EXPECT_EQ(g.gs().selectDiceNumAnimation, 6);
  expectArrival(g, "redPlayerIII", g.token("redPlayerIII").yardPos, {g.square(cb::RED, 1)});
  g.settle();
  EXPECT_EQ(g.token("redPlayerIII").object->position(), g.square(cb::RED, 1));
  EXPECT_EQ(g.landing("redPlayerIII"), "Star");
  EXPECT_EQ(g.gs().selectDiceNumAnimation, 0);
  EXPECT_TRUE(g.gs().DiceRollButton.object->button->interactable);
  EXPECT_EQ(g.gs().currentPlayer, "Star");
}

// A start, a die value, and the turn expected right after the tap: only a six leaves it with red,
// otherwise blue follows in a game of four.
struct MoveCase {
  int from;
  int value;
  const char* turnAfter;
};

class OrdinaryMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(OrdinaryMove, WalksTheListEntriesAfterItsSquare) {
  const MoveCase& k = GetParam();
  Game g(4);
  g.place("redPlayerII", k.from);
  g.roll(k.value);
  g.press("redPlayerII_UI");
  std::vector<plat::Vec3> route;
  // The route leaves out the square the token stands on: from 3 by 2 gives squares 4 and 5.
  for (int i = k.from; i < k.from + k.value; ++i) route.push_back(g.square(cb::RED, i + 1));
  const plat::Tween* t = pendingTween(g);
  ASSERT_NE(t, nullptr);
  // A walk over several squares uses the path form, a single square does not.
  EXPECT_EQ(t->pathForm, k.value > 1);
  EXPECT_EQ(g.gs().playerTurn, k.turnAfter);  // settled before the token arrives
  EXPECT_EQ(g.gs().currentPlayerName, "RED PLAYER II");
  expectArrival(g, "redPlayerII", g.square(cb::RED, k.from), route);
  g.settle();
  const int to = k.from + k.value;
  EXPECT_EQ(g.token("redPlayerII").steps, to);
  EXPECT_TRUE(fixture::near(g.token("redPlayerII").object->position(), g.square(cb::RED, to)));
  // Steps count from 1 and blocks from 0, so a token with 5 steps stands on blocks[4].
  EXPECT_EQ(g.landing("redPlayerII"), g.gs().colours[cb::RED].blocks[size_t(to - 1)]->name);
  EXPECT_EQ(g.gs().currentPlayer, g.landing("redPlayerII"));
  EXPECT_TRUE(driver::checkInvariants(g.scene()).empty());
}

// Each die value from 1 to 6 occurs. The last row ends at kL - 1, one short of the house, so it is
// still an ordinary move.
INSTANTIATE_TEST_SUITE_P(Values, OrdinaryMove,
                         ::testing::Values(MoveCase{3, 1, "BLUE"}, MoveCase{3, 2, "BLUE"},
                                           MoveCase{1, 3, "BLUE"}, MoveCase{5, 4, "BLUE"},
                                           MoveCase{2, 5, "BLUE"}, MoveCase{1, 6, "RED"},
                                           MoveCase{kL - 7, 6, "RED"}),
                         [](const auto& row) {
                           // Test names must be unique within the suite, and the value alone would
                           // repeat for the two sixes.
                           return "from" + std::to_string(row.param.from) + "by" +
                                  std::to_string(row.param.value);
                         });

// In each row from plus value is exactly kL, the step count of a token in the house.
struct HouseCase {
  int from;
  int value;
};

class HouseMove : public ::testing::TestWithParam<HouseCase> {};

TEST_P(HouseMove, EntersWithTheExactValueAndKeepsTheTurn) {
  const HouseCase& k = GetParam();
  Game g(4);
  g.place("bluePlayerI", 2);
  g.gs().currentPlayerName = "BLUE PLAYER I";  // the last mover, on a square of its own
  // A game of four starts with red, so the turn is written by hand before green's roll.
  g.place("greenPlayerIV", k.from);
  g.gs().playerTurn = "GREEN";
  g.roll(k.value);
  g.clearEvents();
  g.press("greenPlayerIV_UI");
  EXPECT_EQ(g.token("greenPlayerIV").steps, kL);
  // The house count rises at the tap, before the token has walked in.
  EXPECT_EQ(g.gs().colours[cb::GREEN].houseCount, 1);
  EXPECT_EQ(g.gs().playerTurn, "GREEN");
  EXPECT_EQ(g.gs().currentPlayerName, "BLUE PLAYER I");  // a house move does not write it
  EXPECT_EQ(g.logs().back(), "Cool !!");
  const plat::Button& b = *g.token("greenPlayerIV").button.object->button;
  EXPECT_FALSE(b.enabled);
  EXPECT_TRUE(g.token("greenPlayerIV").object->activeSelf());
  const plat::Tween* t = pendingTween(g);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->pathForm, k.value > 1);
  // One point for each square walked, the last being the house: kL - 2 by 2 gives two points.
  EXPECT_EQ(t->request.points.size(), size_t(k.value));
  EXPECT_EQ(t->request.points.back(), g.square(cb::GREEN, kL));
  g.settle();
  EXPECT_EQ(g.landing("greenPlayerIV"), "Green House");
  EXPECT_EQ(g.gs().playerTurn, "GREEN");
  // Switched off for good: a later highlight cannot make it tappable.
  g.token("greenPlayerIV").button.object->button->interactable = true;
  EXPECT_EQ(g.press("greenPlayerIV_UI"), plat::Engine::TapResult::Ignored);
}

// The values 1 and 2 show that entering the house keeps the turn without a six.
INSTANTIATE_TEST_SUITE_P(Values, HouseMove,
                         ::testing::Values(HouseCase{kL - 2, 2}, HouseCase{kL - 1, 1},
                                           HouseCase{kL - 6, 6}),
                         [](const auto& row) { return "by" + std::to_string(row.param.value); });

// Taps the rules never offer: the handler still runs when a test lets the tap through, says what
// the token needs and leaves the board as the tap left it, whatever the other tokens hold.
struct OvershootCase {
  // Steps plus value passes kL in each row. A sibling at 0 is in its yard, one at kL is home.
  int steps;
  int value;
  std::array<int, 3> siblings;  // red II, III, IV
};

class Overshoot : public ::testing::TestWithParam<OvershootCase> {};

TEST_P(Overshoot, LogsWhatIsNeededAndTheTokenStays) {
  const OvershootCase& k = GetParam();
  Game g(4);
  g.place("redPlayerI", k.steps);
  const char* sib[] = {"redPlayerII", "redPlayerIII", "redPlayerIV"};
  for (int i = 0; i < 3; ++i) g.place(sib[i], k.siblings[size_t(i)]);
  // The state after a roll is built by hand, with the value set and the die locked, because a real
  // roll would not offer this token.
  g.gs().selectDiceNumAnimation = k.value;
  g.gs().DiceRollButton.object->button->interactable = false;
  g.unlock("redPlayerI");
  g.clearEvents();
  g.press("redPlayerI_UI");
  // Comparing the whole list also proves that nothing else was logged. A token at kL - 2 needs 2,
  // and one already at kL needs 0.
  EXPECT_EQ(g.logs(), std::vector<std::string>{"You need " + std::to_string(kL - k.steps) +
                                               " to enter into the house."});
  EXPECT_EQ(g.token("redPlayerI").steps, k.steps);
  EXPECT_TRUE(g.scene().tweens().tweens().empty());
  EXPECT_EQ(g.gs().playerTurn, "RED");
  EXPECT_EQ(g.gs().selectDiceNumAnimation, k.value);
  EXPECT_FALSE(g.gs().DiceRollButton.object->button->interactable);
}

// Rows are named by index because several share the same steps and value and differ only in the
// siblings.
INSTANTIATE_TEST_SUITE_P(
    Cases, Overshoot,
    ::testing::Values(OvershootCase{kL - 2, 5, {0, 0, 0}}, OvershootCase{kL - 2, 6, {0, 0, 0}},
                      OvershootCase{kL - 2, 5, {0, 3, 0}}, OvershootCase{kL - 2, 5, {0, 0, kL}},
                      OvershootCase{kL - 1, 3, {0, 0, 0}}, OvershootCase{kL, 2, {0, 0, 0}}),
    [](const auto& row) { return "case" + std::to_string(row.index); });

TEST(Moves, OvershootOnAnotherColoursTurnFollowsTheSameRule) {
  Game g(2);
  // From 5 a value of 2 would fit on red's own turn. With green to move, the tap gets the house
  // message instead, still counted from the token's steps.
  g.place("redPlayerI", 5);
  g.gs().playerTurn = "GREEN";
  g.gs().selectDiceNumAnimation = 2;
  g.unlock("redPlayerI");
  g.clearEvents();
  g.press("redPlayerI_UI");
  EXPECT_EQ(g.logs(), std::vector<std::string>{"You need " + std::to_string(kL - 5) +
                                               " to enter into the house."});
  EXPECT_EQ(g.gs().playerTurn, "GREEN");  // the successor of red with two players
  EXPECT_EQ(g.token("redPlayerI").steps, 5);
}

TEST(Moves, AYardTokenWithoutASixOnlyClicks) {
  Game g(4);
  g.gs().selectDiceNumAnimation = 4;
  g.unlock("redPlayerI");
  // The border is switched on by hand so that the later check shows the tap switching it off.
  g.token("redPlayerI").border->setActive(true);
  g.clearEvents();
  g.press("redPlayerI_UI");
  EXPECT_EQ(g.sounds(), std::vector<std::string>{"playerAudioSource"});
  EXPECT_TRUE(g.logs().empty());
  EXPECT_EQ(g.token("redPlayerI").steps, 0);
  EXPECT_FALSE(g.token("redPlayerI").border->activeSelf());
  EXPECT_FALSE(g.token("redPlayerI").button.object->button->interactable);
  EXPECT_EQ(g.gs().playerTurn, "RED");
  EXPECT_EQ(g.gs().currentPlayerName, "none");
  EXPECT_FALSE(g.engine().busy());
}

TEST(Moves, AValueTheDieCannotShowMovesNothing) {
  Game g(4);
  g.place("redPlayerI", 3);
  g.gs().selectDiceNumAnimation = -4;
  g.unlock("redPlayerI");
  g.clearEvents();
  g.press("redPlayerI_UI");
  EXPECT_EQ(g.token("redPlayerI").steps, 3);
  EXPECT_FALSE(g.engine().busy());
  // The size is asserted first because the next line indexes the list.
  ASSERT_EQ(g.logs().size(), 1u);
  EXPECT_NE(g.logs()[0].find("selectDiceNumAnimation is -4"), std::string::npos);
}

TEST(Moves, ATwoSquareMoveTakesTheTimeItsLengthAsks) {
  // 120 units at 125 a second: the hand-over comes with the frame at 0.96 s, not before.
  Game g(4);
  g.place("redPlayerI", 3);
  g.roll(2);
  g.press("redPlayerI_UI");
  // The tap's own frame counts. The die value returning to 0 is the sign of the hand-over,
  // expected near frame 28.8.
  int frames = 1;
  while (g.gs().selectDiceNumAnimation != 0 && frames < 300) {
    g.engine().step();
    ++frames;
  }
  EXPECT_GE(frames, 28);
  EXPECT_LE(frames, 31);
}

}  // namespace
