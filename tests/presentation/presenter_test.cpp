// The board's presenter through the driver, on the real scenes: what the status line says in
// each situation, the places, the face counts, the drawn-only die and flash, the sound switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/driver/script.h"
#include "app/register_game.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace {

using nlohmann::json;

// What one script run leaves behind. The engine is a local of play() and is gone when it returns,
// so all that the tests look at is copied in here; a status of 0 is what the tests take as a
// script that ran through, with err to explain anything else.
struct Played {
  int status = 0;
  std::string err;
  std::vector<json> dumps;
  // How the status line is written at the end: its ink, then each coloured run in text order,
  // inks named by the colour whose rank label has it ("Red: roll the die" is "red; Red=red").
  std::string inks;
  // Needs at least one dump, since back() of an empty vector is undefined: a script whose test
  // calls this has to end with "dump".
  const json& last() const { return dumps.back(); }
};

std::string inksOf(const plat::Scene& scene) {
  // Turns a colour into a name by comparing it with the four rank labels in the scene, so no
  // colour values are written down here. The first equal label wins, and a colour that matches
  // none of them is "neutral".
  const auto name = [&](plat::Colour c) -> std::string {
    for (const char* colour : {"red", "green", "blue", "yellow"})
      if (const plat::Object* rank = scene.findById(std::string(colour) + "RankText");
          rank && rank->visual.textColour == c)
        return colour;
    return "neutral";
  };
  const plat::Object* line = scene.findById("statusText");
  if (!line) return "";
  // A copy, because the scene is const and the sort below works in place.
  auto spans = line->visual.spans;
  std::sort(spans.begin(), spans.end(), [](auto& a, auto& b) { return a.begin < b.begin; });
  std::string out = name(line->visual.textColour) + ";";
  // Spans are half-open character ranges: a run from 0 to 3 in "Red: roll the die" cuts out "Red"
  // and adds " Red=red".
  for (const plat::TextSpan& span : spans)
    out +=
        " " + line->visual.text.substr(span.begin, span.end - span.begin) + "=" + name(span.colour);
  return out;
}

Played play(const std::string& script, bool muted = false) {
  plat::ComponentRegistry registry;
  // The presenter's own words: the run has told its rule hints already.
  auto hints = std::make_shared<cb::RuleHintMemory>();
  // An untold hint would be added to the status line under its message, for instance after a
  // capture or a pass short of the house, and the exact comparisons of the text would fail.
  hints->told.fill(true);
  app::registerGame(registry, nullptr, hints);
  plat::EngineConfig cfg;
  cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
  cfg.seed = 7;
  cfg.muted = muted;
  plat::Engine engine(registry, cfg);
  engine.start();
  std::istringstream in(script);
  std::ostringstream out, err;
  driver::ScriptRunner runner(engine, out, err, {});
  Played r;
  r.status = runner.run(in);
  r.err = err.str();
  std::istringstream lines(out.str());
  // The runner writes one JSON document per line for each "dump"; any other line in its output
  // would make json::parse throw.
  for (std::string l; std::getline(lines, l);) r.dumps.push_back(json::parse(l));
  // Has to happen while the engine still lives. The inks are those at the end of the script, not
  // those at an earlier dump.
  if (engine.scene()) r.inks = inksOf(*engine.scene());
  return r;
}

// Converts the JSON value to a string, so it throws if the text is not one. The id must be in the
// dump: operator[] of a const json does not insert a missing key, it is undefined.
std::string status(const json& dump) { return dump["objects"]["statusText"]["text"]; }
std::string text(const json& dump, const std::string& field) {
  return dump["objects"][field]["text"];
}

// One colour moves its token I from 56 into the house with a 1, its other three home already.
std::string finishColour(const std::string& lower, const std::string& title,
                         const std::string& id) {
  // The three spellings serve object ids ("redPlayerI"), the house total's field
  // ("totalRedInHouse") and the turn's value ("RED"). The turn is set outright, so any colour can
  // finish next whoever was to roll, and the total of 3 agrees with the three tokens placed on 57.
  std::string s = "set playerTurn \"" + id + "\"\n";
  s += "place " + lower + "PlayerI 56\n";
  for (const char* n : {"II", "III", "IV"}) s += "place " + lower + "Player" + n + " 57\n";
  s += "set total" + title + "InHouse 3\n";
  // "wait 1" lets the roll end before the token is pressed, and "settle" lets the move end before
  // the dump. One call adds exactly one dump, which the Places tests rely on when they index them.
  s += "dice 1\npress DiceRoll\nwait 1\npress " + lower + "PlayerI_UI\nsettle\ndump\n";
  return s;
}

