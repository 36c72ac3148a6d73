// End to end: the real program in a real window, driven line by line, checked by its pixels, its
// sound (OpenAL Soft's wave output) and real keys; the README's screenshots come from here
// (CROSSBOARD_UPDATE_DOCS=1 writes them to docs/).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <tuple>

#include "platform/backend/letterbox.h"
#include "window/support/display.h"
#include "window/support/live_program.h"
#include "window/support/private_display.h"
#include "window/support/scene_json.h"
#include "window/support/wave_file.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using wtest::hex;
using wtest::objectIn;
using wtest::sceneFile;

constexpr const char* kWindow = "540x960";
constexpr int kWidth = 540, kHeight = 960;

wtest::Rgba colourOf(const json& scene, const std::string& id) {
  return hex(objectIn(scene, id)["visual"]["colour"]);
}

bool hasEvent(const json& state, const std::string& kind, const std::string& what) {
  for (const json& e : state["events"])
    if (e.size() == 2 && e[0] == kind && e[1] == what) return true;
  return false;
}

// A screenshot with the board's coordinates: logical screen (y down) and world (y up).
struct Shot {
  wtest::Pixels pixels;
  plat::Letterbox box;
  explicit Shot(const std::string& path)
      : pixels(wtest::readPng(path)),
        box(plat::Letterbox::fit({720, 1280}, pixels.width(), pixels.height())) {}
  bool ok() const { return pixels.width() == kWidth && pixels.height() == kHeight; }
  wtest::Rgba screen(float lx, float ly) const {
    const plat::Vec2 p = box.toPixels({lx, ly});
    return pixels.at(int(p.x), int(p.y));
  }
  // A point of a dialog drawn at full size about the screen's centre.
  wtest::Rgba world(float x, float y) const { return screen(360 + x, 640 - y); }
  // A point of the board, drawn where the layout puts the board (follow() reads it from a dump).
  wtest::Rgba board(float x, float y) const { return screen(place.x(x), place.y(y)); }
  void follow(const json& state) { place = wtest::BoardPlace::of(state); }
  wtest::BoardPlace place;

  // Pixels of a colour 20 to 25 board units round a centre (the highlight ring is 56 across),
  // and how many of twelve sectors round it hold some: a ring goes all the way round.
  std::pair<int, int> ringAround(const json& centre, wtest::Rgba colour) const {
    const float cx = centre[0], cy = centre[1];
    int count = 0;
    bool sector[12] = {};
    const float reach = 26 * place.k;
    for (float dy = -reach; dy <= reach; dy += 0.5f)
      for (float dx = -reach; dx <= reach; dx += 0.5f) {
        const float r = std::hypot(dx, dy) / place.k;
        if (r < 20 || r > 25 || !wtest::near(screen(cx + dx, cy + dy), colour, 40)) continue;
        ++count;
        const double a = std::atan2(dy, dx) + std::numbers::pi;
        sector[std::min(11, int(a / (2 * std::numbers::pi) * 12))] = true;
      }
    int sectors = 0;
    for (bool s : sector) sectors += s ? 1 : 0;
    return {count, sectors};
  }

