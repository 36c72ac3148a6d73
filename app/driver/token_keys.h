// Keys 1 to 4: the tap button of that token of the colour to move, as a player's finger would.
#pragma once

#include <functional>

namespace plat {
class Engine;
}

namespace app {

std::function<void(int key)> tokenKeys(plat::Engine& engine);

}  // namespace app
