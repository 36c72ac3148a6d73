// Capture tests: victims by player count, star squares, sounds and the capturer's extra roll.
#include "match/captures.h"
#include "match/support/board_fixture.h"

namespace {

using fixture::Game;

// The list index (steps - 1) at which a colour's walk crosses ring square r.
int stepsOnRing(cb::Colour c, int r) {
  // Each colour enters the ring four squares after the one before it in enum order. Adding kRing
  // before the remainder keeps the left side from going negative. For ring 9, red gives 9 + 1 =
  // 10, green 5 + 1 = 6, blue 1 + 1 = 2, and yellow starts from -3 and wraps to kRing - 2.
  return (r - 4 * int(c) + fixture::kRing) % fixture::kRing + 1;
}

// One row is a single hand-over with the mover and all the others on one square. Tokens in others
// that are missing from captured must stay where they are.
struct CaptureCase {
  int players;
  const char* mover;
  std::vector<const char*> others;    // placed on the mover's square
  std::vector<const char*> captured;  // of those, sent home
  const char* turnAfter;
};

class CaptureTable : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureTable, SendsHomeExactlyTheVictimsOfTheRow) {
  const CaptureCase& k = GetParam();
  Game g(k.players);
  const int ring = 9;  // "Ring 9": every colour's walk crosses it
  // Tokens of colours outside the match are hidden at the start, so each is activated first. That
  // lets a row put a colour on the square that the hand-over must ignore. The landing check
  // confirms that the step arithmetic reached the shared square.
  auto put = [&](const char* stem) {
    const cb::Colour c = cb::colourOf(*cb::tokenFromField(stem));
    g.token(stem).object->setActive(true);
    g.place(stem, stepsOnRing(c, ring));
    EXPECT_EQ(g.landing(stem), "Ring 9");
  };
  put(k.mover);
  for (const char* o : k.others) put(o);
  // The hand-over finds the mover by its display name, such as RED PLAYER I, not by the field stem
  // used in the rows. No move is played here, so the name is set by hand.
  g.gs().currentPlayerName = cb::tokenNames()[size_t(*cb::tokenFromField(k.mover))].name;
  // A capture hands the turn to the mover's colour. Starting from GREEN, a row that ends on RED,
  // BLUE or YELLOW proves that the turn was rewritten, while a row without victims stays at GREEN.
  g.gs().playerTurn = "GREEN";
  g.clearEvents();
  g.handOver();

