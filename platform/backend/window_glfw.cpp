// GLFW desktop window: OpenGL ES 2 context (native, else EGL), the real-time loop that sleeps
// while nothing is due, input through the letterbox, and screenshots of the back buffer.
#define GLFW_INCLUDE_ES2
#include <GLFW/glfw3.h>

#include "platform/backend/window_glfw.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend/frame_clock.h"
#include "platform/backend/png_write.h"
#include "platform/backend/renderer_gles2.h"
#include "platform/backend/text_shaper.h"
#include "platform/engine.h"

namespace plat {

namespace {

std::string glfwLastError;

void onGlfwError(int code, const char* description) {
  glfwLastError = std::string(description ? description : "unknown error") + " (GLFW error " +
                  std::to_string(code) + ")";
}

struct Window {
  Engine& engine;
  const WindowOptions& options;
  GLFWwindow* handle = nullptr;
  Renderer renderer;
  FrameClock clock;
  bool redraw = true;
  std::string fontLanguage = "en";
  bool namesRead = false;
  void followLanguage();
  bool pressed = false;
  // Where the pointer was as of the input being handled: events queued together (a fast player,
  // a busy machine) each keep their own place, where asking the server would give the last one.
  bool pointerKnown = false;
  double pointerX = 0, pointerY = 0;
  int swapInterval = -1;

  Window(Engine& e, const WindowOptions& o)
      : engine(e), options(o), renderer(o.log), clock(glfwGetTime()) {}

  void say(const std::string& line) const {
    if (options.log)
      options.log(line);
    else
      std::fprintf(stderr, "%s\n", line.c_str());
  }

  // Input lands in game time as of now: idle time before it is stepped first.
  void catchUp() {
    followSize();
    clock.advance(engine, glfwGetTime());
  }

  // The layout follows the window's shape, in window points (a HiDPI framebuffer is larger).
  void followSize() {
    int w = 0, h = 0;
    glfwGetWindowSize(handle, &w, &h);
    if (w > 0 && h > 0) engine.setViewport({float(w), float(h)});
  }

  void framebufferSize(int& w, int& h) const { glfwGetFramebufferSize(handle, &w, &h); }

