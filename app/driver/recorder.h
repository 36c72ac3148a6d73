// Writes the match being played as a driver script, a line at a time, so a crash loses nothing.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace plat {
class Engine;
}

namespace app {

class Recorder {
 public:
  Recorder(plat::Engine& engine, const std::string& file);
  ~Recorder();
  bool ok() const { return bool(out_); }

 private:
  void line(const std::string& text);
  plat::Engine& engine_;
  std::ofstream out_;
  int64_t nextFrame_ = 0;  // the frame a replay stands at after the last line written
};

}  // namespace app
