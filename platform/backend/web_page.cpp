// Browser page: animation frames asked for only while something moves or must be drawn, one timer
// for the engine's next due routine, the canvas sized to its CSS box times the pixel ratio on
// resize, taps on release from html5 touch and click events (emscripten's GLFW delivers a touch
// twice, the first time at a stale spot), locked audio and lost contexts.
#include "platform/backend/web_page.h"

#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend/frame_clock.h"
#include "platform/backend/renderer_gles2.h"
#include "platform/backend/web_audio.h"
#include "platform/backend/word_shaper.h"
#include "platform/engine.h"

namespace plat {

namespace {

constexpr const char* kCanvas = "#canvas";

double nowSeconds() { return emscripten_get_now() / 1000.0; }

// Arabic's order from the FriBiDi module (web/bidi_module.cpp), loaded with the first language
// that needs it: that language's first frame waits for it, as for its glyphs.
std::function<void()> bidiArrived;

EM_JS(int, pageBidiReady, (), { return Module.crossboardBidi ? 1 : 0; });
EM_JS(void, pageLoadBidi, (), {
  var done = function() { _crossboard_bidi_arrived(); };
  var s = document.createElement('script');
  s.src = 'bidi.js';
  s.onload = function() {
    CrossboardBidi().then(
        function(m) {
          Module.crossboardBidi = m;
          done();
        },
        done);
  };
  s.onerror = done;
  document.head.appendChild(s);
});

// The canvas's box can change without the window's (the safe area on a rotation): a ResizeObserver
// hears of it. Window resizes still come through html5's callback (a zoom changes the pixel ratio
// alone).
EM_JS(void, observeCanvas, (), {
  if (!window.ResizeObserver) return;
  var c = document.getElementById("canvas");
  if (c) new ResizeObserver(function() { _crossboard_page_resized(); }).observe(c);
});

void fetchLanguageFile(const std::string& file,
                       std::function<void(bool ok, const std::string& error)> done);

EM_JS(void, sceneStarted, (const char* name), {
  window.dispatchEvent(
      new CustomEvent('crossboard:scene', {detail : {scene : UTF8ToString(name)}}));
});

struct Page {
  Engine& engine;
  const PageOptions& options;
  Renderer renderer;
  FrameClock clock;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = 0;
  bool lost = false;
  bool redraw = true;
  // The canvas was cleared (resized, restored, shown again): draw this frame, whatever the cap.
  bool mustDraw = true;
  bool shownOnce = false;
  std::string fontLanguage = "en";  // whose glyphs are asked for
  bool fontWaiting = false;         // for them to arrive: until then the last frame stays up
  bool namesWaiting = false;        // for the shaped languages' names, as for a language's glyphs
  bool viewChanged = true;
  bool refit = true;          // the canvas's size must be read again before the next frame
  bool framePending = false;  // an animation frame has been asked for
  long timer = 0;             // the wake for the next due routine; 0: none set
  int sceneLoads = -1;
  int fbWidth = 0, fbHeight = 0;
  double cssWidth = 0, cssHeight = 0;
  std::vector<long> fingers;  // touches that came down on the canvas and are still down

  Page(Engine& e, const PageOptions& o)
      : engine(e), options(o), renderer(o.log), clock(nowSeconds()) {}

  void say(const std::string& line) const {
    if (options.log)
      options.log(line);
    else
      std::fprintf(stderr, "%s\n", line.c_str());
  }

  // Drawing size = CSS size x device pixel ratio; read at start, after a resize and before a tap.
  void fit() {
    refit = false;
    double w = 0, h = 0;
    if (emscripten_get_element_css_size(kCanvas, &w, &h) != EMSCRIPTEN_RESULT_SUCCESS) return;
    double ratio = emscripten_get_device_pixel_ratio();
    if (!(ratio > 0)) ratio = 1;
    cssWidth = w;
    cssHeight = h;
    if (w > 0 && h > 0) engine.setViewport({float(w), float(h)});  // the layout follows its shape
    const int fw = std::max(1, int(std::lround(w * ratio)));
    const int fh = std::max(1, int(std::lround(h * ratio)));
    if (fw == fbWidth && fh == fbHeight) return;
    emscripten_set_canvas_element_size(kCanvas, fw, fh);
    emscripten_get_canvas_element_size(kCanvas, &fbWidth, &fbHeight);
    redraw = mustDraw = viewChanged = true;
  }

  void unlockAudio() {
    if (options.audio) options.audio->gesture();
    wake();  // the audio state the page reads has changed
  }

