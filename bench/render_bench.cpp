// Renderer costs for the real board: one frame drawn while a token moves, in a hidden GLFW window
// with an OpenGL ES 2 context (under Xvfb that is Mesa's llvmpipe, so rasterising is CPU time
// too). Without a display each benchmark says so and is skipped.
#define GLFW_INCLUDE_ES2
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/backend/renderer_gles2.h"
#include "walking_board.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;  // the desktop window's default size

// A hidden window, current, with the board loaded and a renderer ready; `error` says why not.
struct Rig {
  GLFWwindow* window = nullptr;
  std::unique_ptr<bench::WalkingBoard> board;
  std::unique_ptr<plat::Renderer> renderer;
  std::string error;

  Rig() {
    if (!glfwInit()) {
      error = "no display (GLFW cannot start); run under Xvfb";
      return;
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    window = glfwCreateWindow(kWidth, kHeight, "render bench", nullptr, nullptr);
    if (!window) {
      glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
      window = glfwCreateWindow(kWidth, kHeight, "render bench", nullptr, nullptr);
    }
    if (!window) {
      error = "no OpenGL ES 2 context";
      return;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);
    try {
      board = std::make_unique<bench::WalkingBoard>();
    } catch (const std::exception& e) {
      error = e.what();
      return;
    }
    renderer = std::make_unique<plat::Renderer>([](const std::string&) {});
    renderer->loadFont(CROSSBOARD_ASSETS_DIR);
    if (!renderer->init(error)) return;
    error.clear();
  }
  ~Rig() {
    renderer.reset();
    board.reset();
    if (window) glfwDestroyWindow(window);
    glfwTerminate();
  }

  // Keeps a token walking, so every frame draws a changed board.
  void advance(size_t& from) { board->walk(from); }
};

// One rig for the whole run: GLFW and Mesa do not always start again after a terminate.
Rig& rig() {
  static Rig r;
  return r;
}

// Drawing one animated frame and waiting for the GPU (llvmpipe) to finish it: the frame's whole
// cost. Real time is the figure; with LP_NUM_THREADS=0 llvmpipe rasterises on this thread, so CPU
// time covers it too.
void BM_RenderFrameFinished(benchmark::State& state) {
  Rig& r = rig();
  if (!r.error.empty()) {
    state.SkipWithError(r.error.c_str());
    return;
  }
  size_t from = 0;
  for (auto _ : state) {
    state.PauseTiming();
    r.advance(from);
    state.ResumeTiming();
    r.renderer->draw(*r.board->engine, kWidth, kHeight);
    glFinish();
  }
  state.counters["quads"] = r.renderer->stats().quads;
  state.counters["draw_calls"] = r.renderer->stats().drawCalls;
}
BENCHMARK(BM_RenderFrameFinished)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The renderer's own CPU side: building the vertex batch and issuing it, without waiting for the
// rasteriser (with llvmpipe's worker threads; single-threaded, the flush rasterises here too).
void BM_RenderFrameSubmit(benchmark::State& state) {
  Rig& r = rig();
  if (!r.error.empty()) {
    state.SkipWithError(r.error.c_str());
    return;
  }
  size_t from = 0;
  for (auto _ : state) {
    state.PauseTiming();
    r.advance(from);
    glFinish();  // the previous frame's rasterising is not this frame's submission
    state.ResumeTiming();
    r.renderer->draw(*r.board->engine, kWidth, kHeight);
    glFlush();
  }
}
BENCHMARK(BM_RenderFrameSubmit)->Unit(benchmark::kMicrosecond);

}  // namespace
