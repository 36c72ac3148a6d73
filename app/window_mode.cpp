// The game in a real window: play, record a replay, or run a script in real time.
#include "app/window_mode.h"

#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <limits>
#include <memory>

#include "app/driver/key_bindings.h"
#include "app/driver/recorder.h"
#include "app/driver/script.h"
#include "app/driver/toolkit.h"
#include "app/languages.h"
#include "app/line_feed.h"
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
  ao.openLater = true;  // once the window is open: without a display, that is the first line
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
    answerLanguageRequests(cfg);
    driver::GameEngine game(cfg, o.dice, !o.script || o.autoMove);
    plat::Engine& engine = *game;
    // In play the device's language; a script runs in English unless it asks, as headless.
    if (std::string why; !startLanguage(engine, o.lang, !o.script, why)) {
      std::cerr << "crossboard: --lang: " << why << '\n';
      return driver::kBadScript;
    }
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
    // The script as the runner reads it: a piped one through its own reading thread, and through
    // the recorder's guard when it records.
    std::streambuf* source = nullptr;
    const bool piped = o.script && scriptIsPiped(*o.script);
    std::unique_ptr<LineFeed> feed;
    std::unique_ptr<ScriptTee> tee;
    std::unique_ptr<std::istream> in;
    wo.opened = [&] {
      audio->start();
      if (!o.record) return true;
      recorder = std::make_unique<Recorder>(engine, *o.record);
      if (!recorder->ok()) {
        std::cerr << "crossboard: " << recorder->failure() << '\n';
        return false;
      }
      if (piped) {
        recorder->guardPipedScript();
        tee = std::make_unique<ScriptTee>(source, *recorder);
        in = std::make_unique<std::istream>(tee.get());
      }
      return true;
    };
    const auto focus = std::make_shared<DialogFocus>(true);
    wo.keyHandler = gameKeys(engine, focus);
    wo.beforeDraw = [&engine, focus] { focus->follow(engine); };
    wo.displayLost = [&] {
      if (recorder && !recorder->finish())
        std::cerr << "crossboard: " << recorder->failure() << '\n';
      std::cout.flush();
    };

    // Shared: a piped script's reading thread may outlive this function.
    const auto scriptFile = std::make_shared<std::ifstream>();
    std::unique_ptr<driver::ScriptRunner> runner;
    int status = 0;
    if (o.script) {
      if (*o.script != "-") {
        std::string why;
        if (!driver::openScript(*o.script, *scriptFile, why)) {
          std::cerr << "crossboard: cannot open script " << plat::quoted(*o.script) << ": " << why
                    << '\n';
          return driver::kBadScript;
        }
      }
      source = (*o.script == "-" ? std::cin : *scriptFile).rdbuf();
      driver::ScriptHooks hooks;
      if (piped) {
        feed = std::make_unique<LineFeed>(
            source, [] { plat::wakeWindow(); }, scriptFile);
        source = feed.get();
        hooks.moreToCome = [&] { return !feed->finished(); };
      }
      in = std::make_unique<std::istream>(source);
      // A screenshot over the script being read would destroy it.
      struct stat script {};
      const bool known =
          (*o.script == "-" ? ::fstat(0, &script) : ::stat(o.script->c_str(), &script)) == 0;
      hooks.realTime = true;
      hooks.screenshot = [known, script](const std::string& file, std::string& error) {
        struct stat target {};
        if (known && ::stat(file.c_str(), &target) == 0 && target.st_dev == script.st_dev &&
            target.st_ino == script.st_ino) {
          error = "screenshot " + plat::quoted(file) +
                  " is the --script file being read; writing it would destroy the script";
          return false;
        }
        return plat::saveScreenshot(file, error);
      };
      hooks.record = [&](const std::string& line, bool ownFrame) {
        if (recorder) recorder->command(line, ownFrame);
      };
      runner = std::make_unique<driver::ScriptRunner>(engine, std::cout, std::cerr, hooks);
      wo.perFrame = [&] {
        int r = runner->poll(*in);
        if (r < 0) return true;
        status = r;
        return false;
      };
      // Between lines the window sleeps as in play, so a script sees what a player sees; a pipe
      // with no line yet wakes it when one comes.
      wo.perFrameDue = [&] {
        const int64_t at = runner->readyAt();
        if (feed && at <= engine.frame() && !feed->lineReady() && !feed->finished())
          return std::numeric_limits<int64_t>::max();
        return at;
      };
    }
    int w = plat::runWindow(engine, wo);
    if (recorder && !recorder->finish()) {
      std::cerr << "crossboard: " << recorder->failure() << '\n';
      if (w == 0 && status == 0)
        w = recorder->keptBeside() ? driver::kBadScript : driver::kEnvironment;
    }
    return w != 0 ? w : status;
  } catch (const plat::SceneError& e) {
    std::cerr << "crossboard: bad scene data: " << e.what() << '\n';
    return driver::kBadScene;
  }
}
#endif

}  // namespace app
