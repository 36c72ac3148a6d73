// The driver toolkit: engine set-up, colours in play, buttons by operation, taps where drawn.
#include "app/driver/toolkit.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/driver/json_out.h"
#include "app/register_game.h"
#include "match/turn_order.h"

namespace driver {

// The config is taken by value and moved on, so changing the caller's copy later does not reach
// the engine. Components are registered before the engine is built over the registry, and the dice
// are queued before the caller starts it.
GameEngine::GameEngine(plat::EngineConfig config, const std::vector<int>& dice, bool autoMove) {
  autoMove_->on = autoMove;
  app::registerGame(registry_, autoMove_);
  engine_ = std::make_unique<plat::Engine>(registry_, std::move(config));
  for (int v : dice) engine_->forcedDraws().values.push_back(v);
}

std::string writeFailureScript(const std::string& dir, const std::string& stem,
                               const std::string& text, std::string& error) {
  std::string folder = dir;
  if (folder.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    folder = tmp && *tmp ? tmp : "/tmp";
  }
  std::string path = folder + "/" + stem + "-XXXXXX.txt";
  // The six X are replaced in path itself, so from here on it holds the real file name; 4 is the
  // length of the ".txt" to leave alone.
  const int fd = ::mkstemps(path.data(), 4);
  if (fd < 0) {
    error = "cannot create a file in " + folder + ": " + std::strerror(errno);
    return {};
  }
  // One write may take only part of the text, so the loop goes on from done; an interrupted call
  // is tried again, and any other failure removes the partial file.
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "cannot write " + path + ": " + (n < 0 ? std::strerror(errno) : "no room");
      ::close(fd);
      ::unlink(path.c_str());
      return {};
    }
    done += size_t(n);
  }
  ::close(fd);
  return path;
}

std::vector<cb::Colour> coloursInPlay(int players) {
  std::vector<cb::Colour> out;
  for (int c = 0; c < cb::COLOUR_NB; ++c)
    if (cb::inPlay(players, cb::Colour(c))) out.push_back(cb::Colour(c));
  return out;
}

const std::string& countOperation(int players) {
  static const std::array<std::string, cb::kCounts> ops = {"two_player", "three_player",
                                                           "four_player"};
  // Clamping keeps the index inside the array: 3 players give index 1, "three_player", and 9 give
  // the last entry.
  return ops[size_t(std::clamp(players, cb::kMinPlayers, cb::kMaxPlayers) - cb::kMinPlayers)];
}

plat::Object* buttonFor(const plat::Scene& scene, const std::string& operation) {
  for (auto& o : scene.objects())
    if (o.button && o.button->operation == operation) return &o;
  return nullptr;
}

float scripted(float v) { return float(formatRealValue(v)); }

std::optional<plat::Vec2> pointOn(plat::Engine& engine, const plat::Object& o, bool onScreen) {
  engine.refreshLayout();
  const plat::Rect r = engine.hitRect(o);
  const plat::Vec2 screen = engine.scene() ? engine.scene()->screenSize : plat::Vec2{};
  const auto shown = [&](float x, float y) {
    return !onScreen || (x >= 0 && y >= 0 && x <= screen.x && y <= screen.y);
  };
  // The centre comes first, then points around it, so an object partly covered by another can
  // still be tapped. With x0 = 20 and a width of 100 the columns are 70, 50, 90, 35 and 105.
  static constexpr float f[5] = {0.5f, 0.3f, 0.7f, 0.15f, 0.85f};
  for (float fy : f)
    for (float fx : f) {
      // Rounded before the tests, so the point checked is the very point returned.
      const float x = scripted(r.x0 + r.width() * fx), y = scripted(r.y0 + r.height() * fy);
      if (shown(x, y) && engine.hitTest(x, y) == &o) return plat::Vec2{x, y};
    }
  return std::nullopt;
}

}  // namespace driver