  // The standard six: two columns of three pips, nothing down the middle.
  std::string sixFace(const json& centre, float half) const {
    const float cx = centre[0], cy = centre[1], step = half / 2;
    const auto dark = [](wtest::Rgba c) { return c.r < 90 && c.g < 90 && c.b < 90; };
    std::string wrong;
    for (float row : {-step, 0.f, step}) {
      for (float col : {-step, step})
        if (!dark(screen(cx + col, cy + row)))
          wrong += " no pip at (" + std::to_string(int(col)) + ", " + std::to_string(int(row)) +
                   ") " + wtest::describe(screen(cx + col, cy + row)) + ";";
      if (dark(screen(cx, cy + row)))
        wrong += " a pip in the middle at row " + std::to_string(int(row)) + ";";
    }
    const plat::Vec2 a = box.toPixels({cx - half * 0.82f, cy - half * 0.82f});
    const plat::Vec2 b = box.toPixels({cx + half * 0.82f, cy + half * 0.82f});
    const int blobs = pixels.darkBlobs(int(a.x), int(a.y), int(b.x), int(b.y), 90);
    if (blobs != 6) wrong += " " + std::to_string(blobs) + " dark marks on the die, not 6;";
    return wrong;
  }
};

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(display_.name().empty()) << display_.error();
    ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0)
        << "xdotool is missing: scripts/install-deps.sh window installs it";
    std::string pattern = (fs::temp_directory_path() / "crossboard-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const char* update = std::getenv("CROSSBOARD_UPDATE_DOCS");
    docs_ =
        update && std::string(update) == "1" ? std::string(CROSSBOARD_TEST_DIR) + "/../docs" : dir_;
    fs::create_directories(docs_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::unique_ptr<wtest::LiveProgram> start(std::vector<std::string> args,
                                            const std::vector<std::string>& env = {},
                                            const std::string& window = kWindow) {
    args.insert(args.end(), {"--window", window, "--seed", "11"});
    std::vector<std::string> all = env;
    all.push_back(display_.env());
    return std::make_unique<wtest::LiveProgram>(args, all, dir_ + "/stderr.txt");
  }
  std::string shot(const std::string& name) const { return dir_ + "/" + name; }
  std::string docShot(const std::string& name) const { return docs_ + "/" + name; }

  const wtest::PrivateDisplay display_;  // windows, keys and sound of this test alone
  std::string dir_, docs_;
  const json board_ = sceneFile("crossboard.json");
};

#define ASSERT_STATE(state, program) \
  ASSERT_TRUE((state).is_object()) << (program).error() << "\n" << (program).errorOutput()

// Each yard in its own corner of the screen, in a colour of the right family.
struct YardCorner {
  const char* yard;
  float sx, sy;  // the corner, world directions: red's is top left
  bool (*family)(wtest::Rgba);
};
const YardCorner kYards[] = {
    {"redYard", -1, 1, [](wtest::Rgba c) { return c.r > 150 && c.g < 100 && c.b < 100; }},
    {"blueYard", 1, 1, [](wtest::Rgba c) { return c.b > 150 && c.r < 100; }},
    {"greenYard", 1, -1, [](wtest::Rgba c) { return c.g > 100 && c.r < 100 && c.b < 120; }},
    {"yellowYard", -1, -1, [](wtest::Rgba c) { return c.r > 200 && c.g > 150 && c.b < 80; }},
};
// Inside a yard, towards its outer corner: clear of the turn frame and the nest.
constexpr float kYardCorner = 96;

TEST_F(EndToEnd, FromTheMenuToARolledSixOnAFourPlayerBoardAndTheExitDialog) {
  auto program = start({"--mute"});
  ASSERT_TRUE(program->started()) << program->error();
  const json menu = program->runAndDump("screenshot " + docShot("menu.png"));
  ASSERT_STATE(menu, *program);
  ASSERT_EQ(menu["scene"], "Main Menu");
  const Shot menuShot(docShot("menu.png"));
  ASSERT_TRUE(menuShot.ok()) << menuShot.pixels.width() << "x" << menuShot.pixels.height();
  const json menuScene = sceneFile("main-menu.json");
  for (const char* op : {"two_player", "three_player", "four_player"}) {
    const json& hit = menu["buttons"][op][0]["hit"];
    const float y = (hit[1].get<float>() + hit[3].get<float>()) / 2;
    EXPECT_TRUE(wtest::near(menuShot.screen(hit[0].get<float>() + 20, y), colourOf(menuScene, op)))
        << op << ": " << wtest::describe(menuShot.screen(hit[0].get<float>() + 20, y));
  }

  const json before =
      program->runAndDump("press four_player\nwait 0.5\nscreenshot " + shot("before.png"));
  ASSERT_STATE(before, *program);
  ASSERT_EQ(before["scene"], "Crossboard");
  ASSERT_EQ(before["fields"]["howManyPlayers"], 4);
  ASSERT_EQ(before["fields"]["playerTurn"], "RED");
  Shot first(shot("before.png"));
  ASSERT_TRUE(first.ok());
  first.follow(before);
  for (const YardCorner& y : kYards) {
    const json& yard = objectIn(board_, y.yard);
    const float x = yard["position"][0], wy = yard["position"][1];
    ASSERT_TRUE(x * y.sx > 0 && wy * y.sy > 0) << y.yard << " is not in its corner";
    const wtest::Rgba got = first.board(x + y.sx * kYardCorner, wy + y.sy * kYardCorner);
    EXPECT_TRUE(wtest::near(got, colourOf(board_, y.yard)))
        << y.yard << ": " << wtest::describe(got);
    EXPECT_TRUE(y.family(got)) << y.yard << " drawn in " << wtest::describe(got);
  }
  const wtest::Rgba ring = colourOf(board_, "redPlayerI_Border");
  const char* reds[] = {"redPlayerI", "redPlayerII", "redPlayerIII", "redPlayerIV"};
  for (const char* t : reds)
    EXPECT_EQ(first.ringAround(before["objects"][t]["screen"], ring).first, 0)
        << t << " is ringed before any roll";
  const json& die = before["objects"]["diceRoll"];
  const float half = objectIn(board_, "dice6_Roll_Animation")["size"][0].get<float>() / 2;
  EXPECT_NE(first.sixFace(die["screen"], half), "") << "a six before any roll";

  const json rolled =
      program->runAndDump("dice 6\npress DiceRoll\nwait 1\nscreenshot " + shot("rolled.png"));
  ASSERT_STATE(rolled, *program);
  EXPECT_TRUE(hasEvent(rolled, "tap", "DiceRoll")) << rolled["events"];
  EXPECT_EQ(rolled["objects"]["dice6_Roll_Animation"]["shown"], true);
  Shot six(shot("rolled.png"));
  ASSERT_TRUE(six.ok());
  six.follow(rolled);
  EXPECT_EQ(six.sixFace(rolled["objects"]["diceRoll"]["screen"], half), "");
  for (const char* t : reds) {
    EXPECT_EQ(rolled["objects"][std::string(t) + "_Border"]["shown"], true) << t;
    const auto [count, sectors] = six.ringAround(rolled["objects"][t]["screen"], ring);
    EXPECT_GE(count, 30) << t << ": no highlight ring after the six";
    EXPECT_GE(sectors, 11) << t << ": the ring does not go round the token";
  }
  // Only the colour to move is ringed: round the others nothing changed.
  for (const char* c : {"blue", "green", "yellow"})
    for (const char* n : {"I", "II", "III", "IV"}) {
      const std::string t = std::string(c) + "Player" + n;
      EXPECT_EQ(six.ringAround(rolled["objects"][t]["screen"], ring),
                first.ringAround(before["objects"][t]["screen"], ring))
          << t;
      EXPECT_EQ(rolled["objects"][t + "_Border"]["shown"], false) << t;
    }

  // Escape through the keyboard: the confirmation comes up over the dimmed board.
  ASSERT_TRUE(program->keys("Escape")) << program->error();
  const json asked = program->runAndDump("wait 0.5\nscreenshot " + shot("exit.png"));
  ASSERT_STATE(asked, *program);
  EXPECT_TRUE(hasEvent(asked, "tap", "ExitMethod")) << asked["events"];
  EXPECT_EQ(asked["objects"]["confirmScreen"]["shown"], true);
  EXPECT_EQ(asked["scene"], "Crossboard");
  Shot dialog(shot("exit.png"));
  ASSERT_TRUE(dialog.ok());
  dialog.follow(asked);
  EXPECT_TRUE(wtest::near(dialog.world(-250, 0), colourOf(board_, "confirmScreenPanel")))
      << wtest::describe(dialog.world(-250, 0));
  const json& yes = objectIn(board_, "confirmScreenYes");
  const float yesLeft = yes["position"][0].get<float>() - yes["size"][0].get<float>() / 2 + 16;
  EXPECT_TRUE(
      wtest::near(dialog.world(yesLeft, yes["position"][1]), colourOf(board_, "confirmScreenYes")));
  // Outside the panel the backdrop darkens the red yard by its opacity.
  const wtest::Rgba lit = first.board(-180 - kYardCorner, 180 + kYardCorner);
  const wtest::Rgba dim = dialog.board(-180 - kYardCorner, 180 + kYardCorner);
  const std::string backdrop = objectIn(board_, "confirmScreenBackdrop")["visual"]["colour"];
  const float keep = 1 - float(std::stoul(backdrop.substr(7, 2), nullptr, 16)) / 255;
  EXPECT_TRUE(
      wtest::near(dim, {uint8_t(lit.r * keep), uint8_t(lit.g * keep), uint8_t(lit.b * keep), 255}))
      << wtest::describe(lit) << " dimmed to " << wtest::describe(dim);
  EXPECT_EQ(program->finish(), 0) << program->error() << program->errorOutput();
}

TEST_F(EndToEnd, SpaceRollsTheDieAndOneMovesTokenIOfTheColourToMove) {
  auto program = start({"--mute"});
  ASSERT_TRUE(program->started()) << program->error();
  const json ready = program->runAndDump("press four_player\ndice 6\nwait 0.5");
  ASSERT_STATE(ready, *program);
  ASSERT_EQ(ready["fields"]["playerTurn"], "RED");

  // A key waits in the window's queue until the next line arrives; the wait leaves room for the
  // few frames the clock may step before it is handled, then for the roll.
  ASSERT_TRUE(program->keys("space")) << program->error();
  const json rolled = program->runAndDump("wait 1.5\nscreenshot " + shot("space.png"));
  ASSERT_STATE(rolled, *program);
  EXPECT_TRUE(hasEvent(rolled, "tap", "DiceRoll")) << rolled["events"];
  EXPECT_EQ(rolled["objects"]["dice6_Roll_Animation"]["shown"], true);
  const Shot six(shot("space.png"));
  ASSERT_TRUE(six.ok());
  const float half = objectIn(board_, "dice6_Roll_Animation")["size"][0].get<float>() / 2;
  EXPECT_EQ(six.sixFace(rolled["objects"]["diceRoll"]["screen"], half), "");

  ASSERT_TRUE(program->keys("1")) << program->error();
  const json moved = program->runAndDump("wait 0.5\nsettle\nscreenshot " + shot("moved.png"));
  ASSERT_STATE(moved, *program);
  EXPECT_TRUE(hasEvent(moved, "tap", "redPlayerI_UI")) << moved["events"];
  EXPECT_EQ(moved["fields"]["redPlayerI_Steps"], 1);
  EXPECT_EQ(moved["fields"]["redPlayerII_Steps"], 0);
  const json& entry = moved["lists"]["redMovementBlocks"][0]["position"];
  EXPECT_EQ(moved["objects"]["redPlayerI"]["position"], entry);
  // It is drawn there too: red on the entry square.
  const Shot after(shot("moved.png"));
  const json& at = moved["objects"]["redPlayerI"]["screen"];
  const wtest::Rgba drawn = after.screen(at[0], at[1].get<float>() - 10);
  EXPECT_TRUE(wtest::near(drawn, colourOf(board_, "redPlayerI"))) << wtest::describe(drawn);
  EXPECT_EQ(program->finish(), 0) << program->error() << program->errorOutput();
}

TEST_F(EndToEnd, TheOutputIsSilentUntilASoundIsAskedForAndAMenuClickOutlivesItsScene) {
  const std::string wave = dir_ + "/heard.wav", conf = dir_ + "/alsoft.conf";
  // The device runs at the clips' rate, so they reach the file sample for sample.
  wtest::WaveData click, dice;
  std::string error;
  ASSERT_TRUE(
      wtest::readWaveFile(std::string(CROSSBOARD_ASSETS_DIR) + "/sounds/click.wav", click, error))
      << error;
  ASSERT_TRUE(
      wtest::readWaveFile(std::string(CROSSBOARD_ASSETS_DIR) + "/sounds/dice.wav", dice, error))
      << error;
  std::ofstream(conf) << "[general]\ndrivers=wave\nsample-type=float32\nfrequency=" << click.rate
                      << "\n[wave]\nfile=" << wave << "\n";
  auto program = start({}, {"ALSOFT_CONF=" + conf, "ALSOFT_LOGLEVEL=0"});
  ASSERT_TRUE(program->started()) << program->error();

  const json idle = program->runAndDump("wait 1");
  ASSERT_STATE(idle, *program);
  EXPECT_EQ(idle["sounds"].size(), 0u) << idle["events"];
  const json pressed = program->runAndDump("press four_player\nwait 1");
  ASSERT_STATE(pressed, *program);
  // The click is asked for in the menu, whose scene goes in the same frame.
  EXPECT_EQ(pressed["events"].dump().find(
                R"(["sound","buttonAudioSource"],["load","Crossboard"])") != std::string::npos,
            true)
      << pressed["events"];
  const json rolled = program->runAndDump("dice 6\npress DiceRoll\nwait 1");
  ASSERT_STATE(rolled, *program);
  EXPECT_EQ(rolled["sounds"], json::array({"diceAudioSource"})) << rolled["events"];
  ASSERT_EQ(program->finish(), 0) << program->errorOutput();

  wtest::WaveData heard;
  ASSERT_TRUE(wtest::readWaveFile(wave, heard, error)) << error;
  ASSERT_EQ(heard.rate, click.rate);
  const auto sounds = wtest::soundsIn(heard, 0.01f, 0.1);
  ASSERT_EQ(sounds.size(), 2u) << "expected the click, then the die";
  const size_t slack = size_t(heard.rate / 20);
  const wtest::ClipMatch c = wtest::findClip(heard, click, sounds[0].begin, slack);
  EXPECT_GT(c.score, 0.95) << "the click is not what was heard first";
  EXPECT_GT(c.tail, 0.95) << "the click was cut short when its scene went";
  const wtest::ClipMatch d = wtest::findClip(heard, dice, sounds[1].begin, slack);
  EXPECT_GT(d.score, 0.95) << "the roll's sound is not the dice clip";
  EXPECT_GT(d.tail, 0.95);
  // Both players play at full volume, so both clips come out at one level.
  EXPECT_GT(c.gain, 0.25);
  EXPECT_NEAR(d.gain / c.gain, 1.0, 0.1);
  // Nothing at all before the click: a second of script went by first.
  EXPECT_LT(wtest::peakIn(heard, 0, c.at), 1e-4f);
  EXPECT_GT(double(c.at) / heard.rate, 0.5) << "sound before the first press";
  EXPECT_LT(wtest::peakIn(heard, c.at + click.mono.size(), d.at), 1e-4f)
      << "something sounded between the click and the die";
  EXPECT_LT(wtest::peakIn(heard, d.at + dice.mono.size(), heard.mono.size()), 1e-4f)
      << "something sounded after the die";
}

// The sound switch is tapped with the real pointer where it is drawn.
bool clickAt(wtest::LiveProgram& program, const json& screen) {
  const plat::Vec2 p =
      plat::Letterbox::fit({720, 1280}, kWidth, kHeight).toPixels({screen[0], screen[1]});
  return program.click(int(p.x), int(p.y));
}

std::string waveConf(const std::string& dir, int rate) {
  const std::string conf = dir + "/alsoft.conf";
  std::ofstream(conf) << "[general]\ndrivers=wave\nsample-type=float32\nfrequency=" << rate
                      << "\n[wave]\nfile=" << dir << "/heard.wav\n";
  return conf;
}

TEST_F(EndToEnd, TheSoundSwitchSilencesWhatIsHeardWhileThePlaysGoOn) {
  wtest::WaveData dice;
  std::string error;
  ASSERT_TRUE(
      wtest::readWaveFile(std::string(CROSSBOARD_ASSETS_DIR) + "/sounds/dice.wav", dice, error))
      << error;
  auto program = start({}, {"ALSOFT_CONF=" + waveConf(dir_, dice.rate), "ALSOFT_LOGLEVEL=0"});
  ASSERT_TRUE(program->started()) << program->error();
  const json menu = program->runAndDump("wait 0.5");
  ASSERT_STATE(menu, *program);
  EXPECT_EQ(menu["objects"]["soundSwitch"]["text"], "Sound on");
  ASSERT_TRUE(clickAt(*program, menu["objects"]["soundSwitch"]["screen"]));
  const json off = program->runAndDump("wait 0.5");
  ASSERT_STATE(off, *program);
  EXPECT_TRUE(hasEvent(off, "tap", "toggleSound")) << off["events"];
  EXPECT_EQ(off["objects"]["soundSwitch"]["text"], "Sound off");
  // Muted: the click and the die are played as ever, and not heard.
  const json mutedRoll =
      program->runAndDump("press four_player\nwait 0.5\ndice 3\npress DiceRoll\nwait 1.2");
  ASSERT_STATE(mutedRoll, *program);
  EXPECT_EQ(mutedRoll["sounds"], json::array({"buttonAudioSource", "diceAudioSource"}));
  EXPECT_EQ(mutedRoll["objects"]["soundSwitch"]["text"], "Sound off") << "one switch for both";
  ASSERT_TRUE(clickAt(*program, mutedRoll["objects"]["soundSwitch"]["screen"]));
  const json on = program->runAndDump("wait 0.5");
  ASSERT_STATE(on, *program);
  EXPECT_EQ(on["objects"]["soundSwitch"]["text"], "Sound on");
  const json heardRoll = program->runAndDump("dice 4\npress DiceRoll\nwait 1.2");
  ASSERT_STATE(heardRoll, *program);
  EXPECT_EQ(heardRoll["sounds"], json::array({"diceAudioSource"}));
  ASSERT_EQ(program->finish(), 0) << program->errorOutput();

  wtest::WaveData heard;
  ASSERT_TRUE(wtest::readWaveFile(dir_ + "/heard.wav", heard, error)) << error;
  const auto sounds = wtest::soundsIn(heard, 0.01f, 0.1);
  ASSERT_EQ(sounds.size(), 1u) << "only the roll after the switch went back on";
  const wtest::ClipMatch d = wtest::findClip(heard, dice, sounds[0].begin, size_t(heard.rate / 20));
  EXPECT_GT(d.score, 0.95);
  EXPECT_LT(wtest::peakIn(heard, 0, d.at), 1e-4f) << "something was heard while muted";
  EXPECT_GT(double(d.at) / heard.rate, 2.0) << "heard before the switch went back on";
}

TEST_F(EndToEnd, StartedMutedTheSwitchOpensTheSoundDeviceWhenTurnedOn) {
  wtest::WaveData click;
  std::string error;
  ASSERT_TRUE(
      wtest::readWaveFile(std::string(CROSSBOARD_ASSETS_DIR) + "/sounds/click.wav", click, error))
      << error;
  auto program =
      start({"--mute"}, {"ALSOFT_CONF=" + waveConf(dir_, click.rate), "ALSOFT_LOGLEVEL=0"});
  ASSERT_TRUE(program->started()) << program->error();
  const json menu = program->runAndDump("wait 0.5");
  ASSERT_STATE(menu, *program);
  EXPECT_EQ(menu["objects"]["soundSwitch"]["text"], "Sound off");
  EXPECT_FALSE(fs::exists(dir_ + "/heard.wav")) << "a muted start opened the sound device";
  ASSERT_TRUE(clickAt(*program, menu["objects"]["soundSwitch"]["screen"]));
  const json on = program->runAndDump("wait 0.5");
  ASSERT_STATE(on, *program);
  EXPECT_EQ(on["objects"]["soundSwitch"]["text"], "Sound on");
  ASSERT_STATE(program->runAndDump("press four_player\nwait 1"), *program);
  ASSERT_EQ(program->finish(), 0) << program->errorOutput();
  wtest::WaveData heard;
  ASSERT_TRUE(wtest::readWaveFile(dir_ + "/heard.wav", heard, error)) << error;
  const auto sounds = wtest::soundsIn(heard, 0.01f, 0.1);
  ASSERT_EQ(sounds.size(), 1u) << "expected the menu's click";
  EXPECT_GT(wtest::findClip(heard, click, sounds[0].begin, size_t(heard.rate / 20)).score, 0.95);
}

json centreOf(const json& hit) {
  return json::array({(hit[0].get<float>() + hit[2].get<float>()) / 2,
                      (hit[1].get<float>() + hit[3].get<float>()) / 2});
}

TEST_F(EndToEnd, ALoneChoiceMovesByItselfUntilTheBoardsSwitchIsClickedOff) {
  auto program = start({"--mute", "--auto-move"});
  ASSERT_TRUE(program->started()) << program->error();
  const json board = program->runAndDump(
      "press two_player\nplace redPlayerI 10\nplace greenPlayerI 5\ndice 3 3\nwait 0.3\n"
      "screenshot " +
      shot("on.png"));
  ASSERT_STATE(board, *program);
  // Looked at every 0.1 s: the token is ringed first, and moves only 0.6 s later.
  ASSERT_TRUE(clickAt(*program, board["objects"]["diceRoll"]["screen"]));
  json offered;
  for (int poll = 0; poll < 50; ++poll) {
    offered = program->runAndDump("wait 0.1");
    ASSERT_STATE(offered, *program);
    if (offered["objects"]["redPlayerI_Border"]["shown"] == true) break;
  }
  EXPECT_EQ(offered["objects"]["redPlayerI_Border"]["shown"], true) << "ringed as ever";
  EXPECT_EQ(offered["fields"]["redPlayerI_Steps"], 10) << "moved before its pause was over";
  const json moved = program->runAndDump("wait 1\nsettle");
  ASSERT_STATE(moved, *program);
  EXPECT_TRUE(hasEvent(moved, "tap", "redPlayerI_UI")) << moved["events"];
  EXPECT_EQ(moved["fields"]["redPlayerI_Steps"], 13);
  EXPECT_EQ(moved["fields"]["playerTurn"], "GREEN");

  // Clicked off where it is drawn, the switch takes the off look; green's lone token waits.
  const json at = centreOf(moved["buttons"]["toggleAutoMove"][0]["hit"]);
  ASSERT_TRUE(clickAt(*program, at));
  const json off = program->runAndDump("wait 0.3\nscreenshot " + shot("off.png"));
  ASSERT_STATE(off, *program);
  EXPECT_TRUE(hasEvent(off, "tap", "toggleAutoMove")) << off["events"];
  const Shot lit(shot("on.png")), plain(shot("off.png"));
  const float edge = at[1].get<float>() + 30;  // inside the button, below its text
  EXPECT_TRUE(wtest::near(lit.screen(at[0], edge), colourOf(board_, "autoMoveSwitch")))
      << wtest::describe(lit.screen(at[0], edge));
  EXPECT_TRUE(wtest::near(plain.screen(at[0], edge), colourOf(board_, "exitButton")))
      << wtest::describe(plain.screen(at[0], edge));
  ASSERT_TRUE(clickAt(*program, off["objects"]["diceRoll"]["screen"]));
  const json waiting = program->runAndDump("wait 3");
  ASSERT_STATE(waiting, *program);
  EXPECT_TRUE(hasEvent(waiting, "tap", "DiceRoll")) << waiting["events"];
  EXPECT_EQ(waiting["objects"]["greenPlayerI_Border"]["shown"], true);
  EXPECT_EQ(waiting["fields"]["greenPlayerI_Steps"], 5) << "moved with the switch off";
  EXPECT_EQ(program->finish(), 0) << program->error() << program->errorOutput();
}

// The dump once the window shows `scene`, with the events of every step waited through: a key
// that reaches the window late in one step loads its scene at the end of that step's frame.
json untilScene(wtest::LiveProgram& program, const std::string& scene) {
  json events = json::array(), state;
  for (int step = 0; step < 30; ++step) {
    state = program.runAndDump("wait 0.1");
    if (!state.is_object()) return state;
    for (const json& e : state["events"]) events.push_back(e);
    if (state["scene"] == scene) break;
  }
  state["events"] = events;
  return state;
}

TEST_F(EndToEnd, HowToPlayOpensAndClosesByClickAndByKey) {
  auto program = start({"--mute"});
  ASSERT_TRUE(program->started()) << program->error();
  const json menu = program->runAndDump("wait 0.3");
  ASSERT_STATE(menu, *program);
  ASSERT_TRUE(clickAt(*program, centreOf(menu["buttons"]["showRules"][0]["hit"])));
  const json rules = untilScene(*program, "How to Play");
  ASSERT_STATE(rules, *program);
  EXPECT_EQ(rules["scene"], "How to Play") << rules["events"];
  program->runAndDump("wait 0.2\nscreenshot " + docShot("rules.png"));
  EXPECT_TRUE(Shot(docShot("rules.png")).ok());
  ASSERT_TRUE(program->keys("Escape")) << program->error();
  const json back = untilScene(*program, "Main Menu");
  ASSERT_STATE(back, *program);
  EXPECT_EQ(back["scene"], "Main Menu") << back["events"];
  ASSERT_TRUE(program->keys("h")) << program->error();
  const json again = untilScene(*program, "How to Play");
  ASSERT_STATE(again, *program);
  EXPECT_EQ(again["scene"], "How to Play") << again["events"];
  ASSERT_TRUE(clickAt(*program, centreOf(again["buttons"]["closeRules"][0]["hit"])));
  const json closed = untilScene(*program, "Main Menu");
  ASSERT_STATE(closed, *program);
  EXPECT_EQ(closed["scene"], "Main Menu") << closed["events"];
  EXPECT_TRUE(hasEvent(closed, "tap", "closeRules"));
  EXPECT_EQ(program->finish(), 0) << program->error() << program->errorOutput();
}

TEST_F(EndToEnd, TheWindowPrintsTheLogLinesOnlyWhenAskedTo) {
  for (const bool log : {false, true}) {
    auto program = start(log ? std::vector<std::string>{"--mute", "--log"}
                             : std::vector<std::string>{"--mute"});
    ASSERT_TRUE(program->started()) << program->error();
    const json moved = program->runAndDump(
        "press two_player\ndice 6\npress DiceRoll\nwait 1\npress redPlayerI_UI\nsettle");
    ASSERT_STATE(moved, *program);
    EXPECT_TRUE(hasEvent(moved, "log", "currentPlayerName = RED PLAYER I")) << "the dump keeps it";
    const bool printed =
        program->otherOutput().find("currentPlayerName = RED PLAYER I") != std::string::npos;
    EXPECT_EQ(printed, log) << program->otherOutput();
    EXPECT_EQ(program->finish(), 0) << program->errorOutput();
  }
}

TEST_F(EndToEnd, AMatchInPlayShowsTokensOfSeveralColoursAndASharedSquare) {
  auto program = start({"--mute"});
  ASSERT_TRUE(program->started()) << program->error();
  ASSERT_STATE(program->runAndDump("press four_player\nwait 0.3"), *program);
  // Red I and blue II share blue's entry square, a star; the others stand on squares of their own.
  const json state = program->runAndDump(
      "place redPlayerI 14\nplace bluePlayerII 1\nplace redPlayerIII 30\nplace greenPlayerI 9\n"
      "place greenPlayerIV 20\nplace yellowPlayerII 6\nplace bluePlayerIV 35\n"
      "place yellowPlayerIII 54\ndice 5\npress DiceRoll\nwait 1\nscreenshot " +
      docShot("board.png"));
  ASSERT_STATE(state, *program);
  const json& objects = state["objects"];
  EXPECT_EQ(objects["redPlayerI"]["position"], objects["bluePlayerII"]["position"]);
  EXPECT_EQ(state["lists"]["redMovementBlocks"][13]["name"], "Star");
  EXPECT_EQ(objects["dice5_Roll_Animation"]["shown"], true);
  EXPECT_EQ(objects["redPlayerI_Border"]["shown"], true) << "red I may move the five";

  // Both tokens on the shared square are drawn, side by side, each where it is tapped.
  const Shot shotOf(docShot("board.png"));
  ASSERT_TRUE(shotOf.ok());
  const json& red = objects["redPlayerI"]["screen"];
  const json& blue = objects["bluePlayerII"]["screen"];
  ASSERT_GE(std::abs(red[0].get<float>() - blue[0].get<float>()) +
                std::abs(red[1].get<float>() - blue[1].get<float>()),
            12.f)
      << "the two tokens are drawn on top of each other";
  // Off the centre, where each colour's mark is, but within the token (shrunk on a shared
  // square, so that both stay inside it).
  const auto body = [&](const json& p, float off = 10) {
    return shotOf.screen(p[0], p[1].get<float>() - off);
  };
  const wtest::Rgba redDrawn = body(red, 6), blueDrawn = body(blue, 6);
  EXPECT_TRUE(wtest::near(redDrawn, colourOf(board_, "redPlayerI"))) << wtest::describe(redDrawn);
  EXPECT_TRUE(wtest::near(blueDrawn, colourOf(board_, "bluePlayerII")))
      << wtest::describe(blueDrawn);
  const auto inside = [](const json& hit, const json& p) {
    return hit[0] <= p[0] && p[0] <= hit[2] && hit[1] <= p[1] && p[1] <= hit[3];
  };
  // Red's area is centred where red is drawn; where it overlaps blue's square, the nearest
  // centre among the tokens that take taps wins (the hit test's tables show that).
  const json& redHit = objects["redPlayerI"]["hit"];
  EXPECT_TRUE(inside(redHit, red));
  EXPECT_NEAR((redHit[0].get<float>() + redHit[2].get<float>()) / 2, red[0].get<float>(), 0.01);
  EXPECT_NEAR((redHit[1].get<float>() + redHit[3].get<float>()) / 2, red[1].get<float>(), 0.01);
  // Every colour has a token drawn out on the board, away from its yard.
  for (const char* t : {"redPlayerIII", "bluePlayerIV", "greenPlayerIV", "yellowPlayerII"}) {
    const wtest::Rgba drawn = body(objects[t]["screen"]);
    EXPECT_TRUE(wtest::near(drawn, colourOf(board_, t))) << t << ": " << wtest::describe(drawn);
  }
  EXPECT_EQ(program->finish(), 0) << program->error() << program->errorOutput();
}

TEST_F(EndToEnd, APassIsToldOnTheStatusLineInTheColourToMove) {
  auto program = start({"--mute"});
  ASSERT_TRUE(program->started()) << program->error();
  ASSERT_STATE(program->runAndDump("press four_player\nwait 0.3"), *program);
  // Red has every token in its yard; the others are on their way.
  const json passed = program->runAndDump(
      "place bluePlayerI 12\nplace bluePlayerIII 30\nplace greenPlayerII 20\n"
      "place yellowPlayerI 6\nplace yellowPlayerIV 44\ndice 4\npress DiceRoll\nwait 1.2\n"
      "screenshot " +
      docShot("pass.png"));
  ASSERT_STATE(passed, *program);
  const json& status = passed["objects"]["statusText"];
  EXPECT_EQ(status["text"], "Red rolled 4, no move: the yard needs a 6. Blue to roll");
  EXPECT_EQ(passed["fields"]["playerTurn"], "BLUE");
  const Shot shot(docShot("pass.png"));
  ASSERT_TRUE(shot.ok());
  // "Red" in red, then "Blue" in blue (after it on its line, or on the line below), the rest in
  // the neutral ink; the die that passed still shows its four on red's pad.
  const wtest::Rgba red = hex(objectIn(board_, "redRankText")["visual"]["textColour"]);
  const wtest::Rgba blue = hex(objectIn(board_, "blueRankText")["visual"]["textColour"]);
  const wtest::Rgba ink = hex(objectIn(board_, "statusText")["visual"]["textColour"]);
  // Where the layout draws it (its box at full size in this window's portrait layout).
  const json& box = objectIn(board_, "statusText");
  const float bx = status["screen"][0], by = status["screen"][1];
  const float hw = box["size"][0].get<float>() / 2, hh = box["size"][1].get<float>() / 2;
  int redPixels = 0, bluePixels = 0, inkPixels = 0;
  struct {
    float x = 0, y = 0;
  } redAt, blueAt;  // sums, then centres
  for (float y = by - hh; y <= by + hh; y += 1)
    for (float x = bx - hw; x <= bx + hw; x += 1) {
      const wtest::Rgba p = shot.screen(x, y);
      if (wtest::near(p, red, 60)) ++redPixels, redAt.x += x, redAt.y += y;
      if (wtest::near(p, blue, 60)) ++bluePixels, blueAt.x += x, blueAt.y += y;
      if (wtest::near(p, ink, 30)) ++inkPixels;
    }
  ASSERT_GT(redPixels, 60) << "no red \"Red\"";
  ASSERT_GT(bluePixels, 60) << "no blue \"Blue\"";
  redAt.x /= float(redPixels), redAt.y /= float(redPixels);
  blueAt.x /= float(bluePixels), blueAt.y /= float(bluePixels);
  if (std::fabs(redAt.y - blueAt.y) < 6)
    EXPECT_LT(redAt.x, blueAt.x) << "\"Blue\" after \"Red\" on their line";
  else
    EXPECT_LT(redAt.y, blueAt.y) << "\"Blue\" on a line below \"Red\"";
  EXPECT_GT(inkPixels, 2 * (redPixels + bluePixels)) << "the rest is in the neutral ink";
  const json& kept = passed["objects"]["passedDie"];
  EXPECT_EQ(kept["position"], passed["objects"]["redDiceRollPos"]["position"]);
  // Four pips where the dump draws it: dark marks inside the face.
  const float half = 34;  // inside the face, clear of its outline
  const plat::Vec2 a = shot.box.toPixels(
      {kept["screen"][0].get<float>() - half, kept["screen"][1].get<float>() - half});
  const plat::Vec2 b = shot.box.toPixels(
      {kept["screen"][0].get<float>() + half, kept["screen"][1].get<float>() + half});
  EXPECT_EQ(shot.pixels.darkBlobs(int(a.x), int(a.y), int(b.x), int(b.y), 90), 4)
      << "the four that passed is not on red's pad";
  EXPECT_EQ(program->finish(), 0) << program->error() << program->errorOutput();
}

TEST_F(EndToEnd, AFinishedMatchShowsThePlacesAndTheFaceCounts) {
  auto program = start({"--mute"});
  ASSERT_TRUE(program->started()) << program->error();
  ASSERT_STATE(program->runAndDump("press four_player\nwait 0.3"), *program);
  // Eight passes round the board, then green, red and yellow bring their last token home.
  std::string script;
  for (int v : {1, 2, 3, 4, 5, 2, 3, 5})
    script += "dice " + std::to_string(v) + "\npress DiceRoll\nwait 1\n";
  for (const auto& [lower, title, id] : {std::tuple{"green", "Green", "GREEN"},
                                         {"red", "Red", "RED"},
                                         {"yellow", "Yellow", "YELLOW"}}) {
    script += std::string("set playerTurn \"") + id + "\"\nplace " + lower + "PlayerI 56\n";
    for (const char* n : {"II", "III", "IV"})
      script += std::string("place ") + lower + "Player" + n + " 57\n";
    script += std::string("set total") + title +
              "InHouse 3\ndice 1\npress DiceRoll\nwait 1\npress " + lower + "PlayerI_UI\nsettle\n";
  }
  script +=
      "place bluePlayerI 20\nplace bluePlayerII 33\nwait 2\nscreenshot " + docShot("completed.png");
  const json over = program->runAndDump(script);
  ASSERT_STATE(over, *program);
  const json& objects = over["objects"];
  EXPECT_EQ(objects["gameCompletedScreen"]["shown"], true) << over["events"];
  for (const char* c : {"redScreen", "greenScreen", "yellowScreen"})
    EXPECT_EQ(objects[c]["shown"], true) << c;
  EXPECT_EQ(objects["blueScreen"]["shown"], false);
  EXPECT_TRUE(hasEvent(over, "sound", "winAudioSource")) << over["events"];
  EXPECT_EQ(objects["bluePlaceBadge"]["text"], "4th\nBlue") << "the last colour's place too";
  const std::array<const char*, 6> counts = {"4", "2", "2", "1", "2", "0"};  // passes and 1 1 1
  for (int n = 0; n < 6; ++n)
    EXPECT_EQ(objects["face" + std::to_string(n + 1) + "CountText"]["text"], counts[size_t(n)])
        << n + 1;

  // The panel lies on the board's middle rows, drawn where the board is.
  Shot done(docShot("completed.png"));
  ASSERT_TRUE(done.ok());
  done.follow(over);
  const json& panel = objectIn(board_, "gameCompletedScreenPanel");
  const float panelTop = panel["size"][1].get<float>() / 2;
  EXPECT_TRUE(wtest::near(done.board(-270, panelTop - 24), hex(panel["visual"]["colour"])))
      << wtest::describe(done.board(-270, panelTop - 24));
  for (const char* b : {"gameCompletedScreenYes", "gameCompletedScreenNo"}) {
    const json& o = objectIn(board_, b);
    const float left = o["position"][0].get<float>() - o["size"][0].get<float>() / 2 + 14;
    EXPECT_TRUE(wtest::near(done.board(left, o["position"][1]), colourOf(board_, b)))
        << b << ": " << wtest::describe(done.board(left, o["position"][1]));
  }
  // Each colour's badge in its colour where the dump puts it, with writing on it; "Game over"
  // written in ink; the bars of faces rolled rise.
  const auto wordsIn = [&](float x, float y, float halfW, float halfH) {
    const plat::Vec2 a = done.box.toPixels({done.place.x(x - halfW), done.place.y(y + halfH)});
    const plat::Vec2 b = done.box.toPixels({done.place.x(x + halfW), done.place.y(y - halfH)});
    return done.pixels.darkBlobs(int(a.x), int(a.y), int(b.x), int(b.y), 90);
  };
  for (const char* c : {"red", "green", "blue", "yellow"}) {
    const json& badge = objects[std::string(c) + "PlaceBadge"];
    const float bx = badge["position"][0], by = badge["position"][1];
    const wtest::Rgba fill =
        hex(objectIn(board_, std::string(c) + "PlaceBadge")["visual"]["colour"]);
    EXPECT_TRUE(wtest::near(done.board(bx - 58, by), fill))
        << c << ": " << wtest::describe(done.board(bx - 58, by));
  }
  const json& title = objectIn(board_, "gameCompletedScreenText");
  EXPECT_GE(wordsIn(title["position"][0], title["position"][1], 120, 18), 6) << "no words in it";
  const json& bar1 = objectIn(board_, "face1Bar");
  const json& bar6 = objectIn(board_, "face6Bar");
  const wtest::Rgba barColour = hex(bar1["visual"]["colour"]);
  const float top = bar1["position"][1].get<float>() + bar1["size"][1].get<float>() / 2 - 4;
  EXPECT_TRUE(wtest::near(done.board(bar1["position"][0], top), barColour))
      << "the most rolled face has a full bar";
  EXPECT_FALSE(wtest::near(done.board(bar6["position"][0], top), barColour))
      << "a face never rolled has none";
  EXPECT_EQ(program->finish(), 0) << program->error() << program->errorOutput();
}

// The game-completed screen for two, three and four players on a phone and a tablet held either
// way, as the README shows it: each finished colour's banner in sight with its place, each
// colour's place on a badge in its colour, the panel's buttons drawn.
TEST_F(EndToEnd, TheGameCompletedScreenShowsEveryPlaceAtPhoneAndTabletSizes) {
  struct Finisher {
    const char *lower, *title, *id;
  };
  const std::vector<std::pair<int, std::vector<Finisher>>> matches = {
      {2, {{"green", "Green", "GREEN"}}},
      {3, {{"blue", "Blue", "BLUE"}, {"red", "Red", "RED"}}},
      {4, {{"green", "Green", "GREEN"}, {"red", "Red", "RED"}, {"yellow", "Yellow", "YELLOW"}}}};
  const char* players[] = {"", "", "two_player", "three_player", "four_player"};
  // All twelve for the README (CROSSBOARD_UPDATE_DOCS=1); else the three the players met first.
  const bool all = docs_ != dir_;
  for (const char* window : {"390x844", "844x390", "768x1024", "1180x820"})
    for (const auto& [count, finishers] : matches) {
      const std::string size = window;
      if (!all && !(size == "390x844" && count == 2) && !(size == "844x390" && count == 4) &&
          !(size == "1180x820" && count == 3))
        continue;
      const std::string where = std::string(window) + ", " + std::to_string(count) + " players";
      const std::string file = "completed-" + std::to_string(count) + "p-" + window + ".png";
      auto program = start({"--mute"}, {}, window);
      ASSERT_TRUE(program->started()) << program->error();
      std::string script = std::string("press ") + players[count] + "\nwait 0.3\n";
      for (const Finisher& f : finishers) {
        script += std::string("set playerTurn \"") + f.id + "\"\nplace " + f.lower + "PlayerI 56\n";
        for (const char* n : {"II", "III", "IV"})
          script += std::string("place ") + f.lower + "Player" + n + " 57\n";
        script += std::string("set total") + f.title +
                  "InHouse 3\ndice 1\npress DiceRoll\nwait 1\n" + "press " + f.lower +
                  "PlayerI_UI\nsettle\n";
      }
      const json over = program->runAndDump(script + "wait 1.6\nscreenshot " + docShot(file));
      ASSERT_STATE(over, *program);
      ASSERT_EQ(over["objects"]["gameCompletedScreen"]["shown"], true) << where;
      const wtest::Pixels png = wtest::readPng(docShot(file));
      const plat::Letterbox box = plat::Letterbox::fit(
          {over["screen"]["width"].get<float>(), over["screen"]["height"].get<float>()},
          png.width(), png.height());
      const wtest::BoardPlace place = wtest::BoardPlace::of(over);
      // Pixels of a colour in a box of board units round a logical point.
      const auto count_of = [&](const json& screen, float halfW, float halfH, wtest::Rgba c) {
        int n = 0;
        for (float dy = -halfH; dy <= halfH; dy += 1)
          for (float dx = -halfW; dx <= halfW; dx += 1) {
            const plat::Vec2 p = box.toPixels(
                {screen[0].get<float>() + dx * place.k, screen[1].get<float>() + dy * place.k});
            if (wtest::near(png.at(int(p.x), int(p.y)), c, 24)) ++n;
          }
        return n;
      };
      int banners = 0;
      for (const char* c : {"red", "green", "blue", "yellow"}) {
        const std::string colour = c;
        const wtest::Rgba fill = colourOf(board_, colour + "Screen");
        if (over["objects"][colour + "Screen"]["shown"].get<bool>()) {
          ++banners;
          // Its place is written on the banner's own colour, in the open, not under the panel.
          const json& text = over["objects"][colour + "PlaceText"];
          EXPECT_GT(count_of(text["screen"], 100, 16, fill), 400) << c << "'s place, " << where;
        }
        const json& badge = over["objects"][colour + "PlaceBadge"];
        const bool inPlay = badge["shown"].get<bool>();
        EXPECT_EQ(inPlay, count == 4 || (count == 3 ? colour != "green"
                                                    : colour == "red" || colour == "green"))
            << c << ", " << where;
        if (inPlay) {
          EXPECT_GT(count_of(badge["screen"], 64, 30, colourOf(board_, colour + "PlaceBadge")), 400)
              << c << "'s badge, " << where;
        }
      }
      EXPECT_EQ(banners, count - 1) << where;
      EXPECT_EQ(program->finish(), 0) << program->error() << program->errorOutput();
    }
}

// Escape by mistake, then a key: Space and Enter keep the match (the focus starts on No, drawn
// ringed), Y leaves, and Tab or an arrow takes the focus (and the ring) to Yes first; real keys,
// at phone and tablet size.
TEST_F(EndToEnd, AfterEscapeTheLeaveDialogStartsOnNoAtPhoneAndTabletSizes) {
  struct Row {
    const char* keys;  // xdotool's names, after Escape
    bool leaves;
  };
  const Row rows[] = {{"space", false},         {"Return", false},      {"y", true},
                      {"Tab Return", true},     {"Right Return", true}, {"Down space", true},
                      {"Tab Tab Return", false}};
  const wtest::Rgba ring{0xff, 0xe6, 0x00, 255};
  for (const char* window : {"390x844", "768x1024"}) {
    SCOPED_TRACE(window);
    auto program = start({"--mute"}, {}, window);
    ASSERT_TRUE(program->started()) << program->error();
    ASSERT_STATE(program->runAndDump("press four_player\nwait 0.3"), *program);
    // Ring pixels round an answer's button in a screenshot of the window.
    const auto ringed = [&](const json& state, const std::string& op, const std::string& png) {
      const wtest::Pixels px = wtest::readPng(png);
      const plat::Letterbox box = plat::Letterbox::fit(
          {state["screen"]["width"].get<float>(), state["screen"]["height"].get<float>()},
          px.width(), px.height());
      const json& hit = state["buttons"][op][0]["hit"];
      const plat::Vec2 a = box.toPixels({hit[0].get<float>(), hit[1].get<float>()});
      const plat::Vec2 b = box.toPixels({hit[2].get<float>(), hit[3].get<float>()});
      int n = 0;
      for (int y = std::max(0, int(a.y) - 8); y < std::min(px.height(), int(b.y) + 8); ++y)
        for (int x = std::max(0, int(a.x) - 8); x < std::min(px.width(), int(b.x) + 8); ++x)
          n += wtest::near(px.at(x, y), ring, 24);
      return n;
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.keys);
      ASSERT_TRUE(program->keys("Escape")) << program->error();
      const json asked = program->runAndDump("wait 0.3\nscreenshot " + shot("asked.png"));
      ASSERT_STATE(asked, *program);
      ASSERT_EQ(asked["objects"]["confirmScreen"]["shown"], true);
      EXPECT_GT(ringed(asked, "noMethod", shot("asked.png")), 40) << "the focus on No is drawn";
      EXPECT_EQ(ringed(asked, "yesMethod", shot("asked.png")), 0);
      ASSERT_TRUE(program->keys(row.keys)) << program->error();
      const json after = program->runAndDump("wait 0.3");
      ASSERT_STATE(after, *program);
      EXPECT_EQ(after["scene"], row.leaves ? "Main Menu" : "Crossboard");
      if (row.leaves) {
        ASSERT_STATE(program->runAndDump("press four_player\nwait 0.3"), *program);
      } else {
        EXPECT_EQ(after["objects"]["confirmScreen"]["shown"], false);
      }
    }
    // Moved, the ring goes with the focus.
    ASSERT_TRUE(program->keys("Escape Tab")) << program->error();
    const json moved = program->runAndDump("wait 0.3\nscreenshot " + shot("moved.png"));
    ASSERT_STATE(moved, *program);
    EXPECT_EQ(ringed(moved, "noMethod", shot("moved.png")), 0);
    EXPECT_GT(ringed(moved, "yesMethod", shot("moved.png")), 40);
    EXPECT_EQ(program->finish(), 0) << program->error() << program->errorOutput();
  }
}

}  // namespace

