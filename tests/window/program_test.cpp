// The real program in a real (virtual) window: what it shows matches the scene files, a mouse
// click reaches the game through the letterbox, and without a display it exits with status 1.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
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

// The list of languages draws the shaped languages' own names in any language as their own
// language draws them (not as '?'): each name's button, pixel for pixel, as in that language.
TEST_F(Program, TheListOfLanguagesDrawsEveryNameInAnyLanguage) {
  struct Shot {
    json state;
    wtest::Pixels pixels;
  };
  const auto shot = [&](const std::string& lang) {
    std::string out, err;
    const std::string file = dir_ + "/" + lang + ".png";
    const std::string script = "press showLanguages\nwait 0.5\ndump\nscreenshot " + file + "\n";
    EXPECT_EQ(run(script, "--window 390x844 --lang " + lang, out, err), 0) << err;
    const auto states = dumps(out);
    EXPECT_EQ(states.size(), 1u) << out;
    return Shot{states.empty() ? json() : states.back(), wtest::readPng(file)};
  };
  // The button of a language's name, by its row in the list; the share of its inner pixels
  // that differ between two shots.
  std::vector<std::string> codes;
  std::ifstream list(std::string(CROSSBOARD_ASSETS_DIR) + "/lang/languages.txt");
  for (std::string line; std::getline(list, line);)
    codes.push_back(line.substr(0, line.find('\t')));
  // Of the pixels inside that button: the share that differ between two shots, and the share
  // of light ones (the name's ink) in the second.
  const auto compare = [&](const Shot& a, const Shot& b, const std::string& code) {
    const size_t row = size_t(std::find(codes.begin(), codes.end(), code) - codes.begin());
    const json& hit = a.state["buttons"]["pick" + std::to_string(row)][0]["hit"];
    const plat::Letterbox box = plat::Letterbox::fit(
        {a.state["screen"]["width"].get<float>(), a.state["screen"]["height"].get<float>()}, 390,
        844);
    const float x0 = hit[0], y0 = hit[1], x1 = hit[2], y1 = hit[3];
    const plat::Vec2 p0 = box.toPixels({x0 + (x1 - x0) * 0.1f, y0 + (y1 - y0) * 0.15f});
    const plat::Vec2 p1 = box.toPixels({x1 - (x1 - x0) * 0.1f, y1 - (y1 - y0) * 0.15f});
    int differ = 0, light = 0, all = 0;
    for (int y = int(p0.y); y < int(p1.y); ++y)
      for (int x = int(p0.x); x < int(p1.x); ++x, ++all) {
        differ += !wtest::near(a.pixels.at(x, y), b.pixels.at(x, y), 48);
        light += b.pixels.at(x, y).g > 160;
      }
    return std::pair{all ? float(differ) / float(all) : 1.0f, all ? float(light) / float(all) : 0};
  };
  const Shot english = shot("en"), german = shot("de");
  for (const char* code : {"hi", "bn", "ar"}) {
    const Shot own = shot(code);
    const auto [fromEnglish, ink] = compare(english, own, code);
    EXPECT_LT(fromEnglish, 0.01f) << code << " in English";
    EXPECT_LT(compare(german, own, code).first, 0.01f) << code << " in German";
    EXPECT_GT(ink, 0.03f) << code << ": its name drawn in its own language";
  }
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

// A screenshot goes only into a regular file: a FIFO no one reads must not freeze the window, and
// a device, a socket or a link to one is refused with the reason, as a bad script line; nor does
// it go over the script being read.
TEST_F(Program, AScreenshotOntoAnythingButARegularFileIsRefused) {
  const std::string fifo = dir_ + "/fifo.png", sock = dir_ + "/socket.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(s);
  fs::create_symlink(fifo, dir_ + "/link.png");
  const std::string script = dir_ + "/script.txt";  // run() writes it there
  fs::create_symlink(script, dir_ + "/script-link.png");
  const auto cannot = [](const std::string& path, const std::string& why) {
    return "cannot write " + path + ": " + why;
  };
  const auto itself = [](const std::string& path) {
    return "screenshot \"" + path +
           "\" is the --script file being read; writing it would destroy the script";
  };
  const std::pair<std::string, std::string> rows[] = {
      {fifo, cannot(fifo, "a FIFO, not a regular file")},
      {sock, cannot(sock, "a socket, not a regular file")},
      {dir_ + "/link.png", cannot(dir_ + "/link.png", "a FIFO, not a regular file")},
      {"/dev/null", cannot("/dev/null", "a device, not a regular file")},
      {script, itself(script)},
      {dir_ + "/script-link.png", itself(dir_ + "/script-link.png")},
  };
  for (const auto& [path, said] : rows) {
    SCOPED_TRACE(path);
    std::string out, err;
    const std::string lines = "screenshot " + path + "\ndump\n";
    // Bounded: a window frozen in the write ends by the timeout's status, not a hung test.
    EXPECT_EQ(run(lines, "", out, err, "timeout -s KILL 60"), 2) << err;
    EXPECT_NE(err.find("script line 1: " + said), std::string::npos) << err;
    EXPECT_TRUE(dumps(out).empty()) << "the script stopped at the refused line";
    EXPECT_EQ(slurp(script), lines);
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_socket(sock));
}

// Mesa's checksum of a program binary's payload: CRC-32 without the final inversion.
uint32_t mesaCrc(const std::string& bytes, size_t from, size_t n) {
  uint32_t c = 0xffffffffu;
  for (size_t i = from; i < from + n; ++i) {
    c ^= uint8_t(bytes[i]);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return c;
}
uint32_t u32At(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b[at + size_t(i)])) << (8 * i);
  return v;
}

