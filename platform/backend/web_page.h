// The browser page: WebGL 1 on the page's #canvas, the requestAnimationFrame loop, taps by touch
// and mouse, keys, locked audio and lost WebGL contexts.
#pragma once

#include <functional>
#include <string>

#include "platform/backend/input.h"
#include "platform/log.h"

namespace plat {

class Engine;
class WebAudio;

struct PageOptions {
  WebAudio* audio = nullptr;  // unlocked by the first tap or key; may be null (silent)
  // Digits and letters (upper-case ASCII); Space, Enter and Escape are handled by the engine.
  KeyHandler keyHandler;
  // The first frame is on the screen: the page can drop its loading state.
  std::function<void()> shown;
  // The back end's own lines; empty: standard error (the browser's console).
  LogSink log;
};

// Creates the WebGL context and starts the loop; returns at once, the browser then calls the
// loop every display frame. The engine and the options must live as long as the page. False
// with a reason a player can read when the page cannot draw.
bool runPage(Engine& engine, const PageOptions& options, std::string& error);

}  // namespace plat
