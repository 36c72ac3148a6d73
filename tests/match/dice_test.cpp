// Roll tests: the die face, the pause, eligibility and the six rule, and the pass.
#include "match/support/board_fixture.h"

namespace {

using fixture::Game;
using fixture::kL;

TEST(Dice, EachValueShowsOnlyItsOwnFace) {
  Game g(4);
  for (int v = 1; v <= 6; ++v) {
    g.engine().forcedDraws().values.push_back(v);
    // Set by hand so that each value starts from a usable button, whatever the previous roll left.
    g.gs().DiceRollButton.object->button->interactable = true;
    g.clearEvents();
    g.press("DiceRoll");
    EXPECT_EQ(g.gs().selectDiceNumAnimation, v);
    for (int f = 0; f < 6; ++f) EXPECT_EQ(g.gs().dieFaces[f]->activeSelf(), f + 1 == v) << v;
    EXPECT_EQ(g.sounds(), std::vector<std::string>{"diceAudioSource"});
    EXPECT_FALSE(g.gs().DiceRollButton.object->button->interactable);
    g.settle();
    // With no token on the ring, 1 to 5 allow no move and the turn passes. A six offers the yard
    // tokens instead, so its face stays up while the choice is open.
    if (v < 6) {  // the pass's hand-over hides the face again
      for (plat::Object* face : g.gs().dieFaces) EXPECT_FALSE(face->activeSelf());
    }
  }
}

// The pause is 0.8 s, which is 24 frames at 30 a second. The checks sit on both sides of that
// frame, so a change of one frame in either direction is noticed.
TEST(Dice, TokensAreOfferedOnlyAfterThePause) {
  Game g(4);
  g.place("redPlayerI", 3);
  g.engine().forcedDraws().values.push_back(2);
  g.press("DiceRoll");
  g.engine().advance(23);  // the tap's frame and 23 more: 0.767 s
  EXPECT_FALSE(g.gs().tokens[0].border->activeSelf());
  EXPECT_TRUE(g.pendingRoutine("PlayersNotInitialized"));
  g.engine().advance(1);  // 0.8 s
  EXPECT_TRUE(g.gs().tokens[0].border->activeSelf());
  EXPECT_TRUE(g.gs().tokens[0].button.object->button->takesTaps());
  // The die stays locked while a token is waiting to be chosen, otherwise the same turn could roll
  // twice.
  EXPECT_FALSE(g.gs().DiceRollButton.object->button->interactable);
  EXPECT_EQ(g.gs().playerTurn, "RED");
}

// The worked example: counters I = 0, II = L - 10, III = L - 3, IV = L.
struct EligibleCase {
  // The rule behind the rows: a token at 0 needs a six, and any other needs at least as many
  // squares left, L minus its counter, as the die shows. If none qualifies, the turn passes.
  int value;
  std::array<int, 4> steps;
  std::array<bool, 4> highlighted;
  const char* turnAfter;
};

class Eligibility : public ::testing::TestWithParam<EligibleCase> {};

TEST_P(Eligibility, HighlightsExactlyTheTokensThatMayMove) {
  const EligibleCase& k = GetParam();
  Game g(4);
  const char* red[] = {"redPlayerI", "redPlayerII", "redPlayerIII", "redPlayerIV"};
  for (int i = 0; i < 4; ++i) g.place(red[i], k.steps[size_t(i)]);
  // Another colour's tokens are never offered, whatever their counters.
  g.place("greenPlayerI", 3);
  g.roll(k.value);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(g.token(red[i]).border->activeSelf(), k.highlighted[size_t(i)]) << red[i];
    EXPECT_EQ(g.token(red[i]).button.object->button->interactable, k.highlighted[size_t(i)]);
  }
  EXPECT_FALSE(g.token("greenPlayerI").border->activeSelf());
  EXPECT_FALSE(g.token("greenPlayerI").button.object->button->interactable);
  EXPECT_EQ(g.gs().playerTurn, k.turnAfter);
  // The turn left RED exactly when nothing could move. A pass clears the die value and unlocks the
  // die, while an open choice keeps the value, since the move still needs it, and leaves the die
  // locked.
  const bool passed = std::string(k.turnAfter) != "RED";
  EXPECT_EQ(g.gs().selectDiceNumAnimation, passed ? 0 : k.value);
  EXPECT_EQ(g.gs().DiceRollButton.object->button->interactable, passed);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExample, Eligibility,
    ::testing::Values(
        EligibleCase{4, {0, kL - 10, kL - 3, kL}, {false, true, false, false}, "RED"},
        EligibleCase{3, {0, kL - 10, kL - 3, kL}, {false, true, true, false}, "RED"},
        EligibleCase{6, {0, kL - 10, kL - 3, kL}, {true, true, false, false}, "RED"},
        EligibleCase{5, {0, 0, kL - 3, kL}, {false, false, false, false}, "BLUE"},
        // One square short of the value is not enough; a token in the house never moves.
        EligibleCase{2, {kL - 1, kL, 0, 0}, {false, false, false, false}, "BLUE"},
        EligibleCase{6, {kL, kL, kL, 0}, {false, false, false, true}, "RED"},
        EligibleCase{6, {0, 0, 0, 0}, {true, true, true, true}, "RED"},
        EligibleCase{1, {kL - 1, 0, 0, 0}, {true, false, false, false}, "RED"}),
    [](const auto& row) { return "case" + std::to_string(row.index); });