  // Something may change the picture: one animation frame, however many ask before it runs.
  void wake();
  // After a frame: the next one, a timer for the next due routine, or nothing while all is still.
  void schedule(double now);

  // A release at CSS pixels relative to the canvas.
  void tap(double x, double y) {
    fit();
    if (cssWidth <= 0 || cssHeight <= 0) return;
    clock.advance(engine, nowSeconds());  // the tap lands in game time as of now
    tapAtPixels(engine, fbWidth, fbHeight, float(x * fbWidth / cssWidth),
                float(y * fbHeight / cssHeight));
    redraw = true;
    wake();
  }

  // The page's script hears of every scene change once the new scene has started, after the
  // program's hook and before the scene is first drawn.
  void noticeScene() {
    if (engine.sceneLoads() == sceneLoads || !engine.scene()) return;
    sceneLoads = engine.sceneLoads();
    // The list of languages draws the shaped languages' own names from their atlas, fetched with
    // it (and kept by the service worker), not with the first load.
    if (engine.scene()->name() == "Languages" && !renderer.fonts().has(kNamesAtlas)) {
      namesWaiting = true;
      fetchLanguageFile(kNamesAtlas, [this](bool, const std::string&) {
        namesWaiting = false;
        redraw = mustDraw = true;
        wake();
      });
    }
    if (options.onSceneStart) options.onSceneStart(engine);
    sceneStarted(engine.scene()->name().c_str());
  }

  void tell() {
    if (!options.changed || fbWidth <= 0 || cssWidth <= 0) return;
    const Letterbox box = sceneLetterbox(engine, fbWidth, fbHeight);
    const double cssPerPixel = cssWidth / fbWidth;
    options.changed(
        {box.scale * cssPerPixel, box.offsetX * cssPerPixel, box.offsetY * cssPerPixel});
  }

  // A language chosen since: its glyphs are fetched, and drawing waits for them (or for the fetch
  // to fail) rather than show '?' for its letters.
  void followLanguage() {
    if (engine.language() == fontLanguage) return;
    fontLanguage = engine.language();
    fontWaiting = true;
    const std::string language = fontLanguage;
    addLanguageAtlas(language, [this, language](bool, const std::string&) {
      const auto drawn = [this] {
        fontWaiting = false;
        redraw = mustDraw = true;
        wake();
      };
      // Hindi, Bengali and Arabic: their words, shaped at build time (and Arabic's order).
      const ShapedLanguage* shaped = shapedLanguage(language);
      renderer.fonts().setShaper(nullptr, BaseDirection::LeftToRight);
      if (!shaped) return drawn();
      addShapedWords(language, [this, language, drawn](bool ok, const std::string& error) {
        if (!ok) {
          say("crossboard: " + error);
          return drawn();
        }
        const auto use = [this, language, drawn] {
          if (language == fontLanguage)
            renderer.fonts().setShaper(shapedWords(language), shapedLanguage(language)->direction);
          drawn();
        };
        if (!shapedWords(language)->needsBidi() || pageBidiReady()) return use();
        const bool asked = bool(bidiArrived);
        bidiArrived = use;
        if (!asked) pageLoadBidi();
      });
    });
  }

