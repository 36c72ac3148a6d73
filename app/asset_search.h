// Where the program's assets (scenes/, sounds/, fonts/) are: the folder asked for, else an
// installed copy beside the program, else the source tree of the build it was made in.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

struct AssetPlaces {
  std::string asked;        // --assets, or CROSSBOARD_ASSETS; empty when neither is given
  std::string program;      // the running program's own path (argv[0] or /proc/self/exe)
  std::string buildDir;     // the build folder the program was made in
  std::string buildAssets;  // the source tree's assets, for a program run from buildDir
};

struct AssetSearch {
  std::optional<std::string> found;
  std::vector<std::string> tried;  // in the order looked at, for the message when none holds them
};

// A folder holds the assets when it has scenes/index.json (what the engine reads first).
AssetSearch findAssets(const AssetPlaces& places);

// "no game assets (scenes/index.json) in A, B or C; ..." for a search that found none.
std::string missingAssets(const AssetSearch& search);

}  // namespace app
