// Test support: an Xvfb display of a test's own, so that its windows, keys and clicks never meet
// those of tests running beside it.
#pragma once

#include <sys/types.h>

#include <string>

namespace wtest {

class PrivateDisplay {
 public:
  // Starts Xvfb on a free display number; without Xvfb, falls back on the shared display
  // (ensureDisplay).
  PrivateDisplay();
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // ":N", or empty with error() saying why there is none.
  const std::string& name() const { return name_; }
  const std::string& error() const { return error_; }
  // "DISPLAY=:N", for a child's environment.
  std::string env() const { return "DISPLAY=" + name_; }

 private:
  pid_t pid_ = -1;
  std::string name_, error_;
};

}  // namespace wtest
