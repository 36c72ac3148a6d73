// The board's layout through the driver, at a phone and a tablet in both orientations: where a
// finger's tap lands (hit areas, nearest centre, buttons that take no taps), how much of the
// screen the board takes, text a phone can read, a rotation in the middle of a move, and the
// colours not in play drawn faded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/driver/script.h"
#include "app/driver/toolkit.h"
#include "platform/backend/shape_batch.h"
#include "platform/engine.h"
#include "tokens/names.h"

namespace {

using nlohmann::json;

// Plays headless games through the script runner at several viewport sizes, then checks where
// things are drawn and which taps count. The earlier tests work from the JSON that a dump returns:
// a shared setup brings red to a rolled six, and small helpers convert between world positions,
// logical screen units and CSS pixels. The later tests read the live scene from the engine and
// measure text with a shape batch on the committed font atlas. A viewport has to be set before
// positions are read, because the logical screen and the layout depend on it, so coordinates taken
// under one viewport do not serve another.
struct Viewport {
  const char* name;
  float w, h;
  bool landscape() const { return w > h; }
};
const Viewport kViewports[] = {{"phone portrait", 390, 844},
                               {"phone landscape", 844, 390},
                               {"tablet landscape", 1180, 820},
                               {"tablet portrait", 768, 1024}};

// A headless game driven line by line, as a script would.
struct Session {
  // Owns the engine that the raw pointer below refers to. Members are destroyed in reverse order,
  // so the runner goes first, before the streams and the engine it was built on.
  std::unique_ptr<driver::GameEngine> game_;
  plat::Engine* engine = nullptr;
  std::ostringstream out, err;
  std::unique_ptr<driver::ScriptRunner> runner;
  Session() {
    plat::EngineConfig cfg;
    cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
    cfg.seed = 7;
    game_ = std::make_unique<driver::GameEngine>(cfg);
    engine = &game_->engine();
    engine->start();
    runner = std::make_unique<driver::ScriptRunner>(*engine, out, err, driver::ScriptHooks{});
  }
  // Has to return void because ASSERT_TRUE does. A line that fails ends this function only: the
  // remaining lines are skipped and the calling test carries on with the state reached so far.
  void run(const std::string& lines) {
    std::istringstream in(lines);
    for (std::string l; std::getline(in, l);) {
      std::string error;
      ASSERT_TRUE(runner->runLine(l, error)) << l << ": " << error;
    }
  }
  json dump() {
    // The runner keeps writing to the same stream, so earlier output is dropped first; otherwise
    // the parser would find it in front of the dump.
    out.str("");
    run("dump");
    return json::parse(out.str());
  }
};

struct Point {
  float x, y;
};
// Gives the object's place in logical screen units, with y growing downwards. The object must be
// in the dump: operator[] on a const json does not check for a missing key.
Point screenOf(const json& d, const std::string& object) {
  const json& s = d["objects"][object]["screen"];
  return {s[0].get<float>(), s[1].get<float>()};
}
float distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// CSS pixels per logical unit: the logical screen fitted into the viewport.
float cssPerUnit(const json& d, const Viewport& v) {
  // The smaller ratio wins, so the whole logical screen fits. A logical screen of 780 by 1600 in a
  // 390 by 844 viewport gives min(0.5, 0.5275) = 0.5 CSS pixels per unit.
  return std::min(v.w / d["screen"]["width"].get<float>(),
                  v.h / d["screen"]["height"].get<float>());
}

// Where the board is drawn: from two turn frames, which never move.
struct BoardPlace {
  // k is logical units per world unit; ox and oy are where the world's origin falls on the screen.
  float k, ox, oy;
  explicit BoardPlace(const json& d) {
    const json& a = d["objects"]["frameRed"];
    const json& b = d["objects"]["frameGreen"];
    // The scale comes from the x distance alone, so the two frames must differ in x, and the same
    // scale is used for y.
    k = (b["screen"][0].get<float>() - a["screen"][0].get<float>()) /
        (b["position"][0].get<float>() - a["position"][0].get<float>());
    ox = a["screen"][0].get<float>() - k * a["position"][0].get<float>();
    // Added, not subtracted as for x, because world y points up and screen y down. With k = 2 and
    // a frame at world (-3, 4) drawn at (100, 50), the origin is at (106, 58), and at() maps (-3,
    // 4) back to (100, 50).
    oy = a["screen"][1].get<float>() + k * a["position"][1].get<float>();
  }
  Point at(const json& world) const {
    return {ox + k * world[0].get<float>(), oy - k * world[1].get<float>()};
  }
};

const char* kReds[] = {"I", "II", "III", "IV"};
// The id of the token object. Adding "_UI" gives the id its tap is reported under, and adding
// "_Steps" the field that counts its steps.
std::string red(const char* n) { return std::string("redPlayer") + n; }

// Red to move with a six: all four red tokens ringed in their yard.
json rolledSix(Session& s, const Viewport& v, const std::string& before = "") {
  // The extra lines in `before` run once the match has started but ahead of the roll. They are
  // joined straight to "dice 6", so a non-empty value has to end with a newline.
  s.run("viewport " + std::to_string(v.w) + " " + std::to_string(v.h) + "\npress four_player\n" +
        before + "dice 6\npress DiceRoll\nwait 1");
  json d = s.dump();
  // Checks the starting point the callers rely on: with a six, any of the four yard tokens may be
  // chosen.
  for (const char* n : kReds)
    EXPECT_EQ(d["objects"]["Red" + std::string("Player") + n + "_Button"]["interactable"], true);
  return d;
}

// Keeps ignored taps as well as accepted ones, so comparing with an exact list also catches a
// touch that landed on something and was turned down.
std::vector<json> taps(const json& d) {
  std::vector<json> t;
  for (const json& e : d["events"])
    if (e[0] == "tap" || e[0] == "ignored") t.push_back(e);
  return t;
}

// Settles after the tap so that a following dump shows the token at rest. There is no newline at
// the end, so another line cannot be appended directly.
std::string tapLine(Point p) {
  return "tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nsettle";
}

TEST(Layout, ATouch20CssPixelsFromARingedTokenMovesItInEachDirection) {
  for (const Viewport& v : kViewports) {
    // Up, right, down, left, each on a token of its own (a tap moves the token out).
    const Point dirs[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int i = 0; i < 4; ++i) {
      // A fresh game for each direction, since the tap uses up the roll and changes which tokens
      // are still in the yard.
      Session s;
      const json d = rolledSix(s, v);
      // 20 CSS pixels in logical units: at 0.5 CSS pixels per unit this is 40 units.
      const float reach = 20 / cssPerUnit(d, v);
      const Point c = screenOf(d, red(kReds[i]));
      const Point at{c.x + dirs[i].x * reach, c.y + dirs[i].y * reach};
      for (int j = 0; j < 4; ++j)
        if (j != i) {
          // The touch is exactly `reach` from its own token, so being farther than that from the
          // other three makes its own token the nearest. If the layout put tokens closer together,
          // the test would stop here instead of blaming the tap.
          ASSERT_GT(distance(at, screenOf(d, red(kReds[j]))), reach) << v.name;
        }
      s.run(tapLine(at));
      const json after = s.dump();
      // Exactly one event, an array of kind and id; a second tap or an ignored one would fail too.
      EXPECT_EQ(taps(after), (std::vector<json>{{"tap", red(kReds[i]) + "_UI"}}))
          << v.name << ", direction " << i;
      // Leaving the yard counts as the first step, whatever the dice showed.
      EXPECT_EQ(after["fields"][red(kReds[i]) + "_Steps"], 1) << v.name;
    }
  }
}

TEST(Layout, BetweenTwoRingedTokensTheNearerMoves) {
  for (const Viewport& v : kViewports)
    for (const auto& [near, far] : {std::pair{0, 1}, {1, 0}, {2, 3}}) {
      Session s;
      const json d = rolledSix(s, v);
      const Point a = screenOf(d, red(kReds[near])), b = screenOf(d, red(kReds[far]));
      // 40% of the way to the other token: with centres 100 units apart, the touch is 40 from the
      // near one and 60 from the far one. The first two pairs swap the same tokens, so a fixed
      // order of preference between them could not pass.
      s.run(tapLine({a.x + (b.x - a.x) * 0.4f, a.y + (b.y - a.y) * 0.4f}));
      const json after = s.dump();
      EXPECT_EQ(taps(after), (std::vector<json>{{"tap", red(kReds[near]) + "_UI"}})) << v.name;
    }
}

TEST(Layout, AnEmptySquareNextToATokenThatMayNotMoveTakesNoTap) {
  for (const Viewport& v : kViewports) {
    Session s;
    // Blue stands five squares along its way, red may move: a tap beside blue, and on blue.
    const json d = rolledSix(s, v, "place bluePlayerI 5\n");
    // The movement blocks are listed with world positions, so the squares have to be mapped onto
    // the screen before they can be tapped.
    const BoardPlace board(d);
    const json& blueWay = d["lists"]["blueMovementBlocks"];
    const float r = s.engine->minHitRadius();
    // Step 1 is index 0 of the way, so blue after five steps stands on index 4. Indexes 5 and 3
    // are the squares just ahead of it and just behind it.
    for (const json& square : {blueWay[5], blueWay[3]}) {
      const Point at = board.at(square["position"]);
      for (const char* n : kReds) {
        // Keeps the squares well out of reach of the red tokens. Otherwise a tap could rightly
        // move one of them and say nothing about blue.
        ASSERT_GT(distance(at, screenOf(d, red(n))), 2 * r) << v.name;
      }
      s.run(tapLine(at));
    }
    s.run(tapLine(screenOf(d, "bluePlayerI")));
    const json after = s.dump();
    // Not even an ignored tap is expected: a token that may not move takes no part in finding what
    // was touched.
    EXPECT_EQ(taps(after), std::vector<json>{}) << v.name;
    // Compares the whole set of fields, so a change of state that produced no tap event would show
    // as well.
    EXPECT_EQ(after["fields"], d["fields"]) << v.name;
  }
}

TEST(Layout, EveryButtonReachesAFingersRadiusAndTheDumpShowsIt) {
  for (const Viewport& v : kViewports) {
    Session s;
    const json d = rolledSix(s, v);
    // 22 CSS pixels in logical units, less a little for float rounding. At 0.5 CSS pixels per unit
    // this is 43.99, so a hit area must be at least 87.98 units wide and high.
    const float reach = 22 / cssPerUnit(d, v) - 0.01f;
    for (auto& [op, list] : d["buttons"].items())
      for (const json& b : list) {
        if (!b["shown"].get<bool>()) continue;
        // The hit area is given as left, top, right, bottom in logical units.
        const json& hit = b["hit"];
        EXPECT_GE(hit[2].get<float>() - hit[0].get<float>(), 2 * reach) << op << ", " << v.name;
        EXPECT_GE(hit[3].get<float>() - hit[1].get<float>(), 2 * reach) << op << ", " << v.name;
      }
  }
}

TEST(Layout, TheBoardSpansTheWidthInPortraitAndTheHeightInLandscape) {
  for (const Viewport& v : kViewports) {
    Session s;
    const json d = rolledSix(s, v);
    // World size times k gives logical units, and times the CSS factor gives CSS pixels. On the
    // phone in portrait the side must reach 0.90 * 390 = 351, in landscape 0.85 * 390 = 331.5.
    const float side = BoardPlace(d).k * 608 * cssPerUnit(d, v);  // the board's frame, CSS px
    if (v.landscape())
      EXPECT_GE(side, 0.85f * v.h) << v.name;
    else
      EXPECT_GE(side, 0.90f * v.w) << v.name;
    // Everything that takes taps is on the screen.
    const float w = d["screen"]["width"], h = d["screen"]["height"];
    for (auto& [op, list] : d["buttons"].items())
      for (const json& b : list) {
        if (!b["shown"].get<bool>()) continue;
        // Only the centre has to be on the screen. The finger area may be larger than the drawn
        // button and reach past an edge.
        const float cx = (b["hit"][0].get<float>() + b["hit"][2].get<float>()) / 2;
        const float cy = (b["hit"][1].get<float>() + b["hit"][3].get<float>()) / 2;
        EXPECT_TRUE(cx > 0 && cx < w && cy > 0 && cy < h) << op << ", " << v.name;
      }
  }
}

TEST(Layout, TextOnAPhoneIsAtLeast14CssPixels) {
  for (const Viewport& v : {kViewports[0], kViewports[1], Viewport{"small phone", 360, 740}})
    for (const char* scene : {"Main Menu", "Crossboard", "How to Play"}) {
      Session s;
      s.run("viewport " + std::to_string(v.w) + " " + std::to_string(v.h) + "\nload \"" + scene +
            "\"");
      const plat::Scene& sc = *s.engine->scene();
      const float css = std::min(v.w / sc.screenSize.x, v.h / sc.screenSize.y);
      for (const auto& o : sc.objects()) {
        // Objects with no font size are left out, as they have no text size to measure.
        if (o.visual.fontSize <= 0) continue;
        // Font size times the scale of the object's own mapping gives logical units; the viewport
        // factor then turns them into CSS pixels.
        const float px = o.visual.fontSize * sc.mappingOf(o).ts * css;
        EXPECT_GE(px, 14) << o.id() << " in " << scene << ", " << v.name;
      }
    }
}

TEST(Layout, ARotationMidMoveChangesNoStateAndTheNextTapLands) {
  const Viewport portrait = kViewports[0];
  // Plays the same moves from the same seed with or without the rotation, so any difference
  // between the two results comes from the viewport change. Returns the state after the first move
  // and the state after the second.
  const auto play = [&](bool rotate) {
    Session s;
    const json d = rolledSix(s, portrait);
    // No settle here: after 0.1 the move has to be still under way, so that the viewport changes
    // in the middle of it.
    s.run("tap " + std::to_string(screenOf(d, "redPlayerII").x) + " " +
          std::to_string(screenOf(d, "redPlayerII").y) + "\nwait 0.1");
    if (rotate) s.run("viewport 844 390");
    s.run("settle");
    json moved = s.dump();
    // The next roll, and a tap where the layout now draws red III.
    s.run("dice 6\npress DiceRoll\nwait 1");
    const json next = s.dump();
    // The position is read from the newest dump, because after a rotation the coordinates from the
    // first one belong to the old layout.
    s.run(tapLine(screenOf(next, "redPlayerIII")));
    return std::pair{moved, s.dump()};
  };
  const auto [still, unused] = play(false);
  const auto [turned, turnedNext] = play(true);
  EXPECT_EQ(turned["fields"], still["fields"]) << "the layout changes no field";
  EXPECT_EQ(turned["lists"], still["lists"]);
  EXPECT_EQ(turned["fields"]["redPlayerII_Steps"], 1);
  // Shows that the rotation really took effect; without this the equal fields above would prove
  // little.
  EXPECT_GT(turned["screen"]["width"], turned["screen"]["height"]);
  // Drawn on its entry square where the new layout puts it.
  const Point entry = BoardPlace(turned).at(turned["lists"]["redMovementBlocks"][0]["position"]);
  EXPECT_LT(distance(screenOf(turned, "redPlayerII"), entry), 0.01f);
  // Only red III is listed although red II was tapped earlier in this session, so the check counts
  // on a dump leaving out events that an earlier dump has already reported.
  EXPECT_EQ(taps(turnedNext), (std::vector<json>{{"tap", "redPlayerIII_UI"}}));
  EXPECT_EQ(turnedNext["fields"]["redPlayerIII_Steps"], 1);
}

}  // namespace

