// Turn order: who follows whom when nobody can move, and after an ordinary move or a pass.
#include "match/support/board_fixture.h"

namespace {

using fixture::Game;

// With every token in its yard a roll of 1 finds no move, so the turn passes at once.
struct CycleCase {
  int players;
  std::vector<std::string> turns;  // the first turn, then after each pass
};

class PassCycle : public ::testing::TestWithParam<CycleCase> {};

TEST_P(PassCycle, NobodyCanMoveSoTheTurnGoesRound) {
  const CycleCase& k = GetParam();
  Game g(k.players);
  EXPECT_EQ(g.gs().playerTurn, k.turns[0]);
  for (size_t i = 1; i < k.turns.size(); ++i) {
    g.roll(1);
    EXPECT_EQ(g.gs().playerTurn, k.turns[i]) << "after pass " << i;
    EXPECT_FALSE(g.engine().busy());
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, PassCycle,
                         ::testing::Values(CycleCase{2, {"RED", "GREEN", "RED", "GREEN"}},
                                           CycleCase{3, {"YELLOW", "RED", "BLUE", "YELLOW", "RED"}},
                                           CycleCase{4, {"RED", "BLUE", "GREEN", "YELLOW", "RED"}}),
                         [](const auto& row) {
                           return "players" + std::to_string(row.param.players);
                         });

// The tap handlers use the same table: an ordinary move by 3 passes the turn at once.
struct MoveCase {
  int players;
  const char* token;
  const char* turn;   // whose turn it is when the token is tapped
  const char* after;  // playerTurn right after the tap
};

class OrdinaryMoveSuccessor : public ::testing::TestWithParam<MoveCase> {};

TEST_P(OrdinaryMoveSuccessor, PassesToTheTableEntry) {
  const MoveCase& k = GetParam();
  Game g(k.players);
  g.place(k.token, 1);
  g.gs().playerTurn = k.turn;
  g.gs().selectDiceNumAnimation = 3;
  g.unlock(k.token);
  g.token(k.token).object->setActive(true);  // set-up hides the colours not in play
  ASSERT_EQ(g.press(std::string(k.token) + "_UI"), plat::Engine::TapResult::Delivered);
  EXPECT_EQ(g.gs().playerTurn, k.after);
  EXPECT_EQ(g.token(k.token).steps, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OrdinaryMoveSuccessor,
    ::testing::Values(
        MoveCase{2, "redPlayerI", "RED", "GREEN"}, MoveCase{2, "greenPlayerII", "GREEN", "RED"},
        MoveCase{3, "redPlayerIII", "RED", "BLUE"}, MoveCase{3, "bluePlayerI", "BLUE", "YELLOW"},
        MoveCase{3, "yellowPlayerIV", "YELLOW", "RED"}, MoveCase{4, "redPlayerI", "RED", "BLUE"},
        MoveCase{4, "greenPlayerI", "GREEN", "YELLOW"},
        MoveCase{4, "bluePlayerII", "BLUE", "GREEN"}, MoveCase{4, "yellowPlayerI", "YELLOW", "RED"},
        // Colours not in play have no entry: the turn is left alone.
        MoveCase{3, "greenPlayerI", "GREEN", "GREEN"}, MoveCase{2, "bluePlayerI", "BLUE", "BLUE"},
        MoveCase{2, "yellowPlayerI", "YELLOW", "YELLOW"}),
    [](const auto& row) {
      return std::string(row.param.token) + "_" + std::to_string(row.param.players);
    });

TEST(TurnOrder, SixesKeepTheTurnAsOftenAsTheyCome) {
  Game g(4);
  g.place("redPlayerI", 1);
  // Two sixes on the board, then a six out of the yard: red every time.
  for (const char* token : {"redPlayerI", "redPlayerI", "redPlayerII"}) {
    g.roll(6);
    ASSERT_TRUE(g.token(token).button.object->button->takesTaps()) << token;
    g.press(std::string(token) + "_UI");
    g.settle();
    EXPECT_EQ(g.gs().playerTurn, "RED");
  }
  EXPECT_EQ(g.token("redPlayerI").steps, 13);
  EXPECT_EQ(g.token("redPlayerII").steps, 1);
}

}  // namespace
