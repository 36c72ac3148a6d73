// Test support for the window back end: X display, offscreen GL context, fixture scenes, pixels.
#include "window/support/display.h"

#define GLFW_INCLUDE_ES2
#include <GLFW/glfw3.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

// Gives the window tests something to draw on and ways to check what was drawn. GlContext first
// calls ensureDisplay, which starts one Xvfb per test process when DISPLAY is unset, then opens a
// hidden window and draws into a texture. FixtureAssets writes a one-scene folder to load from,
// and Pixels holds an image for colour and blob checks. Setup failures come back as strings, where
// empty means success, so callers check ok() or the returned text before going on.
extern char** environ;

namespace wtest {

namespace {

// The shared server's process, or 0 when this process started none.
pid_t xvfbPid = 0;

// Reaps the server after the signal, so no zombie is left, and zeroes the pid so a second call
// does nothing.
void stopXvfb() {
  if (xvfbPid > 0) {
    kill(xvfbPid, SIGTERM);
    waitpid(xvfbPid, nullptr, 0);
    xvfbPid = 0;
  }
}

std::string startXvfb() {
  std::string display;
  std::string error = spawnXvfb(xvfbPid, display);
  if (!error.empty()) return error;
  // Registered only after a successful start. DISPLAY goes into this process's environment, where
  // GLFW and child processes started later look for it.
  std::atexit(stopXvfb);
  setenv("DISPLAY", display.c_str(), 1);
  return {};
}

}  // namespace

std::string spawnXvfb(pid_t& pid, std::string& display) {
  int fds[2];
  if (pipe(fds) != 0) return "cannot make a pipe for Xvfb";
  // The child inherits the write end under the same descriptor number, so that number can be
  // passed as plain text to -displayfd.
  const std::string fd = std::to_string(fds[1]);
  std::vector<std::string> args{"Xvfb",         "-displayfd", fd,    "-screen", "0",
                                "1280x1024x24", "-nolisten",  "tcp", "-noreset"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to go: while it is open, the read below would never see
  // end of file if Xvfb died.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    pid = 0;
    return "no DISPLAY and Xvfb cannot start (scripts/install-deps.sh window installs xvfb)";
  }
  // Xvfb writes the display number it took to the pipe once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // One byte at a time, with up to 15 seconds of waiting for each. The bytes "99" and a newline
  // give number "99" and display ":99".
  char c = 0;
  while (poll(&p, 1, 15000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // Reached on a timeout or when Xvfb exits without writing. The child is killed and reaped before
  // pid returns to 0.
  if (number.empty()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = 0;
    return "Xvfb started but named no display";
  }
  display = ":" + number;
  return {};
}

std::string ensureDisplay() {
  static std::once_flag once;
  static std::string error;
  // The result is kept in a static, so later callers get the first outcome and a failed start is
  // not tried again.
  std::call_once(once, [] {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) error = startXvfb();
  });
  return error;
}

GlContext::GlContext(int width, int height) {
  error_ = ensureDisplay();
  if (!ok()) return;
  // A display server busy with many test processes at once can refuse a connection for a
  // moment; a few tries keep that from failing a test.
  bool up = false;
  // Stops at the first success; ten failures take about 3 seconds.
  for (int attempt = 0; attempt < 10 && !(up = glfwInit()); ++attempt)
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  if (!up) {
    error_ = "glfwInit failed (DISPLAY=" +
             std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") + ")";
    return;
  }
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  GLFWwindow* w = glfwCreateWindow(16, 16, "test", nullptr, nullptr);
  if (!w) {
    error_ = "no OpenGL ES 2 context";
    // The destructor returns early without a window, so GLFW must be shut down here.
    glfwTerminate();
    return;
  }
  window_ = w;
  glfwMakeContextCurrent(w);
  // Needs the context made current just above, since it makes GL calls.
  resize(width, height);
}

// Replaces the texture and framebuffer and leaves the new framebuffer bound. On the first call
// both ids are 0, so nothing is deleted.
void GlContext::resize(int width, int height) {
  width_ = width;
  height_ = height;
  if (texture_) glDeleteTextures(1, &texture_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Only level 0 exists, while the default minifying filter expects mipmaps and would make the
  // texture incomplete for sampling.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    error_ = "offscreen framebuffer incomplete";
}

GlContext::~GlContext() {
  if (!window_) return;
  if (texture_) glDeleteTextures(1, &texture_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  glfwDestroyWindow(static_cast<GLFWwindow*>(window_));
  glfwTerminate();
}

// The objects and screen arguments are pasted in as raw JSON, while the background is put in
// quotes. If no folder can be made, dir() stays empty.
FixtureAssets::FixtureAssets(const std::string& objectsJson, const std::string& screen,
                             const std::string& background) {
  std::string pattern = (std::filesystem::temp_directory_path() / "crossboard-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return;
  dir_ = pattern;
  std::filesystem::create_directories(dir_ + "/scenes");
  std::ofstream(dir_ + "/scenes/index.json")
      << R"({"scenes": [{"name": "Fixture", "file": "fixture.json"}]})";
  std::ofstream(dir_ + "/scenes/fixture.json")
      << R"({"scene": "Fixture", "screen": )" << screen << R"(, "background": ")" << background
      << R"(", "objects": )" << objectsJson << "}";
}

FixtureAssets::~FixtureAssets() {
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

// Rows are packed with four bytes a pixel: in an image 10 wide, (3, 2) starts at byte (2 * 10 + 3)
// * 4 = 92. Outside the image the result is all zeros, which darkBlobs takes as dark for any
// positive threshold.
Rgba Pixels::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return {};
  const uint8_t* p = data_.data() + (size_t(y) * size_t(w_) + size_t(x)) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Scans the rectangle, x1 and y1 excluded, and flood-fills from each dark pixel not yet seen, so
// each fill is one blob. The seen map is indexed from the rectangle's corner, not the image's.
int Pixels::darkBlobs(int x0, int y0, int x1, int y1, int threshold) const {
  const int w = x1 - x0, h = y1 - y0;
  std::vector<uint8_t> seen(size_t(w) * size_t(h), 0);
  const auto dark = [&](int x, int y) {
    const Rgba c = at(x, y);
    return c.r < threshold && c.g < threshold && c.b < threshold;
  };
  int blobs = 0;
  std::vector<std::pair<int, int>> stack;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      if (seen[size_t(y - y0) * size_t(w) + size_t(x - x0)] || !dark(x, y)) continue;
      ++blobs;
      stack.push_back({x, y});
      seen[size_t(y - y0) * size_t(w) + size_t(x - x0)] = 1;
      while (!stack.empty()) {
        auto [cx, cy] = stack.back();
        stack.pop_back();
        const int nx[4] = {cx + 1, cx - 1, cx, cx}, ny[4] = {cy, cy, cy + 1, cy - 1};
        for (int k = 0; k < 4; ++k) {
          // The fill stays inside the rectangle, so two dark parts that join only outside it count
          // as two blobs.
          if (nx[k] < x0 || ny[k] < y0 || nx[k] >= x1 || ny[k] >= y1) continue;
          uint8_t& s = seen[size_t(ny[k] - y0) * size_t(w) + size_t(nx[k] - x0)];
          if (s || !dark(nx[k], ny[k])) continue;
          // Marked when pushed rather than when popped, so a pixel enters the stack only once.
          s = 1;
          stack.push_back({nx[k], ny[k]});
        }
      }
    }
  return blobs;
}

Pixels readPng(const std::string& path) {
  int w = 0, h = 0, n = 0;
  // Asking for 4 channels makes the buffer w * h * 4 bytes whatever the file holds; n only
  // receives the file's own count.
  unsigned char* d = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!d) return {0, 0, {}};
  std::vector<uint8_t> rgba(d, d + size_t(w) * size_t(h) * 4);
  stbi_image_free(d);
  return {w, h, std::move(rgba)};
}

// Alpha is not compared. With tolerance 8, a channel of 108 matches 100 and 109 does not.
bool near(Rgba got, Rgba want, int tolerance) {
  const auto close = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
  return close(got.r, want.r) && close(got.g, want.g) && close(got.b, want.b);
}

std::string describe(Rgba c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

}  // namespace wtest
