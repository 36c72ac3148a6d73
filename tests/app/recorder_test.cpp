// A recorded match replays, through the headless driver, to the same state.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/driver/dump.h"
#include "app/driver/json_out.h"
#include "app/driver/recorder.h"
#include "app/driver/script.h"
#include "app/register_game.h"
#include "platform/engine.h"

namespace {

nlohmann::json withoutEvents(const std::string& dump) {
  auto j = nlohmann::json::parse(dump);
  for (const char* k : {"events", "log", "sounds"}) j.erase(k);
  j["fields"].erase("randomNo");  // seeded from the clock; the file carries the dice instead
  return j;
}

std::string tempFile() {
  char tmpl[] = "/tmp/crossboard-replay-XXXXXX";
  int fd = mkstemp(tmpl);
  close(fd);
  return tmpl;
}

TEST(Recorder, AMatchPlayedByTapsReplaysToTheSameState) {
  plat::ComponentRegistry registry;
  app::registerGame(registry);
  plat::EngineConfig cfg;
  cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
  std::string file = tempFile();
  std::string played;
  {
    plat::Engine e(registry, cfg);  // seeded from the clock: the file must carry the dice
    e.start();
    app::Recorder rec(e, file);
    ASSERT_TRUE(rec.ok());
    e.press("three_player");
    e.step();
    e.tapAt(3, 3);  // beside every button: recorded as a plain tap
    e.step();
    e.forcedDraws().values = {6, 6, 2};  // so some tokens move, whatever the clock gives
    for (int turn = 0; turn < 40; ++turn) {
      e.press("DiceRoll");
      e.advance(25 + turn % 3);
      for (const char* op :
           {"yellowPlayerI_UI", "redPlayerI_UI", "bluePlayerII_UI", "redPlayerII_UI"})
        if (e.press(op) == plat::Engine::TapResult::Delivered) break;
      e.advance(90);
    }
    e.advance(120);
    played = driver::dumpState(e);
  }
  std::ifstream in(file);
  std::stringstream script;
  script << in.rdbuf();
  ASSERT_NE(script.str().find("press three_player\n"), std::string::npos) << script.str();
  ASSERT_NE(script.str().find("tap 3.0 3.0\n"), std::string::npos);
  ASSERT_NE(script.str().find("dice 6\npress DiceRoll\n"), std::string::npos);

  // A replay is a run of its own, as in a new process: with the recording's registry, the hints
  // a run tells only in its first match would be missing from it.
  plat::ComponentRegistry fresh;
  app::registerGame(fresh);
  plat::Engine replay(fresh, cfg);
  replay.start();
  std::istringstream lines(script.str());
  std::ostringstream out, err;
  driver::ScriptRunner runner(replay, out, err, {});
  ASSERT_EQ(runner.run(lines), 0) << err.str();
  // The file ends with the last tap; the time after it is the caller's.
  auto a = withoutEvents(played);
  int64_t tail = a["frame"].get<int64_t>() - replay.frame();
  ASSERT_GE(tail, 0);
  replay.advance(tail);
  auto b = withoutEvents(driver::dumpState(replay));
  EXPECT_EQ(a["frame"], b["frame"]);
  EXPECT_EQ(a["fields"], b["fields"]);
  EXPECT_EQ(a["objects"], b["objects"]);
  std::remove(file.c_str());
}

// The time between two inputs is kept to the frame, one frame too: a replay gives each input in
// the frame it came in.
TEST(Recorder, EveryGapBetweenInputsIsKeptToTheFrame) {
  plat::ComponentRegistry registry;
  app::registerGame(registry);
  plat::EngineConfig cfg;
  cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
  cfg.seed = 4;
  const std::string file = tempFile();
  std::vector<int64_t> tapped;  // the frame of each tap
  {
    plat::Engine e(registry, cfg);
    e.start();
    app::Recorder rec(e, file);
    ASSERT_TRUE(rec.ok());
    for (int gap : {0, 1, 2, 1, 0, 3}) {
      for (int f = 0; f < gap; ++f) e.step();
      tapped.push_back(e.frame());
      e.tapAt(3, 3);
      e.step();
    }
  }
  std::ifstream in(file);
  std::stringstream script;
  script << in.rdbuf();
  EXPECT_NE(
      script.str().find("tap 3.0 3.0\nwait " + driver::formatReal(plat::kStep) + "\ntap 3.0 3.0\n"),
      std::string::npos)
      << script.str();
  plat::ComponentRegistry fresh;
  app::registerGame(fresh);
  plat::Engine replay(fresh, cfg);
  replay.start();
  std::vector<int64_t> replayed;
  replay.inputObserver = [&](const plat::Engine::InputRecord& r) {
    if (r.pointer) replayed.push_back(replay.frame());
  };
  std::istringstream lines(script.str());
  std::ostringstream out, err;
  driver::ScriptRunner runner(replay, out, err, {});
  ASSERT_EQ(runner.run(lines), 0) << err.str();
  EXPECT_EQ(replayed, tapped);
  std::remove(file.c_str());
}

}  // namespace