namespace {

TEST(Look, ColoursNotInPlayAreDrawnFadedWithNoFlagChanged) {
  struct Row {
    const char* choice;
    std::vector<std::string> faded;
  };
  const Row rows[] = {
      {"two_player", {"blue", "yellow"}}, {"three_player", {"green"}}, {"four_player", {}}};
  // Picks a sample of one colour's furniture from the live scene. The pointers belong to that
  // session's scene and are used only while the session is alive; an id that is not found shows up
  // as null and is caught in the loop below.
  const auto look = [](Session& s, const std::string& colour) {
    std::vector<const plat::Object*> out;
    for (const char* id : {"Yard", "YardNest", "YardSpot1", "YardSpot4", "DiceRollPos", "RankText"})
      out.push_back(s.engine->scene()->findById(colour + id));
    return out;
  };
  for (const Row& r : rows) {
    Session s;
    s.run(std::string("press ") + r.choice);
    for (const std::string colour : {"red", "green", "blue", "yellow"}) {
      const bool faded = std::find(r.faded.begin(), r.faded.end(), colour) != r.faded.end();
      for (const plat::Object* o : look(s, colour)) {
        ASSERT_NE(o, nullptr) << colour;
        // Checked both ways: colours out of play must be dimmed and colours in play must not be.
        // With two players, blue and yellow are dimmed while red and green are not.
        EXPECT_EQ(o->dimmed, faded) << o->id() << " with " << r.choice;
        EXPECT_TRUE(o->activeSelf()) << o->id() << ": drawing only, no flag changes";
      }
    }
  }
  // The board loaded straight, with no player count: nothing is out of play.
  Session s;
  s.run("load Crossboard");
  for (auto& o : s.engine->scene()->objects()) EXPECT_FALSE(o.dimmed) << o.id();
}

}  // namespace