  void frame() {
    framePending = false;
    const double now = nowSeconds();
    clock.advance(engine, now);
    if (AudioBackend* audio = engine.audio()) audio->update();
    if (refit) fit();
    noticeScene();
    if (engine.takeDirty()) redraw = viewChanged = true;
    if (viewChanged) {
      viewChanged = false;
      tell();
    }
    followLanguage();
    if (!lost && renderer.ready() && !fontWaiting && !namesWaiting &&
        (mustDraw || clock.drawDue(now, redraw, engine.pacing().targetFps))) {
      renderer.draw(engine, fbWidth, fbHeight);
      clock.drew(now);
      redraw = mustDraw = false;
      if (!shownOnce) {
        shownOnce = true;
        if (options.shown) options.shown();
      }
    }
    schedule(now);
  }
};

Page& of(void* p) { return *static_cast<Page*>(p); }

EM_BOOL onAnimationFrame(double, void* p) {
  of(p).frame();
  return EM_FALSE;  // one frame; the page asks again only when it must
}

void onTimer(void* p) {
  Page& page = of(p);
  page.timer = 0;
  page.wake();
}

void Page::wake() {
  if (framePending) return;
  framePending = true;
  emscripten_request_animation_frame(onAnimationFrame, this);
}

void Page::schedule(double now) {
  if (timer) {
    emscripten_clear_timeout(timer);
    timer = 0;
  }
  const int fps = engine.pacing().targetFps > 0 ? engine.pacing().targetFps : kStepsPerSecond;
  // A lost context draws nothing: its frame is asked for when it comes back.
  const bool drawWanted =
      (redraw || mustDraw) && !lost && renderer.ready() && !fontWaiting && !namesWaiting;
  const double wait = clock.sleepFor(engine, now, drawWanted, fps);
  if (wait == FrameClock::kForever) return;
  // Something moves (every step is shown, at the display's rate) or is due within a drawn frame.
  if (wait < 1.0 / fps) {
    wake();
    return;
  }
  timer = emscripten_set_timeout(onTimer, wait * 1000.0, this);
}

EM_BOOL onTouchStart(int, const EmscriptenTouchEvent* e, void* p) {
  Page& page = of(p);
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (t.isChanged &&
        std::find(page.fingers.begin(), page.fingers.end(), t.identifier) == page.fingers.end())
      page.fingers.push_back(t.identifier);
  }
  return EM_TRUE;  // no scrolling, no zoom, no compatibility mouse events
}

EM_BOOL onTouchEnd(int, const EmscriptenTouchEvent* e, void* p) {
  Page& page = of(p);
  // Phones count touchend, not touchstart, as the gesture that may start audio.
  page.unlockAudio();
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    const auto it = std::find(page.fingers.begin(), page.fingers.end(), t.identifier);
    if (it == page.fingers.end()) continue;
    page.fingers.erase(it);
    page.tap(double(t.targetX), double(t.targetY));
  }
  return EM_TRUE;  // no click follows
}

EM_BOOL onTouchCancel(int, const EmscriptenTouchEvent* e, void* p) {
  Page& page = of(p);
  for (int i = 0; i < e->numTouches; ++i)
    if (e->touches[i].isChanged) std::erase(page.fingers, e->touches[i].identifier);
  return EM_TRUE;
}

EM_BOOL onTouchMove(int, const EmscriptenTouchEvent*, void*) { return EM_TRUE; }

// A click: the mouse went down and up on the canvas.
EM_BOOL onClick(int, const EmscriptenMouseEvent* e, void* p) {
  if (e->button != 0) return EM_FALSE;
  Page& page = of(p);
  page.unlockAudio();
  page.tap(double(e->targetX), double(e->targetY));
  return EM_TRUE;
}

int keyCode(const char* key) {
  if (std::strcmp(key, " ") == 0) return kKeySpace;
  if (std::strcmp(key, "Enter") == 0) return kKeyEnter;
  if (std::strcmp(key, "Escape") == 0) return kKeyEscape;
  if (key[0] && !key[1]) {
    const char c = key[0];
    if (c >= '0' && c <= '9') return c;
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c >= 'A' && c <= 'Z') return c;
  }
  return 0;
}

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* e, void* p) {
  if (e->repeat || e->ctrlKey || e->metaKey || e->altKey) return EM_FALSE;
  const int code = keyCode(e->key);
  if (!code) return EM_FALSE;
  Page& page = of(p);
  page.unlockAudio();
  page.clock.advance(page.engine, nowSeconds());
  if (page.options.keyHandler) page.options.keyHandler(code);
  page.redraw = true;
  page.wake();
  return EM_TRUE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* p) {
  Page& page = of(p);
  if (page.options.audio) page.options.audio->pageShown(!e->hidden);
  if (e->hidden) return EM_FALSE;
  page.redraw = page.mustDraw = page.refit = true;
  page.wake();
  return EM_FALSE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void* p) {
  Page& page = of(p);
  page.refit = true;
  page.wake();
  return EM_FALSE;
}

EM_BOOL onContextLost(int, const void*, void* p) {
  Page& page = of(p);
  page.lost = true;
  page.renderer.release(true);
  page.say("crossboard: the WebGL context was lost; the board comes back when it is restored");
  return EM_TRUE;  // without preventDefault the browser never restores it
}

EM_BOOL onContextRestored(int, const void*, void* p) {
  Page& page = of(p);
  emscripten_webgl_make_context_current(page.gl);
  std::string error;
  if (!page.renderer.init(error)) {
    page.say("crossboard: cannot draw after the WebGL context came back: " + error);
    return EM_TRUE;
  }
  page.lost = false;
  page.redraw = page.mustDraw = page.refit = true;
  page.wake();
  page.say("crossboard: the WebGL context is back");
  return EM_TRUE;
}

std::unique_ptr<Page> running;

// Language atlases asked for, by the id their fetch carries; and those that arrived before the
// page ran.
struct AtlasAsk {
  std::string file;
  std::function<void(bool, const std::string&)> done;
  bool fetched = false;
};
std::vector<AtlasAsk> atlasAsks;
std::vector<std::pair<std::string, std::string>> atlasesEarly;

