/* A bare GLFW window with an OpenGL ES 2 context that only clears the screen each frame and
 * sleeps until an event asks for the next: the floor for start-up, memory and idle CPU that
 * bench/measure.sh compares the game's window against.
 * CROSSBOARD_EXIT_AFTER_FIRST_FRAME=1 ends it right after the first frame, like the game.
 * Usage: bare_window [WIDTHxHEIGHT]   (default 540x960, the game's default window) */
#define GLFW_INCLUDE_ES2
#include <GLFW/glfw3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static GLFWwindow* open_window(int egl, int width, int height) {
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  if (egl) glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
  glfwWindowHint(GLFW_DEPTH_BITS, 0);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  return glfwCreateWindow(width, height, "bare window", NULL, NULL);
}

int main(int argc, char** argv) {
  const char* first = getenv("CROSSBOARD_EXIT_AFTER_FIRST_FRAME");
  const int exit_after_first = first && strcmp(first, "1") == 0;
  int width = 540, height = 960;
  if (argc > 1 && (sscanf(argv[1], "%dx%d", &width, &height) != 2 || width < 1 || height < 1)) {
    fprintf(stderr, "bare_window: expected WIDTHxHEIGHT, got '%s'\n", argv[1]);
    return 2;
  }
  if (!glfwInit()) {
    fprintf(stderr, "bare_window: no display available (GLFW cannot start)\n");
    return 1;
  }
  GLFWwindow* window = open_window(0, width, height);
  if (!window) window = open_window(1, width, height);
  if (!window) {
    fprintf(stderr, "bare_window: no OpenGL ES 2 context\n");
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);
  while (!glfwWindowShouldClose(window)) {
    glClearColor(30 / 255.0f, 30 / 255.0f, 40 / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(window);
    if (exit_after_first) break;
    glfwWaitEvents();
  }
  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}
