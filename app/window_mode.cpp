// The game in a real window: play, record a replay, or run a script in real time.
#include "app/window_mode.h"

#include <fstream>
#include <iostream>
#include <memory>

#include "app/driver/key_bindings.h"
#include "app/driver/recorder.h"
#include "app/driver/script.h"
#include "app/driver/toolkit.h"
#include "platform/engine.h"
#include "platform/quote.h"

#ifdef CROSSBOARD_HAS_WINDOW
#include "platform/backend/audio_openal.h"
#include "platform/backend/window_glfw.h"
#endif

namespace app {

#ifndef CROSSBOARD_HAS_WINDOW
int runWindowMode(const Options&, const std::string&) {
  std::cerr << "crossboard: this build has no window; use --headless --script FILE\n";
  return driver::kEnvironment;
}
#else
int runWindowMode(const Options& o, const std::string& assets) {
  // Started muted, the device opens only when the sound switch is first turned on.
  plat::OpenAlOptions ao;
  ao.mute = o.mute;
  auto audio = std::make_unique<plat::OpenAlAudio>(ao);
  plat::EngineConfig cfg;
  cfg.assetsDir = assets;
  cfg.seed = o.seed;
  cfg.muted = o.mute;
  cfg.audio = audio->backend();
  // The log lines are for whoever debugs a run; players see a quiet terminal.
  if (o.log) cfg.echo = [](const std::string& line) { std::cout << line << '\n'; };
  try {
    // In play the aid is on; a script runs as it would headless, unless it asks.
    driver::GameEngine game(cfg, o.dice, !o.script || o.autoMove);
    plat::Engine& engine = *game;
    engine.start();

    plat::WindowOptions wo;
    if (o.windowWidth > 0) {
      wo.width = o.windowWidth;
      wo.height = o.windowHeight;
    }
    wo.minWidth = kMinWindowWidth;
    wo.minHeight = kMinWindowHeight;
    wo.fullscreen = o.fullscreen;
    // The replay file is replaced only once the window shows: without a display it stays.
    std::unique_ptr<Recorder> recorder;
    if (o.record)
      wo.opened = [&] {
        recorder = std::make_unique<Recorder>(engine, *o.record);
        if (recorder->ok()) return true;
        std::cerr << "crossboard: " << recorder->failure() << '\n';
        return false;
      };
    wo.keyHandler = gameKeys(engine);
    wo.displayLost = [&] {
      if (recorder && !recorder->finish())
        std::cerr << "crossboard: " << recorder->failure() << '\n';
      std::cout.flush();
    };

    std::ifstream scriptFile;
    std::unique_ptr<driver::ScriptRunner> runner;
    int status = 0;
    if (o.script) {
      if (*o.script != "-") {
        std::string why;
        if (!driver::openScript(*o.script, scriptFile, why)) {
          std::cerr << "crossboard: cannot open script " << plat::quoted(*o.script) << ": " << why
                    << '\n';
          return driver::kBadScript;
        }
      }
      driver::ScriptHooks hooks;
      hooks.realTime = true;
      hooks.screenshot = [](const std::string& file, std::string& error) {
        return plat::saveScreenshot(file, error);
      };
      hooks.record = [&](const std::string& line, bool ownFrame) {
        if (recorder) recorder->command(line, ownFrame);
      };
      runner = std::make_unique<driver::ScriptRunner>(engine, std::cout, std::cerr, hooks);
      std::istream& in = *o.script == "-" ? std::cin : scriptFile;
      wo.perFrame = [&] {
        int r = runner->poll(in);
        if (r < 0) return true;
        status = r;
        return false;
      };
      // Between lines the window sleeps as in play, so a script sees what a player sees.
      wo.perFrameDue = [&] { return runner->readyAt(); };
    }
    int w = plat::runWindow(engine, wo);
    if (recorder && !recorder->finish()) {
      std::cerr << "crossboard: " << recorder->failure() << '\n';
      if (w == 0 && status == 0) w = driver::kEnvironment;
    }
    return w != 0 ? w : status;
  } catch (const plat::SceneError& e) {
    std::cerr << "crossboard: bad scene data: " << e.what() << '\n';
    return driver::kBadScene;
  }
}
#endif

}  // namespace app
