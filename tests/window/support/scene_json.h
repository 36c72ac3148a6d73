// Test support: the committed scene files read as JSON, for tests that check what is drawn.
#pragma once

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "window/support/display.h"

namespace wtest {

// "#rrggbb" (any alpha ignored) as an opaque pixel.
inline Rgba hex(const std::string& h) {
  const auto v = std::stoul(h.substr(1, 6), nullptr, 16);
  return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255};
}

inline nlohmann::json sceneFile(const std::string& name) {
  std::ifstream in(std::string(CROSSBOARD_ASSETS_DIR) + "/scenes/" + name);
  return nlohmann::json::parse(in);
}

inline const nlohmann::json& objectIn(const nlohmann::json& scene, const std::string& id) {
  for (const nlohmann::json& o : scene["objects"])
    if (o["id"] == id) return o;
  throw std::runtime_error("the scene file has no object " + id);
}

}  // namespace wtest