  // One sound for each token sent home, not one for each capture, so two victims of the same
  // colour count twice.
  EXPECT_EQ(g.count(plat::Event::Kind::Sound, "dismissalAudioSource"), int(k.captured.size()));
  for (const char* o : k.others) {
    // The rows hold char pointers, so one side is turned into a std::string to compare the text
    // and not the addresses.
    const bool gone = std::find_if(k.captured.begin(), k.captured.end(), [&](const char* x) {
                        return std::string(x) == o;
                      }) != k.captured.end();
    // Counter, landing name and position are separate state, and a token sent home must have all
    // three reset together. Each check runs in both directions, so a survivor must have kept all
    // three.
    EXPECT_EQ(g.token(o).steps == 0, gone) << o;
    EXPECT_EQ(g.landing(o), gone ? "none" : "Ring 9") << o;
    EXPECT_EQ(g.token(o).object->position() == g.token(o).yardPos, gone) << o;
  }
  EXPECT_NE(g.token(k.mover).steps, 0);
  EXPECT_EQ(g.gs().playerTurn, k.turnAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CaptureTable,
    ::testing::Values(
        // Two victims of one colour: two sounds. Two colours: all go home.
        CaptureCase{4,
                    "redPlayerI",
                    {"greenPlayerI", "greenPlayerII"},
                    {"greenPlayerI", "greenPlayerII"},
                    "RED"},
        CaptureCase{4,
                    "greenPlayerIII",
                    {"redPlayerI", "bluePlayerIV", "yellowPlayerII"},
                    {"redPlayerI", "bluePlayerIV", "yellowPlayerII"},
                    "GREEN"},
        CaptureCase{4, "bluePlayerI", {"yellowPlayerI"}, {"yellowPlayerI"}, "BLUE"},
        CaptureCase{4, "yellowPlayerIV", {"bluePlayerII"}, {"bluePlayerII"}, "YELLOW"},
        // The mover's own colour stays.
        CaptureCase{4, "redPlayerI", {"redPlayerII", "bluePlayerI"}, {"bluePlayerI"}, "RED"},
        // Three players: green is never tested, and green's handler has no row.
        CaptureCase{3,
                    "redPlayerI",
                    {"greenPlayerI", "yellowPlayerI", "bluePlayerI"},
                    {"yellowPlayerI", "bluePlayerI"},
                    "RED"},
        CaptureCase{3, "yellowPlayerI", {"redPlayerIV"}, {"redPlayerIV"}, "YELLOW"},
        CaptureCase{3,
                    "bluePlayerIII",
                    {"redPlayerI", "yellowPlayerIII"},
                    {"redPlayerI", "yellowPlayerIII"},
                    "BLUE"},
        CaptureCase{3, "greenPlayerI", {"redPlayerI"}, {}, "GREEN"},
        // Two players: blue and yellow are never tested.
        CaptureCase{2,
                    "redPlayerI",
                    {"greenPlayerI", "bluePlayerI", "yellowPlayerI"},
                    {"greenPlayerI"},
                    "RED"},
        CaptureCase{2, "greenPlayerII", {"redPlayerIII"}, {"redPlayerIII"}, "GREEN"},
        CaptureCase{2, "bluePlayerI", {"redPlayerI"}, {}, "GREEN"}),
    [](const auto& row) { return "row" + std::to_string(row.index); });

// Only the exact name "Star" is safe.
struct SquareCase {
  // The same two tokens meet on each of these squares, so the square's name is what separates the
  // rows. The match is case-sensitive: "star" on ring 2 captures, and so does a square with Safe
  // House in its name.
  int ring;
  const char* name;
  bool captures;
};

class SafeSquares : public ::testing::TestWithParam<SquareCase> {};

TEST_P(SafeSquares, OnlyTheExactNameStarIsSafe) {
  const SquareCase& k = GetParam();
  Game g(4);
  // On ring 12 red stands at step 13 and yellow at step 1, its first square, yet both land on the
  // same square.
  g.place("redPlayerII", stepsOnRing(cb::RED, k.ring));
  g.place("yellowPlayerI", stepsOnRing(cb::YELLOW, k.ring));
  ASSERT_EQ(g.landing("redPlayerII"), k.name);
  g.gs().currentPlayerName = "RED PLAYER II";
  g.clearEvents();
  g.handOver();
  EXPECT_EQ(g.token("yellowPlayerI").steps == 0, k.captures);
  EXPECT_EQ(g.count(plat::Event::Kind::Sound, "dismissalAudioSource"), k.captures ? 1 : 0);
  // The square's name is recorded for the mover whether or not anything is captured on it.
  EXPECT_EQ(g.gs().currentPlayer, k.name);
}

INSTANTIATE_TEST_SUITE_P(Names, SafeSquares,
                         ::testing::Values(SquareCase{12, "Star", false},
                                           SquareCase{2, "star", true},
                                           SquareCase{6, "Ring Safe House 6", true},
                                           SquareCase{5, "Ring 5", true}),
                         [](const auto& row) { return "ring" + std::to_string(row.param.ring); });

// The colours each mover may send home: every colour in play but its own, in turn order from
// the one after it; none for a count the mover does not play in, or no count at all.
TEST(Captures, TheVictimsOfEachMoverFollowTheTurnOrder) {
  using cb::BLUE, cb::GREEN, cb::RED, cb::YELLOW;
  const struct {
    int players;
    const char* mover;
    std::vector<cb::Colour> victims;  // empty: no row
  } rows[] = {
      {2, "RED PLAYER I", {GREEN}},
      {2, "GREEN PLAYER IV", {RED}},
      {2, "BLUE PLAYER I", {}},
      {3, "RED PLAYER II", {BLUE, YELLOW}},
      {3, "BLUE PLAYER I", {YELLOW, RED}},
      {3, "YELLOW PLAYER III", {RED, BLUE}},
      {3, "GREEN PLAYER I", {}},
      {4, "RED PLAYER I", {BLUE, GREEN, YELLOW}},
      {4, "GREEN PLAYER I", {YELLOW, RED, BLUE}},
      {4, "BLUE PLAYER I", {GREEN, YELLOW, RED}},
      {4, "YELLOW PLAYER I", {RED, BLUE, GREEN}},
      {5, "RED PLAYER I", {}},
      {4, "none", {}},
  };
  for (const auto& row : rows) {
    const cb::ColourList* v = cb::victimColours(row.players, row.mover);
    EXPECT_EQ(v ? std::vector<cb::Colour>(v->begin(), v->end()) : std::vector<cb::Colour>{},
              row.victims)
        << row.players << " players, " << row.mover;
    EXPECT_EQ(v != nullptr, !row.victims.empty()) << row.players << " players, " << row.mover;
  }
}

// Red goes from step 2 to step 6, which is ring 5. Green's walk starts at ring 4, so green reaches
// the same square at step 2.
TEST(Captures, AMoveByFourOntoAnOpponentGivesAnotherRoll) {
  Game g(4);
  g.place("redPlayerI", 2);                            // ring 1
  g.place("greenPlayerI", stepsOnRing(cb::GREEN, 5));  // ring 5, red's step 6
  g.roll(4);
  g.press("redPlayerI_UI");
  // A roll other than six passes the turn as soon as the token is tapped. The capture is found
  // later, in the hand-over at the end of the walk, which gives the turn back to RED.
  EXPECT_EQ(g.gs().playerTurn, "BLUE");  // until the hand-over
  g.clearEvents();
  g.settle();
  EXPECT_EQ(g.landing("redPlayerI"), "Ring 5");
  EXPECT_EQ(g.gs().currentPlayer, "Ring 5");
  EXPECT_EQ(g.token("greenPlayerI").steps, 0);
  // Index 4 is greenPlayerI, since the token list holds four tokens per colour with red first.
  EXPECT_EQ(g.token("greenPlayerI").object->position(), fixture::yardCell(4));
  EXPECT_EQ(g.landing("greenPlayerI"), "none");
  EXPECT_EQ(g.gs().playerTurn, "RED");
  EXPECT_TRUE(g.gs().colours[cb::RED].frame->activeSelf());
  EXPECT_EQ(g.sounds(), std::vector<std::string>{"dismissalAudioSource"});
  EXPECT_EQ(g.logs(), std::vector<std::string>{"currentPlayerName = RED PLAYER I"});
  EXPECT_TRUE(driver::checkInvariants(g.scene()).empty());
}

// At step 3 each colour stands on a different ring square, so these hand-overs capture nothing.
// Green comes last on purpose: its step 3 is ring 6, and that name is what the final part expects
// to find unchanged.
TEST(Captures, BlueAndYellowMoversAreLookedUpWithoutALogLine) {
  Game g(4);
  for (const char* stem : {"bluePlayerII", "yellowPlayerIII", "greenPlayerIV"}) {
    const int t = *cb::tokenFromField(stem);
    g.place(stem, 3);
    g.gs().currentPlayerName = cb::tokenNames()[size_t(t)].name;
    g.clearEvents();
    g.handOver();
    EXPECT_EQ(g.gs().currentPlayer, g.landing(stem));
    // rfind from position 0 acts as a test for a prefix. Green movers write a log line, as the red
    // mover does in the test above.
    const bool logged = std::string(stem).rfind("green", 0) == 0;
    EXPECT_EQ(g.logs().size(), logged ? 1u : 0u) << stem;
  }
  // A name that is no token's leaves currentPlayer as it was; its colour word still picks the
  // victims, so green's token on that square goes home.
  g.gs().currentPlayerName = "RED PLAYER V";
  g.handOver();
  EXPECT_EQ(g.gs().currentPlayer, "Ring Safe House 6");
  EXPECT_EQ(g.token("greenPlayerIV").steps, 0);
  EXPECT_EQ(g.gs().playerTurn, "RED");
}

}  // namespace