  void drawNow() {
    if (options.beforeDraw) options.beforeDraw();
    followLanguage();
    int w = 0, h = 0;
    framebufferSize(w, h);
    renderer.draw(engine, w, h);
  }
};

Window* active = nullptr;

// The glyphs of the engine's language beside the built-in ones, read when it changes.
void Window::followLanguage() {
  std::string error;
  // The shaped languages' own names, drawn whole in every language's list of languages, read
  // when it first opens.
  if (!namesRead && engine.scene() && engine.scene()->name() == "Languages") {
    namesRead = true;
    if (!renderer.addFontFile(engine.assetsDir() + "/" + kNamesAtlas, error))
      say("crossboard: " + error);
  }
  if (engine.language() == fontLanguage) return;
  fontLanguage = engine.language();
  const std::string file = atlasFileFor(fontLanguage);
  if (!file.empty() && !renderer.addFontFile(engine.assetsDir() + "/" + file, error))
    say("crossboard: " + error);
  // Hindi, Bengali and Arabic are shaped (HarfBuzz) and ordered (FriBiDi) line by line.
  if (!useShaping(renderer.fonts(), engine.assetsDir() + "/fonts", fontLanguage, error))
    say("crossboard: " + error);
}
// Whether glfwPostEmptyEvent may be called: GLFW is up and the loop runs.
std::mutex wakeLock;
bool looping = false;

// Xlib ends the program when its connection to the display breaks (the server gone, the window
// killed): the run is told first (a replay put in place), then it ends as any lost display does.
// Reached through the symbol table, as GLFW loaded Xlib: this build needs no X headers.
using XIoHandler = int (*)(void* display);
using XSetIoHandler = XIoHandler (*)(XIoHandler);

extern "C" int onDisplayLost(void*) {
  if (active && active->options.displayLost) active->options.displayLost();
  const std::string line = "crossboard: the display was lost; the game ends";
  if (active && active->options.log)
    active->options.log(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stdout);
  std::fflush(stderr);
  // Exit handlers would talk to the display that is gone.
  std::_Exit(1);
}

void catchLostDisplay() {
  if (void* set = dlsym(RTLD_DEFAULT, "XSetIOErrorHandler"))
    reinterpret_cast<XSetIoHandler>(set)(onDisplayLost);
}

Window& of(GLFWwindow* w) { return *static_cast<Window*>(glfwGetWindowUserPointer(w)); }

void onMouseButton(GLFWwindow* w, int button, int action, int /*mods*/) {
  Window& win = of(w);
  if (button != GLFW_MOUSE_BUTTON_LEFT) return;
  if (action == GLFW_PRESS) {
    win.pressed = true;
    return;
  }
  if (action != GLFW_RELEASE || !win.pressed) return;
  win.pressed = false;
  double cx = win.pointerX, cy = win.pointerY;
  if (!win.pointerKnown) glfwGetCursorPos(w, &cx, &cy);
  int ww = 0, wh = 0, fw = 0, fh = 0;
  glfwGetWindowSize(w, &ww, &wh);
  win.framebufferSize(fw, fh);
  if (ww <= 0 || wh <= 0) return;
  // Cursor positions are in screen coordinates; the letterbox is in framebuffer pixels.
  const float px = float(cx) * float(fw) / float(ww), py = float(cy) * float(fh) / float(wh);
  win.catchUp();
  tapAtPixels(win.engine, fw, fh, px, py);
}

void onCursorPos(GLFWwindow* w, double x, double y) {
  Window& win = of(w);
  win.pointerKnown = true;
  win.pointerX = x;
  win.pointerY = y;
}

int keyCode(int key) {
  if (key == GLFW_KEY_SPACE) return kKeySpace;
  if (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER) return kKeyEnter;
  if (key == GLFW_KEY_ESCAPE) return kKeyEscape;
  if (key == GLFW_KEY_TAB) return kKeyTab;
  if (key == GLFW_KEY_LEFT) return kKeyLeft;
  if (key == GLFW_KEY_RIGHT) return kKeyRight;
  if (key == GLFW_KEY_UP) return kKeyUp;
  if (key == GLFW_KEY_DOWN) return kKeyDown;
  if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return '0' + (key - GLFW_KEY_0);
  if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) return '0' + (key - GLFW_KEY_KP_0);
  if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return 'A' + (key - GLFW_KEY_A);
  return 0;
}

void onKey(GLFWwindow* w, int key, int /*scancode*/, int action, int /*mods*/) {
  if (action != GLFW_PRESS) return;
  const int code = keyCode(key);
  if (!code) return;
  Window& win = of(w);
  win.catchUp();
  if (win.options.keyHandler) win.options.keyHandler(code);
}

void onRefresh(GLFWwindow* w) { of(w).redraw = true; }
void onFramebufferSize(GLFWwindow* w, int, int) { of(w).redraw = true; }

GLFWwindow* createWindow(const WindowOptions& o, bool egl) {
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  if (egl) glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_VISIBLE, o.visible ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  glfwWindowHint(GLFW_COCOA_RETINA_FRAMEBUFFER, GLFW_TRUE);
  glfwWindowHint(GLFW_DEPTH_BITS, 0);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  GLFWmonitor* monitor = o.fullscreen ? glfwGetPrimaryMonitor() : nullptr;
  int w = std::max(1, o.width), h = std::max(1, o.height);
  if (monitor) {
    if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) {
      w = mode->width;
      h = mode->height;
    }
  }
  return glfwCreateWindow(w, h, o.title.c_str(), monitor, nullptr);
}

// The user's cache folder for the linked shader program: $XDG_CACHE_HOME or ~/.cache; empty
// (no cache) without either or when the folder cannot be made.
std::string programCachePath() {
  std::string base;
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/')
    base = x;
  else if (const char* h = std::getenv("HOME"); h && *h == '/')
    base = std::string(h) + "/.cache";
  if (base.empty()) return {};
  std::error_code ec;
  std::filesystem::create_directories(base + "/crossboard", ec);
  return ec ? std::string() : base + "/crossboard/program.bin";
}

}  // namespace

