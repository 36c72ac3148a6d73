// What a screen reader hears of the current screen: the status line, and every thing a finger
// could tap there as a named control with the point a tap on it lands; and what to buzz about.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace plat {
class Engine;
class Object;
}  // namespace plat

namespace app {

struct Control {
  std::string id;     // the scene object's id
  std::string label;  // "4 Players", "Red token 2: 4 squares to a star, then 40 to go"
  plat::Rect rect;    // logical screen, where it is drawn; empty for words drawn nowhere
  bool pressable = false;
  bool turn = false;  // the die or a token: what a turn is played with
  // The answer an open dialog's focus starts on: the leave-match dialog's No, as leaving cannot
  // be undone.
  bool start = false;
  // A press reads these into the live region instead of tapping ("Where everyone stands").
  std::optional<std::string> says;
};

struct ScreenText {
  std::string status;  // the status line, or the dialog's question
  // What the live region says, told again whenever `told` changes: on the board, the
  // presenter's announcements (one a step that matters, `told` their count); elsewhere the
  // status itself (`told` -1).
  std::string speech;
  int64_t told = -1;
  bool dialog = false;  // a dialog is open: the controls are its answers alone
  // The lone-move aid is about to move the one token offered: focus stays put until it is told.
  bool autoMove = false;
  std::vector<Control> controls;  // in the order a turn needs them
};

// Non-const: the hit test brings stacking offsets up to date first.
ScreenText describeScreen(plat::Engine& engine);

// A logical point where a tap reaches this object through the hit test, if there is one.
std::optional<plat::Vec2> reachPoint(plat::Engine& engine, const plat::Object& object);

// Watches the board from one changed frame to the next for a capture or a won place.
class BuzzWatch {
 public:
  enum class Buzz { None, Capture, Win };
  Buzz update(const plat::Engine& engine);

 private:
  int loads_ = -1;  // the scene load the count below belongs to
  int64_t handOvers_ = 0;
};

// The screen text as one JSON object for the page: {"status", "speech", "told", "dialog",
// "autoMove", "controls": [{id, label, x, y, w, h, pressable, turn, says?, start?}]}, the
// rectangles in logical units.
std::string screenTextJson(const ScreenText& text);

}  // namespace app
