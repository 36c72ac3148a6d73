// The screen in words: the controls a screen reader offers on each screen, their names, that a
// press of one lands where a tap reaches it, and the buzz of a capture.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "app/driver/board.h"
#include "app/driver/screen_text.h"
#include "app/driver/toolkit.h"
#include "match/game_script.h"
#include "platform/engine.h"

namespace {

// Every test starts on a newly started engine with a fixed seed, standing at the main menu, and
// drives it through presses, taps and forced die values. Helpers that assert, such as place() and
// rolled(), end only themselves when they fail; the test that called them runs on.
struct Screen : ::testing::Test {
  std::unique_ptr<driver::GameEngine> game_;
  // Borrowed from game_, which owns the engine. It is valid until game_ is replaced, so it has to
  // be set again whenever a new game is made.
  plat::Engine* engine = nullptr;

  // Also called by hand in EachStepThatMattersIsToldOnce to get a new game for each case. The
  // assignment to game_ destroys the game before it, so a reference taken from game() or the old
  // scene must not be kept across a call.
  void SetUp() override {
    plat::EngineConfig cfg;
    cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
    cfg.seed = 7;
    game_ = std::make_unique<driver::GameEngine>(cfg);
    engine = &game_->engine();
    engine->start();
  }
  // Looked up anew on each call, so it follows the scene now loaded. The result is dereferenced
  // unchecked: use it only once a board is up, and don't hold a reference from it across
  // loadNow().
  cb::GameScript& game() { return *driver::findGameScript(*engine->scene()); }
  void place(const std::string& token, int steps) {
    std::string error;
    ASSERT_TRUE(driver::placeToken(*engine->scene(), token, steps, error)) << error;
  }
  // The board of four with the die rolled to this value and the tokens offered.
  void rolled(int value) {
    // Works from the main menu only, since it begins with that screen's button. The step lets the
    // board come up before the die is pressed, and the advance lets the roll finish, so that on
    // return the tokens can be chosen.
    engine->press("four_player");
    engine->step();
    // The value has to be queued before the press that starts the roll.
    engine->forcedDraws().values.push_back(value);
    ASSERT_EQ(engine->press("DiceRoll"), plat::Engine::TapResult::Delivered);
    engine->advance(45);
  }
  // The labels in order, "!" before those that cannot be pressed now.
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    // Looping straight over the result is sound because controls is a data member, which keeps the
    // whole temporary alive for the loop. Behind a function returning a reference it would dangle.
    for (const auto& c : app::describeScreen(*engine).controls)
      out.push_back((c.pressable ? "" : "!") + c.label);
    return out;
  }
  // The steps of a token of the colour ("blue") that stand it on red's square of these steps.
  int stepsOn(const std::string& colour, int redSteps) {
    // A word other than red, green or blue is taken as yellow, so a misspelt colour is not noticed
    // here.
    const auto c = cb::colourFromId(std::string(colour == "red"     ? "RED"
                                                : colour == "green" ? "GREEN"
                                                : colour == "blue"  ? "BLUE"
                                                                    : "YELLOW"));
    auto& red = game().colours[cb::RED].blocks;
    auto& theirs = game().colours[*c].blocks;
    // Both lists hold the squares of a walk in order, with steps - 1 as the index, and a shared
    // square is the same object in each, so comparing pointers is enough. For redSteps 6 the
    // square sought is red[5], and a match at index i means i + 1 steps. redSteps must be at least
    // 1. A result of 0 means this colour never crosses the square.
    for (size_t i = 0; i < theirs.size(); ++i)
      if (theirs[i] == red[size_t(redSteps - 1)]) return int(i) + 1;
    return 0;
  }
  // Searches back from the newest event. The text is the name of the operation pressed, which can
  // differ from the control's id: a tap on redPlayerII is logged as redPlayerII_UI.
  std::string lastTap() const {
    for (auto it = engine->events().rbegin(); it != engine->events().rend(); ++it)
      if (it->kind == plat::Event::Kind::Tap) return it->text;
    return "";
  }
  // Presses a control as the page does: a tap at its reach point.
  plat::Engine::TapResult activate(const std::string& id) {
    // Takes an element id such as "diceRoll", where engine->press() takes an operation name such
    // as "DiceRoll". The id must exist in the scene, because the lookup is dereferenced unchecked.
    const auto at = app::reachPoint(*engine, *engine->scene()->findById(id));
    // A control with no point to reach counts as a missed tap, so a caller sees one result whether
    // the control is covered or the tap lands on nothing.
    if (!at) return plat::Engine::TapResult::Missed;
    return engine->tapAt(at->x, at->y);
  }
};