// One row of the table: a script played on a fresh four-player board, and the exact line and inks
// expected at its end.
struct Situation {
  const char* name;
  const char* script;  // after "press four_player"; ends with a dump
  const char* status;
  const char* inks;
};

// The house is step 57, so a token needs 57 minus its step, and a larger roll cannot move it: from
// 55 it needs 2, and a 5 passes. Tokens on 54, 55 and 56 need 3, 2 and 1, which the line lists
// smallest first as "1, 2 or 3". A line that names one colour is drawn in that colour; one that
// names two is neutral, with each name in its own ink.
const Situation kSituations[] = {
    {"TheFirstTurn", "dump\n", "Red: roll the die", "red; Red=red"},
    {"DuringTheRoll", "dice 5\npress DiceRoll\ndump\n", "Red rolls the die", "red; Red=red"},
    {"PassWithAllTokensInTheYard", "dice 4\npress DiceRoll\nwait 1\ndump\n",
     "Red rolled 4, no move: the yard needs a 6. Blue to roll", "neutral; Red=red Blue=blue"},
    {"PassAtTheHouseEnd",
     "place redPlayerI 55\nplace redPlayerII 57\nplace redPlayerIII 57\nplace redPlayerIV 57\n"
     "set totalRedInHouse 3\ndice 5\npress DiceRoll\nwait 1\ndump\n",
     "Red rolled 5, no move: the house needs 2. Blue to roll", "neutral; Red=red Blue=blue"},
    {"PassWithBothReasons", "place redPlayerI 54\ndice 5\npress DiceRoll\nwait 1\ndump\n",
     "Red rolled 5, no move: the yard needs a 6, the house 3. Blue to roll",
     "neutral; Red=red Blue=blue"},
    {"PassWithSeveralCountsShort",
     "place redPlayerI 54\nplace redPlayerII 55\nplace redPlayerIII 56\ndice 4\npress DiceRoll\n"
     "wait 1\ndump\n",
     "Red rolled 4, no move: the yard needs a 6, the house 1, 2 or 3. Blue to roll",
     "neutral; Red=red Blue=blue"},
    {"TokensOffered", "place redPlayerI 10\ndice 5\npress DiceRoll\nwait 1\ndump\n",
     "Red rolled 5: only token 1 can move", "red; Red=red"},
    {"ASix", "dice 6\npress DiceRoll\nwait 1\npress redPlayerI_UI\nsettle\ndump\n",
     "Six! Red rolls again", "red; Red=red"},
    {"AnOrdinaryMove",
     "place redPlayerI 10\ndice 3\npress DiceRoll\nwait 1\npress redPlayerI_UI\nsettle\ndump\n",
     "Blue: roll the die", "blue; Blue=blue"},
    // Red's square 3 is blue's 42: not a star.
    {"ACapture",
     "place redPlayerI 1\nplace bluePlayerI 42\ndice 2\npress DiceRoll\nwait 1\n"
     "press redPlayerI_UI\nsettle\ndump\n",
     "Red sent a Blue token back to its yard: Red rolls again",
     "neutral; Red=red Blue=blue Red=red"},
    {"AHouseMove",
     "place redPlayerI 55\ndice 2\npress DiceRoll\nwait 1\npress redPlayerI_UI\nsettle\ndump\n",
     "A Red token reached the house: Red rolls again", "red; Red=red Red=red"},
};

// Holds no state. The plain TEST(StatusLine, ...) cases below do not use this fixture, and its
// rows run under the separate suite name "Situations/StatusLine".
class StatusLine : public ::testing::TestWithParam<Situation> {};

// The text comes from the last dump but the inks from the scene after the run, so a row's script
// must end with its dump for both to describe the same moment.
TEST_P(StatusLine, SaysWhatHappenedInTheColourToMove) {
  const Situation& s = GetParam();
  const Played r = play(std::string("press four_player\n") + s.script);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(status(r.last()), s.status);
  EXPECT_EQ(r.inks, s.inks) << "each colour's name in its ink";
}

