// A small board and menu written to a temporary assets folder, and an engine driving them.
// Header-only, so the tokens and frontend test programs use it too.
//
// The board: a ring of 16 squares (60 units apart); colour c enters at ring square 4c ("Star"),
// walks 14 ring squares, then "<Colour> Safe House 1", "<Colour> Safe House 2" and
// "<Colour> House": L = 17. All four walks cross ring squares 1, 5, 9 and 13. Ring square 2 is
// named "star", ring 6 "Ring Safe House 6", ring 10 "Ring safe house 10". A decoy tagged "Blocks"
// sits off the track.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/driver/board.h"
#include "app/driver/toolkit.h"
#include "frontend/main_menu_script.h"
#include "frontend/sound_manager_script.h"
#include "match/game_script.h"
#include "platform/engine.h"
#include "tokens/names.h"
#include "tokens/token_script.h"

namespace fixture {

using nlohmann::json;

// 16 is the perimeter of the 5 x 5 grid that ringCell walks. Its four sides of 4 squares are
// written out there, so changing this number alone breaks the layout.
inline constexpr int kRing = 16;
inline constexpr int kWalk = 14;  // ring squares of each walk
// Fourteen ring squares, two safe squares and the house: the house is step 17, index 16 of the
// list.
inline constexpr int kL = kWalk + 3;
inline constexpr float kCell = 60;

// The grid's middle, cell(2, 2), lies at the origin, and cell(0, 0) at (-120, -120). Indices
// outside 0 to 4 are allowed and place things off the ring.
inline plat::Vec3 cell(int i, int j) { return {float(i - 2) * kCell, float(j - 2) * kCell, 0}; }
inline json at(const plat::Vec3& p) { return json::array({p.x, p.y, p.z}); }

// Ring square r, going round the perimeter of a 5 x 5 grid.
inline plat::Vec3 ringCell(int r) {
  // Wraps numbers past 15; r must not be negative. There are four squares to a side: 3 is cell(3,
  // 0), 4 turns the corner at cell(4, 0), and 13 is on the last side at cell(0, 3).
  r %= kRing;
  if (r < 4) return cell(r, 0);
  if (r < 8) return cell(4, r - 4);
  if (r < 12) return cell(12 - r, 4);
  return cell(0, 16 - r);
}
inline std::string ringName(int r) {
  if (r % 4 == 0) return "Star";
  if (r == 2) return "star";
  if (r == 6) return "Ring Safe House 6";
  if (r == 10) return "Ring safe house 10";
  return "Ring " + std::to_string(r);
}
// The colour's home column: two safe squares and the house, outward from its last ring square.
inline plat::Vec3 homeCell(int c, int k) {
  // A colour's last ring square is 4c + 13, wrapped: 13, 1, 5 and 9 for colours 0 to 3. The column
  // starts one cell beyond it; for colour 1 that is from cell(1, 0) to cell(1, -1), with the
  // house, k = 2, at cell(1, -3).
  switch (c) {
    case 0:
      return cell(-1 - k, 3);
    case 1:
      return cell(1, -1 - k);
    case 2:
      return cell(5 + k, 1);
    default:
      return cell(3, 5 + k);
  }
}
inline plat::Vec3 yardCell(int token) {
  // Four tokens to a colour, set as a 2 x 2 block from the base cell: token 5 is colour 1 with k =
  // 1, so cell(7, -3).
  const int c = token / 4, k = token % 4;
  static const int base[4][2] = {{-3, -3}, {6, -3}, {6, 6}, {-3, 6}};
  return cell(base[c][0] + k % 2, base[c][1] + k / 2);
}
// Object id of list item i of colour c.
inline std::string blockId(int c, int i) {
  // Ring squares are shared, so different colours can return the same id: item 13 of colour 3 and
  // item 9 of colour 0 are both "ring9". Items 14 to 16 are the colour's own, ending in Home0 to
  // Home2.
  if (i < kWalk) return "ring" + std::to_string((4 * c + i) % kRing);
  return std::string(cb::kColourLower[size_t(c)]) + "Home" + std::to_string(i - kWalk);
}

inline json soundManager() {
  return {{"type", "SoundManagerScript"},
          {"fields",
           {{"buttonAudioClip", "sounds/click.wav"},
            {"dismissalAudioClip", "sounds/dismissal.wav"},
            {"diceAudioClip", "sounds/dice.wav"},
            {"winAudioClip", "sounds/win.wav"},
            {"safeHouseAudioClip", "sounds/safehouse.wav"},
            {"playerAudioClip", "sounds/token.wav"}}}};
}

inline json button(const std::string& id, const std::string& op, const plat::Vec3& p,
                   bool active = true, const std::string& parent = "") {
  json o = {{"id", id},
            {"position", at(p)},
            {"size", {60, 40}},
            {"active", active},
            {"visual", {{"shape", "rect"}, {"colour", "#445566"}}},
            {"button", {{"operation", op}}}};
  if (!parent.empty()) o["parent"] = parent;
  return o;
}

// Builds the objects and, alongside them, f, which gives GameScript's reference fields the ids of
// the objects they bind to. An object and its entry in f must change together, or the field is
// left unbound.
inline std::string boardJson() {
  const auto& tn = cb::tokenNames();
  const auto& cn = cb::colourNames();
  json objs = json::array();
  json f;  // GameScript's fields
  // Has to stay the first object, because the fields are attached through objs[0] at the end.
  objs.push_back({{"id", "game"}});
  objs.push_back({{"id", "sound"}, {"components", json::array({soundManager()})}});
  for (int r = 0; r < kRing; ++r)
    objs.push_back({{"id", "ring" + std::to_string(r)},
                    {"name", ringName(r)},
                    {"tag", "blocks"},
                    {"position", at(ringCell(r))},
                    {"size", {50, 50}},
                    {"visual", {{"shape", "rect"}, {"colour", "#dddddd"}}},
                    {"trigger", {{"size", {30, 30}}}}});
  for (int c = 0; c < cb::COLOUR_NB; ++c) {
    const std::string title(cb::kColourTitle[size_t(c)]);
    for (int k = 0; k < 3; ++k)
      objs.push_back(
          {{"id", blockId(c, kWalk + k)},
           {"name", k < 2 ? title + " Safe House " + std::to_string(k + 1) : title + " House"},
           {"tag", "blocks"},
           {"position", at(homeCell(c, k))},
           {"size", {50, 50}},
           {"trigger", {{"size", {30, 30}}}}});
    // Ids in walking order, so a token at step s stands on list item s - 1.
    json list = json::array();
    for (int i = 0; i < kL; ++i) list.push_back(blockId(c, i));
    f[cn[size_t(c)].list] = list;
    const std::string lower(cb::kColourLower[size_t(c)]);
    objs.push_back({{"id", cn[size_t(c)].frame}, {"position", at(cell(-3 + 3 * c, -5))}});
    f[cn[size_t(c)].frame] = cn[size_t(c)].frame;
    objs.push_back({{"id", cn[size_t(c)].screen}, {"position", at(cell(2, 2))}});
    f[cn[size_t(c)].screen] = cn[size_t(c)].screen;
    objs.push_back({{"id", cn[size_t(c)].rank},
                    {"position", at(cell(-3 + 3 * c, 9))},
                    {"visual", {{"shape", "label"}, {"text", title + " rank"}}}});
    f[cn[size_t(c)].rank] = cn[size_t(c)].rank;
    // A separate cell for each colour, none of them the die's own, so the set-up test can tell
    // whose position the die took.
    objs.push_back({{"id", cn[size_t(c)].dicePos}, {"position", at(cell(-3 + 3 * c, -6))}});
    f[cn[size_t(c)].dicePos] = cn[size_t(c)].dicePos;
  }
  // The tag differs from the squares' "blocks" in its capital alone, and the name contains "Safe
  // House", so code that ignored case in tags, or went by name, would take it for a square.
  objs.push_back({{"id", "decoy"},
                  {"name", "Decoy Safe House"},
                  {"tag", "Blocks"},
                  {"position", at(cell(-3, 0))},
                  {"trigger", {{"size", {30, 30}}}}});
  for (int t = 0; t < cb::kTokenNb; ++t) {
    // The button starts off; the rules turn it on when the token may move, and unlock does so in a
    // test. With triggers of 20 against 30, a token touches a square when less than 25 from its
    // centre on both axes, so it cannot touch two ring squares 60 apart at once.
    objs.push_back(
        {{"id", tn[size_t(t)].object},
         {"position", at(yardCell(t))},
         {"size", {36, 36}},
         {"stacks", true},
         {"visual", {{"shape", "circle"}, {"colour", "#aa3333"}}},
         {"trigger", {{"size", {20, 20}}}},
         {"button",
          {{"operation", "GameScript." + tn[size_t(t)].handler}, {"interactable", false}}},
         {"components", json::array({{{"type", tn[size_t(t)].script}}})}});
    objs.push_back({{"id", tn[size_t(t)].border},
                    {"parent", tn[size_t(t)].object},
                    {"position", at(yardCell(t))},
                    {"visual", {{"shape", "ring"}}}});
    f[tn[size_t(t)].object] = tn[size_t(t)].object;
    f[tn[size_t(t)].border] = tn[size_t(t)].border;
    f[tn[size_t(t)].button] = tn[size_t(t)].object;
    // Yard cells are multiples of 60, so 1, 2, 3 cannot pass for a recorded yard position.
    f[tn[size_t(t)].pos] = {1, 2, 3};  // set-up replaces it
  }
  objs.push_back({{"id", "die"},
                  {"position", at(cell(2, 9))},
                  {"size", {50, 50}},
                  {"visual", {{"shape", "die"}}},
                  {"button", {{"operation", "GameScript.DiceRoll"}}}});
  f["diceRoll"] = "die";
  f["DiceRollButton"] = "die";
  for (int i = 0; i < cb::kDieFaces; ++i) {
    objs.push_back({{"id", cb::dieFaceNames()[size_t(i)]},
                    {"parent", "die"},
                    {"position", at(cell(2, 9))},
                    {"visual", {{"shape", "die"}, {"pips", i + 1}}}});
    f[cb::dieFaceNames()[size_t(i)]] = cb::dieFaceNames()[size_t(i)];
  }
  objs.push_back(button("exit", "GameScript.ExitMethod", cell(5, 9)));
  // Starts inactive. Its buttons are active in themselves but are its children, so they show when
  // the dialog does.
  objs.push_back({{"id", "confirm"}, {"active", false}, {"hitArea", true}, {"size", {700, 400}}});
  objs.push_back(button("confirmYes", "GameScript.yesMethod", cell(1, 2), true, "confirm"));
  objs.push_back(button("confirmNo", "GameScript.noMethod", cell(3, 2), true, "confirm"));
  objs.push_back({{"id", "completed"}, {"active", false}, {"hitArea", true}, {"size", {700, 400}}});
  objs.push_back(button("againYes", "GameScript.yesGameCompleted", cell(1, 2), true, "completed"));
  objs.push_back(button("againNo", "GameScript.noGameCompleted", cell(3, 2), true, "completed"));
  f["confirmScreen"] = "confirm";
  f["gameCompletedScreen"] = "completed";
  objs[0]["components"] = json::array({{{"type", "GameScript"}, {"fields", f}}});
  // Writes one member per line with a space after the colon. The set-up test removes a binding by
  // searching for that exact text, so a different dump setting would break it.
  return json({{"scene", "Crossboard"}, {"screen", {720, 1280}}, {"objects", objs}}).dump(1);
}

inline std::string menuJson() {
  json objs = json::array();
  objs.push_back({{"id", "menu"},
                  {"components", json::array({{{"type", "MainMenuScript"}}, soundManager()})}});
  const char* ops[] = {"two_player", "three_player", "four_player", "quit"};
  for (int i = 0; i < 4; ++i)
    objs.push_back(button(ops[i], std::string("MainMenuScript.") + ops[i], cell(2, 4 - i)));
  return json({{"scene", "Main Menu"}, {"objects", objs}}).dump(1);
}

// The two scenes and the six clips in a folder of their own, removed afterwards.
class TempAssets {
 public:
  TempAssets() {
    namespace fs = std::filesystem;
    // mkdtemp, not the process id: a folder left by a killed run must not collide with a new one.
    std::string tmpl = (fs::temp_directory_path() / "crossboard-fixture-XXXXXX").string();
    // mkdtemp fills in the X's in place, so it needs the string's own buffer, and tmpl holds the
    // real folder name afterwards.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp " + tmpl + ": failed");
    dir_ = tmpl;
    fs::create_directories(dir_ / "scenes");
    fs::create_directories(dir_ / "sounds");
    for (const auto& e : fs::directory_iterator(fs::path(CROSSBOARD_ASSETS_DIR) / "sounds"))
      fs::copy_file(e.path(), dir_ / "sounds" / e.path().filename());
    write("scenes/index.json",
          R"({"scenes": [{"name": "Main Menu", "file": "main-menu.json"},
                         {"name": "Crossboard", "file": "crossboard.json"}]})");
    write("scenes/main-menu.json", menuJson());
    write("scenes/crossboard.json", boardJson());
  }
  ~TempAssets() {
    // The error_code form keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TempAssets(const TempAssets&) = delete;
  TempAssets& operator=(const TempAssets&) = delete;
  std::string dir() const { return dir_.string(); }

 private:
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
  std::filesystem::path dir_;
};

