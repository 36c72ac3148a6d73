// Keys reach a button only where a tap would: an open dialog keeps them from the board, and each
// screen answers its own keys.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/driver/key_bindings.h"
#include "app/driver/script.h"
#include "app/driver/toolkit.h"
#include "app/register_game.h"
#include "platform/backend/input.h"
#include "platform/engine.h"

namespace {

constexpr int kSpace = plat::kKeySpace, kEnter = plat::kKeyEnter, kEsc = plat::kKeyEscape;

// The engine starts on the menu, so no commands are needed to reach it.
const char* const kMenu = "";
const char* const kBoard = "press four_player\n";
const char* const kRules = "press showRules\n";
// The die is forced to six because that lets a token leave the yard; the wait gives the roll time
// to end, so the tokens are on offer when the key comes.
const char* const kRolledSix = "press four_player\ndice 6\npress DiceRoll\nwait 1\n";
// The dialog is opened over a rolled six, when keys 1 to 4 would otherwise move a token. Their
// silence is therefore the dialog's doing and not for want of a roll.
const char* const kAsked = "press four_player\ndice 6\npress DiceRoll\nwait 1\npress ExitMethod\n";
// Red's last token a step before the house, a one rolled: the match is over.
const char* const kOver =
    "press two_player\nplace greenPlayerI 23\nset totalRedInHouse 3\nplace redPlayerII 57\n"
    "place redPlayerIII 57\nplace redPlayerIV 57\nplace redPlayerI 56\ndice 1\npress DiceRoll\n"
    "wait 1\npress redPlayerI_UI\nsettle\nwait 2\n";

// One key pressed on one screen. The setup is a driver script that leads from the menu to that
// screen.
struct Case {
  const char* screen;
  const char* setup;
  int key;
  const char* reaches;  // "": nothing at all
};

const Case kCases[] = {
    {"menu", kMenu, '2', "two_player"},
    {"menu", kMenu, '3', "three_player"},
    {"menu", kMenu, '4', "four_player"},
    {"menu", kMenu, kEsc, "quit"},
    {"menu", kMenu, '1', ""},
    {"menu", kMenu, kSpace, ""},
    {"menu", kMenu, app::kKeyBack, ""},
    {"menu", kMenu, 'H', "showRules"},
    {"rules", kRules, kEsc, "closeRules"},
    {"rules", kRules, app::kKeyBack, "closeRules"},
    {"rules", kRules, 'H', ""},
    {"rules", kRules, '2', ""},
    {"board", kBoard, 'H', ""},
    {"board", kBoard, kSpace, "DiceRoll"},
    {"board", kBoard, kEnter, "DiceRoll"},
    {"board", kBoard, 'R', "DiceRoll"},
    {"menu", kMenu, 'R', ""},
    {"board", kBoard, kEsc, "ExitMethod"},
    {"board", kBoard, app::kKeyBack, "ExitMethod"},
    {"board", kBoard, '1', ""},  // no token may move before a roll
    {"board", kBoard, 'Y', ""},
    {"board", kBoard, 'N', ""},
    {"rolled six", kRolledSix, '1', "redPlayerI_UI"},
    {"rolled six", kRolledSix, '4', "redPlayerIV_UI"},
    {"rolled six", kRolledSix, kSpace, ""},       // the die waits for the move
    {"exit dialog", kAsked, kSpace, "noMethod"},  // the focus starts on No
    {"rolled six", kRolledSix, 'R', ""},
    {"exit dialog", kAsked, 'R', ""},
    {"exit dialog", kAsked, '1', ""},
    {"exit dialog", kAsked, '2', ""},
    {"exit dialog", kAsked, '3', ""},
    {"exit dialog", kAsked, '4', ""},
    {"exit dialog", kAsked, kEnter, "noMethod"},
    {"exit dialog", kAsked, 'Y', "yesMethod"},
    {"exit dialog", kAsked, kEsc, "noMethod"},
    {"exit dialog", kAsked, 'N', "noMethod"},
    {"exit dialog", kAsked, app::kKeyBack, "yesMethod"},
    {"game completed", kOver, kEnter, "yesGameCompleted"},
    {"game completed", kOver, 'Y', "yesGameCompleted"},
    {"game completed", kOver, kEsc, "noGameCompleted"},
    {"game completed", kOver, 'N', "noGameCompleted"},
    {"game completed", kOver, app::kKeyBack, "noGameCompleted"},
    {"game completed", kOver, kSpace, ""},
    {"game completed", kOver, '1', ""},
};

// Names a key for the failure trace. Keys without a name here are taken as their own character, so
// '2' gives "2".
std::string keyName(int key) {
  if (key == kSpace) return "Space";
  if (key == kEnter) return "Enter";
  if (key == kEsc) return "Escape";
  if (key == app::kKeyBack) return "Back";
  return std::string(1, char(key));
}

TEST(Keys, ReachOnlyWhatATapAtTheirButtonWould) {
  plat::ComponentRegistry registry;
  app::registerGame(registry);
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.screen) + ", " + keyName(c.key));
    plat::EngineConfig cfg;
    cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
    cfg.seed = 3;
    // An engine of its own for each case, so a dialog left open or a match under way cannot carry
    // over into the next.
    plat::Engine engine(registry, cfg);
    engine.start();
    std::ostringstream out, err;
    driver::ScriptRunner runner(engine, out, err, {});
    std::istringstream setup(c.setup);
    ASSERT_EQ(runner.run(setup), 0) << err.str();
    // The setup made taps of its own, which must not be counted as the key's.
    engine.events().clear();

    EXPECT_EQ(app::pressKey(engine, c.key), c.reaches);
    std::vector<std::string> taps;
    // Ignored taps are gathered as well as delivered ones. A key that reaches nothing must not
    // even try a button that would turn it down.
    for (const plat::Event& e : engine.events())
      if (e.kind == plat::Event::Kind::Tap || e.kind == plat::Event::Kind::Ignored)
        taps.push_back(plat::eventKindName(e.kind) + std::string(" ") + e.text);
    // An empty name wants no tap at all; any other wants exactly one. '2' on the menu wants "tap
    // two_player", and '1' there wants an empty list.
    const std::vector<std::string> want =
        *c.reaches ? std::vector<std::string>{std::string("tap ") + c.reaches}
                   : std::vector<std::string>{};
    EXPECT_EQ(taps, want);
  }
}

