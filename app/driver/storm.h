// Tap storms: whole matches played like the simulator while random buttons and screen points are
// tapped at random moments, two taps in one frame among them; the rules are checked every frame.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "app/driver/simulate.h"

namespace driver {

struct StormResult {
  int storms = 0;     // one per match asked for, each on an engine of its own
  int completed = 0;  // storms that reached the game-completed screen
  int64_t frames = 0;
  int64_t inputs = 0;     // taps and presses delivered or refused
  int64_t ignored = 0;    // refused by the gate (hidden, switched off, not interactable)
  int64_t sameFrame = 0;  // second inputs delivered in a frame that already had one
  // Inputs by the moment they came: the roll's pause, a move, a dialog up, a scene just loaded.
  int64_t atPause = 0, atMove = 0, atDialog = 0, atLoad = 0;
  int64_t dialogs = 0;    // exit dialogs opened
  int64_t menuTrips = 0;  // boards left for the menu and entered again
  int64_t moves = 0;
  int failures = 0;
  bool badScene = false;  // refused scene data: the run stopped before it began
  double seconds = 0;
};

// Storm k (from 0) uses seed + k for both the die and its own choices, so
// `--simulate 1 --storm --players P --seed S+k` replays it alone, frame for frame. Prints the
// summary line on out; each failure on err with that command and a driver script of the storm.
StormResult storm(const SimulateOptions& options, std::ostream& out, std::ostream& err);

}  // namespace driver
