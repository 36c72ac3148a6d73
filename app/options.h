// Command-line options of the crossboard program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::optional<std::string> script;  // "-" reads standard input
  std::optional<uint32_t> seed;
  std::vector<int> dice;
  std::optional<int> simulate;  // matches
  bool storm = false;           // the simulator's matches as tap storms
  int players = 4;
  std::string assetsDir;
  bool fullscreen = false;
  bool mute = false;
  int windowWidth = 0, windowHeight = 0;
  std::optional<std::string> record;
  bool log = false;  // the window echoes the game's log lines on standard output
  bool autoMove = false;
  std::optional<std::string> lang;  // a BCP 47 code; none: the locale's (window) or English  //
                                    // headless and scripted runs: lone choices move by themselves
};

// The smallest window where the board, its pads and the status line still fit (screen
// coordinates); the window cannot be made smaller, and --window below it is refused.
inline constexpr int kMinWindowWidth = 360;
inline constexpr int kMinWindowHeight = 360;

// Returns false with a reason for a bad command line.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);
const char* usage();

}  // namespace app
