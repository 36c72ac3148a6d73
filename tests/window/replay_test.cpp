// Replays recorded in a real window through real X events: inputs that came in one frame (a key
// chord, two clicks, a click and a key) replay headless to the same state, and a display lost
// mid-match still puts the replay in place.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/backend/letterbox.h"
#include "window/support/live_program.h"
#include "window/support/private_display.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The window shows the 720 x 1280 screen at three quarters, with no bands.
constexpr double kScale = 0.75;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a replay repeats: the scene and the rules' fields (the clock-seeded draw aside).
json state(const json& dump) {
  json fields = dump["fields"];
  fields.erase("randomNo");
  return {{"scene", dump["scene"]}, {"fields", fields}};
}

// "mousemove ... click 1" at the centre of the first button bound to the operation.
std::string clickOn(const json& dump, const std::string& operation) {
  const json& hit = dump["buttons"][operation][0]["hit"];
  const int x = int((hit[0].get<double>() + hit[2].get<double>()) / 2 * kScale);
  const int y = int((hit[1].get<double>() + hit[3].get<double>()) / 2 * kScale);
  return "mousemove --window %W " + std::to_string(x) + " " + std::to_string(y) + " click 1 ";
}

class WindowReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(display_.name().empty()) << display_.error();
    ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0)
        << "xdotool is missing: scripts/install-deps.sh window installs it";
    std::string pattern = (fs::temp_directory_path() / "crossboard-replay-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    replay_ = dir_ / "replay.txt";
    std::ofstream(replay_) << "# the previous replay\n";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::unique_ptr<wtest::LiveProgram> start(bool scripted) {
    return std::make_unique<wtest::LiveProgram>(
        std::vector<std::string>{"--mute", "--window", "540x960", "--seed", "5", "--record",
                                 replay_.string()},
        std::vector<std::string>{display_.env()}, (dir_ / "stderr.txt").string(), scripted);
  }
  // The recording run headless, and its last dump.
  json replayed(int& status) {
    std::ofstream(dir_ / "replay-and-dump.txt") << slurp(replay_) << "dump\n";
    const std::string cmd = std::string(CROSSBOARD_BINARY) + " --headless --script '" +
                            (dir_ / "replay-and-dump.txt").string() + "' >'" +
                            (dir_ / "out.txt").string() + "' 2>'" + (dir_ / "err.txt").string() +
                            "'";
    const int rc = std::system(cmd.c_str());
    status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::istringstream lines(slurp(dir_ / "out.txt"));
    json last;
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line[0] == '{') last = json::parse(line);
    return last;
  }
  void expectNoTemporaryFile() {
    for (const auto& e : fs::directory_iterator(dir_))
      EXPECT_EQ(e.path().filename().string().find(".recording-"), std::string::npos) << e.path();
  }

  const wtest::PrivateDisplay display_;
  fs::path dir_, replay_;
};

#define ASSERT_STATE(state, program) \
  ASSERT_TRUE((state).is_object()) << (program).error() << "\n" << (program).errorOutput()

TEST_F(WindowReplay, InputsThatCameInOneFrameReplayToTheSameEnd) {
  auto p = start(true);
  ASSERT_TRUE(p->started()) << p->error();
  const json menu = p->runAndDump("wait 0.2");
  ASSERT_STATE(menu, *p);
  // Two count keys at once: both reach the menu before its scene goes.
  ASSERT_TRUE(p->inOneFrame("key --window %W 2 4")) << p->error();
  const json board = p->runAndDump("wait 0.5");
  ASSERT_STATE(board, *p);
  ASSERT_EQ(board["scene"], "Crossboard");
  // The die clicked twice, then a point of the board, in one frame.
  ASSERT_TRUE(p->inOneFrame(clickOn(board, "DiceRoll") + clickOn(board, "DiceRoll") +
                            "mousemove --window %W 30 700 click 1"))
      << p->error();
  ASSERT_STATE(p->runAndDump("wait 1.5\nsettle"), *p);
  // A token key and the roll key together, then a click and a key.
  ASSERT_TRUE(p->inOneFrame("key --window %W 1 space")) << p->error();
  const json later = p->runAndDump("wait 1.5\nsettle");
  ASSERT_STATE(later, *p);
  ASSERT_TRUE(p->inOneFrame(clickOn(later, "DiceRoll") + "key --window %W 1 2")) << p->error();
  const json end = p->runAndDump("wait 1.5\nsettle\nwait 0.5");
  ASSERT_STATE(end, *p);
  ASSERT_EQ(p->finish(), 0) << p->error() << p->errorOutput();

  const std::string text = slurp(replay_);
  EXPECT_NE(text.find("\npress two_player; press four_player\n"), std::string::npos) << text;
  // The second click finds the die rolling: a tap that no button takes, in the same frame.
  EXPECT_NE(text.find("\npress DiceRoll; tap "), std::string::npos) << text;
  int status = -1;
  const json again = replayed(status);
  ASSERT_EQ(status, 0) << slurp(dir_ / "err.txt") << "\n" << text;
  EXPECT_EQ(state(again), state(end)) << text;
}

