// What each key does in a window or on the page, as data: the buttons a key may press.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plat {
class Engine;
}

namespace app {

// Not a keyboard key: the browser's Back during a match (the page hands it over like a key).
inline constexpr int kKeyBack = 0x10000;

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
std::string pressKey(plat::Engine& engine, int key);

// pressKey as a back end's key handler.
std::function<void(int key)> gameKeys(plat::Engine& engine);

}  // namespace app
