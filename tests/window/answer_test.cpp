// The window answers by itself: after a real click or key, with the pointer held still and no
// other input, the new screen is on the window within half a second. What it shows is read from
// the X server, which never wakes the program as a screenshot command or an event would.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/letterbox.h"
#include "window/support/display.h"
#include "window/support/live_program.h"
#include "window/support/private_display.h"
#include "window/support/scene_json.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr double kAnswer = 0.5;  // seconds a player may wait for the screen to follow

// What the window shows, with the board's coordinates (logical screen, y down; world, y up).
struct View {
  wtest::Pixels pixels;
  plat::Letterbox box;
  explicit View(wtest::Pixels p)
      : pixels(std::move(p)),
        box(plat::Letterbox::fit({720, 1280}, pixels.width(), pixels.height())) {}
  bool ok() const { return pixels.width() > 0; }
  wtest::Rgba screen(float lx, float ly) const {
    const plat::Vec2 p = box.toPixels({lx, ly});
    return pixels.at(int(p.x), int(p.y));
  }
  wtest::Rgba world(float x, float y) const { return screen(360 + x, 640 - y); }
  wtest::Rgba board(const wtest::BoardPlace& p, float x, float y) const {
    return screen(p.x(x), p.y(y));
  }
};

using Looks = std::function<bool(const View&)>;

// The centre of a button's hit rectangle in a dump, logical screen.
plat::Vec2 centreOf(const json& state, const std::string& operation) {
  const json& hit = state["buttons"][operation][0]["hit"];
  return {(hit[0].get<float>() + hit[2].get<float>()) / 2,
          (hit[1].get<float>() + hit[3].get<float>()) / 2};
}

