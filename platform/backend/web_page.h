// The browser page: WebGL 1 on the page's #canvas, animation frames on demand, taps by touch and
// mouse, keys, locked audio and lost WebGL contexts.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/input.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace plat {

class WordShaper;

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

// Creates the WebGL context and asks for the first frame; returns at once. The browser then runs
// a frame whenever one was asked for (input, a resize, something moving) or a routine is due. The
// engine and the options must live as long as the page. False with a reason a player can read when
// the page cannot draw.
bool runPage(Engine& engine, const PageOptions& options, std::string& error);

// A tap at a logical point, delivered as a finger's release there is: audio unlocked, game time
// brought up to now, through the hit test. Nothing before the page runs.
std::optional<Engine::TapResult> tapPage(float x, float y);

// The glyphs `language` needs beside the built-in ones (atlasFileFor): fetched once from the
// page's folder (the service worker keeps them for offline play), then drawn from the next frame
// on. `done(true, "")` once they can be drawn (at once when the language needs none or they are
// here); `done(false, why)` when they cannot be fetched or read (its text then draws '?' for what
// is missing). Before the page runs too: added as it starts.
void addLanguageAtlas(const std::string& language,
                      std::function<void(bool ok, const std::string& error)> done = {});
// A shaped language's words (fonts/LANG.words, shaped at build time), fetched and kept as its
// atlas is; shapedWords(language) once `done(true, "")`, else nullptr.
void addShapedWords(const std::string& language,
                    std::function<void(bool ok, const std::string& error)> done);
std::shared_ptr<const WordShaper> shapedWords(const std::string& language);

// Anything else the page's script asks of the game: game time brought up to now first, and a
// frame asked for after, which draws whatever the call changed.
void callFromPage(const std::function<void()>& call);

}  // namespace plat
