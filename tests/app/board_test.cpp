// The driver's placement of tokens: what it refuses, and a token put where its counter says.
#include "match/support/board_fixture.h"

namespace {

using fixture::Game;
using fixture::kL;

TEST(PlaceToken, RefusesWhatItCannotPlace) {
  Game g(4);
  struct Bad {
    const char* token;
    int steps;
    const char* reason;
  };
  // The last two rows sit one step beyond either end of the range, -1 and kL + 1, so both bounds
  // are tested as inclusive.
  for (const Bad& b :
       {Bad{"redPlayerV", 1, "unknown token"}, Bad{"RED PLAYER I", 1, "unknown token"},
        Bad{"redPlayerI", -1, "outside 0 to 17"}, Bad{"bluePlayerIV", kL + 1, "outside 0 to 17"}}) {
    std::string error;
    EXPECT_FALSE(driver::placeToken(g.scene(), b.token, b.steps, error)) << b.token;
    EXPECT_NE(error.find(b.reason), std::string::npos) << error;
  }
  // A Game made without a player count has no GameScript in its scene, so even a good token and
  // step count are refused.
  Game menu;
  std::string error;
  EXPECT_FALSE(driver::placeToken(menu.scene(), "redPlayerI", 1, error));
  EXPECT_NE(error.find("no GameScript"), std::string::npos) << error;
}

TEST(PlaceToken, PutsTheTokenWhereItsCounterSaysWithoutAContact) {
  Game g(4);
  g.place("redPlayerII", 7);  // ring 6, "Ring Safe House 6": a contact there would sound
  EXPECT_EQ(g.token("redPlayerII").steps, 7);
  EXPECT_EQ(g.token("redPlayerII").object->position(), g.square(cb::RED, 7));
  EXPECT_EQ(g.landing("redPlayerII"), "Ring Safe House 6");
  // Cleared after the placement, so what the next five frames add stands alone; a late contact
  // would show up in them.
  g.clearEvents();
  g.engine().advance(5);
  EXPECT_TRUE(g.sounds().empty());
  EXPECT_FALSE(g.engine().busy());
  // Zero steps means the yard: the second red token returns to cell 1, counted from 0, and its
  // landing reads "none".
  g.place("redPlayerII", 0);
  EXPECT_EQ(g.token("redPlayerII").object->position(), fixture::yardCell(1));
  EXPECT_EQ(g.landing("redPlayerII"), "none");
  EXPECT_TRUE(driver::checkInvariants(g.scene()).empty());
}

}  // namespace
