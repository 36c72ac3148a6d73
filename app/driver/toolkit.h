// The driver toolkit: one way to set up an engine with the game, list the colours in play, find
// a button, and tap an object where it is drawn. Used by the program in every mode, the
// simulator, the storm, the benchmarks and the tests.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "presentation/auto_move_script.h"
#include "tokens/names.h"

namespace driver {

// An engine with the game's components registered; started by the caller (a recorder may need
// to watch from the first frame). The registry lives as long as the engine.
class GameEngine {
 public:
  // Values in dice are drawn first, before any random draw (`--dice`); autoMove: the lone-move
  // aid starts on (`--auto-move`, and play in a window or on the page).
  explicit GameEngine(plat::EngineConfig config, const std::vector<int>& dice = {},
                      bool autoMove = false);
  plat::Engine& operator*() { return *engine_; }
  plat::Engine* operator->() { return engine_.get(); }
  plat::Engine& engine() { return *engine_; }
  const plat::ComponentRegistry& registry() const { return registry_; }
  cb::AutoMoveSetting& autoMove() { return *autoMove_; }

 private:
  std::shared_ptr<cb::AutoMoveSetting> autoMove_ = std::make_shared<cb::AutoMoveSetting>();
  plat::ComponentRegistry registry_;
  std::unique_ptr<plat::Engine> engine_;
};

// Writes a failing run's script to a new file of its own in dir (TMPDIR, else /tmp, when dir is
// empty), named stem-XXXXXX.txt: created exclusively, so a link or a FIFO already there is never
// followed and concurrent runs never share a file. Its path, or empty with the reason in error.
std::string writeFailureScript(const std::string& dir, const std::string& stem,
                               const std::string& text, std::string& error);

// The colours in play for the player count, in the order red, green, blue, yellow.
std::vector<cb::Colour> coloursInPlay(int players);

// The menu operation that starts a match of that many players ("two_player" ..).
const std::string& countOperation(int players);

// The first object of the scene whose button is bound to the operation, or nullptr.
plat::Object* buttonFor(const plat::Scene& scene, const std::string& operation);

// A screen coordinate as a driver script writes it, so a tap lands where its script's would.
float scripted(float v);

// A point inside o's drawn rectangle where the hit test gives o itself, as a driver script
// writes it (so a script replays the tap exactly); nothing when no such point is found. With
// onScreen, only a point on the logical screen, where a finger on the screen could be.
std::optional<plat::Vec2> pointOn(plat::Engine& engine, const plat::Object& o,
                                  bool onScreen = false);

}  // namespace driver
