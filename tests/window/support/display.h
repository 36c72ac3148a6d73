// Test support for the window back end: an X display (a private Xvfb when none is set), an
// offscreen GL ES 2 context, engines made from fixture scenes, and pixel helpers.
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace wtest {

// Makes sure DISPLAY names a running X server; empty on success, else why not.
std::string ensureDisplay();

// Starts an Xvfb on a display number it picks itself; empty on success (pid and ":N" set),
// else why not (pid 0).
std::string spawnXvfb(pid_t& pid, std::string& display);

// A hidden GLFW window with an ES 2 context, rendering into an RGBA texture of the given size.
class GlContext {
 public:
  GlContext(int width, int height);
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // Rebinds the offscreen target (after the renderer or a resize).
  void resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void* window_ = nullptr;
  unsigned fbo_ = 0, texture_ = 0;
  int width_ = 0, height_ = 0;
  std::string error_;
};

// An assets folder holding one scene, "Fixture", made from the given objects JSON array.
class FixtureAssets {
 public:
  explicit FixtureAssets(const std::string& objectsJson, const std::string& screen = "[200, 400]",
                         const std::string& background = "#102030");
  ~FixtureAssets();
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

class Pixels {
 public:
  Pixels(int w, int h, std::vector<uint8_t> rgba) : w_(w), h_(h), data_(std::move(rgba)) {}
  Rgba at(int x, int y) const;
  int width() const { return w_; }
  int height() const { return h_; }
  // Dark blobs (all channels below `threshold`) inside a rectangle, 4-connected.
  int darkBlobs(int x0, int y0, int x1, int y1, int threshold) const;

 private:
  int w_, h_;
  std::vector<uint8_t> data_;
};

// A PNG file's pixels; 0 x 0 when it cannot be read.
Pixels readPng(const std::string& path);

// Close enough: each channel within `tolerance`.
bool near(Rgba got, Rgba want, int tolerance = 8);
std::string describe(Rgba c);

}  // namespace wtest