// An engine on the fixture, started at the menu.
class Game {
 public:
  // Leaves the engine on the menu, so gs(), token() and place() need a board loaded first, by the
  // other constructor or by loadNow.
  Game() {
    plat::EngineConfig cfg;
    cfg.assetsDir = assets_.dir();
    cfg.seed = 7;
    game_ = std::make_unique<driver::GameEngine>(cfg);
    engine_ = &game_->engine();
    engine_->start();
  }
  // Through the menu, as a player would choose.
  explicit Game(int players) : Game() {
    // Index 0 is two players, so the argument must be 2, 3 or 4.
    static const char* ops[] = {"two_player", "three_player", "four_player"};
    EXPECT_EQ(press(ops[players - 2]), plat::Engine::TapResult::Delivered);
    EXPECT_EQ(engine_->scene()->name(), "Crossboard");
    // Drops what start-up and the load reported, so counts of sounds and logs begin with the
    // test's own actions.
    clearEvents();
  }

  plat::Engine& engine() { return *engine_; }
  plat::Scene& scene() { return *engine_->scene(); }
  cb::GameScript& gs() {
    cb::GameScript* g = driver::findGameScript(scene());
    EXPECT_NE(g, nullptr);
    return *g;
  }
  plat::Object& obj(const std::string& id) {
    plat::Object* o = scene().findById(id);
    EXPECT_NE(o, nullptr) << id;
    return *o;
  }
  cb::GameScript::TokenSlot& token(const std::string& stem) {
    // The stem is a token's field name, such as redPlayerI, and must name a real token because the
    // lookup's result is dereferenced.
    return gs().tokens[size_t(*cb::tokenFromField(stem))];
  }
  std::string& landing(const std::string& stem) {
    // The array is static, so it is shared by every Game in the process and does not belong to
    // this board.
    return cb::TokenScript::landing[size_t(*cb::tokenFromField(stem))];
  }
  void place(const std::string& stem, int steps) {
    std::string error;
    EXPECT_TRUE(driver::placeToken(scene(), stem, steps, error)) << error;
  }
  plat::Vec3 square(cb::Colour c, int steps) {
    // steps runs from 1 to 17 on this board; 0 has no square.
    return gs().colours[c].blocks[size_t(steps - 1)]->position();
  }

