// The game in a real window, and scripts run against it in real time.
#pragma once

#include <string>

#include "app/options.h"

namespace app {

int runWindowMode(const Options& options, const std::string& assetsDir);

}  // namespace app
