// The hand-over: re-arming the die and the presentation of the next turn, per player count.
#include "match/support/board_fixture.h"

namespace {

using fixture::Game;

struct PresentCase {
  int players;
  const char* turn;
  int presented;  // colour whose die position and frame show; -1: die and frames untouched
  std::vector<int> cleared;  // colours whose buttons and borders are cleared
};

// Each row starts from the same lit board, so a difference between rows comes only from the turn
// and the player count.
class Presentation : public ::testing::TestWithParam<PresentCase> {};

// Each flag starts out opposite to what the hand-over should leave, so an expectation holds only
// if the hand-over wrote it, or, for the colours left out, if it kept its hands off.
TEST_P(Presentation, ShowsTheColourToMoveAndClearsTheColoursInPlay) {
  const PresentCase& k = GetParam();
  Game g(k.players);
  cb::GameScript& gs = g.gs();
  // A board mid-turn: every border shown, every button tappable, all frames shown, a face up.
  for (auto& t : gs.tokens) {
    t.object->setActive(true);
    t.border->setActive(true);
    t.button.object->button->interactable = true;
  }
  for (auto& c : gs.colours) c.frame->setActive(true);
  // Face index and value go together: value 3 is shown by face 2, counted from zero.
  gs.dieFaces[2]->setActive(true);
  gs.selectDiceNumAnimation = 3;
  gs.DiceRollButton.object->button->interactable = false;
  // Kept so that the rows with presented -1 can show that the die did not move at all.
  const plat::Vec3 dieBefore = gs.diceRoll.object->position();
  gs.playerTurn = k.turn;

  g.handOver();

  EXPECT_TRUE(gs.DiceRollButton.object->button->interactable);
  for (plat::Object* face : gs.dieFaces) EXPECT_FALSE(face->activeSelf());
  EXPECT_EQ(gs.selectDiceNumAnimation, 0);
  EXPECT_EQ(gs.playerTurn, k.turn);
  // The branch also keeps -1 from being used as an index into colours.
  if (k.presented < 0) {
    EXPECT_EQ(gs.diceRoll.object->position(), dieBefore);
    for (auto& c : gs.colours) EXPECT_TRUE(c.frame->activeSelf());
  } else {
    EXPECT_EQ(gs.diceRoll.object->position(), gs.colours[k.presented].dicePos.object->position());
    for (int c = 0; c < cb::COLOUR_NB; ++c)
      EXPECT_EQ(gs.colours[c].frame->activeSelf(), c == k.presented) << c;
  }
  for (int t = 0; t < cb::kTokenNb; ++t) {
    // Tokens are stored four to a colour in colour order, so t / 4 is the colour: token 5 gives 1,
    // the second colour.
    const bool cleared = std::find(k.cleared.begin(), k.cleared.end(), t / 4) != k.cleared.end();
    EXPECT_EQ(gs.tokens[t].border->activeSelf(), !cleared) << cb::tokenNames()[t].border;
    EXPECT_EQ(gs.tokens[t].button.object->button->interactable, !cleared)
        << cb::tokenNames()[t].button;
  }
}

const std::vector<int> kAll = {cb::RED, cb::GREEN, cb::BLUE, cb::YELLOW};
// Green is absent, so in the three-player rows its borders stay shown and its buttons tappable.
const std::vector<int> kThree = {cb::RED, cb::BLUE, cb::YELLOW};
// Blue and yellow are absent, so in the two-player rows their tokens must keep the lit state, even
// when the turn names blue.
const std::vector<int> kTwo = {cb::RED, cb::GREEN};

INSTANTIATE_TEST_SUITE_P(
    Rows, Presentation,
    ::testing::Values(
        PresentCase{4, "RED", cb::RED, kAll}, PresentCase{4, "GREEN", cb::GREEN, kAll},
        PresentCase{4, "BLUE", cb::BLUE, kAll}, PresentCase{4, "YELLOW", cb::YELLOW, kAll},
        PresentCase{4, "NONE", -1, kAll}, PresentCase{3, "YELLOW", cb::YELLOW, kThree},
        PresentCase{3, "BLUE", cb::BLUE, kThree}, PresentCase{3, "RED", cb::RED, kThree},
        // Green is not presented with three players: like "NONE".
        PresentCase{3, "GREEN", -1, kThree}, PresentCase{3, "NONE", -1, kThree},
        // Presenting green with two players hides blue's and yellow's frames too.
        PresentCase{2, "GREEN", cb::GREEN, kTwo}, PresentCase{2, "RED", cb::RED, kTwo},
        PresentCase{2, "BLUE", -1, kTwo}, PresentCase{2, "red", -1, kTwo}),
    [](const auto& row) {
      // Test names must be unique within the suite, so no two rows may share both turn and player
      // count. "RED_2" and "red_2" differ only in case, and the lower-case row shows that the turn
      // is matched by its exact spelling.
      return std::string(row.param.turn) + "_" + std::to_string(row.param.players);
    });

// With a count of 0 no colour is in play. The die is re-armed and the last mover looked up, but no
// border, button or turn changes.
TEST(HandOver, WithNoPlayerCountItOnlyReArmsTheDie) {
  Game g;
  // The count is a static member, so it can be set before the board is loaded.
  cb::MainMenuScript::howManyPlayers = 0;
  g.engine().loadNow("Crossboard");
  // Taken after loadNow, so the reference is to the script of the board just loaded.
  cb::GameScript& gs = g.gs();
  gs.tokens[0].border->setActive(true);
  gs.tokens[0].button.object->button->interactable = true;
  gs.dieFaces[0]->setActive(true);
  gs.selectDiceNumAnimation = 1;
  gs.DiceRollButton.object->button->interactable = false;
  gs.playerTurn = "BLUE";
  gs.currentPlayerName = "RED PLAYER II";
  // A name given by hand: finding it in currentPlayer afterwards shows that "RED PLAYER II" was
  // resolved to the landing name of redPlayerII.
  g.landing("redPlayerII") = "Ring 5";
  // The log is compared as a whole below, so lines from the setup must be gone first.
  g.clearEvents();
  g.handOver();
  EXPECT_TRUE(gs.DiceRollButton.object->button->interactable);
  EXPECT_FALSE(gs.dieFaces[0]->activeSelf());
  EXPECT_EQ(gs.selectDiceNumAnimation, 0);
  EXPECT_EQ(gs.currentPlayer, "Ring 5");  // the lookup still runs
  EXPECT_EQ(g.logs(), std::vector<std::string>{"currentPlayerName = RED PLAYER II"});
  EXPECT_TRUE(gs.tokens[0].border->activeSelf());
  EXPECT_TRUE(gs.tokens[0].button.object->button->interactable);
  EXPECT_EQ(gs.playerTurn, "BLUE");
}

// With every token in its yard a 2 moves nobody, so red's roll passes to blue. The mover's name is
// still "none", and the lookup, with its log line, is skipped.
TEST(HandOver, BeforeAnyMoveThereIsNoMoverToLookUp) {
  Game g(4);
  g.clearEvents();
  g.roll(2);  // nobody can move: the pass hands over
  EXPECT_EQ(g.gs().currentPlayerName, "none");
  EXPECT_EQ(g.gs().currentPlayer, "none");
  EXPECT_TRUE(g.logs().empty());
  EXPECT_EQ(g.gs().playerTurn, "BLUE");
  EXPECT_TRUE(g.gs().colours[cb::BLUE].frame->activeSelf());
}

// Counts two hand-overs, one by a pass and one by a move. The 3 finds red wholly in its yard and
// passes; the 6 lets a green token out, and settle runs its tween to the end, where the hand-over
// comes.
TEST(HandOver, EveryHandOverEndsWithTheRulesChecked) {
  Game g(2);
  int seen = 0;
  {
    // The callback gets the scene and the list of broken rules; an empty list means that all held.
    driver::HandOverWatch watch([&](const plat::Scene& s, const std::vector<std::string>& broken) {
      ++seen;
      EXPECT_EQ(&s, &g.scene());
      EXPECT_TRUE(broken.empty());
    });
    g.roll(3);
    g.roll(6);
    g.press("greenPlayerI_UI");
    g.settle();
  }
  g.roll(1);
  EXPECT_EQ(seen, 2);
  // A broken rule reaches the watch.
  std::vector<std::string> found;
  // Writes to found by reference, so found is declared first and outlives the watch.
  driver::HandOverWatch watch(
      [&](const plat::Scene&, const std::vector<std::string>& broken) { found = broken; });
  // No red token is home, so a count of 2 contradicts the board. Calling InitializeDice directly
  // runs a hand-over without a roll or a tap.
  g.gs().colours[cb::RED].houseCount = 2;
  g.gs().InitializeDice();
  // Stops the test here when nothing was found, since found[0] is read next.
  ASSERT_FALSE(found.empty());
  EXPECT_NE(found[0].find("totalRedInHouse is 2"), std::string::npos) << found[0];
}

}  // namespace