EM_JS(void, pageFetchAtlas, (int id, const char* file), {
  var failed = function() { _crossboard_atlas_arrived(id, 0, -1); };
  fetch(UTF8ToString(file))
      .then(
          function(r) {
            if (!r.ok) return failed();
            return r.arrayBuffer().then(function(buf) {
              var bytes = new Uint8Array(buf);
              var at = _malloc(bytes.length);
              HEAPU8.set(bytes, at);
              _crossboard_atlas_arrived(id, at, bytes.length);
              _free(at);
            });
          },
          failed);
});

// Shaped languages' words that arrived, by file.
std::vector<std::pair<std::string, std::shared_ptr<const WordShaper>>> wordsHere;

std::shared_ptr<const WordShaper> wordsFrom(const std::string& file) {
  for (const auto& [name, words] : wordsHere)
    if (name == file) return words;
  return nullptr;
}

EM_JS(int, pageBidiOrder, (const uint32_t* text, int n, int rtl, uint8_t* levels, uint32_t* visual),
      {
        var m = Module.crossboardBidi;
        var t = m._malloc(n * 4), l = m._malloc(n), v = m._malloc(n * 4);
        m.HEAPU32.set(HEAPU32.subarray(text >> 2, (text >> 2) + n), t >> 2);
        var ok = m._cbb_order(t, n, rtl, l, v);
        if (ok) {
          HEAPU8.set(m.HEAPU8.subarray(l, l + n), levels);
          HEAPU32.set(m.HEAPU32.subarray(v >> 2, (v >> 2) + n), visual >> 2);
        }
        m._free(t);
        m._free(l);
        m._free(v);
        return ok;
      });

bool pageBidi(const std::vector<uint32_t>& text, BaseDirection direction,
              std::vector<uint8_t>& levels, std::vector<uint32_t>& visual) {
  if (!pageBidiReady() || text.empty()) return false;
  levels.assign(text.size(), 0);
  visual.assign(text.size(), 0);
  return pageBidiOrder(text.data(), int(text.size()),
                       direction == BaseDirection::RightToLeft ? 1 : 0, levels.data(),
                       visual.data()) != 0;
}

bool addAtlasBytes(Page& page, const std::string& file, const uint8_t* data, size_t size,
                   std::string& error) {
  if (page.renderer.fonts().empty()) {
    error = "font atlas " + file + ": no built-in font to add it to";
    return false;
  }
  if (!page.renderer.fonts().addBytes(data, size, file, error)) return false;
  page.redraw = true;
  page.wake();
  return true;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void crossboard_atlas_arrived(int id, const uint8_t* data,
                                                              int size) {
  if (id < 0 || size_t(id) >= atlasAsks.size()) return;
  AtlasAsk& ask = atlasAsks[size_t(id)];
  std::string error;
  bool ok = false;
  if (size < 0) {
    error = "cannot fetch " + ask.file + " (not served, or offline before it was kept)";
    ask.fetched = false;  // asked again, it is fetched again
  } else if (ask.file.size() > 6 && ask.file.compare(ask.file.size() - 6, 6, ".words") == 0) {
    auto words = std::make_shared<WordShaper>();
    ok = words->load(data, size_t(size), ask.file, error);
    if (ok) {
      words->setBidi(pageBidi);
      wordsHere.emplace_back(ask.file, std::move(words));
    }
  } else if (running) {
    ok = addAtlasBytes(*running, ask.file, data, size_t(size), error);
  } else {
    FontAtlas check;
    ok = check.loadBytes(data, size_t(size), ask.file, error);
    if (ok)
      atlasesEarly.emplace_back(ask.file,
                                std::string(reinterpret_cast<const char*>(data), size_t(size)));
  }
  if (!ok && running) running->say("crossboard: " + error);
  if (auto done = std::exchange(ask.done, {})) done(ok, ok ? std::string() : error);
}

extern "C" EMSCRIPTEN_KEEPALIVE void crossboard_bidi_arrived() {
  if (auto done = std::exchange(bidiArrived, {})) done();
}

extern "C" EMSCRIPTEN_KEEPALIVE void crossboard_page_resized() {
  if (!running) return;
  running->refit = true;
  running->wake();
}

bool runPage(Engine& engine, const PageOptions& options, std::string& error) {
  if (running) {
    error = "the page is already running";
    return false;
  }
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.alpha = EM_FALSE;  // the board is opaque; the page behind it never shows through
  attrs.depth = EM_FALSE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_FALSE;  // shapes and text anti-alias themselves in the shader
  attrs.premultipliedAlpha = EM_TRUE;
  attrs.preserveDrawingBuffer = EM_FALSE;
  attrs.majorVersion = 1;
  attrs.minorVersion = 0;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = emscripten_webgl_create_context(kCanvas, &attrs);
  if (gl <= 0) {
    error = "this browser has WebGL switched off or cannot create a WebGL context";
    return false;
  }
  emscripten_webgl_make_context_current(gl);

  auto page = std::make_unique<Page>(engine, options);
  page->gl = gl;
  page->renderer.loadFont(engine.assetsDir());
  for (const auto& [file, bytes] : atlasesEarly) {
    std::string why;
    if (!addAtlasBytes(*page, file, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                       why))
      page->say("crossboard: " + why);
  }
  atlasesEarly.clear();
  if (!page->renderer.init(error)) {
    error = "cannot draw with this browser's WebGL: " + error;
    return false;
  }
  page->fit();
  Page* p = page.get();
  emscripten_set_touchstart_callback(kCanvas, p, EM_FALSE, onTouchStart);
  emscripten_set_touchend_callback(kCanvas, p, EM_FALSE, onTouchEnd);
  emscripten_set_touchcancel_callback(kCanvas, p, EM_FALSE, onTouchCancel);
  emscripten_set_touchmove_callback(kCanvas, p, EM_FALSE, onTouchMove);
  emscripten_set_click_callback(kCanvas, p, EM_FALSE, onClick);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, p, EM_FALSE, onKeyDown);
  emscripten_set_visibilitychange_callback(p, EM_FALSE, onVisibility);
  emscripten_set_webglcontextlost_callback(kCanvas, p, EM_FALSE, onContextLost);
  emscripten_set_webglcontextrestored_callback(kCanvas, p, EM_FALSE, onContextRestored);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, p, EM_FALSE, onResize);
  running = std::move(page);
  observeCanvas();
  // No main loop: main returns, the page lives on, and frames are asked for as they are needed.
  p->wake();
  return true;
}

