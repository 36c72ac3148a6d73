// Test support: a private Xvfb per test, named through -displayfd so that no number is guessed.
#include "window/support/private_display.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "window/support/display.h"

namespace wtest {

PrivateDisplay::PrivateDisplay() {
  if (spawnXvfb(pid_, name_).empty()) return;
  pid_ = -1;
  // No Xvfb of our own: share the display the other window tests use.
  error_ = ensureDisplay();
  if (error_.empty()) name_ = std::getenv("DISPLAY");
}

PrivateDisplay::~PrivateDisplay() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace wtest
