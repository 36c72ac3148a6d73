// What each key does in a window or on the page, as data: the buttons a key may press.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/object.h"

namespace plat {
class Engine;
}

namespace app {

// Not a keyboard key: the browser's Back during a match (the page hands it over like a key).
inline constexpr int kKeyBack = 0x10000;

// Not an operation: the answer of the open leave-match dialog that has the focus.
inline const std::string kFocusedAnswer = "(the focused answer)";

// Leaving a match cannot be undone, so its dialog's focus starts on No each time it opens; Tab
// or an arrow moves it to the other answer, and Space and Enter take the one it is on. With a
// ring, the focused answer is drawn ringed (the window; the page shows its own focus).
class DialogFocus {
 public:
  explicit DialogFocus(bool ring) : ring_(ring) {}
  // The focused answer's operation while the dialog is open, else empty.
  std::string answer(plat::Engine& engine);
  // The other answer takes the focus; false when the dialog is not open.
  bool move(plat::Engine& engine);
  // Follows the dialog: No again once it has closed, the ring where the focus is.
  void follow(plat::Engine& engine);

 private:
  plat::Object* open(plat::Engine& engine);  // the dialog's No button while it is open
  void ringOn(plat::Object* o, int load);
  bool ring_;
  bool onYes_ = false;
  plat::Object* ringed_ = nullptr;
  int ringedLoad_ = -1;  // the scene load the ringed object belongs to
  plat::Colour outline_{};
  float outlineWidth_ = 0;
};

struct KeyBinding {
  int key;  // a code of platform/backend/input.h, an upper-case letter or digit, or kKeyBack
  // 1 to 4: first, that token of the colour to move; 0: none.
  int token;
  // Then these operations in order: the key presses the first whose button a tap would reach.
  std::vector<std::string> operations;
};

const std::vector<KeyBinding>& keyBindings();

// Presses what the key is bound to, through the hit test like a tap at that button; the
// operation it reached, or empty when it reached nothing.
// Without a focus the dialog's answer is No.
std::string pressKey(plat::Engine& engine, int key, DialogFocus* focus = nullptr);

// pressKey as a back end's key handler, with that focus.
std::function<void(int key)> gameKeys(plat::Engine& engine, std::shared_ptr<DialogFocus> focus);

}  // namespace app
