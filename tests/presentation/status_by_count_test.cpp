// The status line, its ink and the places for each count of players: one table of situations,
// played on the real board for 2, 3 and 4 players, the mover being the colour that starts.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/driver/script.h"
#include "app/register_game.h"
#include "platform/engine.h"

namespace {

using nlohmann::json;

// Who plays in each count: the colour that starts (the mover), the one after it, and the
// squares where a mover's token from step 17 (3 players: 20) lands with a 3 on each other colour.
struct Count {
  int players;
  const char* menu;
  const char* m;  // mover, as fields spell it
  const char* M;  // mover, as the players read it
  const char* N;  // the colour after the mover
  const char* n;
  const char* v;  // a colour the mover may capture, and its step under the landing square
  const char* V;
  int vs;
  const char* w;  // a second colour it may capture (none with two players)
  const char* W;
  int ws;
  int from;  // the mover's step before the capturing 3
};

const Count kCounts[] = {
    {2, "two_player", "red", "Red", "Green", "green", "green", "Green", 46, "", "", 0, 17},
    {3, "three_player", "yellow", "Yellow", "Red", "red", "red", "Red", 10, "blue", "Blue", 49, 20},
    {4, "four_player", "red", "Red", "Blue", "blue", "green", "Green", 46, "blue", "Blue", 7, 17},
};

std::string upper(std::string s) {
  // std::toupper of a plain char is undefined for negative values; these are all ASCII.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Fills {m} {M} {n} {N} {v} {V} {vs} {w} {W} {ws} {from} {MID} {NID} in a script or a text.
std::string fill(std::string s, const Count& c) {
  const std::vector<std::pair<std::string, std::string>> keys = {{"{MID}", upper(c.m)},
                                                                 {"{NID}", upper(c.n)},
                                                                 {"{from}", std::to_string(c.from)},
                                                                 {"{vs}", std::to_string(c.vs)},
                                                                 {"{ws}", std::to_string(c.ws)},
                                                                 {"{m}", c.m},
                                                                 {"{M}", c.M},
                                                                 {"{n}", c.n},
                                                                 {"{N}", c.N},
                                                                 {"{v}", c.v},
                                                                 {"{V}", c.V},
                                                                 {"{w}", c.w},
                                                                 {"{W}", c.W}};
  for (const auto& [key, value] : keys)
    for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + value.size()))
      s.replace(at, key.size(), value);
  return s;
}

std::string title(std::string lower) {
  lower[0] = char(std::toupper(static_cast<unsigned char>(lower[0])));
  return lower;
}

// The colour whose token I moves from 56 into the house with a 1, its other three home already.
std::string finish(const std::string& lower) {
  std::string s = "set playerTurn \"" + upper(lower) + "\"\n";
  s += "place " + lower + "PlayerI 56\n";
  for (const char* k : {"II", "III", "IV"}) s += "place " + lower + "Player" + k + " 57\n";
  s += "set total" + title(lower) + "InHouse 3\n";
  return s + "dice 1\npress DiceRoll\nwait 1\npress " + lower + "PlayerI_UI\nsettle\n";
}

struct Played {
  std::vector<json> dumps;
  std::string err;
  std::map<std::string, plat::Colour> inks;  // each text's colour as the run left it
  std::string ink(const std::string& id) const {
    const auto it = inks.find(id);
    if (it == inks.end()) return "no " + id;
    const plat::Colour& k = it->second;
    return std::to_string(k.r) + "," + std::to_string(k.g) + "," + std::to_string(k.b);
  }
};

Played play(const std::string& script) {
  plat::ComponentRegistry registry;
  // The presenter's own words: the run has told its rule hints already.
  auto hints = std::make_shared<cb::RuleHintMemory>();
  hints->told.fill(true);
  app::registerGame(registry, nullptr, hints);
  plat::EngineConfig cfg;
  cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
  cfg.seed = 11;
  plat::Engine engine(registry, cfg);
  engine.start();
  std::istringstream in(script);
  std::ostringstream out, errs;
  driver::ScriptRunner runner(engine, out, errs, {});
  const int status = runner.run(in);
  Played r;
  r.err = errs.str() + (status ? " (status " + std::to_string(status) + ")" : "");
  std::istringstream lines(out.str());
  for (std::string l; std::getline(lines, l);) r.dumps.push_back(json::parse(l));
  if (const plat::Scene* scene = engine.scene())
    for (const auto& o : scene->objects()) r.inks[o.id()] = o.visual.textColour;
  return r;
}

const std::string kNeutral = "232,232,240";

struct Situation {
  const char* name;
  bool needsSecondVictim;
  const char* script;  // after the menu's button; ends with a dump
  const char* status;
  // Whose colour the whole line is drawn in; "" for the neutral ink of a line that names
  // another colour too (each name then in its own colour).
  const char* ink;
};