// What a replay of a whole match repeats: where the window ended, the rules' fields (the die's
// generator too: the recording names its seed), the screen's shape and every object and button.
json wholeState(const json& dump) {
  json d = dump;
  for (const char* k : {"frame", "time", "events", "log", "sounds", "pending"}) d.erase(k);
  return d;
}

// A real click at the centre of the first button bound to the operation, in a window of that
// size showing the dump's screen.
std::string clickIn(const json& dump, const std::string& operation, int w, int h) {
  const json& hit = dump["buttons"][operation][0]["hit"];
  const plat::Letterbox box = plat::Letterbox::fit(
      {dump["screen"]["width"].get<float>(), dump["screen"]["height"].get<float>()}, w, h);
  const plat::Vec2 at = box.toPixels({(hit[0].get<float>() + hit[2].get<float>()) / 2,
                                      (hit[1].get<float>() + hit[3].get<float>()) / 2});
  return "mousemove --window %W " + std::to_string(int(at.x)) + " " + std::to_string(int(at.y)) +
         " click 1";
}

// Matches played with real clicks in windows of each shape, with the switches set and turned
// on the way: each recording, run headless with no option, ends where the window did.
TEST_F(WindowReplay, EveryShapeAndSwitchReplaysHeadlessToTheSameEnd) {
  struct Size {
    int w, h;
  };
  struct Row {
    const char* name;
    Size size;
    std::vector<std::string> args;
    // Plays on from the menu; the window's size is in `size`, which it may change.
    std::function<void(wtest::LiveProgram&, Size&)> play;
  };
  const auto click = [](wtest::LiveProgram& p, const std::string& op, const Size& s) {
    const json now = p.runAndDump("wait 0.3");
    ASSERT_TRUE(now.is_object()) << p.error();
    ASSERT_TRUE(now["buttons"].contains(op))
        << op << " on " << now["scene"] << ": " << now["buttons"].dump().substr(0, 300);
    ASSERT_TRUE(p.xdotool(clickIn(now, op, s.w, s.h))) << p.error();
  };
  // Two players; a six rolled and red's first token out by its key; then a roll of 3, red's
  // token the only one that may move.
  const auto match = [&](wtest::LiveProgram& p, const Size& s) {
    click(p, "two_player", s);
    ASSERT_TRUE(p.send("dice 6\n"));
    click(p, "DiceRoll", s);
    ASSERT_TRUE(p.send("wait 1\n"));
    ASSERT_TRUE(p.keys("1"));
    ASSERT_TRUE(p.send("settle\ndice 3\n"));
    click(p, "DiceRoll", s);
    ASSERT_TRUE(p.send("wait 1.6\nsettle\n"));
  };
  const std::vector<Row> rows = {
      {"upright",
       {540, 960},
       {"--mute"},
       [&](wtest::LiveProgram& p, Size& s) {
         ASSERT_TRUE(p.xdotool("mousemove --window %W 5 5 click 1"));  // a tap on nothing
         match(p, s);
       }},
      // The tap on nothing lands where the menu's buttons are in an upright window.
      {"landscape",
       {1200, 540},
       {"--mute"},
       [&](wtest::LiveProgram& p, Size& s) {
         ASSERT_TRUE(p.xdotool("mousemove --window %W 200 400 click 1"));
         match(p, s);
       }},
      {"resized in the middle",
       {540, 960},
       {"--mute"},
       [&](wtest::LiveProgram& p, Size& s) {
         click(p, "two_player", s);
         ASSERT_TRUE(p.send("wait 0.5\n"));
         ASSERT_TRUE(p.xdotool("windowsize --sync %W 1200 540"));
         s = {1200, 540};
         ASSERT_TRUE(p.send("dice 5\n"));
         click(p, "DiceRoll", s);
         ASSERT_TRUE(p.send("wait 1.5\nsettle\n"));
       }},
      // The aid on (asked), switched off on the menu: red's lone token waits for its player.
      {"aid toggled",
       {540, 960},
       {"--mute", "--auto-move"},
       [&](wtest::LiveProgram& p, Size& s) {
         click(p, "toggleAutoMove", s);
         match(p, s);
       }},
      {"sound toggled",
       {540, 960},
       {},
       [&](wtest::LiveProgram& p, Size& s) {
         click(p, "toggleSound", s);
         match(p, s);
       }},
      {"muted start", {540, 960}, {"--mute"}, [&](wtest::LiveProgram& p, Size& s) { match(p, s); }},
  };
  // A row at a time, so that one which fails leaves the others to run.
  const auto check = [&](const Row& row) {
    std::ofstream(replay_) << "# the previous replay\n";
    std::vector<std::string> args = row.args;
    args.insert(args.end(),
                {"--window", std::to_string(row.size.w) + "x" + std::to_string(row.size.h),
                 "--record", replay_.string()});
    wtest::LiveProgram p(args, {display_.env()}, (dir_ / "stderr.txt").string());
    ASSERT_TRUE(p.started()) << p.error();
    ASSERT_STATE(p.runAndDump("wait 0.2"), p);
    Size size = row.size;
    row.play(p, size);
    const json end = p.runAndDump("wait 0.2");
    ASSERT_STATE(end, p);
    ASSERT_EQ(p.finish(), 0) << p.error() << p.errorOutput();
    const std::string text = slurp(replay_);
    int status = -1;
    const json again = replayed(status);
    ASSERT_EQ(status, 0) << slurp(dir_ / "err.txt") << "\n" << text;
    EXPECT_EQ(wholeState(again), wholeState(end)) << text;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    check(row);
  }
}

