// The crossboard program: a window by default, or the headless driver and the simulator.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "app/asset_search.h"
#include "app/driver/recorder.h"
#include "app/driver/script.h"
#include "app/driver/simulate.h"
#include "app/driver/storm.h"
#include "app/driver/toolkit.h"
#include "app/languages.h"
#include "app/options.h"
#include "app/window_mode.h"
#include "platform/engine.h"
#include "platform/quote.h"

namespace {

// The running program's own file: /proc/self/exe where there is one (argv[0] may be a bare
// name found on PATH), else argv[0].
std::string programPath(const char* argv0) {
  std::error_code ec;
  // The error_code form does not throw: where the link cannot be read, ec is set and argv[0] is
  // used.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(argv0) : self.string();
}

// The folder given by --assets comes before the CROSSBOARD_ASSETS variable, which is read only
// when the option is absent or empty. When nothing is found the reason is printed here, so the
// caller just returns its status.
std::optional<std::string> assetsFor(const app::Options& o, const char* argv0) {
  app::AssetPlaces places;
  places.asked = o.assetsDir;
  if (places.asked.empty())
    if (const char* env = std::getenv("CROSSBOARD_ASSETS")) places.asked = env;
  places.program = programPath(argv0);
  places.buildDir = CROSSBOARD_BUILD_DIR;
  places.buildAssets = CROSSBOARD_ASSETS_DIR;
  const app::AssetSearch search = app::findAssets(places);
  if (!search.found) std::cerr << "crossboard: " << app::missingAssets(search) << '\n';
  return search.found;
}

// Runs one script to its end and gives the exit status. o.script must be set, which parseOptions
// ensures for --headless. The order of the locals matters: the recorder is declared after the
// engine it watches and before the tee that refers to it, so they are destroyed in the reverse
// order.
int runHeadless(const app::Options& o, const std::string& assets) {
  plat::EngineConfig cfg;
  cfg.assetsDir = assets;
  cfg.seed = o.seed;
  cfg.muted = o.mute;  // nothing is heard headless; the switch still starts off
  std::ifstream file;
  std::istream* in = &std::cin;
  if (*o.script != "-") {
    std::string why;
    if (!driver::openScript(*o.script, file, why)) {
      std::cerr << "crossboard: cannot open script " << plat::quoted(*o.script) << ": " << why
                << '\n';
      return driver::kBadScript;
    }
    in = &file;
  }
  // Must come before the engine is made, because GameEngine takes its own copy of cfg.
  app::answerLanguageRequests(cfg);
  try {
    driver::GameEngine game(cfg, o.dice, o.autoMove);
    plat::Engine& engine = *game;
    // Set before start, so that the first scene already has its words. The locale is not asked
    // (false), which keeps a headless run in English unless --lang says otherwise.
    if (std::string why; !app::startLanguage(engine, o.lang, false, why)) {
      std::cerr << "crossboard: --lang: " << why << '\n';
      return driver::kBadScript;
    }
    engine.start();
    // Only a run that started well replaces the replay file.
    std::unique_ptr<app::Recorder> recorder;
    driver::ScriptHooks hooks;
    if (o.record) {
      recorder = std::make_unique<app::Recorder>(engine, *o.record);
      hooks.record = [&](const std::string& line, bool ownFrame) {
        recorder->command(line, ownFrame);
      };
    }
    std::unique_ptr<app::ScriptTee> tee;
    std::unique_ptr<std::istream> teed;
    // A piped script is read through the tee, which wraps the same input buffer and is given the
    // recorder; in then points to the wrapping stream, so the runner needs no change.
    if (recorder && app::scriptIsPiped(*o.script)) {
      recorder->guardPipedScript();
      tee = std::make_unique<app::ScriptTee>(in->rdbuf(), *recorder);
      teed = std::make_unique<std::istream>(tee.get());
      in = teed.get();
    }
    driver::ScriptRunner runner(engine, std::cout, std::cerr, hooks);
    // With a recorder that is already not ok the script is not run at all; the status stays kOk so
    // that the recording's failure decides the result below.
    const int status = recorder && !recorder->ok() ? driver::kOk : runner.run(*in);
    if (recorder && !recorder->finish()) {
      std::cerr << "crossboard: " << recorder->failure() << '\n';
      // A recording kept beside its target gives kBadScript whatever the script's status.
      // Otherwise a failed script keeps its own status, and kEnvironment is returned only when the
      // script itself went well.
      if (recorder->keptBeside()) return driver::kBadScript;
      return status != driver::kOk ? status : driver::kEnvironment;
    }
    return status;
  } catch (const plat::SceneError& e) {
    std::cerr << "crossboard: bad scene data: " << e.what() << '\n';
    return driver::kBadScene;
  }
}

}  // namespace

int main(int argc, char** argv) {
  app::Options o;
  std::string error;
  if (!app::parseOptions(argc, argv, o, error)) {
    std::cerr << "crossboard: " << error << '\n' << app::usage();
    return driver::kBadScript;
  }
  if (o.help) {
    std::cout << "Crossboard: a race board game for two to four players on one device.\n"
              << app::usage();
    return 0;
  }
  if (o.version) {
    std::cout << "crossboard " << CROSSBOARD_VERSION << '\n';
    return 0;
  }
  // Checked before the assets are looked for and before a run starts, so a bad target costs no
  // played game.
  if (o.record && !app::checkRecordTarget(*o.record, o.script ? &*o.script : nullptr, error)) {
    std::cerr << "crossboard: " << error << '\n';
    return driver::kBadScript;
  }
  const std::optional<std::string> found = assetsFor(o, argv[0]);
  if (!found) return driver::kEnvironment;
  const std::string& assets = *found;
  if (o.simulate) {
    driver::SimulateOptions so;
    so.matches = *o.simulate;
    so.players = o.players;
    // A simulation without --seed uses 1 and so repeats itself, while a headless run hands the
    // engine the optional seed as it is.
    so.seed = o.seed.value_or(1);
    so.assetsDir = assets;
    so.autoMove = o.autoMove;
    // Bad scene data gives the status it gives in every other mode.
    auto status = [](const auto& r) {
      // badScene is asked first: such a run stopped before it began and may well count no
      // failures, which would otherwise read as 0, success.
      return r.badScene ? int(driver::kBadScene) : r.failures == 0 ? 0 : 1;
    };
    if (o.storm) return status(driver::storm(so, std::cout, std::cerr));
    return status(driver::simulate(so, std::cout, std::cerr));
  }
  // What is left is the window, including --script without --headless.
  if (o.headless) return runHeadless(o, assets);
  return app::runWindowMode(o, assets);
}