const Situation kSituations[] = {
    {"FirstTurn", false, "dump\n", "{M}: roll the die", "{m}"},
    {"Rolling", false, "dice 5\npress DiceRoll\ndump\n", "{M} rolls the die", "{m}"},
    {"PassInTheYard", false, "dice 4\npress DiceRoll\nwait 1\ndump\n",
     "{M} rolled 4, no move: the yard needs a 6. {N} to roll", ""},
    {"PassShortOfTheHouse", false,
     "place {m}PlayerI 55\nplace {m}PlayerII 57\nplace {m}PlayerIII 57\nplace {m}PlayerIV 57\n"
     "set total{M}InHouse 3\ndice 5\npress DiceRoll\nwait 1\ndump\n",
     "{M} rolled 5, no move: the house needs 2. {N} to roll", ""},
    {"PassForBothReasonsTwoTokensShort", false,
     "place {m}PlayerI 54\nplace {m}PlayerII 53\ndice 5\npress DiceRoll\nwait 1\ndump\n",
     "{M} rolled 5, no move: the yard needs a 6, the house 3 or 4. {N} to roll", ""},
    // Token I needs more than token II, and III the same as II: each need once, smallest first.
    {"PassThreeTokensShortOutOfOrder", false,
     "place {m}PlayerI 53\nplace {m}PlayerII 54\nplace {m}PlayerIII 54\ndice 5\npress DiceRoll\n"
     "wait 1\ndump\n",
     "{M} rolled 5, no move: the yard needs a 6, the house 3 or 4. {N} to roll", ""},
    {"PassEveryTokenHome", false,
     "place {m}PlayerI 57\nplace {m}PlayerII 57\nplace {m}PlayerIII 57\nplace {m}PlayerIV 57\n"
     "dice 3\npress DiceRoll\nwait 1\ndump\n",
     "{M} rolled 3, no move: every token is in the house. {N} to roll", ""},
    {"Offer", false, "place {m}PlayerII 10\ndice 5\npress DiceRoll\nwait 1\ndump\n",
     "{M} rolled 5: only token 2 can move", "{m}"},
    {"YardExitWhileItWalks", false, "dice 6\npress DiceRoll\nwait 1\npress {m}PlayerI_UI\ndump\n",
     "{M} token 1 leaves the yard", "{m}"},
    {"YardExitDone", false, "dice 6\npress DiceRoll\nwait 1\npress {m}PlayerI_UI\nsettle\ndump\n",
     "Six! {M} rolls again", "{m}"},
    {"MoveWhileItWalks", false,
     "place {m}PlayerI 10\ndice 3\npress DiceRoll\nwait 1\npress {m}PlayerI_UI\ndump\n",
     "{M}'s only move: token 1 moves 3", "{m}"},
    {"MoveDone", false,
     "place {m}PlayerI 10\ndice 3\npress DiceRoll\nwait 1\npress {m}PlayerI_UI\nsettle\ndump\n",
     "{N}: roll the die", "{n}"},
    {"ToTheLastSquareBeforeTheHouseWhileItWalks", false,
     "place {m}PlayerI 53\ndice 3\npress DiceRoll\nwait 1\npress {m}PlayerI_UI\ndump\n",
     "{M}'s only move: token 1 moves 3", "{m}"},
    {"IntoTheHouseWhileItWalks", false,
     "place {m}PlayerI 55\ndice 2\npress DiceRoll\nwait 1\npress {m}PlayerI_UI\ndump\n",
     "{M}'s only move: token 1 moves into the house", "{m}"},
    {"IntoTheHouseDone", false,
     "place {m}PlayerI 55\ndice 2\npress DiceRoll\nwait 1\npress {m}PlayerI_UI\nsettle\ndump\n",
     "A {M} token reached the house: {M} rolls again", "{m}"},
    {"CaptureOne", false,
     "place {m}PlayerI {from}\nplace {v}PlayerI {vs}\ndice 3\npress DiceRoll\nwait 1\n"
     "press {m}PlayerI_UI\nsettle\ndump\n",
     "{M} sent a {V} token back to its yard: {M} rolls again", ""},
    {"CaptureTwoTokensOfOneColour", false,
     "place {m}PlayerI {from}\nplace {v}PlayerI {vs}\nplace {v}PlayerIII {vs}\ndice 3\n"
     "press DiceRoll\nwait 1\npress {m}PlayerI_UI\nsettle\ndump\n",
     "{M} sent a {V} token back to its yard: {M} rolls again", ""},
    {"CaptureTwoColours", true,
     "place {m}PlayerI {from}\nplace {v}PlayerII {vs}\nplace {w}PlayerIV {ws}\ndice 3\n"
     "press DiceRoll\nwait 1\npress {m}PlayerI_UI\nsettle\ndump\n",
     "", ""},  // the colours in red, green, blue, yellow order: see below
};

std::string expectedStatus(const Situation& s, const Count& c) {
  if (std::string(s.name) != "CaptureTwoColours") return fill(s.status, c);
  // Victims are named in the colours' own order: red, green, blue, yellow.
  const char* order[] = {"red", "green", "blue", "yellow"};
  std::vector<std::string> named;
  for (const char* o : order)
    if (o == std::string(c.v) || o == std::string(c.w))
      named.push_back(o == std::string(c.v) ? c.V : c.W);
  return fill(
      "{M} sent " + named[0] + " and " + named[1] + " tokens back to their yards: {M} rolls again",
      c);
}