TEST_F(Screen, TheMenuOffersItsButtonsByTheirText) {
  EXPECT_EQ(labels(),
            (std::vector<std::string>{"2 Players", "3 Players", "4 Players", "How to play", "Quit",
                                      "Sound on", "Auto-move: off", "English"}));
  EXPECT_EQ(app::describeScreen(*engine).status, "Choose the number of players.");
  EXPECT_EQ(activate("four_player"), plat::Engine::TapResult::Delivered);
  EXPECT_EQ(lastTap(), "four_player");
}

TEST_F(Screen, TheRulesAreReadOutAndBackIsTheirControl) {
  ASSERT_EQ(activate("howToPlay"), plat::Engine::TapResult::Delivered);
  // The press only asks for the other screen; the step brings it up, so the labels are read after
  // it.
  engine->step();
  EXPECT_EQ(labels(), (std::vector<std::string>{"Back"}));
  const std::string said = app::describeScreen(*engine).status;
  // rfind with position 0 can match only at the very start, so this tests for a prefix. The same
  // form is used below wherever the rest of a sentence is left open.
  EXPECT_EQ(said.rfind("How to play. Roll the die", 0), 0u) << said;
  // Only a telling fragment of each rule is sought, which leaves the wording around it free to
  // change.
  for (const char* rule : {"exact count", "On a star", "back to its yard", "another roll",
                           "the last colour left comes last"})
    EXPECT_NE(said.find(rule), std::string::npos) << rule << " in " << said;
  EXPECT_EQ(activate("rulesBack"), plat::Engine::TapResult::Delivered);
  engine->step();
  EXPECT_EQ(engine->scene()->name(), "Main Menu");
}

TEST_F(Screen, TheBoardOffersTheDieAndTheTokensOfTheColourToMove) {
  engine->press("four_player");
  engine->step();
  EXPECT_EQ(labels(), (std::vector<std::string>{
                          "Roll the die", "!Red token 1, in the yard", "!Red token 2, in the yard",
                          "!Red token 3, in the yard", "!Red token 4, in the yard",
                          "Where everyone stands", "Exit", "Sound on", "Auto-move: off"}));
  EXPECT_EQ(app::describeScreen(*engine).status, "Red: roll the die") << "the status line";

  engine->forcedDraws().values.push_back(6);
  ASSERT_EQ(activate("diceRoll"), plat::Engine::TapResult::Delivered);
  engine->advance(45);
  const auto shown = labels();
  // Stops the test before the indexing below could run past the end.
  ASSERT_EQ(shown.size(), 9u);
  EXPECT_EQ(shown[0], "!Die, showing 6");
  EXPECT_EQ(shown[1], "Red token 1: leaves the yard, then 56 to go");
  EXPECT_EQ(app::describeScreen(*engine).status, "Red rolled 6: choose a token");

  ASSERT_EQ(activate("redPlayerII"), plat::Engine::TapResult::Delivered);
  EXPECT_EQ(lastTap(), "redPlayerII_UI");
  // Time for the token to walk. Leaving the yard takes it to step 1 of 57, which is why the label
  // promised 56 to go.
  engine->advance(60);
  EXPECT_EQ(game().tokens[1].steps, 1);
}