// The dumps of a headless run of the script: where the buttons are, without a window.
std::vector<json> headlessDumps(const std::string& dir, const std::string& script) {
  const std::string file = dir + "/layout.txt";
  std::ofstream(file) << script;
  std::vector<json> dumps;
  const std::string command = std::string(CROSSBOARD_BINARY) + " --headless --script " + file;
  if (FILE* p = popen(command.c_str(), "r")) {
    std::string out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    for (size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
      if (out[at] == '{') dumps.push_back(json::parse(out.substr(at, nl - at)));
  }
  return dumps;
}

class Answers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(display_.name().empty()) << display_.error();
    ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0)
        << "xdotool is missing: scripts/install-deps.sh window installs it";
    std::string pattern = (fs::temp_directory_path() / "crossboard-answer-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::unique_ptr<wtest::LiveProgram> start(bool scripted) {
    return std::make_unique<wtest::LiveProgram>(
        std::vector<std::string>{"--window", "540x960", "--mute", "--seed", "5"},
        std::vector<std::string>{display_.env()}, dir_ + "/stderr.txt", scripted);
  }

  // Polls the window until it looks as asked; the seconds that took, or -1 past `deadline`.
  static double until(wtest::LiveProgram& program, const Looks& looks, double deadline) {
    const auto from = Clock::now();
    for (;;) {
      const View view(program.grab());
      const double took = std::chrono::duration<double>(Clock::now() - from).count();
      if (view.ok() && looks(view)) return took;
      if (took > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // A key in the window, then nothing more.
  static double keyAndWatch(wtest::LiveProgram& program, const std::string& key,
                            const Looks& looks) {
    if (!program.keys(key)) return -2;
    return until(program, looks, kAnswer);
  }

  // A real click at a logical point; then the pointer stays put and nothing else is sent.
  static double clickAndWatch(wtest::LiveProgram& program, plat::Vec2 at, const Looks& looks) {
    const View before(program.grab());
    if (!before.ok()) return -2;
    const plat::Vec2 p = before.box.toPixels(at);
    if (!program.click(int(p.x), int(p.y))) return -2;
    return until(program, looks, kAnswer);
  }

  // Screens told apart by a few pixels of their own.
  Looks menu(const json& menuState) const {
    return [this, menuState](const View& v) {
      for (const char* op : {"two_player", "three_player", "four_player"}) {
        const json& hit = menuState["buttons"][op][0]["hit"];
        const float y = (hit[1].get<float>() + hit[3].get<float>()) / 2;
        if (!wtest::near(v.screen(hit[0].get<float>() + 20, y), colour(menu_, op))) return false;
      }
      return true;
    };
  }
  // The board with no dialog over it: red's yard corner at its own, undimmed colour, where a
  // dump of the board says the layout draws it.
  Looks board(const json& boardState) const {
    const wtest::BoardPlace place = wtest::BoardPlace::of(boardState);
    return [this, place](const View& v) {
      const json& yard = wtest::objectIn(board_, "redYard");
      const float x = yard["position"][0], y = yard["position"][1];
      return wtest::near(v.board(place, x - 96, y + 96), colour(board_, "redYard"));
    };
  }
  Looks panel(const std::string& id) const {
    return [this, id](const View& v) {
      const json& o = wtest::objectIn(board_, id);
      return wtest::near(v.world(-250, o["position"][1]), colour(board_, id));
    };
  }
  static wtest::Rgba colour(const json& scene, const std::string& id) {
    return wtest::hex(wtest::objectIn(scene, id)["visual"]["colour"]);
  }

  const wtest::PrivateDisplay display_;
  std::string dir_;
  const json board_ = wtest::sceneFile("crossboard.json");
  const json menu_ = wtest::sceneFile("main-menu.json");
};

TEST_F(Answers, ClicksThroughTheMenuAndTheExitDialogAreDrawnWithThePointerHeldStill) {
  const std::vector<json> at =
      headlessDumps(dir_, "dump\npress four_player\ndump\npress ExitMethod\ndump\n");
  ASSERT_EQ(at.size(), 3u);
  auto program = start(false);  // as the README's play command starts it
  ASSERT_TRUE(program->started()) << program->error();
  ASSERT_GE(until(*program, menu(at[0]), 20), 0) << "the menu never came up";

  struct Step {
    const char* what;
    plat::Vec2 at;
    Looks looks;
  };
  const Step steps[] = {
      {"\"4 Players\" shows the board", centreOf(at[0], "four_player"), board(at[1])},
      {"the exit button shows the confirmation", centreOf(at[1], "ExitMethod"),
       panel("confirmScreenPanel")},
      {"\"Yes\" shows the menu", centreOf(at[2], "yesMethod"), menu(at[0])},
      {"\"4 Players\" again shows the board", centreOf(at[0], "four_player"), board(at[1])},
  };
  for (const Step& s : steps)
    EXPECT_GE(clickAndWatch(*program, s.at, s.looks), 0)
        << s.what << " only after more input: " << program->error();
}

TEST_F(Answers, KeysAreDrawnByThemselvesAndEscapeOnTheMenuQuits) {
  const std::vector<json> at = headlessDumps(dir_, "dump\npress four_player\ndump\n");
  ASSERT_EQ(at.size(), 2u);
  const json& menuState = at[0];
  auto program = start(false);
  ASSERT_TRUE(program->started()) << program->error();
  ASSERT_GE(until(*program, menu(menuState), 20), 0) << "the menu never came up";
  struct Step {
    const char* key;
    const char* what;
    Looks looks;
  };
  const Step steps[] = {
      {"4", "4 on the menu shows the board", board(at[1])},
      {"Escape", "Escape on the board asks", panel("confirmScreenPanel")},
      {"n", "N answers no", board(at[1])},
      {"Escape", "Escape asks again", panel("confirmScreenPanel")},
      {"y", "Y leaves for the menu", menu(menuState)},
      {"2", "2 on the menu shows the board", board(at[1])},
      {"Escape", "Escape asks", panel("confirmScreenPanel")},
      {"Return", "Enter takes No, where the focus starts", board(at[1])},
      {"Escape", "Escape asks once more", panel("confirmScreenPanel")},
      {"Tab Return", "Tab takes the focus to Yes, and Enter leaves for the menu", menu(menuState)},
  };
  for (const Step& s : steps)
    ASSERT_GE(keyAndWatch(*program, s.key, s.looks), 0)
        << s.what << " only after more input: " << program->error();
  program->keys("Escape");  // the window may be gone before xdotool sends the release
  EXPECT_EQ(program->finish(10), 0) << "Escape on the menu ends the program";
}

TEST_F(Answers, TheGameCompletedButtonsAreDrawnWithThePointerHeldStill) {
  auto program = start(true);
  ASSERT_TRUE(program->started()) << program->error();
  // Red has three tokens home and its last a step before the house; a one ends the match.
  const std::string finish =
      "load \"Main Menu\"\npress two_player\nwait 0.3\nplace greenPlayerI 23\nset totalRedInHouse "
      "3\n"
      "place redPlayerII 57\nplace redPlayerIII 57\nplace redPlayerIV 57\nplace redPlayerI 56\n"
      "dice 1\npress DiceRoll\nwait 1\npress redPlayerI_UI\nsettle\nwait 2\n";
  struct Case {
    const char* operation;
    const char* what;
    const char* scene;
  };
  for (const Case& c : {Case{"yesGameCompleted", "\"Play again\" shows a new board", "Crossboard"},
                        Case{"noGameCompleted", "\"Menu\" shows the menu", "Main Menu"}}) {
    const json over = program->runAndDump(finish);
    ASSERT_TRUE(over.is_object()) << program->error() << program->errorOutput();
    ASSERT_EQ(over["objects"]["gameCompletedScreen"]["shown"], true) << over["events"];
    // The script now waits; the window sleeps as it would in play, between the player's taps.
    ASSERT_TRUE(program->send("wait 2\n"));
    ASSERT_GE(until(*program, panel("gameCompletedScreenPanel"), 5), 0);
    const json menuState = headlessDumps(dir_, "dump\n").at(0);
    const Looks looks = std::string(c.scene) == "Main Menu" ? menu(menuState) : board(over);
    EXPECT_GE(clickAndWatch(*program, centreOf(over, c.operation), looks), 0)
        << c.what << " only after more input: " << program->error();
    const json after = program->runAndDump("");
    ASSERT_TRUE(after.is_object()) << program->error();
    EXPECT_EQ(after["scene"], c.scene);
    if (std::string(c.scene) == "Crossboard") {
      EXPECT_EQ(after["fields"]["howManyPlayers"], 2);
      EXPECT_EQ(after["fields"]["playerTurn"], "RED");
    }
  }
  EXPECT_EQ(program->finish(), 0) << program->errorOutput();
}

}  // namespace