TEST(StatusByCount, EverySituationForEveryCount) {
  for (const Count& c : kCounts)
    for (const Situation& s : kSituations) {
      if (s.needsSecondVictim && !*c.w) continue;
      SCOPED_TRACE(std::to_string(c.players) + " players, " + s.name);
      const Played r = play(std::string("press ") + c.menu + "\n" + fill(s.script, c));
      ASSERT_FALSE(r.dumps.empty()) << r.err;
      EXPECT_EQ(r.dumps.back()["objects"]["statusText"]["text"], expectedStatus(s, c)) << r.err;
      const std::string ink = fill(s.ink, c);
      EXPECT_EQ(r.ink("statusText"), ink.empty() ? kNeutral : r.ink(ink + "RankText"))
          << "drawn in " << (ink.empty() ? "the neutral ink" : ink + "'s colour");
    }
}

// Captured tokens are home and the capture's flash stands on the mover's square; with two
// colours hit at once, both are.
TEST(StatusByCount, CapturesSendEveryTokenOnTheSquareHome) {
  for (const Count& c : kCounts) {
    SCOPED_TRACE(std::to_string(c.players) + " players");
    std::string script =
        std::string("press ") + c.menu + "\n" +
        fill("place {m}PlayerI {from}\nplace {v}PlayerI {vs}\nplace {v}PlayerIII {vs}\n", c);
    if (*c.w) script += fill("place {w}PlayerIV {ws}\n", c);
    script += fill("dice 3\npress DiceRoll\nwait 1\npress {m}PlayerI_UI\nsettle\ndump\n", c);
    const Played r = play(script);
    ASSERT_FALSE(r.dumps.empty()) << r.err;
    const std::vector<json>& d = r.dumps;
    const json& f = d.back()["fields"];
    EXPECT_EQ(f[fill("{v}PlayerI_Steps", c)], 0);
    EXPECT_EQ(f[fill("{v}PlayerIII_Steps", c)], 0);
    if (*c.w) {
      EXPECT_EQ(f[fill("{w}PlayerIV_Steps", c)], 0);
    }
    const json& o = d.back()["objects"];
    EXPECT_TRUE(o["captureFlash"]["shown"]);
    EXPECT_EQ(o["captureFlash"]["position"], o[fill("{m}PlayerI", c)]["position"]);
  }
}

// Each count's finishing order: the places on the banners and the game-completed badges, and
// what the line says as each colour finishes.
struct Ending {
  int players;
  std::vector<const char*> finishers;  // in the order they finish
  std::vector<const char*> says;       // after each
  std::vector<const char*> order;      // every colour's place, the last one's too
};

const Ending kEndings[] = {
    {2, {"green"}, {"Game over: 1st Green, 2nd Red"}, {"green", "red"}},
    {3,
     {"blue", "yellow"},
     {"Blue has finished: 1st. Yellow to roll", "Game over: 1st Blue, 2nd Yellow, 3rd Red"},
     {"blue", "yellow", "red"}},
    {4,
     {"yellow", "blue", "red"},
     {"Yellow has finished: 1st. Red to roll", "Blue has finished: 2nd. Green to roll",
      "Game over: 1st Yellow, 2nd Blue, 3rd Red, 4th Green"},
     {"yellow", "blue", "red", "green"}},
};

TEST(StatusByCount, FinishingPlacesAndTheEnd) {
  const char* ordinals[] = {"1st", "2nd", "3rd", "4th"};
  for (const Ending& e : kEndings) {
    SCOPED_TRACE(std::to_string(e.players) + " players");
    const Count& c = kCounts[e.players - 2];
    std::string script = std::string("press ") + c.menu + "\n";
    for (const char* f : e.finishers) script += finish(f) + "dump\n";
    const Played r = play(script);
    const std::vector<json>& d = r.dumps;
    ASSERT_EQ(d.size(), e.says.size()) << r.err;
    for (size_t i = 0; i < d.size(); ++i) {
      EXPECT_EQ(d[i]["objects"]["statusText"]["text"], e.says[i]) << "after " << e.finishers[i];
      const json& banner = d[i]["objects"][std::string(e.finishers[i]) + "PlaceText"];
      EXPECT_EQ(banner["text"], ordinals[i]) << e.finishers[i] << "'s banner";
    }
    const json& end = d.back();
    EXPECT_EQ(end["fields"]["playerTurn"], "NONE");
    for (size_t i = 0; i < e.order.size(); ++i) {
      const json& badge = end["objects"][std::string(e.order[i]) + "PlaceBadge"];
      EXPECT_EQ(badge["text"], std::string(ordinals[i]) + "\n" + title(e.order[i])) << e.order[i];
      EXPECT_TRUE(badge["shown"]) << e.order[i];
    }
    EXPECT_EQ(r.ink("statusText"), kNeutral) << "the end is no colour's turn";
  }
}

}  // namespace