// In the order a turn takes: the die, the tokens the roll lets move, then the mover's others.
TEST_F(Screen, TheTokensThatMayMoveComeBeforeTheOthers) {
  engine->press("four_player");
  engine->step();
  place("redPlayerI", 54);  // 3 to go: a 5 is too far
  // 10 + 5 = 15 is within the walk, so token 3 is the one that may move. It is not the first by
  // number, so a list left in plain token order would fail here.
  place("redPlayerIII", 10);
  engine->forcedDraws().values.push_back(5);
  ASSERT_EQ(engine->press("DiceRoll"), plat::Engine::TapResult::Delivered);
  engine->advance(45);
  const auto shown = labels();
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(shown[0], "!Die, showing 5");
  EXPECT_EQ(shown[1].rfind("Red token 3: 5 squares", 0), 0u) << shown[1];
  // The three left are red's tokens 1, 2 and 4, none of which can use the 5.
  for (size_t i = 2; i < 5; ++i) EXPECT_EQ(shown[i].rfind("!Red token ", 0), 0u) << shown[i];
  EXPECT_EQ(shown[2].rfind("!Red token 1", 0), 0u) << "the others in their own order";
}

// The board in words: each situation a player meets, the button it gives the token that may
// make the move, and the standings. Squares are given as squares to go, and other colours'
// tokens by where they stand against the mover's.
TEST_F(Screen, TheBoardInWords) {
  struct Placed {
    const char* token;
    int steps;  // negative: on red's square -steps, whatever its own count there
  };
  // The house is step 57, so squares to go are 57 less the steps. In the capture row red stands at
  // 4 and rolls 2: it lands on 6, where blue waits, with 57 - 6 = 51 to go. The star rows land on
  // step 9, leaving 48. Opponents are named up to 6 squares away: on red's square 10 blue is 6
  // ahead of 4 and is named, on 11 it is 7 ahead and is not.
  const struct {
    const char* what;
    int players;
    std::vector<Placed> placed;
    int roll;
    std::string button;     // red token 1's
    std::string standings;  // the part about red, and about blue where it says more
  } rows[] = {
      {"a yard exit",
       4,
       {},
       6,
       "Red token 1: leaves the yard, then 56 to go",
       "Red, to move: 4 in the yard."},
      {"a star on offer",
       4,
       {{"redPlayerI", 5}},
       4,
       "Red token 1: 4 squares to a star, then 48 to go",
       "Red, to move: 3 in the yard; token 1, 52 to go."},
      {"a capture on offer",
       4,
       {{"redPlayerI", 4}, {"bluePlayerI", -6}},
       2,
       "Red token 1: 2 squares, captures Blue token 1, then 51 to go",
       "Red, to move: 3 in the yard; token 1, 53 to go, Blue token 1 is 2 ahead."},
      {"a capture of two",
       4,
       {{"redPlayerI", 4}, {"greenPlayerI", -6}, {"greenPlayerII", -6}},
       2,
       "Red token 1: 2 squares, captures Green token 1 and Green token 2, then 51 to go",
       "Red, to move: 3 in the yard; token 1, 53 to go, Green token 1 is 2 ahead, Green token 2 "
       "is 2 ahead."},
      {"an opponent a whole roll ahead",
       4,
       {{"redPlayerI", 4}, {"bluePlayerI", -10}},
       1,
       "Red token 1: 1 square, then 52 to go",
       "Red, to move: 3 in the yard; token 1, 53 to go, Blue token 1 is 6 ahead."},
      {"an opponent beyond a roll ahead is not named",
       4,
       {{"redPlayerI", 4}, {"bluePlayerI", -11}},
       1,
       "Red token 1: 1 square, then 52 to go",
       "Red, to move: 3 in the yard; token 1, 53 to go."},
      {"an opponent a whole roll behind",
       4,
       {{"redPlayerI", 20}, {"yellowPlayerI", -14}},
       1,
       "Red token 1: 1 square, then 36 to go",
       "Red, to move: 3 in the yard; token 1, 37 to go, Yellow token 1 is 6 behind."},
      {"an opponent behind",
       4,
       {{"redPlayerI", 20}, {"yellowPlayerI", -17}},
       1,
       "Red token 1: 1 square, then 36 to go",
       "Red, to move: 3 in the yard; token 1, 37 to go, Yellow token 1 is 3 behind."},
      {"a shared star: no capture there",
       4,
       {{"redPlayerI", 5}, {"bluePlayerI", -9}},
       4,
       "Red token 1: 4 squares to a star, joins Blue token 1, then 48 to go",
       "Red, to move: 3 in the yard; token 1, 52 to go, Blue token 1 is 4 ahead."},
      {"a shared square",
       4,
       {{"redPlayerI", 9}, {"bluePlayerI", -9}, {"redPlayerII", 9}},
       1,
       "Red token 1: 1 square, then 47 to go",
       "Red, to move: 2 in the yard; token 1, 48 to go, on a star, with Red token 2 and Blue "
       "token 1; token 2, 48 to go, on a star, with Red token 1 and Blue token 1."},
      {"into its own column",
       4,
       {{"redPlayerI", 50}},
       3,
       "Red token 1: 3 squares into its own column, then 4 to go",
       "Red, to move: 3 in the yard; token 1, 7 to go."},
      {"the exact count into the house",
       4,
       {{"redPlayerI", 54}, {"redPlayerII", 57}},
       3,
       "Red token 1: 3 squares into the house",
       "Red, to move: 2 in the yard; token 1, 3 to go, in its own column; 1 in the house."},
      {"two players: the colours not in play are not counted",
       2,
       {{"redPlayerI", 4}, {"bluePlayerI", -6}},
       2,
       "Red token 1: 2 squares, then 51 to go",
       "Red, to move: 3 in the yard; token 1, 53 to go. Green: 4 in the yard."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Back to the menu for every row, so that the tokens placed for one row are gone before the
    // next and the player count can be chosen again.
    engine->loadNow("Main Menu");
    engine->press(driver::countOperation(row.players));
    engine->step();
    for (const Placed& p : row.placed) {
      int steps = p.steps;
      if (steps < 0) {
        // Keeps the characters before "Player": "bluePlayerI" gives "blue". A token name without
        // that word would make the constructor throw.
        const std::string colour(p.token, std::string_view(p.token).find("Player"));
        // Has to follow the loading of the board, since the walks compared belong to the current
        // game script.
        steps = stepsOn(colour, -steps);
        // Zero steps would mean the yard, so a square the colour never crosses must stop the row
        // here instead of quietly placing the token there.
        ASSERT_GT(steps, 0) << p.token;
      }
      place(p.token, steps);
    }
    engine->forcedDraws().values.push_back(row.roll);
    ASSERT_EQ(engine->press("DiceRoll"), plat::Engine::TapResult::Delivered);
    engine->advance(45);
    const app::ScreenText text = app::describeScreen(*engine);
    std::string button, standings;
    for (const auto& c : text.controls) {
      // The mark for a control that can't be pressed is kept in the text, so a token wrongly held
      // back fails the comparison below.
      if (c.id == "redPlayerI") button = (c.pressable ? "" : "!") + c.label;
      if (c.says) standings = *c.says;
    }
    EXPECT_EQ(button, row.button);
    // Sought as a part, because the text opens with a heading and goes on to the other colours.
    // The button's label, by contrast, must match in full.
    EXPECT_NE(standings.find(row.standings), std::string::npos) << standings;
  }
}

TEST_F(Screen, TheStandingsGiveEachFinishedColourItsPlace) {
  engine->press("two_player");
  engine->step();
  for (const char* t : {"redPlayerII", "redPlayerIII", "redPlayerIV"}) place(t, 57);
  // The count of tokens home is kept apart from the tokens' steps, so it is set to agree with the
  // three just placed at 57. The fourth, from 54 with a 3, then completes the colour.
  game().colours[cb::RED].houseCount = 3;
  place("redPlayerI", 54);
  engine->forcedDraws().values.push_back(3);
  engine->press("DiceRoll");
  engine->advance(45);
  ASSERT_EQ(engine->press("redPlayerI_UI"), plat::Engine::TapResult::Delivered);
  // Describes the screen afresh on each call and returns a copy of the first spoken text found, or
  // an empty string when no control has one.
  const auto standings = [&] {
    for (const auto& c : app::describeScreen(*engine).controls)
      if (c.says) return *c.says;
    return std::string();
  };
  engine->advance(40);  // home, and the game-completed screen not up yet
  ASSERT_EQ(game().playerTurn, "NONE");
  EXPECT_EQ(standings(),
            "Where everyone stands. Red: all in the house, 1st. Green: all in the house, 2nd.")
      << "the last colour's place too";
  engine->advance(60);
  EXPECT_TRUE(app::describeScreen(*engine).dialog);
  // Read as it is drawn, the places in their order and each face count with its face.
  EXPECT_EQ(app::describeScreen(*engine).status,
            "Game over. 1st Red, 2nd Green. Die faces: 0 ones, 0 twos, 1 three, 0 fours, 0 fives, "
            "0 sixes.");
  EXPECT_EQ(standings(), "") << "nothing behind the game-completed screen";
}

// A win buzzes in the hand-over the colour finished in, once; a later change or move does not.
TEST_F(Screen, AWinBuzzesOnceInItsHandOver) {
  engine->press("four_player");
  engine->step();
  for (const char* t : {"redPlayerII", "redPlayerIII", "redPlayerIV"}) place(t, 57);
  game().colours[cb::RED].houseCount = 3;
  place("redPlayerI", 56);
  app::BuzzWatch watch;
  // Taken before the roll, so that the watch has seen the tokens placed by hand and reports only
  // what play changes.
  EXPECT_EQ(watch.update(*engine), app::BuzzWatch::Buzz::None);
  // Plays the rolls one after another, 120 steps for each, and returns every buzz other than None
  // in order. The watch is asked after each step, so a buzz that repeated would show as a second
  // entry.
  const auto buzzes = [&](const std::vector<int>& rolls, const char* tap) {
    std::vector<app::BuzzWatch::Buzz> heard;
    for (int v : rolls) {
      engine->forcedDraws().values.push_back(v);
      engine->press("DiceRoll");
      for (int f = 0; f < 120; ++f) {
        engine->step();
        // Pressed at every step, with the result left unchecked, so that no test needs to know the
        // exact frame at which the token may move.
        engine->press(tap);
        if (const auto b = watch.update(*engine); b != app::BuzzWatch::Buzz::None)
          heard.push_back(b);
      }
    }
    return heard;
  };
  EXPECT_EQ(buzzes({1}, "redPlayerI_UI"),
            std::vector<app::BuzzWatch::Buzz>{app::BuzzWatch::Buzz::Win});
  ASSERT_EQ(game().playerTurn, "BLUE");
  // The 6 takes a blue token out of the yard and earns the second roll, and the 3 moves it on.
  // That makes two further moves with red's win still on the board.
  EXPECT_TRUE(buzzes({6, 3}, "bluePlayerI_UI").empty()) << "blue's moves after red's win";
}

// Both tokens stand at step 5, so their pictures compete for the same place. The first must still
// have a point to reach, and a tap at the second's point must go to the second and not to its
// neighbour.
TEST_F(Screen, TwoTokensOnOneSquareAreEachPressedWhereTheyAreSeen) {
  rolled(6);
  for (const char* t : {"redPlayerI", "redPlayerII"}) place(t, 5);
  EXPECT_TRUE(app::reachPoint(*engine, *engine->scene()->findById("redPlayerI")));
  ASSERT_EQ(activate("redPlayerII"), plat::Engine::TapResult::Delivered);
  EXPECT_EQ(lastTap(), "redPlayerII_UI");
}

// A dialog is a closed room at every size: its answers alone are offered, nothing beneath it can
// be pressed, and the words read its question.
TEST_F(Screen, AnOpenDialogOffersItsAnswersAloneAtEverySize) {
  engine->press("four_player");
  engine->step();
  for (const plat::Vec2 size : {plat::Vec2{390, 844}, plat::Vec2{844, 390}, plat::Vec2{360, 640},
                                plat::Vec2{768, 1024}, plat::Vec2{1180, 820}}) {
    SCOPED_TRACE(std::to_string(int(size.x)) + " x " + std::to_string(int(size.y)));
    // Set before the dialog opens, so both the exit button and the dialog are tried at this size.
    // The match itself is carried over from one size to the next.
    engine->setViewport(size);
    ASSERT_EQ(activate("exitButton"), plat::Engine::TapResult::Delivered);
    engine->step();
    const app::ScreenText text = app::describeScreen(*engine);
    EXPECT_TRUE(text.dialog);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(text.status, "Leave this match?");
    // Leaving cannot be undone: the page's focus starts on No.
    std::vector<std::string> starts;
    for (const app::Control& c : text.controls)
      if (c.start) starts.push_back(c.label);
    EXPECT_EQ(starts, std::vector<std::string>{"No"});
    const nlohmann::json page = nlohmann::json::parse(app::screenTextJson(text));
    // The default of false lets the page text leave "start" out for a control that doesn't have
    // it; only No may carry it as true.
    for (const auto& c : page["controls"])
      EXPECT_EQ(c.value("start", false), c["label"] == "No") << c.dump();
    for (const char* beneath : {"diceRoll", "exitButton", "soundSwitch", "redPlayerI"})
      EXPECT_EQ(activate(beneath), plat::Engine::TapResult::Missed) << beneath;
    // Answering No keeps the match, which the next size needs: its first act is to press the exit
    // button on the same board.
    ASSERT_EQ(activate("confirmScreenNo"), plat::Engine::TapResult::Delivered);
    engine->step();
    EXPECT_FALSE(app::describeScreen(*engine).dialog);
    EXPECT_EQ(labels().front(), "Roll the die");
  }
}

TEST_F(Screen, ACaptureBuzzesOnceAndANewMatchDoesNot) {
  engine->press("four_player");
  engine->step();
  // Blue waits on the square red reaches with a 2 from its fourth square.
  auto& red = game().colours[cb::RED].blocks;
  auto& blue = game().colours[cb::BLUE].blocks;
  int blueSteps = 0;
  for (size_t i = 0; i < blue.size(); ++i)
    if (blue[i] == red[5]) blueSteps = int(i) + 1;
  // blueSteps is still 0 if blue's walk never crosses red[5], the sixth square, and no capture
  // could then take place.
  ASSERT_GT(blueSteps, 0);
  // No capture is made on a star, so a board with one here would make the test meaningless.
  ASSERT_NE(red[5]->name, "Star");
  place("redPlayerI", 4);
  place("bluePlayerI", blueSteps);
  app::BuzzWatch watch;
  EXPECT_EQ(watch.update(*engine), app::BuzzWatch::Buzz::None);
  engine->forcedDraws().values.push_back(2);
  engine->press("DiceRoll");
  int captures = 0;
  for (int f = 0; f < 200; ++f) {
    engine->step();
    engine->press("redPlayerI_UI");
    // Adds 1 for each step that reports a capture, over all 200 steps, so a buzz heard twice would
    // give 2.
    captures += watch.update(*engine) == app::BuzzWatch::Buzz::Capture;
  }
  EXPECT_EQ(game().tokens[cb::tokenOf(cb::BLUE, 0)].steps, 0) << "blue was sent home";
  EXPECT_EQ(captures, 1);

  // The same watch is kept on purpose. The new board puts the moved token back to its start at
  // once, a change that could be taken for a token sent home.
  engine->loadNow("Crossboard");
  EXPECT_EQ(watch.update(*engine), app::BuzzWatch::Buzz::None) << "a new board is no capture";
}

// What the live region tells, step by step: each situation below is played from its first roll
// until the die is offered again; it must be told in the announcements listed (each a sentence
// or more of what the status line showed), no more, and the aid's pause keeps focus put.
TEST_F(Screen, EachStepThatMattersIsToldOnce) {
  // A negative number in placed is a square of red's walk that blue is to stand on, as in
  // TheBoardInWords. With tap null, either no move exists or the aid makes it; with tap set, the
  // test taps once.
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, int>> placed;  // token, steps
    int roll;
    const char* tap;  // the token a player taps; nullptr: none (a pass, or the aid's move)
    bool aid;
    std::vector<const char*> told;  // each announcement holds these, in order
  };
  const int captureAt = 6;  // red's square that blue stands on for the capture
  const std::vector<Case> cases = {
      {"a lone move by hand",
       {{"redPlayerI", 4}},
       3,
       "redPlayerI",
       false,
       {"Red rolled 3: only token 1 can move",
        "Red's only move: token 1 moves 3. Blue: roll the die"}},
      {"a pass",
       {},
       3,
       nullptr,
       false,
       {"Red rolled 3, no move: the yard needs a 6. Blue to roll"}},
      {"leaving the yard",
       {},
       6,
       "redPlayerI",
       false,
       {"Red rolled 6: choose a token",
        "Red token 1 leaves the yard. Six! Red rolls again. Tip: "}},
      {"a capture",
       {{"redPlayerI", 4}, {"bluePlayerI", -captureAt}},
       2,
       "redPlayerI",
       false,
       {"Red rolled 2: only token 1 can move",
        "Red's only move: token 1 moves 2. Red sent a Blue token back to its yard: Red rolls "
        "again. Tip: "}},
      {"into the house",
       {{"redPlayerI", 55}, {"redPlayerII", 3}},
       2,
       "redPlayerI",
       false,
       {"Red rolled 2: choose a token",
        "Red token 1 moves into the house. A Red token reached the house: Red rolls again"}},
      {"the aid's move",
       {{"redPlayerI", 4}},
       3,
       nullptr,
       true,
       {"Red's only move: token 1 moves 3. Blue: roll the die"}},
      {"the aid on, a choice of two",
       {{"redPlayerI", 4}, {"redPlayerII", 10}},
       3,
       "redPlayerI",
       true,
       {"Red rolled 3: choose a token", "Red token 1 moves 3. Blue: roll the die"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A whole new game for each case, so the aid's setting, the count of announcements and the
    // tokens don't carry over.
    SetUp();
    // Set before the board loads, so the aid is already as the case wants it when the first roll
    // comes.
    game_->autoMove().on = c.aid;
    engine->press("four_player");
    engine->step();
    for (const auto& [token, steps] : c.placed)
      place(token, steps > 0 ? steps : stepsOn("blue", -steps));
    const app::ScreenText start = app::describeScreen(*engine);
    EXPECT_EQ(start.speech, "Red: roll the die") << "the match's start, its colour to act";
    engine->forcedDraws().values.push_back(c.roll);
    ASSERT_EQ(activate("diceRoll"), plat::Engine::TapResult::Delivered);
    std::vector<std::string> told;
    int64_t count = start.told;
    bool tapped = false, heldByTheAid = false;
    for (int f = 0; f < 300; ++f) {
      engine->step();
      const app::ScreenText now = app::describeScreen(*engine);
      // The counter is compared and not the sentence, so the same words told twice in a row would
      // still count as two announcements.
      if (now.told != count) {
        EXPECT_EQ(now.told, count + 1) << "two steps told in one frame";
        count = now.told;
        told.push_back(now.speech);
      }
      // Stays true once seen, as the aid's hold may last only some of the frames.
      heldByTheAid = heldByTheAid || now.autoMove;
      // True when a control of the turn other than the die can be pressed, which means a token is
      // waiting to be chosen.
      const bool offered = std::any_of(now.controls.begin(), now.controls.end(), [](auto& k) {
        return k.turn && k.pressable && k.id != "diceRoll";
      });
      // While the aid is making the move the test keeps its hands off, and the tapped flag keeps
      // it to a single tap.
      if (c.tap && offered && !tapped && !now.autoMove) {
        ASSERT_EQ(activate(c.tap), plat::Engine::TapResult::Delivered);
        tapped = true;
      }
      // The first 40 frames are passed over to leave the roll just pressed time to run. After that
      // a die that can be pressed means the turn is over. If it never comes, the loop ends at 300
      // frames and the checks below judge what was told.
      if (f > 40 && std::any_of(now.controls.begin(), now.controls.end(),
                                [](auto& k) { return k.id == "diceRoll" && k.pressable; }))
        break;
    }
    // Must hold before the loop below, which uses one index for both lists.
    ASSERT_EQ(told.size(), c.told.size()) << ::testing::PrintToString(told);
    for (size_t i = 0; i < told.size(); ++i) EXPECT_EQ(told[i].rfind(c.told[i], 0), 0u) << told[i];
    // For the pair on 4 and 10 with a 3 the aid is on, but both tokens can move, so the choice
    // stays with the player and no hold is expected.
    EXPECT_EQ(heldByTheAid, c.aid && !c.tap) << "focus waits only while the aid moves a lone token";
  }
}

}  // namespace
