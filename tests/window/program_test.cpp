// The real program in a real (virtual) window: what it shows matches the scene files, a mouse
// click reaches the game through the letterbox, and without a display it exits with status 1.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "platform/backend/letterbox.h"
#include "window/support/display.h"
#include "window/support/private_display.h"
#include "window/support/scene_json.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using wtest::hex;
using wtest::objectIn;
using wtest::sceneFile;

std::vector<json> dumps(const std::string& out) {
  std::vector<json> all;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '{') all.push_back(json::parse(line));
  return all;
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(wtest::ensureDisplay(), "");
    std::string pattern = (fs::temp_directory_path() / "crossboard-run-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Runs the program on a script; returns its exit status, fills its output.
  int run(const std::string& script, const std::string& extra, std::string& out, std::string& err,
          const std::string& env = "") const {
    std::ofstream(dir_ + "/script.txt") << script;
    const std::string cmd = env + " " + CROSSBOARD_BINARY + " --script " + dir_ +
                            "/script.txt --mute " + extra + " >" + dir_ + "/out.txt 2>" + dir_ +
                            "/err.txt";
    const int status = std::system(cmd.c_str());
    out = slurp(dir_ + "/out.txt");
    err = slurp(dir_ + "/err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string dir_;
};

TEST_F(Program, ScreenshotsShowTheScenesFittedToTheWindow) {
  std::string out, err;
  const std::string script = "dump\nscreenshot " + dir_ + "/menu.png\npress four_player\n" +
                             "wait 0.3\ndump\nscreenshot " + dir_ + "/board.png\n";
  ASSERT_EQ(run(script, "--window 400x640", out, err), 0) << err;
  const auto states = dumps(out);
  ASSERT_EQ(states.size(), 2u) << out;
  ASSERT_EQ(states[1]["scene"], "Crossboard");

  const wtest::Pixels menu = wtest::readPng(dir_ + "/menu.png");
  const wtest::Pixels board = wtest::readPng(dir_ + "/board.png");
  ASSERT_EQ(menu.width(), 400);
  ASSERT_EQ(menu.height(), 640);
  ASSERT_EQ(board.width(), 400);
  // The logical screen takes the window's shape: 720 wide, as tall as 400x640 asks.
  EXPECT_EQ(states[0]["screen"]["width"], 720);
  EXPECT_EQ(states[0]["screen"]["height"], 1152);
  const plat::Letterbox box = plat::Letterbox::fit({720, 1152}, 400, 640);
  const auto pixel = [&](const wtest::Pixels& s, float lx, float ly) {
    const plat::Vec2 p = box.toPixels({lx, ly});
    return s.at(int(p.x), int(p.y));
  };
  const json menuScene = sceneFile("main-menu.json"), boardScene = sceneFile("crossboard.json");
  const wtest::Rgba background = hex(menuScene["background"]);
  EXPECT_TRUE(wtest::near(menu.at(5, 320), background)) << wtest::describe(menu.at(5, 320));
  EXPECT_TRUE(wtest::near(board.at(394, 100), background));

  // The button that takes the tap is drawn where the tap lands, in its own colour.
  const json& button = states[0]["buttons"]["four_player"][0];
  const json& hit = button["hit"];
  const wtest::Rgba buttonColour = hex(objectIn(menuScene, button["object"])["visual"]["colour"]);
  const float midY = (hit[1].get<float>() + hit[3].get<float>()) / 2;
  EXPECT_TRUE(wtest::near(pixel(menu, hit[0].get<float>() + 12, midY), buttonColour))
      << wtest::describe(pixel(menu, hit[0].get<float>() + 12, midY));
  EXPECT_TRUE(wtest::near(pixel(menu, hit[0].get<float>() - 6, midY), background));
  const wtest::BoardPlace place = wtest::BoardPlace::of(states[1]);

  // Each yard at its place, in its colour, just inside its corners; the turn frame of the
  // colour to move is drawn over its yard's edge.
  int yards = 0;
  for (const char* colour : {"Red", "Blue", "Green", "Yellow"}) {
    if (states[1]["objects"]["frame" + std::string(colour)]["shown"] == true) continue;
    std::string id = std::string(colour) + "Yard";
    id[0] = char(std::tolower(id[0]));
    ++yards;
    const json& yard = objectIn(boardScene, id);
    const float x = yard["position"][0], y = yard["position"][1];
    const float w = yard["size"][0], h = yard["size"][1];
    const float left = place.x(x - w / 2), top = place.y(y + h / 2);
    const float right = place.x(x + w / 2), bottom = place.y(y - h / 2);
    const wtest::Rgba want = hex(yard["visual"]["colour"]);
    for (const auto& [lx, ly] : {std::pair{left + 10, top + 10}, {right - 10, bottom - 10}})
      EXPECT_TRUE(wtest::near(pixel(board, lx, ly), want))
          << id << ": " << wtest::describe(pixel(board, lx, ly));
  }
  EXPECT_EQ(yards, 3) << "one turn frame is shown at the start";
}

TEST_F(Program, AMouseClickReachesTheButtonUnderIt) {
  ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0)
      << "xdotool is missing: scripts/install-deps.sh window installs it";
  std::string out, err;
  // A display of its own: other tests' windows carry the same title.
  wtest::PrivateDisplay display;
  ASSERT_FALSE(display.name().empty()) << display.error();
  std::thread clicker([&] {
    // Window coordinates: the menu's "4 Players" button (logical 360, 840) at half size,
    // shifted by the 20-pixel band. A loaded machine may map the window late, so the click is
    // tried a few times; once the board is up the same spot is a plain square. Each search is
    // bounded: after the program's window has closed, --sync would wait for ever.
    std::system(
        (display.env() +
         " sh -c 'for i in 1 2 3 4 5; do timeout 8 xdotool search --sync --onlyvisible --name "
         "\"^Crossboard$\" mousemove --window %1 200 420 sleep 0.3 click 1 "
         ">/dev/null 2>&1; sleep 0.7; done'")
            .c_str());
  });
  const int status = run("wait 6\ndump\n", "--window 400x640", out, err, "env " + display.env());
  clicker.join();
  ASSERT_EQ(status, 0) << err;
  const auto states = dumps(out);
  ASSERT_EQ(states.size(), 1u) << out;
  EXPECT_EQ(states[0]["scene"], "Crossboard");
  const std::string events = states[0]["events"].dump();
  const std::string tap = R"(["tap","four_player"])";
  EXPECT_NE(events.find(tap), std::string::npos) << events;
  EXPECT_EQ(events.find(tap), events.rfind(tap)) << "one tap, one delivery: " << events;
}

TEST_F(Program, WithoutADisplayItSaysSoAndExitsWithOne) {
  std::string out, err;
  EXPECT_EQ(run("dump\n", "", out, err, "env -u DISPLAY -u WAYLAND_DISPLAY"), 1);
  EXPECT_EQ(err.rfind("crossboard: no display available (", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
