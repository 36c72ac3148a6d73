// What shapes a run besides its inputs, as script lines: the die's seed, the screen's shape and
// the players' switches. A recording, the storm's and the simulator's scripts begin with them,
// so a replay takes them from its file, not from its command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace plat {
class Engine;
}

namespace driver {

struct RunSettings {
  std::optional<uint32_t> seed;  // the next board's; none while the clock seeds them
  plat::Vec2 viewport{};         // unset (0 x 0): the scene's own screen size
  std::optional<bool> autoMove;  // none on a scene without the aid's switch
  bool sound = true;
  std::string language = "en";
};

// The run as it stands now.
RunSettings settingsOf(const plat::Engine& engine);

// `viewport W H`, as a recording writes it at the start and after each resize.
std::string viewportLine(plat::Vec2 css);

// One script line a setting, in the order a replay needs them.
std::string settingLines(const RunSettings& settings);

// Runs `seed N`, `automove on|off` or `sound on|off` (command and its arguments); false with the
// reason for a bad value, or for `automove` on a scene without the aid's switch.
bool applySetting(plat::Engine& engine, const std::string& command,
                  const std::vector<std::string>& args, std::string& error);

}  // namespace driver