// A 5 with all four tokens in the yard is a certain pass, so no token has to be tapped to reach
// the hand-over.
TEST(Dice, APassLeavesTheBoardReadyForTheNextRoll) {
  Game g(4);
  g.roll(5);
  EXPECT_EQ(g.gs().playerTurn, "BLUE");
  EXPECT_EQ(g.gs().selectDiceNumAnimation, 0);
  EXPECT_TRUE(g.gs().DiceRollButton.object->button->interactable);
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(g.gs().tokens[size_t(k)].border->activeSelf());
  // The die itself travels to the place of the colour whose turn it is, and the frame marker
  // changes with it.
  EXPECT_EQ(g.gs().diceRoll.object->position(),
            g.gs().colours[cb::BLUE].dicePos.object->position());
  EXPECT_TRUE(g.gs().colours[cb::BLUE].frame->activeSelf());
  EXPECT_FALSE(g.gs().colours[cb::RED].frame->activeSelf());
}

// With NONE as the turn no colour's tokens are examined, so even a six offers nothing. No
// hand-over follows either, which is why the face stays and the button remains locked.
TEST(Dice, ARollAfterTheMatchEndedOnlyShowsAFace) {
  Game g(4);
  g.gs().playerTurn = "NONE";
  g.roll(6);
  EXPECT_EQ(g.gs().playerTurn, "NONE");
  EXPECT_EQ(g.gs().selectDiceNumAnimation, 6);
  EXPECT_TRUE(g.gs().dieFaces[5]->activeSelf());
  EXPECT_FALSE(g.gs().DiceRollButton.object->button->interactable);
  for (auto& t : g.gs().tokens) EXPECT_FALSE(t.border->activeSelf());
  EXPECT_EQ(g.sounds(), std::vector<std::string>{"diceAudioSource"});
}

TEST(Dice, TheDrawComesFromTheScenesGenerator) {
  // Without queued values the die draws from randomNo, always 1 to 6.
  Game g(2);
  // Seven slots let the value index the array directly; slot 0 stays unused.
  std::array<int, 7> seen{};
  for (int i = 0; i < 120; ++i) {
    // A six opens a choice that this loop never answers, which leaves the button locked. Without
    // this line the next press would not roll.
    g.gs().DiceRollButton.object->button->interactable = true;
    g.engine().press("DiceRoll");
    const int v = g.gs().selectDiceNumAnimation;
    // These must stop the test, because the value is used as an array index just below.
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 6);
    ++seen[size_t(v)];
    g.settle();
  }
  for (int v = 1; v <= 6; ++v) EXPECT_GT(seen[size_t(v)], 0) << v;
  // One draw per roll and none elsewhere: anything else drawing from this generator would shift
  // the sequence of later rolls.
  EXPECT_EQ(g.gs().randomNo.draws(), 120u);
}

}  // namespace
