// A script read through a pipe or a FIFO in a window: a thread of its own waits for its lines, so
// the window's loop never blocks on a line that has not come (keys and clicks go on meanwhile).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <streambuf>
#include <string>

namespace app {

class LineFeed : public std::streambuf {
 public:
  // Reads from source until its end; wake is called (from the reading thread) after each line.
  // The thread keeps `owner` (what holds source) alive as long as it may read.
  LineFeed(std::streambuf* source, std::function<void()> wake,
           std::shared_ptr<void> owner = nullptr);
  ~LineFeed() override;
  LineFeed(const LineFeed&) = delete;
  LineFeed& operator=(const LineFeed&) = delete;

  // A whole line (or the last, unended, once the source ended) is there to read.
  bool lineReady() const;
  // The source ended and everything it gave was read.
  bool finished() const;

 protected:
  int_type underflow() override;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::string taken_;  // the get area: lines moved out of shared_
};

}  // namespace app