// A saved shader program damaged so that it passes every check (ours, Mesa's key and checksum)
// and crashes the driver: the start that dies on it is the last one that does.
TEST_F(Program, AStartThatCrashesOnTheSavedShaderProgramIsTheLastThatDoes) {
  const std::string cacheHome = dir_ + "/cache", cache = cacheHome + "/crossboard/program.bin";
  const auto start = [&](std::string& err) {
    const std::string cmd = "env XDG_CACHE_HOME=" + cacheHome +
                            " CROSSBOARD_EXIT_AFTER_FIRST_FRAME=1 timeout -s KILL 60 " +
                            CROSSBOARD_BINARY + " --mute >/dev/null 2>" + dir_ + "/err.txt";
    const int status = std::system(cmd.c_str());
    err = slurp(dir_ + "/err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  };
  std::string err;
  ASSERT_EQ(start(err), 0) << err;
  const std::string good = slurp(cache);
  // Our header (20 bytes and the key), then Mesa's: format, sha1, payload size, checksum.
  if (good.size() < 20 || u32At(good, 8) != 0x875f) GTEST_SKIP() << "not a Mesa program binary";
  const size_t mesa = 20 + u32At(good, 12), payload = mesa + 32, size = u32At(good, mesa + 24);
  ASSERT_EQ(payload + size, good.size());
  std::mt19937 g(1);
  int crashed = 0;
  for (int tries = 0; tries < 24 && !crashed; ++tries) {
    std::string bad = good;
    const size_t at = payload + g() % (size - 8);
    for (size_t k = 0; k < 8; ++k) bad[at + k] = char(g());
    const uint32_t crc = mesaCrc(bad, payload, size);
    for (int i = 0; i < 4; ++i) bad[mesa + 28 + size_t(i)] = char(crc >> (8 * i));
    std::ofstream(cache, std::ios::binary | std::ios::trunc) << bad;
    const int status = start(err);
    // Killed by the signal, or (under the sanitizers) ended by their report of it.
    if (status != 0 && status != 128 + SIGKILL) crashed = status;
  }
  if (!crashed) GTEST_SKIP() << "this driver survives every damaged program tried";
  EXPECT_EQ(start(err), 0) << "the next start draws its first frame; " << err;
  EXPECT_NE(err.find("the last start ended while loading the saved shader program " + cache +
                     "; it is dropped and the shaders are compiled again"),
            std::string::npos)
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(start(err), 0) << err;
  EXPECT_EQ(err, "") << "the saved program is good again";
}

TEST_F(Program, WithoutADisplayItSaysSoAndExitsWithOne) {
  std::string out, err;
  EXPECT_EQ(run("dump\n", "", out, err, "env -u DISPLAY -u WAYLAND_DISPLAY"), 1);
  EXPECT_EQ(err.rfind("crossboard: no display available (", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