// Every text a window draws, in the pseudo-language: bracketed, or no words at all (numbers, the
// game's name, languages by their own names on the language screen).
std::vector<std::string> unbracketed(const json& state) {
  std::vector<std::string> out;
  for (const auto& [id, o] : state["objects"].items()) {
    if (!o.is_object() || !o.value("shown", false) || !o.contains("text")) continue;
    const std::string text = o["text"];
    const bool words = std::any_of(text.begin(), text.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    if (words && text != "Crossboard" && text.find('[') == std::string::npos)
      out.push_back(id + ": " + text);
  }
  return out;
}

TEST_F(EndToEnd, AFourPlayerMatchInThePseudoLanguageDrawsOnlyCatalogueWordsByRealClicks) {
  auto program = start({"--mute", "--lang", "en-XA"});
  ASSERT_TRUE(program->started()) << program->error();
  json state = program->runAndDump("wait 0.3");
  ASSERT_STATE(state, *program);
  EXPECT_EQ(unbracketed(state), std::vector<std::string>{}) << "the menu";
  ASSERT_TRUE(clickAt(*program, centreOf(state["buttons"]["four_player"][0]["hit"])));
  // Every token a square from its house and every roll a one, so the match ends in a few dozen
  // clicks: each colour walks its four tokens in, and three of them finish.
  std::string near;
  for (const char* c : {"red", "green", "blue", "yellow"})
    for (const char* n : {"I", "II", "III", "IV"})
      near += std::string("place ") + c + "Player" + n + " 56\n";
  state = program->runAndDump("wait 0.5\n" + near);
  ASSERT_STATE(state, *program);
  ASSERT_EQ(state["scene"], "Crossboard");
  int clicks = 0;
  for (; clicks < 400 && !state["objects"]["gameCompletedScreen"]["shown"].get<bool>(); ++clicks) {
    const std::vector<std::string> wrong = unbracketed(state);
    ASSERT_EQ(wrong, std::vector<std::string>{}) << "after " << clicks << " clicks";
    // The die when it takes a click, else the first token that does: the real pointer on each.
    const json* target = nullptr;
    for (const json& b : state["buttons"]["DiceRoll"])
      if (b["shown"] && b["interactable"] && b["enabled"]) target = &b;
    for (const auto& [op, list] : state["buttons"].items())
      for (const json& b : list)
        if (!target && op.size() > 3 && op.substr(op.size() - 3) == "_UI" && b["shown"] &&
            b["interactable"] && b["enabled"])
          target = &b;
    const bool roll = target && state["buttons"].contains("DiceRoll") &&
                      target == &state["buttons"]["DiceRoll"].back();
    if (roll) {
      ASSERT_TRUE(program->send("dice 1\n"));
    }
    if (target) {
      ASSERT_TRUE(clickAt(*program, centreOf((*target)["hit"]))) << program->error();
    }
    state = program->runAndDump("wait 0.9");
    ASSERT_STATE(state, *program);
  }
  ASSERT_TRUE(state["objects"]["gameCompletedScreen"]["shown"].get<bool>())
      << "no end after " << clicks << " clicks";
  EXPECT_EQ(unbracketed(state), std::vector<std::string>{}) << "the game-completed screen";
}