int runWindow(Engine& engine, const WindowOptions& options) {
  const auto fail = [&](const std::string& why) {
    const std::string line = "crossboard: no display available (" + why + ")";
    if (options.log)
      options.log(line);
    else
      std::fprintf(stderr, "%s\n", line.c_str());
    return 1;
  };
  if (active) return fail("a window is already open");
  glfwLastError.clear();
  glfwSetErrorCallback(onGlfwError);
  if (!glfwInit()) return fail(glfwLastError.empty() ? "GLFW cannot start" : glfwLastError);
  catchLostDisplay();
  GLFWwindow* handle = createWindow(options, false);
  if (!handle) {
    const std::string native = glfwLastError;
    handle = createWindow(options, true);
    if (!handle) {
      glfwTerminate();
      return fail("no OpenGL ES 2 context: " + native + "; EGL: " + glfwLastError);
    }
  }
  glfwMakeContextCurrent(handle);
  if (options.minWidth > 0 || options.minHeight > 0)
    glfwSetWindowSizeLimits(handle, options.minWidth > 0 ? options.minWidth : GLFW_DONT_CARE,
                            options.minHeight > 0 ? options.minHeight : GLFW_DONT_CARE,
                            GLFW_DONT_CARE, GLFW_DONT_CARE);

  int status = 0;
  {
    Window win(engine, options);
    win.handle = handle;
    glfwSetWindowUserPointer(handle, &win);
    glfwSetMouseButtonCallback(handle, onMouseButton);
    glfwSetCursorPosCallback(handle, onCursorPos);
    glfwSetKeyCallback(handle, onKey);
    glfwSetWindowRefreshCallback(handle, onRefresh);
    glfwSetFramebufferSizeCallback(handle, onFramebufferSize);
    win.renderer.loadFont(engine.assetsDir());
    win.renderer.setProgramCache({programCachePath(), [](const char* n) {
                                    return reinterpret_cast<void*>(glfwGetProcAddress(n));
                                  }});
    std::string error;
    if (!win.renderer.init(error)) {
      status = fail("cannot draw: " + error);
    } else {
      active = &win;
      // For start-up measurements (bench/measure.sh): end right after the first frame is shown.
      const char* firstOnly = std::getenv("CROSSBOARD_EXIT_AFTER_FIRST_FRAME");
      const bool exitAfterFirstFrame = firstOnly && std::string(firstOnly) == "1";
      const bool go = !options.opened || options.opened();
      if (!go) status = 1;
      {
        std::lock_guard<std::mutex> g(wakeLock);
        looping = true;
      }
      while (go && !glfwWindowShouldClose(handle)) {
        win.followSize();
        win.clock.advance(engine, glfwGetTime());
        if (AudioBackend* audio = engine.audio()) audio->update();
        if (engine.quitRequested()) break;
        if (options.perFrame && !options.perFrame()) break;
        if (engine.quitRequested()) break;
        if (engine.takeDirty()) win.redraw = true;
        const FramePacing& pacing = engine.pacing();
        const int interval = pacing.swapInterval > 0 ? pacing.swapInterval : 1;
        if (interval != win.swapInterval) {
          glfwSwapInterval(interval);
          win.swapInterval = interval;
        }
        double now = glfwGetTime();
        if (win.clock.drawDue(now, win.redraw, pacing.targetFps)) {
          win.drawNow();
          glfwSwapBuffers(handle);
          win.clock.drew(now);
          win.redraw = false;
          win.renderer.saveProgramCache();  // once, and only once the first frame is shown
          if (exitAfterFirstFrame) break;
          now = glfwGetTime();
        }
        double wait = win.clock.sleepFor(engine, now, win.redraw, pacing.targetFps);
        if (options.perFrame) {
          const int64_t due = options.perFrameDue ? options.perFrameDue() : engine.frame() + 1;
          wait = std::min(wait, win.clock.secondsUntilFrame(engine, now, due));
        }
        if (wait == FrameClock::kForever)
          glfwWaitEvents();
        else if (wait > 0)
          glfwWaitEventsTimeout(wait);
        else
          glfwPollEvents();
      }
      {
        std::lock_guard<std::mutex> g(wakeLock);
        looping = false;
      }
      active = nullptr;
      win.renderer.release(false);
    }
  }
  glfwDestroyWindow(handle);
  glfwTerminate();
  return status;
}

void wakeWindow() {
  std::lock_guard<std::mutex> g(wakeLock);
  if (looping) glfwPostEmptyEvent();
}

bool saveScreenshot(const std::string& pngPath, std::string& error) {
  if (!active) {
    error = "cannot write " + pngPath + ": screenshots need an open window";
    return false;
  }
  Window& win = *active;
  glfwMakeContextCurrent(win.handle);
  int w = 0, h = 0;
  win.framebufferSize(w, h);
  win.drawNow();
  std::vector<uint8_t> rgba;
  readFramebuffer(w, h, rgba);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window shows it opaque
  // The back buffer now holds this frame; show it too.
  win.redraw = true;
  return writePng(pngPath, w, h, rgba, error);
}

}  // namespace plat
