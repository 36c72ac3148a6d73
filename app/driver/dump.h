// The driver's `dump`: the engine's state as one JSON line.
#pragma once

#include <string>

namespace plat {
class Engine;
}

namespace driver {

// Also clears the events, so the next dump shows only what happened after this one.
std::string dumpState(plat::Engine& engine);

}  // namespace driver
