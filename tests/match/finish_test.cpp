// Finish tests: the rows of the three tables as cases, each run through a hand-over.
#include "match/support/board_fixture.h"

namespace {

using fixture::Game;

// The first fields describe the board before a single hand-over, the rest what must be true
// straight after it. The what string becomes the test's name, so it must be unique in its table
// and made of identifier characters.
struct FinishCase {
  const char* what;
  int players;
  // The index is the colour's enum value. This differs from the order of play, which with four
  // players is red, blue, green, yellow.
  std::array<int, 4> house;  // red, green, blue, yellow
  const char* turnBefore;
  // Whether a screen was already up decides the sound in the three- and four-player tables: a
  // screen that newly appears sounds, one that is already visible stays silent.
  std::vector<int> alreadyShown;
  std::vector<int> screens;  // shown afterwards
  int winSounds;
  const char* log;  // "" for none
  const char* turnAfter;
  // A count and not a flag, because two rows can apply in one hand-over. The false and true in the
  // cases convert to 0 and 1.
  int routines;  // GameCompletedRoutine started this many times
};

class FinishRows : public ::testing::TestWithParam<FinishCase> {};

TEST_P(FinishRows, ScreensSoundLogAndTurn) {
  const FinishCase& k = GetParam();
  Game g(k.players);
  cb::GameScript& gs = g.gs();
  // House counts, screens and turn are written directly, so a row can describe a position without
  // playing a match up to it. The tokens themselves stay in the yard.
  for (int c = 0; c < 4; ++c) gs.colours[c].houseCount = k.house[size_t(c)];
  for (int c : k.alreadyShown) gs.colours[c].screen->setActive(true);
  gs.playerTurn = k.turnBefore;
  g.clearEvents();
  g.handOver();
  for (int c = 0; c < 4; ++c) {
    // All four screens are compared, so a screen that appears without being listed fails the row
    // as well as one that is missing.
    const bool shown = std::find(k.screens.begin(), k.screens.end(), c) != k.screens.end();
    EXPECT_EQ(gs.colours[c].screen->activeSelf(), shown) << cb::colourNames()[c].screen;
  }
  EXPECT_EQ(g.count(plat::Event::Kind::Sound, "winAudioSource"), k.winSounds);
  const std::vector<std::string> expectedLog =
      std::string(k.log).empty() ? std::vector<std::string>{} : std::vector<std::string>{k.log};
  EXPECT_EQ(g.logs(), expectedLog);
  EXPECT_EQ(gs.playerTurn, k.turnAfter);
  int routines = 0;
  // The comparison yields 0 or 1, so the sum counts the routines of that name still waiting in the
  // scene.
  for (const auto& r : g.scene().routines()) routines += r.name == "GameCompletedRoutine";
  EXPECT_EQ(routines, k.routines);
  // The end of the match merely starts the routine; the screen appears when its wait is over.
  EXPECT_FALSE(gs.gameCompletedScreen->activeSelf());  // not at once
}

using C = cb::Colour;
// Short names keep the rows readable. Colour converts implicitly to int, so these can fill the int
// vectors of a row.
constexpr C R = cb::RED, G = cb::GREEN, B = cb::BLUE, Y = cb::YELLOW;

// With one colour finished, the row acts only on that colour's turn. With two, the turn skips
// both: red and blue done at RED goes past BLUE to GREEN, and yellow and red done at YELLOW goes
// past RED to BLUE. With three, the match ends whatever the turn holds, even NONE or an unknown
// word. Sounds count the new screens: blueAfterRed has red's screen up and adds blue's, so 1,
// while greenYellow adds both, so 2. A count of 5 is treated like 4, and four finished colours
// match no row.
INSTANTIATE_TEST_SUITE_P(
    Four, FinishRows,
    ::testing::Values(
        FinishCase{"redWins", 4, {4, 0, 0, 0}, "RED", {}, {R}, 1, "Red Player WON", "BLUE", false},
        FinishCase{"redAgainSilently",
                   4,
                   {4, 2, 0, 0},
                   "RED",
                   {R},
                   {R},
                   0,
                   "Red Player WON",
                   "BLUE",
                   false},
        FinishCase{
            "greenWins", 4, {0, 4, 0, 0}, "GREEN", {}, {G}, 1, "Green Player WON", "YELLOW", false},
        FinishCase{
            "blueWins", 4, {0, 0, 4, 0}, "BLUE", {}, {B}, 1, "Blue Player WON", "GREEN", false},
        FinishCase{
            "yellowWins", 4, {0, 0, 0, 4}, "YELLOW", {}, {Y}, 1, "Yellow Player WON", "RED", false},
        FinishCase{"fiveCountsAsFinished",
                   4,
                   {5, 0, 0, 0},
                   "RED",
                   {},
                   {R},
                   1,
                   "Red Player WON",
                   "BLUE",
                   false},
        FinishCase{
            "finishedButNotItsTurn", 4, {4, 0, 0, 0}, "GREEN", {R}, {R}, 0, "", "GREEN", false},
        FinishCase{"blueAfterRed",
                   4,
                   {4, 0, 4, 0},
                   "BLUE",
                   {R},
                   {R, B},
                   1,
                   "RED & BLUE - ALREADY WON",
                   "GREEN",
                   false},
        FinishCase{"redAndBlueSkipped",
                   4,
                   {4, 0, 4, 0},
                   "RED",
                   {R, B},
                   {R, B},
                   0,
                   "RED & BLUE - ALREADY WON",
                   "GREEN",
                   false},
        FinishCase{"blueGreen",
                   4,
                   {0, 4, 4, 0},
                   "GREEN",
                   {B, G},
                   {B, G},
                   0,
                   "GREEN & BLUE - ALREADY WON",
                   "YELLOW",
                   false},
        FinishCase{"greenYellow",
                   4,
                   {0, 4, 0, 4},
                   "YELLOW",
                   {},
                   {G, Y},
                   2,
                   "GREEN & YELLOW - ALREADY WON",
                   "RED",
                   false},
        FinishCase{"yellowRed",
                   4,
                   {4, 0, 0, 4},
                   "YELLOW",
                   {Y},
                   {R, Y},
                   1,
                   "YELLOW & RED - ALREADY WON",
                   "BLUE",
                   false},
        FinishCase{"redGreenAtRed",
                   4,
                   {4, 4, 0, 0},
                   "RED",
                   {R, G},
                   {R, G},
                   0,
                   "RED & GREEN - ALREADY WON",
                   "BLUE",
                   false},
        FinishCase{"redGreenAtGreen",
                   4,
                   {4, 4, 0, 0},
                   "GREEN",
                   {R, G},
                   {R, G},
                   0,
                   "RED & GREEN - ALREADY WON",
                   "YELLOW",
                   false},
        FinishCase{"blueYellowAtBlue",
                   4,
                   {0, 0, 4, 4},
                   "BLUE",
                   {B, Y},
                   {B, Y},
                   0,
                   "BLUE & YELLOW - ALREADY WON",
                   "GREEN",
                   false},
        FinishCase{"blueYellowAtYellow",
                   4,
                   {0, 0, 4, 4},
                   "YELLOW",
                   {B, Y},
                   {B, Y},
                   0,
                   "BLUE & YELLOW - ALREADY WON",
                   "RED",
                   false},
        FinishCase{"twoFinishedOtherTurn",
                   4,
                   {4, 0, 4, 0},
                   "YELLOW",
                   {R, B},
                   {R, B},
                   0,
                   "",
                   "YELLOW",
                   false},
        FinishCase{
            "thirdEndsTheMatch", 4, {4, 0, 4, 4}, "YELLOW", {R, B}, {R, B, Y}, 1, "", "NONE", true},
        FinishCase{"endEvenAtNone", 4, {0, 4, 4, 4}, "NONE", {}, {G, B, Y}, 3, "", "NONE", true},
        FinishCase{
            "redGreenYellow", 4, {4, 4, 0, 4}, "BLUE", {R, G, Y}, {R, G, Y}, 0, "", "NONE", true},
        FinishCase{"redGreenBlue", 4, {4, 4, 4, 0}, "garbage", {R}, {R, G, B}, 2, "", "NONE", true},
        FinishCase{"allFourIsNoRow", 4, {4, 4, 4, 4}, "RED", {}, {}, 0, "", "RED", false}),
    [](const auto& row) { return std::string(row.param.what); });

// Green takes no part here. Its full house changes nothing by itself, and beside a finished red
// the row still reads as red alone, with the turn going to BLUE. The order of play is red, blue,
// yellow. Two finished colours out of the three end the match on any turn, with the GAME ENDED
// line. In redYellow both screens are new, giving 2 sounds; in blueYellow both are already up,
// giving 0. All three finished matches no row and leaves the turn at RED.
INSTANTIATE_TEST_SUITE_P(
    Three, FinishRows,
    ::testing::Values(
        FinishCase{"redWins", 3, {4, 0, 0, 0}, "RED", {}, {R}, 1, "Red Player WON", "BLUE", false},
        FinishCase{
            "blueWins", 3, {0, 0, 4, 0}, "BLUE", {}, {B}, 1, "Blue Player WON", "YELLOW", false},
        FinishCase{
            "yellowWins", 3, {0, 0, 0, 4}, "YELLOW", {}, {Y}, 1, "Yellow Player WON", "RED", false},
        FinishCase{"greenIsNeverRead", 3, {0, 4, 0, 0}, "GREEN", {}, {}, 0, "", "GREEN", false},
        FinishCase{"greenDoesNotEndIt",
                   3,
                   {4, 4, 0, 0},
                   "RED",
                   {R},
                   {R},
                   0,
                   "Red Player WON",
                   "BLUE",
                   false},
        FinishCase{"secondEndsTheMatch",
                   3,
                   {4, 0, 4, 0},
                   "YELLOW",
                   {R},
                   {R, B},
                   1,
                   "GAME ENDED",
                   "NONE",
                   true},
        FinishCase{"redYellow", 3, {4, 0, 0, 4}, "BLUE", {}, {R, Y}, 2, "GAME ENDED", "NONE", true},
        FinishCase{
            "blueYellow", 3, {0, 0, 4, 4}, "NONE", {Y, B}, {Y, B}, 0, "GAME ENDED", "NONE", true},
        FinishCase{"allThreeIsNoRow", 3, {4, 0, 4, 4}, "RED", {}, {}, 0, "", "RED", false}),
    [](const auto& row) { return std::string(row.param.what); });

// Red and green have one row each, tested independently, and either ends the match. Unlike the
// larger tables, a row sounds each time it applies: soundsAgain has green's screen up already and
// still expects 1. With both houses full the two rows both run, so there are 2 sounds and 2
// routines. Full blue and yellow houses change nothing.
INSTANTIATE_TEST_SUITE_P(
    Two, FinishRows,
    ::testing::Values(
        FinishCase{"redEndsIt", 2, {4, 0, 0, 0}, "RED", {}, {R}, 1, "", "NONE", true},
        FinishCase{"greenEndsIt", 2, {0, 4, 0, 0}, "RED", {}, {G}, 1, "", "NONE", true},
        // The two-player table sounds whether or not the screen shows already.
        FinishCase{"soundsAgain", 2, {0, 5, 0, 0}, "NONE", {G}, {G}, 1, "", "NONE", true},
        FinishCase{"blueIsNeverRead", 2, {0, 0, 4, 4}, "GREEN", {}, {}, 0, "", "GREEN", false},
        // Each row by itself: with both finished both apply, each with its sound.
        FinishCase{"bothRowsApply", 2, {4, 4, 0, 0}, "RED", {}, {R, G}, 2, "", "NONE", 2},
        FinishCase{
            "bothRowsSoundAgain", 2, {5, 4, 0, 0}, "NONE", {R, G}, {R, G}, 2, "", "NONE", 2}),
    [](const auto& row) { return std::string(row.param.what); });

TEST(Finish, NoPlayerCountNoTable) {
  Game g;
  // The count is set before the load, so the board starts with 0 and not with the count the
  // fixture gave it. The script must be fetched after the load, since the load replaces the scene.
  cb::MainMenuScript::howManyPlayers = 0;
  g.engine().loadNow("Crossboard");
  // For two players these full houses would match both rows, so a quiet hand-over shows that no
  // table was consulted.
  for (auto& c : g.gs().colours) c.houseCount = 4;
  g.clearEvents();
  g.handOver();
  EXPECT_EQ(g.gs().playerTurn, "RED");
  EXPECT_TRUE(g.sounds().empty());
  for (auto& c : g.gs().colours) EXPECT_FALSE(c.screen->activeSelf());
}

// The real thing: red's last token walks home in a two-player match.
TEST(Finish, TheLastArrivalEndsATwoPlayerMatchAndTheScreenFollows) {
  Game g(2);
  for (const char* stem : {"redPlayerI", "redPlayerII", "redPlayerIII"}) {
    g.place(stem, fixture::kL);
    g.token(stem).button.object->button->enabled = false;  // as their house moves left them
  }
  // Set by hand to agree with the three tokens placed at L. The fourth arrival then raises it to
  // 4, the value that ends the match.
  g.gs().colours[cb::RED].houseCount = 3;
  // Two squares short of L, so the roll of 2 fits exactly and the token is offered.
  g.place("redPlayerIV", fixture::kL - 2);
  g.roll(2);
  g.press("redPlayerIV_UI");
  // Drops the sounds of the roll and the tap; the walk and the hand-over still lie ahead, so the
  // win sound is recorded after this point.
  g.clearEvents();
  while (g.gs().selectDiceNumAnimation != 0) g.engine().step();  // to the hand-over
  // The loop above stops in the hand-over's own frame, because the hand-over is what resets the
  // die value to 0. The frames below are counted from there.
  EXPECT_EQ(g.gs().playerTurn, "NONE");
  EXPECT_TRUE(g.gs().colours[cb::RED].screen->activeSelf());
  EXPECT_EQ(g.count(plat::Event::Kind::Sound, "winAudioSource"), 1);
  EXPECT_FALSE(g.gs().gameCompletedScreen->activeSelf());
  // The wait is 1.5 s, or 45 frames at 30 a second: after 44 the screen must still be hidden, and
  // one more frame shows it.
  g.engine().advance(44);  // 1.467 s after the hand-over's frame
  EXPECT_FALSE(g.gs().gameCompletedScreen->activeSelf());
  g.engine().advance(1);
  EXPECT_TRUE(g.gs().gameCompletedScreen->activeSelf());
  // The checker returns a list of problems, and each is reported as its own failure, so one run
  // shows them all.
  for (const auto& p : driver::checkInvariants(g.scene())) ADD_FAILURE() << p;
  // After the end a roll does nothing but roll.
  g.roll(6);
  // The turn has to stay at NONE even after a six. Otherwise the roll's routine would offer tokens
  // or pass the turn in a match that is over.
  EXPECT_EQ(g.gs().playerTurn, "NONE");
  for (auto& t : g.gs().tokens) EXPECT_FALSE(t.border->activeSelf());
}

}  // namespace
