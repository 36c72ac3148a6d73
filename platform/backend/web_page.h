// The browser page: WebGL 1 on the page's #canvas, the requestAnimationFrame loop, taps by touch
// and mouse, keys, locked audio and lost WebGL contexts.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/backend/input.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace plat {

class WebAudio;

// Logical screen units to the canvas's CSS pixels: css = offset + logical x scale.
struct PageView {
  double scale = 1, offsetX = 0, offsetY = 0;
};

struct PageOptions {
  WebAudio* audio = nullptr;  // unlocked by the first tap or key; may be null (silent)
  // Every key: Space, Enter, Escape, digits and letters (upper-case ASCII).
  KeyHandler keyHandler;
  // The first frame is on the screen: the page can drop its loading state.
  std::function<void()> shown;
  // After a frame in which the scene changed or the canvas was resized.
  std::function<void(const PageView&)> changed;
  // A scene has started (the first one too): the program's last word before it is drawn.
  std::function<void(Engine&)> onSceneStart;
  // The back end's own lines; empty: standard error (the browser's console).
  LogSink log;
};

// Creates the WebGL context and starts the loop; returns at once, the browser then calls the
// loop every display frame. The engine and the options must live as long as the page. False
// with a reason a player can read when the page cannot draw.
bool runPage(Engine& engine, const PageOptions& options, std::string& error);

// A tap at a logical point, delivered as a finger's release there is: audio unlocked, game time
// brought up to now, through the hit test. Nothing before the page runs.
std::optional<Engine::TapResult> tapPage(float x, float y);

}  // namespace plat