// Makes the row's name the end of the test's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Situations, StatusLine, ::testing::ValuesIn(kSituations),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(StatusLine, AddsNoRoutineTweenSoundOrIgnoredTap) {
  const Played r = play(
      "press four_player\ndice 6 4\npress DiceRoll\nwait 1\npress redPlayerI_UI\nsettle\n"
      "press DiceRoll\nwait 1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const json& d = r.last();
  EXPECT_EQ(d["fields"]["playerTurn"], "RED");  // 4 from the first square: red moves on
  for (const json& ev : d["events"]) EXPECT_NE(ev[0], "ignored") << ev;
  EXPECT_EQ(d["pending"]["routines"].size(), 0u) << "the tumbling die is not a routine";
  EXPECT_EQ(d["pending"]["tweens"].size(), 0u);
  // In the order of the presses: the menu button, the first roll, the token's move, the second
  // roll. The whole array is compared, so one extra sound from the presenter would fail here.
  EXPECT_EQ(d["sounds"], json::array({"buttonAudioSource", "diceAudioSource", "playerAudioSource",
                                      "diceAudioSource"}));
}

// Four dumps: during the first roll, after it, after the capture, and during the roll that
// follows. The six brings red's token out to step 1 and the 2 takes it to step 3, where blue's
// token was placed on its own step 42.
TEST(StatusLine, TheRollingDieTumblesOnlyWhileTheRollWaitsAndTheFlashMarksTheSquare) {
  const Played r = play(
      "press four_player\ndice 6\npress DiceRoll\ndump\nwait 1\ndump\n"
      "press redPlayerI_UI\nsettle\nplace bluePlayerI 42\n"
      "dice 2\npress DiceRoll\nwait 1\npress redPlayerI_UI\nsettle\ndump\n"
      "dice 3\npress DiceRoll\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.dumps[0]["objects"]["rollingDie"]["shown"]);
  EXPECT_EQ(r.dumps[0]["objects"]["rollingDie"]["position"],
            r.dumps[0]["objects"]["redDiceRollPos"]["position"]);
  EXPECT_FALSE(r.dumps[1]["objects"]["rollingDie"]["shown"]);
  EXPECT_TRUE(r.dumps[1]["objects"]["redPlayerI_Border"]["shown"]) << "the rules went on";
  const json& flash = r.dumps[2]["objects"]["captureFlash"];
  EXPECT_TRUE(flash["shown"]);
  // The flash belongs on the square where the capturing token now stands; the captured one is
  // already back at step 0.
  EXPECT_EQ(flash["position"], r.dumps[2]["objects"]["redPlayerI"]["position"]);
  EXPECT_EQ(r.dumps[2]["fields"]["bluePlayerI_Steps"], 0);
  EXPECT_FALSE(r.dumps[3]["objects"]["captureFlash"]["shown"]) << "gone by the next roll";
}

// Three dumps: just after red's pass, two waits later with blue yet to roll, and during blue's
// roll.
TEST(StatusLine, APassKeepsItsFaceOnItsPadUntilTheNextRollAndTheRulesFacesAreAsBefore) {
  const std::string script =
      "press four_player\ndice 4\npress DiceRoll\nwait 1\ndump\nwait 2\ndump\n"
      "dice 6\npress DiceRoll\ndump\n";
  const Played r = play(script);
  ASSERT_EQ(r.status, 0) << r.err;
  const json& passed = r.dumps[0]["objects"]["passedDie"];
  EXPECT_TRUE(passed["shown"]);
  // Two dice are compared here: the kept face stays on red's pad while the rules' own die has
  // moved to blue's. Checking one alone would not show that they are separate objects.
  EXPECT_EQ(passed["position"], r.dumps[0]["objects"]["redDiceRollPos"]["position"]);
  EXPECT_EQ(r.dumps[0]["objects"]["diceRoll"]["position"],
            r.dumps[0]["objects"]["blueDiceRollPos"]["position"])
      << "the rules' die went on to blue";
  EXPECT_TRUE(r.dumps[1]["objects"]["passedDie"]["shown"]) << "still there while blue waits";
  EXPECT_FALSE(r.dumps[2]["objects"]["passedDie"]["shown"]) << "gone at blue's roll";
  // Drawn only: the rules' own faces are in the state they were in before it was kept.
  for (int n = 1; n <= 6; ++n) {
    const std::string face = "dice" + std::to_string(n) + "_Roll_Animation";
    EXPECT_FALSE(r.dumps[0]["objects"][face]["active"]) << face;
  }
}

TEST(Places, GreenRedYellowFinishAndTheBannersAndTheListSaySo) {
  const Played r = play("press four_player\n" + finishColour("green", "Green", "GREEN") +
                        finishColour("red", "Red", "RED") +
                        finishColour("yellow", "Yellow", "YELLOW") + "settle\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // One dump from each of the three finishes and one after the final settle; the indices below
  // depend on it.
  ASSERT_EQ(r.dumps.size(), 4u);
  EXPECT_EQ(status(r.dumps[0]), "Green has finished: 1st. Yellow to roll");
  EXPECT_EQ(status(r.dumps[1]), "Red has finished: 2nd. Blue to roll");
  // The third finish leaves one colour on the board, which ends the game and gives blue 4th place
  // without finishing.
  EXPECT_EQ(status(r.dumps[2]), "Game over: 1st Green, 2nd Red, 3rd Yellow, 4th Blue");
  const json& end = r.dumps[3];
  EXPECT_EQ(end["fields"]["playerTurn"], "NONE");
  EXPECT_TRUE(end["objects"]["gameCompletedScreen"]["shown"]);
  // Every colour's place on the game-completed screen, the last one's too, in the slots of the
  // finishing order.
  const json& o = end["objects"];
  EXPECT_EQ(text(end, "greenPlaceBadge"), "1st\nGreen");
  EXPECT_EQ(text(end, "bluePlaceBadge"), "4th\nBlue");
  for (const char* c : {"red", "green", "blue", "yellow"})
    EXPECT_TRUE(o[std::string(c) + "PlaceBadge"]["shown"]) << c;
  // The first dump, taken with the game still going, gives the slots before they are reordered:
  // red's badge stood in the slot that the winner takes, yellow's in the one for the last place.
  EXPECT_EQ(o["greenPlaceBadge"]["position"], r.dumps[0]["objects"]["redPlaceBadge"]["position"]);
  EXPECT_EQ(o["bluePlaceBadge"]["position"], r.dumps[0]["objects"]["yellowPlaceBadge"]["position"]);
  EXPECT_EQ(text(end, "greenPlaceText"), "1st");
  EXPECT_EQ(text(end, "redPlaceText"), "2nd");
  EXPECT_EQ(text(end, "yellowPlaceText"), "3rd");
  for (const char* c : {"green", "red", "yellow"})
    EXPECT_TRUE(end["objects"][std::string(c) + "Screen"]["shown"]) << c;
  // Blue has a badge for its place but no banner, since it did not finish.
  EXPECT_FALSE(end["objects"]["blueScreen"]["shown"]);
  // The rank labels keep what the scene says: true whatever the place.
  EXPECT_EQ(text(end, "greenRankText"), "GREEN");
}

// With two players one finish ends the game, so red is 2nd at once. The colours that do not play
// must have their badges inactive rather than listed without a place.
TEST(Places, TwoPlayersTheWinnerAndTheOtherColour) {
  const Played r =
      play("press two_player\n" + finishColour("green", "Green", "GREEN") + "settle\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(status(r.dumps[0]), "Game over: 1st Green, 2nd Red");
  EXPECT_EQ(text(r.last(), "greenPlaceBadge"), "1st\nGreen");
  EXPECT_EQ(text(r.last(), "redPlaceBadge"), "2nd\nRed");
  for (const char* c : {"blue", "yellow"})
    EXPECT_FALSE(r.last()["objects"][std::string(c) + "PlaceBadge"]["active"]) << c;
}

TEST(FaceCounts, EqualTheRollsTheDriverMade) {
  // A whole match of random rolls: every roll is read from the rules' own field.
  std::string script = "press four_player\n";
  for (int i = 0; i < 60; ++i)
    script +=
        "press DiceRoll\ndump\nwait 1\npress redPlayerI_UI\npress bluePlayerI_UI\n"
        "press greenPlayerI_UI\npress yellowPlayerI_UI\nsettle\n";
  script += "dump\n";
  const Played r = play(script);
  ASSERT_EQ(r.status, 0) << r.err;
  std::array<int, 6> counts{};
  int rolls = 0;
  // Stops before the last dump, which is there for the final count labels and not for a roll.
  for (size_t i = 0; i + 1 < r.dumps.size(); ++i) {
    const json& ev = r.dumps[i]["events"];
    bool rolled = false;
    // A press counts as a roll only if the dump's events list a tap on DiceRoll.
    for (const json& e : ev) rolled |= e[0] == "tap" && e[1] == "DiceRoll";
    if (!rolled) continue;
    const int v = r.dumps[i]["fields"]["selectDiceNumAnimation"];
    // Fatal checks, because the value becomes an array index just below.
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 6);
    ++counts[size_t(v - 1)];
    ++rolls;
  }
  // Keeps the comparison from passing on a handful of rolls, or on none with all counts at zero.
  EXPECT_GT(rolls, 30);
  for (int n = 0; n < 6; ++n)
    EXPECT_EQ(text(r.last(), "face" + std::to_string(n + 1) + "CountText"),
              std::to_string(counts[size_t(n)]))
        << "face " << n + 1;
}

// Each face's bar stands on one line and grows up from it, as tall as its count against the
// most rolled face's; a face never rolled keeps a sliver.
TEST(FaceCounts, TheBarsStandOnTheirLineAndGrowWithTheirCounts) {
  // Keeps its own engine instead of calling play(), because it reads the sizes of live objects
  // both before and after the rolls.
  plat::ComponentRegistry registry;
  app::registerGame(registry);
  plat::EngineConfig cfg;
  cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
  plat::Engine e(registry, cfg);
  e.start();
  const auto run = [&](const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    driver::ScriptRunner runner(e, out, err, {});
    // A fatal assertion needs a function that returns void, which this lambda does; it leaves the
    // lambda, not the test.
    ASSERT_EQ(runner.run(in), 0) << err.str();
  };
  run("press four_player\n");
  const auto bars = [&] {
    std::vector<const plat::Object*> out;
    for (int n = 1; n <= 6; ++n)
      out.push_back(e.scene()->findById("face" + std::to_string(n) + "Bar"));
    return out;
  };
  // An object's position is its centre and y grows upwards, so the lower edge is half the height
  // below it.
  const auto bottom = [](const plat::Object* o) { return o->position().y - o->size.y / 2; };
  std::vector<float> line;
  for (const plat::Object* b : bars()) {
    ASSERT_NE(b, nullptr);
    line.push_back(bottom(b));
  }
  // Every token in its yard: each roll but a six passes. Fours twice, a two once.
  run("dice 4 2 4\npress DiceRoll\nwait 1\npress DiceRoll\nwait 1\npress DiceRoll\nwait 1\n");
  const std::vector<const plat::Object*> now = bars();
  for (size_t i = 0; i < now.size(); ++i)
    EXPECT_NEAR(bottom(now[i]), line[i], 1e-3) << "face " << i + 1;
  // Index 3 is face 4, the most rolled with a count of 2, so its bar has the full height and face
  // 2, rolled once, has half of it.
  const float full = now[3]->size.y;
  EXPECT_GT(full, 10);
  EXPECT_NEAR(now[1]->size.y, full / 2, 1e-3) << "one two against two fours";
  // Faces 1, 3, 5 and 6, not rolled at all, keep a bar 2 units high; the check above that the full
  // bar exceeds 10 keeps half of it well apart from that.
  for (size_t i : {0u, 2u, 4u, 5u}) EXPECT_NEAR(now[i]->size.y, 2, 1e-3) << "face " << i + 1;
}

// Switches the sound off in the menu and on again on the board, with a dump after each step to
// show that the label follows.
TEST(SoundSwitch, MutedPlaysStillAppearAsSoundEvents) {
  const Played r = play(
      "dump\npress toggleSound\ndump\npress four_player\ndice 3\npress DiceRoll\ndump\n"
      "press toggleSound\npress DiceRoll\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(text(r.dumps[0], "soundSwitch"), "Sound on");
  EXPECT_EQ(text(r.dumps[1], "soundSwitch"), "Sound off");
  EXPECT_EQ(text(r.dumps[2], "soundSwitch"), "Sound off") << "the choice outlives the scene";
  // Muting must not drop the events: the menu button and the die are still listed while the switch
  // says off.
  EXPECT_EQ(r.dumps[2]["sounds"], json::array({"buttonAudioSource", "diceAudioSource"}));
  EXPECT_EQ(text(r.dumps[3], "soundSwitch"), "Sound on");
}

// Here the mute comes from the engine's configuration and no switch is pressed; the label must say
// so from the first scene and still after the change to the board.
TEST(SoundSwitch, StartsOffWhenTheRunIsMuted) {
  const Played r = play("dump\npress four_player\ndump\n", true);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(text(r.dumps[0], "soundSwitch"), "Sound off");
  EXPECT_EQ(text(r.dumps[1], "soundSwitch"), "Sound off");
  EXPECT_EQ(r.dumps[1]["sounds"], json::array({"buttonAudioSource"}));
}

}  // namespace
