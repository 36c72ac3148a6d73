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

// Where a dump's layout draws the board: logical screen = origin + scale * world (y flipped),
// read from two yards' turn frames, which never move.
struct BoardPlace {
  float k = 1, ox = 360, oy = 640;
  static BoardPlace of(const nlohmann::json& state) {
    const nlohmann::json& a = state["objects"]["frameRed"];
    const nlohmann::json& b = state["objects"]["frameGreen"];
    BoardPlace p;
    p.k = (b["screen"][0].get<float>() - a["screen"][0].get<float>()) /
          (b["position"][0].get<float>() - a["position"][0].get<float>());
    p.ox = a["screen"][0].get<float>() - p.k * a["position"][0].get<float>();
    p.oy = a["screen"][1].get<float>() + p.k * a["position"][1].get<float>();
    return p;
  }
  float x(float world) const { return ox + k * world; }
  float y(float world) const { return oy - k * world; }
};

}  // namespace wtest
