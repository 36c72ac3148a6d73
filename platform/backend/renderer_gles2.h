// Draws the current scene with OpenGL ES 2 / WebGL 1: one shader pair, one vertex batch,
// shapes as signed distances in the fragment shader (anti-aliased at any scale), SDF text.
// The header is GL-free; the caller owns the context and makes it current.
//
// How a Visual is drawn: outlines lie inside the shape's edge; Circle, Ring, Star and Die use
// the smaller side of the size; a Ring without a thickness gets a fifth of its radius; a Die's
// pips take textColour; marks are drawn dark on light fills and light on dark ones; text is
// centred in the size, broken into two lines when one is too wide and the size is tall enough
// for two, shrunk to its width when still longer, not rotated; Label draws text only. A Die in
// a Tumble shows changing faces until the motion ends; a Flash grows, fades and then vanishes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/font_atlas.h"
#include "platform/log.h"

namespace plat {

class Engine;

struct RenderStats {
  int objects = 0;  // shown objects drawn
  int quads = 0;    // shapes, marks, pips and glyphs
  int drawCalls = 0;
  int missingGlyphs = 0;  // code points no loaded atlas has, drawn as '?'
};

class Renderer {
 public:
  // `log` receives the one line about a missing font; empty: standard error.
  explicit Renderer(LogSink log = {});
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  static constexpr const char* kBaseAtlas = "fonts/base.atlas";
  // CPU side, once: the baked atlas kBaseAtlas in the assets folder, else `fallback` (the atlas
  // built into the program) after one log line when a file was there but is damaged. Without a
  // usable atlas everything but text is drawn, after one log line. Before init().
  void loadFont(const std::string& assetsDir, EmbeddedAtlas fallback = embeddedAtlas());
  // Or a given atlas file in place of all; false (and nothing changed) when it cannot be read or
  // is damaged.
  bool loadFontFile(const std::string& path, std::string& error);
  // An atlas looked up after those loaded (a language's own: atlasFileFor); drawn from the next
  // frame on. False (and nothing changed) as loadFontFile, or before any font is loaded.
  bool addFontFile(const std::string& path, std::string& error);
  Fonts& fonts();  // what is loaded; atlases added here are drawn from the next frame on
  const std::string& fontPath() const;  // the first atlas's

  // Where a window keeps the linked shader program between runs, in the driver's own binary
  // format (GL_OES_get_program_binary), and how to reach the GL calls for it. A run that finds
  // its program there compiles no GLSL at all; one that finds none, another driver's or a damaged
  // file compiles as usual. Unset (the page): compiled every time. Before init().
  struct ProgramCache {
    std::string path;
    void* (*getProc)(const char* name) = nullptr;
  };
  void setProgramCache(ProgramCache cache);
  // A marker beside the file (".loading-PID") stands while a cached program is handed to the
  // driver and until its first frame: a start that finds one of a process that is gone (it died
  // there, on a file that crashes the driver) drops the cache with one log line and compiles.
  // After the first frame: removes that marker, and writes the cache file if this run compiled
  // the program (it can wait until then).
  void saveProgramCache();
  bool programFromCache() const;  // the last init() took its program from the cache

  // GL objects for the current context. False with the driver's reason.
  bool init(std::string& error);
  // Frees the GL objects; after a lost context only forgets them. init() rebuilds everything.
  void release(bool contextLost = false);
  bool ready() const;

  // Brings the engine's layout up to date, then: background over the whole framebuffer, then the
  // scene's logical screen fitted and centred.
  void draw(Engine& engine, int fbWidth, int fbHeight);
  const RenderStats& stats() const;

 private:
  bool linkProgram(std::string& error);
  bool finishInit(std::string& error);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Reads the framebuffer as RGBA rows from the top down.
void readFramebuffer(int width, int height, std::vector<uint8_t>& rgba);

}  // namespace plat