namespace {

// The game-completed screen at each size, for each player count: where the places are drawn.
struct Box {
  float x0, y0, x1, y1;
  // Strict comparisons, so boxes that only share an edge do not overlap: 0 to 10 and 10 to 20 are
  // clear of each other.
  bool overlaps(const Box& b) const { return x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1; }
  // The tolerance of 0.01 on each side absorbs float rounding for boxes that lie exactly on the
  // border.
  bool inside(const Box& b) const {
    return x0 >= b.x0 - 0.01f && y0 >= b.y0 - 0.01f && x1 <= b.x1 + 0.01f && y1 <= b.y1 + 0.01f;
  }
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "[" << b.x0 << ", " << b.y0 << ", " << b.x1 << ", " << b.y1 << "]";
}

// Finishes a match for `players`: the colours that finish bring their last token home in turn.
std::string finishedMatch(int players) {
  // The same colour in the three spellings the script needs: lower case for token ids, capitalised
  // for the "InHouse" total, upper case for the turn.
  struct Finisher {
    const char *lower, *title, *id;
  };
  // One colour fewer than there are players, since the last one gets its place without finishing.
  // The colours must be in play for that count: with three players green is out, so blue and red
  // finish.
  const std::vector<Finisher> order =
      players == 2 ? std::vector<Finisher>{{"green", "Green", "GREEN"}}
      : players == 3
          ? std::vector<Finisher>{{"blue", "Blue", "BLUE"}, {"red", "Red", "RED"}}
          : std::vector<Finisher>{
                {"green", "Green", "GREEN"}, {"red", "Red", "RED"}, {"yellow", "Yellow", "YELLOW"}};
  std::string s = std::string("press ") +
                  (players == 2   ? "two_player"
                   : players == 3 ? "three_player"
                                  : "four_player") +
                  "\n";
  for (const Finisher& f : order) {
    s += std::string("set playerTurn \"") + f.id + "\"\nplace " + f.lower + "PlayerI 56\n";
    for (const char* n : {"II", "III", "IV"})
      s += std::string("place ") + f.lower + "Player" + n + " 57\n";
    s += std::string("set total") + f.title + "InHouse 3\ndice 1\npress DiceRoll\nwait 1\npress " +
         f.lower + "PlayerI_UI\nsettle\n";
  }
  return s + "settle\n";
}

TEST(EndScreen, EveryPlaceIsDrawnOnTheScreenAndNoPanelCoversIt) {
  plat::Fonts atlas;
  std::string error;
  ASSERT_TRUE(atlas.addFile(CROSSBOARD_ASSETS_DIR "/fonts/base.atlas", error)) << error;
  const Viewport sizes[] = {
      kViewports[0], kViewports[1], kViewports[2], kViewports[3], {"small phone", 360, 740}};
  const char* colours[] = {"red", "green", "blue", "yellow"};
  for (const Viewport& v : sizes)
    for (int players : {2, 3, 4}) {
      const std::string where = std::string(v.name) + ", " + std::to_string(players) + " players";
      Session s;
      s.run("viewport " + std::to_string(v.w) + " " + std::to_string(v.h) + "\n" +
            finishedMatch(players));
      plat::Engine& e = *s.engine;
      e.refreshLayout();
      const plat::Scene& sc = *e.scene();
      const auto find = [&](const std::string& id) {
        const plat::Object* o = sc.findById(id);
        EXPECT_NE(o, nullptr) << id;
        return o;
      };
      ASSERT_TRUE(find("gameCompletedScreen")->shown()) << where;
      plat::ShapeBatch batch(atlas);
      batch.begin(plat::Letterbox::fit(sc.screenSize, int(sc.screenSize.x), int(sc.screenSize.y)));
      const Box screen{0, 0, sc.screenSize.x, sc.screenSize.y};
      const auto drawn = [&](const plat::Object& o) {
        const plat::Vec2 c = e.screenOf(o), size = e.drawnSize(o);
        return Box{c.x - size.x / 2, c.y - size.y / 2, c.x + size.x / 2, c.y + size.y / 2};
      };
      const auto textBox = [&](const plat::Object& o) {
        const plat::ShapeBatch::TextLayout t = batch.textLayout(e, sc, o);
        EXPECT_FALSE(t.lines.empty()) << o.id() << ", " << where;
        return Box{t.box.x0, t.box.y0, t.box.x1, t.box.y1};
      };
      const Box panel = drawn(*find("gameCompletedScreenPanel"));
      EXPECT_TRUE(panel.inside(screen)) << where;
      // The places on the winner banners: on the screen, clear of the panel.
      int banners = 0, badges = 0;
      std::vector<Box> badgeBoxes;
      for (const char* c : colours) {
        const plat::Object* banner = find(std::string(c) + "Screen");
        if (banner->shown()) {
          ++banners;
          const Box place = textBox(*find(std::string(c) + "PlaceText"));
          EXPECT_TRUE(place.inside(screen)) << c << ": " << place << ", " << where;
          EXPECT_FALSE(place.overlaps(panel))
              << c << " " << place << " under " << panel << ", " << where;
          EXPECT_FALSE(drawn(*banner).overlaps(panel)) << c << "'s banner, " << where;
        }
        // Every colour in play has its place on the panel, in a badge of its own.
        const plat::Object* badge = find(std::string(c) + "PlaceBadge");
        if (!badge->shown()) continue;
        ++badges;
        const Box text = textBox(*badge), box = drawn(*badge);
        EXPECT_TRUE(text.inside(box))
            << c << " " << text << " outside its badge " << box << ", " << where;
        EXPECT_TRUE(box.inside(panel)) << c << ", " << where;
        for (const Box& other : badgeBoxes) EXPECT_FALSE(box.overlaps(other)) << c << ", " << where;
        badgeBoxes.push_back(box);
        const float css = std::min(v.w / sc.screenSize.x, v.h / sc.screenSize.y);
        EXPECT_GE(batch.textLayout(e, sc, *badge).scale * atlas.primary().bakeHeight() * css, 14)
            << c << ", " << where;
      }
      EXPECT_EQ(banners, players - 1) << where;
      EXPECT_EQ(badges, players) << where;
      // Nothing of the turn's controls is drawn; the rest of the board's furniture stays clear
      // of the panel.
      for (const char* id : {"diceRoll", "redDiceRollPos", "blueDiceRollPos", "greenRankText"})
        EXPECT_FALSE(find(id)->drawn()) << id << ", " << where;
      for (const char* id : {"title", "exitButton", "soundSwitch", "statusText"})
        EXPECT_FALSE(drawn(*find(id)).overlaps(panel)) << id << ", " << where;
    }
}

}  // namespace