// A script read through a pipe with no next line yet: the window plays on meanwhile (a key
// starts the match before the next line comes), and what it did is recorded.
TEST_F(WindowReplay, AScriptPipeWithNoLineYetLeavesTheWindowPlaying) {
  auto p = start(true);
  ASSERT_TRUE(p->started()) << p->error();
  ASSERT_STATE(p->runAndDump("wait 0.2"), *p);
  ASSERT_TRUE(p->send("wait 0.1\n")) << p->error();
  usleep(300000);
  ASSERT_TRUE(p->keys("4")) << p->error();
  usleep(1000000);
  // The dump is the next line: the key's match is already up when it comes.
  const json board = p->runAndDump("");
  ASSERT_STATE(board, *p);
  EXPECT_EQ(board["scene"], "Crossboard");
  EXPECT_EQ(board["fields"]["howManyPlayers"], 4);
  ASSERT_EQ(p->finish(), 0) << p->error() << p->errorOutput();
  int status = -1;
  const json again = replayed(status);
  ASSERT_EQ(status, 0) << slurp(dir_ / "err.txt");
  EXPECT_EQ(again["scene"], "Crossboard");
}

// The window killed under the program (the display's connection breaks): Xlib ends the program,
// and the replay is put in place first.
TEST_F(WindowReplay, ALostDisplayStillPutsTheReplayInPlace) {
  auto p = start(false);
  ASSERT_TRUE(p->started()) << p->error();
  ASSERT_TRUE(p->xdotool("key --window %W 4")) << p->error();
  // Until the board shows, a killed window would end the run on the menu.
  for (int i = 0; i < 100; ++i) {
    bool recorded = false;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().find(".recording-") != std::string::npos &&
          slurp(e.path()).find("press four_player") != std::string::npos)
        recorded = true;
    if (recorded) break;
    usleep(100000);
  }
  ASSERT_TRUE(p->xdotool("windowkill %W")) << p->error();
  EXPECT_EQ(p->finish(), 1) << p->error();
  EXPECT_NE(p->errorOutput().find("crossboard: the display was lost"), std::string::npos)
      << p->errorOutput();
  const std::string text = slurp(replay_);
  EXPECT_NE(text.find("press four_player\n"), std::string::npos) << text;
  expectNoTemporaryFile();
  int status = -1;
  const json again = replayed(status);
  EXPECT_EQ(status, 0) << slurp(dir_ / "err.txt");
  EXPECT_EQ(again["scene"], "Crossboard");
}

}  // namespace