  plat::Engine::TapResult press(const std::string& op) {
    auto r = engine_->press(op);
    engine_->step();  // a frame of its own, as the driver gives a tap
    return r;
  }
  // Rolls v and waits out the pause, so the tokens that may move are highlighted.
  void roll(int v) {
    engine_->forcedDraws().values.push_back(v);
    EXPECT_EQ(press("DiceRoll"), plat::Engine::TapResult::Delivered);
    engine_->advance(30);
  }
  // Runs until nothing is pending.
  void settle() {
    // Gives up after 1800 steps, a minute at 30 frames a second, so something that stays pending
    // fails the check below instead of hanging the test.
    for (int i = 0; i < 30 * 60 && engine_->busy(); ++i) engine_->step();
    EXPECT_FALSE(engine_->busy());
  }
  void handOver() {
    cb::GameScript& g = gs();
    g.invoke(g.findOperation("InitializeDice"));
  }
  // Lets a tap reach a token whatever the rules would offer.
  void unlock(const std::string& stem) { token(stem).button.object->button->interactable = true; }

  void clearEvents() { engine_->events().clear(); }
  std::vector<std::string> events(plat::Event::Kind kind) {
    std::vector<std::string> out;
    for (const auto& e : engine_->events())
      if (e.kind == kind) out.push_back(e.text);
    return out;
  }
  std::vector<std::string> sounds() { return events(plat::Event::Kind::Sound); }
  std::vector<std::string> logs() { return events(plat::Event::Kind::Log); }
  int count(plat::Event::Kind kind, const std::string& text) {
    int n = 0;
    for (const auto& e : engine_->events()) n += e.kind == kind && e.text == text;
    return n;
  }
  bool pendingRoutine(const std::string& name) {
    for (const auto& r : scene().routines())
      if (r.name == name) return true;
    return false;
  }

 private:
  // Declared before game_, so it is destroyed after it and the folder outlives the engine that
  // reads from it.
  TempAssets assets_;
  std::unique_ptr<driver::GameEngine> game_;
  plat::Engine* engine_ = nullptr;
};

inline bool near(const plat::Vec3& a, const plat::Vec3& b, float tol = 1.0f) {
  // Compares axis by axis with the limit included, so with the default tolerance points 1 apart on
  // all three axes count as near, though they are about 1.73 apart.
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

}  // namespace fixture