// The board's keys come back once the dialog is answered.
TEST(Keys, AfterNoTheBoardTakesItsKeysAgain) {
  plat::ComponentRegistry registry;
  app::registerGame(registry);
  plat::EngineConfig cfg;
  cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
  plat::Engine engine(registry, cfg);
  engine.start();
  std::ostringstream out, err;
  driver::ScriptRunner runner(engine, out, err, {});
  std::istringstream setup(kBoard);
  ASSERT_EQ(runner.run(setup), 0) << err.str();
  EXPECT_EQ(app::pressKey(engine, kEsc), "ExitMethod");
  EXPECT_EQ(app::pressKey(engine, '1'), "");
  EXPECT_EQ(app::pressKey(engine, 'N'), "noMethod");
  EXPECT_EQ(app::pressKey(engine, kSpace), "DiceRoll");
}

// Leaving cannot be undone: the dialog's focus starts on No each time it opens, Space and Enter
// take the answer it is on, Tab and the arrows move it, Y leaves and N and Esc stay; the focused
// answer is drawn ringed.
TEST(Keys, TheLeaveDialogsFocusStartsOnNo) {
  plat::ComponentRegistry registry;
  app::registerGame(registry);
  constexpr int kTab = plat::kKeyTab, kLeft = plat::kKeyLeft, kRight = plat::kKeyRight,
                kUp = plat::kKeyUp, kDown = plat::kKeyDown;
  struct Row {
    const char* name;
    std::vector<int> keys;
    bool leaves;
  };
  const std::vector<Row> rows = {
      {"Esc, Space", {kEsc, kSpace}, false},
      {"Esc, Enter", {kEsc, kEnter}, false},
      {"Esc, Y", {kEsc, 'Y'}, true},
      {"Esc, N", {kEsc, 'N'}, false},
      {"Esc, Esc", {kEsc, kEsc}, false},
      {"Esc, Tab, Enter", {kEsc, kTab, kEnter}, true},
      {"Esc, Tab, Space", {kEsc, kTab, kSpace}, true},
      {"Esc, Right, Enter", {kEsc, kRight, kEnter}, true},
      {"Esc, Left, Enter", {kEsc, kLeft, kEnter}, true},
      {"Esc, Up, Enter", {kEsc, kUp, kEnter}, true},
      {"Esc, Down, Enter", {kEsc, kDown, kEnter}, true},
      {"Esc, Tab, Tab, Enter", {kEsc, kTab, kTab, kEnter}, false},
      // Opened again, it starts on No again.
      {"Esc, Tab, N, Esc, Enter", {kEsc, kTab, 'N', kEsc, kEnter}, false},
      {"Tab on the board, then Esc, Enter", {kTab, kEsc, kEnter}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    plat::EngineConfig cfg;
    cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
    plat::Engine engine(registry, cfg);
    engine.start();
    std::ostringstream out, err;
    driver::ScriptRunner runner(engine, out, err, {});
    std::istringstream setup(kBoard);
    ASSERT_EQ(runner.run(setup), 0) << err.str();
    app::DialogFocus focus(true);
    const plat::Object* no = driver::buttonFor(*engine.scene(), "noMethod");
    const plat::Object* yes = driver::buttonFor(*engine.scene(), "yesMethod");
    ASSERT_TRUE(no && yes);
    const plat::Colour plain = no->visual.outline;
    for (int key : row.keys) {
      app::pressKey(engine, key, &focus);
      // The ring is on the answer Space and Enter would take, and only while the dialog is up.
      const std::string on = focus.answer(engine);
      EXPECT_EQ(no->visual.outline != plain, on == "noMethod");
      EXPECT_EQ(yes->visual.outline != plain, on == "yesMethod");
    }
    engine.step();
    EXPECT_EQ(engine.scene()->name(), row.leaves ? "Main Menu" : "Crossboard");
  }
}

}  // namespace