std::optional<Engine::TapResult> tapPage(float x, float y) {
  if (!running) return std::nullopt;
  Page& page = *running;
  page.unlockAudio();
  page.clock.advance(page.engine, nowSeconds());
  const Engine::TapResult result = page.engine.tapAt(x, y);
  page.redraw = true;
  page.wake();
  return result;
}

namespace {

void fetchLanguageFile(const std::string& file,
                       std::function<void(bool ok, const std::string& error)> done);

}  // namespace

void addLanguageAtlas(const std::string& language,
                      std::function<void(bool ok, const std::string& error)> done) {
  fetchLanguageFile(atlasFileFor(language), std::move(done));
}

void addShapedWords(const std::string& language,
                    std::function<void(bool ok, const std::string& error)> done) {
  fetchLanguageFile("fonts/" + language + ".words", std::move(done));
}

std::shared_ptr<const WordShaper> shapedWords(const std::string& language) {
  return wordsFrom("fonts/" + language + ".words");
}

namespace {

void fetchLanguageFile(const std::string& file,
                       std::function<void(bool ok, const std::string& error)> done) {
  const bool here = file.empty() || wordsFrom(file) ||
                    (running && running->renderer.fonts().has(file)) ||
                    std::any_of(atlasesEarly.begin(), atlasesEarly.end(),
                                [&](const auto& early) { return early.first == file; });
  if (here) {
    if (done) done(true, "");
    return;
  }
  for (size_t id = 0; id < atlasAsks.size(); ++id) {
    AtlasAsk& ask = atlasAsks[id];
    if (ask.file != file) continue;
    if (ask.fetched) {  // on its way: the later caller is told too
      if (done) {
        auto before = std::move(ask.done);
        ask.done = [before = std::move(before), done = std::move(done)](bool ok,
                                                                        const std::string& e) {
          if (before) before(ok, e);
          done(ok, e);
        };
      }
      return;
    }
    ask.done = std::move(done);
    ask.fetched = true;
    pageFetchAtlas(int(id), file.c_str());
    return;
  }
  atlasAsks.push_back({file, std::move(done), true});
  pageFetchAtlas(int(atlasAsks.size() - 1), file.c_str());
}

}  // namespace

void callFromPage(const std::function<void()>& call) {
  if (!running) {
    call();
    return;
  }
  Page& page = *running;
  page.clock.advance(page.engine, nowSeconds());
  call();
  page.wake();  // drawn there if the call (or the time it caught up) changed the screen
}

}  // namespace plat
