// The desktop window: GLFW with an OpenGL ES 2 context, real-time pacing, mouse and keys.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/backend/input.h"
#include "platform/log.h"

namespace plat {

class Engine;

struct WindowOptions {
  int width = 540;  // screen coordinates; the framebuffer may be larger on high-density screens
  int height = 960;
  int minWidth = 0;  // the smallest the window may be made (screen coordinates); 0: no limit
  int minHeight = 0;
  bool fullscreen = false;
  bool visible = true;  // false: a hidden window, for tests
  std::string title = "Crossboard";
  // Every key: Space, Enter, Escape, Tab, the arrows, digits and letters (upper-case ASCII).
  KeyHandler keyHandler;
  // Once the window is open and can draw, before the first frame; returning false ends the run
  // (status 1).
  std::function<bool()> opened;
  // Once per loop iteration, before drawing; returning false ends the loop (status 0).
  std::function<bool()> perFrame;
  // The game frame by which perFrame next has work (it also runs after every input);
  // INT64_MAX: only the game's own work or input. Empty: every frame.
  std::function<int64_t()> perFrameDue;
  // Right before each frame is drawn (what the program draws beyond the scene's own state).
  std::function<void()> beforeDraw;
  // The connection to the display broke: called before the program ends with status 1 (the
  // back end cannot go on), to put in place what must outlive the run.
  std::function<void()> displayLost;
  // The back end's own lines; empty: standard error.
  LogSink log;
};

// Runs the started engine in a window until it quits or the window closes: 0. The glyphs of the
// engine's language beside the built-in ones (atlasFileFor) are read from its assets folder when
// it is set or changes, before the next frame is drawn. Without a
// display or a usable GL context it says so in one line and returns 1.
int runWindow(Engine& engine, const WindowOptions& options);

// From any thread: wakes runWindow's loop from its wait for events (a script's line came).
void wakeWindow();

// While runWindow runs: draws the current state and writes what the window shows as a PNG.
bool saveScreenshot(const std::string& pngPath, std::string& error);

}  // namespace plat
