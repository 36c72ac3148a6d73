// Pointer and key input shared by the desktop window and the browser page: pixels through the
// letterbox to logical taps, and the key codes handed to the program. No platform calls.
#pragma once

#include <functional>
#include <optional>

#include "platform/backend/letterbox.h"
#include "platform/engine.h"

namespace plat {

// Key codes handed over by the back ends: printable keys as their upper-case ASCII code.
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeySpace = 32;
inline constexpr int kKeyTab = 9;
// Not ASCII: above every printable code.
inline constexpr int kKeyLeft = 0x101;
inline constexpr int kKeyRight = 0x102;
inline constexpr int kKeyUp = 0x103;
inline constexpr int kKeyDown = 0x104;

// Receives every key; what a key does is the program's business, not the engine's.
using KeyHandler = std::function<void(int key)>;

// The letterbox of the current scene in a framebuffer of this size.
Letterbox sceneLetterbox(const Engine& engine, int fbWidth, int fbHeight);

// A pointer released at framebuffer pixels: a tap at the logical point, or nothing when it
// falls in the bands outside the logical screen.
std::optional<Engine::TapResult> tapAtPixels(Engine& engine, int fbWidth, int fbHeight, float px,
                                             float py);

}  // namespace plat
