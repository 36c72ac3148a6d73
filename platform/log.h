// One-line diagnostics; every line also becomes an event the driver can show.
#pragma once

#include <functional>
#include <string>

namespace plat {

using LogSink = std::function<void(const std::string&)>;

}  // namespace plat
