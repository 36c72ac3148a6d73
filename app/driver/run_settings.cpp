// The run's settings as script lines, and the commands that set them.
#include "app/driver/run_settings.h"

#include <charconv>

#include "app/driver/json_out.h"
#include "app/languages.h"
#include "frontend/sound_switch_script.h"
#include "match/match_view.h"
#include "platform/engine.h"
#include "platform/quote.h"
#include "presentation/auto_move_script.h"

namespace driver {

namespace {

template <class T>
std::vector<T*> componentsOf(const plat::Engine& engine) {
  std::vector<T*> out;
  if (engine.scene())
    for (plat::Component* c : engine.scene()->components())
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  return out;
}

bool onOff(const std::string& command, const std::vector<std::string>& args, bool& on,
           std::string& error) {
  if (args.size() == 1 && (args[0] == "on" || args[0] == "off")) {
    on = args[0] == "on";
    return true;
  }
  error = "usage: " + command + " on|off";
  return false;
}

}  // namespace

RunSettings settingsOf(const plat::Engine& engine) {
  RunSettings s;
  s.seed = engine.nextSeed();
  s.viewport = engine.viewport();
  const auto aids = componentsOf<cb::AutoMoveScript>(engine);
  if (!aids.empty()) s.autoMove = aids.front()->on();
  s.sound = !engine.muted();
  s.language = engine.language();
  return s;
}

std::string viewportLine(plat::Vec2 css) {
  return "viewport " + formatReal(css.x) + " " + formatReal(css.y);
}

std::string settingLines(const RunSettings& s) {
  std::string out;
  if (s.seed) out += "seed " + std::to_string(*s.seed) + "\n";
  if (s.viewport.x > 0 && s.viewport.y > 0) out += viewportLine(s.viewport) + "\n";
  if (s.autoMove) out += std::string("automove ") + (*s.autoMove ? "on" : "off") + "\n";
  out += std::string("sound ") + (s.sound ? "on" : "off") + "\n";
  out += "language " + s.language + "\n";
  return out;
}

bool applySetting(plat::Engine& engine, const std::string& command,
                  const std::vector<std::string>& args, std::string& error) {
  bool on = false;
  if (command == "seed") {
    uint32_t seed = 0;
    const std::string* v = args.size() == 1 ? &args[0] : nullptr;
    const auto read = v ? std::from_chars(v->data(), v->data() + v->size(), seed)
                        : std::from_chars_result{nullptr, std::errc::invalid_argument};
    if (!v || v->empty() || read.ec != std::errc() || read.ptr != v->data() + v->size()) {
      error = "seed expects a whole number from 0 to 4294967295";
      return false;
    }
    engine.reseed(seed);
  } else if (command == "automove") {
    if (!onOff(command, args, on, error)) return false;
    const auto aids = componentsOf<cb::AutoMoveScript>(engine);
    if (aids.empty()) {
      error = "scene " + plat::quoted(engine.scene() ? engine.scene()->name() : "") +
              " has no auto-move switch (the menu and the board have one)";
      return false;
    }
    for (cb::AutoMoveScript* a : aids) a->set(on);
  } else if (command == "sound") {
    if (!onOff(command, args, on, error)) return false;
    engine.setMuted(!on);
    for (cb::SoundSwitchScript* s : componentsOf<cb::SoundSwitchScript>(engine)) s->refresh();
  } else if (command == "language") {
    // As a pick on the language screen does: the words change, the screen is built again in them.
    if (args.size() != 1) {
      error = "language expects one code like de or pt-BR";
      return false;
    }
    // The window and the page follow the engine's language with their glyphs of their own.
    if (!app::useLanguage(engine, args[0], error)) return false;
    // A match in play keeps its board; the next screen comes in the new words.
    // A copy of the name: the scene that holds it goes with the load.
    if (engine.scene() && !cb::findMatch(*engine.scene()))
      engine.loadNow(std::string(engine.scene()->name()));
  } else {
    error = "unknown setting " + plat::quoted(command);
    return false;
  }
  return true;
}

}  // namespace driver