namespace {

// Text the layout draws, measured as the shape batch lays it out, at phone and tablet widths.
struct Measure {
  plat::Fonts atlas;
  Measure() {
    std::string error;
    EXPECT_TRUE(atlas.addFile(CROSSBOARD_ASSETS_DIR "/fonts/base.atlas", error)) << error;
  }
  plat::ShapeBatch::TextLayout of(plat::Engine& e, const plat::Object& o) const {
    const plat::Scene& sc = *e.scene();
    plat::ShapeBatch batch(atlas);
    batch.begin(plat::Letterbox::fit(sc.screenSize, int(sc.screenSize.x), int(sc.screenSize.y)));
    return batch.textLayout(e, sc, o);
  }
  float cssPx(plat::Engine& e, const plat::ShapeBatch::TextLayout& t, const Viewport& v) const {
    const plat::Vec2 s = e.scene()->screenSize;
    return t.scale * atlas.primary().bakeHeight() * std::min(v.w / s.x, v.h / s.y);
  }
};

// The quads a batch draws for one object: what the shape is, where, how big, in what fill.
struct Drawn {
  int kind;
  plat::Vec2 centre;
  float hw, hh;
  plat::Colour fill;
};
std::vector<Drawn> drawnQuads(const plat::Fonts& fonts, plat::Engine& e, const plat::Object& o) {
  const plat::Scene& sc = *e.scene();
  plat::ShapeBatch batch(fonts);
  batch.begin(plat::Letterbox::fit(sc.screenSize, int(sc.screenSize.x), int(sc.screenSize.y)));
  batch.object(e, sc, o);
  std::vector<Drawn> out;
  const auto& v = batch.pending();
  for (size_t q = 0; q + 3 < v.size(); q += 4) {
    Drawn d{int(v[q].kind),
            {},
            v[q].hw,
            v[q].hh,
            {v[q].fill[0], v[q].fill[1], v[q].fill[2], v[q].fill[3]}};
    for (size_t k = 0; k < 4; ++k)
      d.centre = {d.centre.x + v[q + k].x / 4, d.centre.y + v[q + k].y / 4};
    out.push_back(d);
  }
  return out;
}

// A mark as drawn: its quads' kinds and shapes ("circle 1.0", "box 4.2"), in order. A mark is
// what is drawn in another fill than the object's own shape, and is not a glyph.
std::string markDrawn(const std::vector<Drawn>& quads, plat::Colour own, plat::Colour ink) {
  std::string out;
  for (const Drawn& d : quads) {
    if (d.kind == plat::ShapeBatch::kText || d.fill == own || !(d.fill == ink)) continue;
    char word[32];
    std::snprintf(word, sizeof word, "%s%d:%.1f", out.empty() ? "" : " ", d.kind, d.hw / d.hh);
    out += word;
  }
  return out;
}

// WCAG's contrast ratio of two opaque colours.
double contrast(plat::Colour a, plat::Colour b) {
  const auto lum = [](plat::Colour c) {
    const auto ch = [](uint8_t v) {
      const double s = v / 255.0;
      return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * ch(c.r) + 0.7152 * ch(c.g) + 0.0722 * ch(c.b);
  };
  const double la = lum(a), lb = lum(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
plat::Colour over(plat::Colour top, plat::Colour under) {
  const float a = float(top.a) / 255.0f;
  const auto mix = [&](uint8_t t, uint8_t u) { return uint8_t(std::lround(a * t + (1 - a) * u)); };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), 255};
}

// No colour alone: at the end of a match for four, each colour's token mark is drawn on its
// yard, on its dice pad, before its name beside the pad, on its banner (the colours that
// finished), on its badge on the game-completed screen and before its name on the status line;
// the marks on the yards and pads at 3:1 at least against what they stand on.
TEST(Marks, EachColourWearsItsTokensMarkWhereverItIsShown) {
  plat::Fonts fonts;
  std::string error;
  ASSERT_TRUE(fonts.addFile(CROSSBOARD_ASSETS_DIR "/fonts/base.atlas", error)) << error;
  Session s;
  s.run("viewport 390 844\n" + finishedMatch(4));
  plat::Engine& e = *s.engine;
  e.refreshLayout();
  const plat::Scene& sc = *e.scene();
  const auto find = [&](const std::string& id) {
    const plat::Object* o = sc.findById(id);
    EXPECT_NE(o, nullptr) << id;
    return o;
  };
  const plat::Object* status = find("statusText");
  ASSERT_NE(status, nullptr);
  int banners = 0;
  std::string marksSeen;
  for (int c = 0; c < cb::COLOUR_NB; ++c) {
    const std::string key(cb::kColourLower[size_t(c)]);
    const plat::Object* token = find(key + "PlayerI");
    ASSERT_NE(token, nullptr);
    const plat::Colour main = token->visual.colour;
    // What the token wears, as drawn on the token.
    const plat::Colour tokenInk = drawnQuads(fonts, e, *token).back().fill;
    const std::string mark = markDrawn(drawnQuads(fonts, e, *token), main, tokenInk);
    ASSERT_FALSE(mark.empty()) << key;
    marksSeen += mark + "|";
    struct Place {
      std::string id;
      bool onText;  // drawn before a text, in its colour; else inside the shape
    };
    std::vector<Place> places = {{key + "YardMark", false},
                                 {key + "DiceRollPos", false},
                                 {key + "RankText", true},
                                 {key + "PlaceBadge", true}};
    if (find(key + "Screen")->shown()) {
      ++banners;
      places.push_back({key + "ScreenText", true});
    }
    for (const Place& p : places) {
      const plat::Object* o = find(p.id);
      ASSERT_NE(o, nullptr);
      EXPECT_TRUE(o->shown()) << p.id;
      const std::vector<Drawn> quads = drawnQuads(fonts, e, *o);
      const plat::Colour own =
          o->visual.shape == plat::Shape::Label ? plat::Colour{} : o->visual.colour;
      plat::Colour ink = o->visual.textColour;
      if (!p.onText) {
        // Inside a shape: the one colour drawn besides the shape's own.
        ASSERT_GE(quads.size(), 2u) << p.id;
        ink = quads.back().fill;
        const plat::Colour under = over(own, sc.background);
        EXPECT_GE(contrast(ink, under), 3.0) << p.id << ": the mark against what it stands on";
      }
      EXPECT_EQ(markDrawn(quads, own, ink), mark) << p.id;
      // Within the object's own box.
      const plat::Vec2 at = e.screenOf(*o), size = e.drawnSize(*o);
      for (const Drawn& d : quads)
        if (d.kind != plat::ShapeBatch::kText && d.fill == ink) {
          EXPECT_LE(std::abs(d.centre.x - at.x), size.x / 2) << p.id;
          EXPECT_LE(std::abs(d.centre.y - at.y), size.y / 2) << p.id;
        }
    }
    // The status line names every colour at the end ("1st Red, 2nd Green, ..."): its mark in
    // its ink, left of its name's first letter.
    const std::string name(cb::kColourTitle[size_t(c)]);
    const plat::TextSpan* span = nullptr;
    for (const plat::TextSpan& sp : status->visual.spans)
      if (status->visual.text.compare(sp.begin, sp.end - sp.begin, name) == 0) span = &sp;
    ASSERT_NE(span, nullptr) << name << " in " << status->visual.text;
    const std::vector<Drawn> line = drawnQuads(fonts, e, *status);
    EXPECT_EQ(markDrawn(line, status->visual.textColour, span->colour), mark)
        << name << " on the status line: " << status->visual.text;
  }
  EXPECT_EQ(banners, 3) << "three colours finished";
  // Four marks, each its own.
  std::set<std::string> distinct;
  for (size_t a = 0, b; (b = marksSeen.find('|', a)) != std::string::npos; a = b + 1)
    distinct.insert(marksSeen.substr(a, b - a));
  EXPECT_EQ(distinct.size(), 4u) << marksSeen;
}

// What a text stands on as drawn: the background, then each shown shape drawn before it (its
// own included) whose box holds the text's centre, each over the last.
plat::Colour surfaceUnder(plat::Engine& e, const plat::Object& text) {
  const plat::Scene& sc = *e.scene();
  plat::Colour under = sc.background;
  const plat::Vec2 c = e.screenOf(text);
  for (const auto& o : sc.objects()) {
    const bool own = &o == &text;
    const plat::Shape shape = o.visual.shape;
    if ((own || o.shown()) && shape != plat::Shape::Label && shape != plat::Shape::None &&
        o.visual.colour.a > 0) {
      const plat::Vec2 at = e.screenOf(o), size = e.drawnSize(o);
      if (std::abs(c.x - at.x) <= size.x / 2 && std::abs(c.y - at.y) <= size.y / 2)
        under = over(o.visual.colour, under);
    }
    if (own) break;
  }
  return under;
}

// Every shown text against what it stands on (4.5:1, WCAG AA), and the sizes a phone needs: 16
// CSS pixels for the status line, 14 for the game-completed screen's badges and counts, and
// counts of three digits farther apart than the digits of one are; on the menu, How to play,
// the board in play and the game-completed screen, at each size.
TEST(Readable, EveryTextAt4_5To1AndPhoneSizesOnEveryScreen) {
  const Measure m;
  const Viewport sizes[] = {{"phone 360 x 640", 360, 640},
                            {"phone 390 x 844", 390, 844},
                            {"phone on its side 844 x 390", 844, 390},
                            {"tablet 768 x 1024", 768, 1024}};
  struct Floor {
    const char* prefix;
    float px;
  };
  const Floor floors[] = {{"statusText", 16},     {"face", 14},
                          {"redPlaceBadge", 14},  {"greenPlaceBadge", 14},
                          {"bluePlaceBadge", 14}, {"yellowPlaceBadge", 14}};
  const std::pair<const char*, std::string> screens[] = {
      {"the menu", ""},
      {"How to play", "press showRules\nsettle"},
      {"the board", "press four_player\ndice 3\npress DiceRoll\nwait 1"},
      {"the game-completed screen", finishedMatch(4)}};
  for (const Viewport& v : sizes)
    for (const auto& [screen, script] : screens) {
      const std::string where = std::string(screen) + ", " + v.name;
      Session s;
      s.run("viewport " + std::to_string(int(v.w)) + " " + std::to_string(int(v.h)) + "\n" +
            script);
      plat::Engine& e = *s.engine;
      e.refreshLayout();
      const plat::Scene& sc = *e.scene();
      const auto& objs = sc.objects();
      // Under a shown veil drawn after it, a text is out of play until the dialog closes.
      int veil = -1;
      for (const auto& o : objs)
        if (o.hitArea && o.shown()) veil = o.index;
      int texts = 0;
      for (const auto& o : objs) {
        if (!o.shown() || !(o.visual.fontSize > 0) || o.visual.text.empty()) continue;
        // Under the veil, only the status line, which says the result, must still read.
        const bool veiled = o.index < veil;
        if (veiled && o.id() != "statusText") continue;
        ++texts;
        const auto seen = [&](plat::Colour c) {
          return veiled ? over(objs[size_t(veil)].visual.colour, c) : c;
        };
        const plat::Colour under = surfaceUnder(e, o);
        std::vector<plat::Colour> inks = {o.visual.textColour};
        for (const plat::TextSpan& span : o.visual.spans) inks.push_back(span.colour);
        for (const plat::Colour ink : inks)
          EXPECT_GE(contrast(seen(over(ink, under)), seen(under)), 4.5)
              << o.id() << " (" << o.visual.text << "), " << where;
        const float px = m.cssPx(e, m.of(e, o), v);
        for (const Floor& f : floors) {
          if (o.id().rfind(f.prefix, 0) == 0 && (v.w < 600 || v.h < 600)) {
            EXPECT_GE(px, f.px) << o.id() << " (" << o.visual.text << "), " << where;
          }
        }
      }
      EXPECT_GT(texts, 3) << where;
      if (!sc.findById("face1CountText") || !sc.findById("face1CountText")->shown()) continue;
      // The widest counts a long match gives, side by side: the room between two numbers is
      // wider than a quarter of their size, where the digits of one stand closer.
      std::vector<plat::Object*> counts;
      for (int n = 1; n <= 6; ++n) {
        counts.push_back(sc.findById("face" + std::to_string(n) + "CountText"));
        counts.back()->visual.text = "188";
      }
      for (size_t n = 0; n + 1 < counts.size(); ++n) {
        const auto a = m.of(e, *counts[n]), b = m.of(e, *counts[n + 1]);
        EXPECT_GT(b.box.x0 - a.box.x1, 0.25f * a.size)
            << "faces " << n + 1 << " and " << n + 2 << ", " << where;
        EXPECT_GE(m.cssPx(e, a, v), 14) << "a count of three digits, " << where;
      }
    }
}

// The longest lines the status line says, with the longest colour names in them.
const char* kLongest[] = {
    "Yellow rolled 5, no move: the yard needs a 6, the house 1, 2 or 4. Green to roll",
    "Yellow rolled 5, no move: the house needs 1, 2, 3 or 4. Green to roll",
    "Yellow sent Red, Green and Blue tokens back to their yards: Yellow rolls again",
    "Game over: 1st Yellow, 2nd Green, 3rd Blue, 4th Red",
    "Yellow has finished: 3rd. Green to roll",
};

TEST(Room, TheStatusLineIsAtLeast16CssPixelsUprightAndTwoLinesAtMostAt360) {
  const Measure m;
  const Viewport sizes[] = {{"small phone", 360, 740}, kViewports[0], kViewports[3]};
  for (const Viewport& v : sizes) {
    Session s;
    s.run("viewport " + std::to_string(v.w) + " " + std::to_string(v.h) + "\npress four_player");
    plat::Object* line = s.engine->scene()->findById("statusText");
    ASSERT_NE(line, nullptr);
    for (const char* text : kLongest) {
      line->visual.text = text;
      // Each colour's name with its mark before it, as the presenter writes them.
      line->visual.spans.clear();
      const std::string all = text;
      for (const char* name : {"Red", "Green", "Blue", "Yellow"})
        for (size_t at = all.find(name); at != std::string::npos; at = all.find(name, at + 1))
          line->visual.spans.push_back({uint32_t(at),
                                        uint32_t(at + std::strlen(name)),
                                        {255, 255, 255, 255},
                                        plat::Mark::Dot});
      const plat::ShapeBatch::TextLayout t = m.of(*s.engine, *line);
      EXPECT_GE(m.cssPx(*s.engine, t, v), 16) << text << ", " << v.name;
      EXPECT_LE(t.lines.size(), 2u) << text << ", " << v.name;
    }
  }
}

TEST(Room, ControlsKeepOffTheEdgesAndTheSoundSwitchFitsItsButton) {
  const Measure m;
  const Viewport sizes[] = {kViewports[0],
                            kViewports[1],
                            kViewports[2],
                            kViewports[3],
                            {"small phone", 360, 740},
                            {"narrow", 300, 640},
                            {"narrow landscape", 640, 300}};
  for (const Viewport& v : sizes)
    for (const char* scene : {"Main Menu", "Crossboard"})
      for (const bool muted : {false, true}) {
        const std::string where = std::string(scene) + ", " + v.name + (muted ? ", off" : "");
        Session s;
        s.run("viewport " + std::to_string(v.w) + " " + std::to_string(v.h) + "\nload \"" + scene +
              "\"" + (muted ? "\npress toggleSound" : ""));
        plat::Engine& e = *s.engine;
        e.refreshLayout();
        const plat::Scene& sc = *e.scene();
        const float css = std::min(v.w / sc.screenSize.x, v.h / sc.screenSize.y);
        // Every button at least 6 CSS px inside the screen (its drawn box, not its finger area).
        for (const auto& o : sc.objects()) {
          if (!o.button || !o.shown()) continue;
          const plat::Vec2 c = e.screenOf(o), size = e.drawnSize(o);
          const float margin = 6 / css;
          EXPECT_GE(c.x - size.x / 2, margin) << o.id() << ", " << where;
          EXPECT_GE(c.y - size.y / 2, margin) << o.id() << ", " << where;
          EXPECT_LE(c.x + size.x / 2, sc.screenSize.x - margin) << o.id() << ", " << where;
          EXPECT_LE(c.y + size.y / 2, sc.screenSize.y - margin) << o.id() << ", " << where;
        }
        // The switch's words sit beside its icon, inside the button, on one line.
        const plat::Object* sw = sc.findById("soundSwitch");
        ASSERT_NE(sw, nullptr) << where;
        EXPECT_EQ(sw->visual.icon, muted ? "speakerOff" : "speaker") << where;
        const plat::ShapeBatch::TextLayout t = m.of(e, *sw);
        ASSERT_EQ(t.lines.size(), 1u) << where;
        const plat::Vec2 c = e.screenOf(*sw), size = e.drawnSize(*sw);
        EXPECT_GE(t.box.x0, c.x - size.x / 2 + size.y * 0.5f) << "beside the icon, " << where;
        EXPECT_LE(t.box.x1, c.x + size.x / 2) << where;
        EXPECT_GE(t.scale * m.atlas.primary().bakeHeight(),
                  0.88f * sw->visual.fontSize * sc.mappingOf(*sw).ts)
            << "shrunk to fit, " << where;
      }
}

}  // namespace

namespace {

plat::Rect drawnRect(plat::Engine& e, const plat::Object& o) {
  const plat::Vec2 c = e.screenOf(o), z = e.drawnSize(o);
  return {c.x - z.x / 2, c.y - z.y / 2, c.x + z.x / 2, c.y + z.y / 2};
}

// Touching edges do not count as an overlap, because the comparisons are strict.
bool overlap(const plat::Rect& a, const plat::Rect& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

}  // namespace

TEST(Layout, TheRulesFitEveryScreenAndNoDrawingRunsIntoAText) {
  for (const Viewport& v : {kViewports[0], kViewports[1], kViewports[2], kViewports[3],
                            Viewport{"small phone", 360, 640}}) {
    Session s;
    s.run("viewport " + std::to_string(v.w) + " " + std::to_string(v.h) + "\nload \"How to Play\"");
    plat::Engine& e = *s.engine;
    e.refreshLayout();
    const plat::Vec2 screen = e.scene()->screenSize;
    // In logical units, not CSS pixels, so it is compared with the drawn boxes without conversion.
    const float margin = 8;
    std::vector<std::pair<std::string, plat::Rect>> texts, parts;
    for (const auto& o : e.scene()->objects()) {
      // Objects without a shape or not shown draw nothing, so their boxes could only raise false
      // collisions.
      if (o.visual.shape == plat::Shape::None || !o.shown()) continue;
      const plat::Rect r = drawnRect(e, o);
      EXPECT_TRUE(r.x0 >= margin && r.y0 >= margin && r.x1 <= screen.x - margin &&
                  r.y1 <= screen.y - margin)
          << o.id() << " is not inside the screen, " << v.name;
      (o.id().find("Text") != std::string::npos ? texts : parts).emplace_back(o.id(), r);
    }
    // Guards the sorting by id above: if the texts were renamed or missing, the loops below would
    // have little or nothing to compare and would pass.
    ASSERT_EQ(texts.size(), 6u) << v.name;
    for (size_t i = 0; i < texts.size(); ++i)
      for (size_t j = i + 1; j < texts.size(); ++j)
        EXPECT_FALSE(overlap(texts[i].second, texts[j].second))
            << texts[i].first << " and " << texts[j].first << ", " << v.name;
    // Drawings are checked against texts only; two parts of a drawing may overlap each other.
    for (const auto& [part, r] : parts)
      for (const auto& [text, t] : texts)
        EXPECT_FALSE(overlap(r, t)) << part << " runs into " << text << ", " << v.name;
  }
}
