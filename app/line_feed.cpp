// The reading thread fills a buffer of whole lines; the window's loop takes what is there.
#include "app/line_feed.h"

#include <thread>

namespace app {

struct LineFeed::Shared {
  mutable std::mutex lock;
  std::string lines;  // whole lines only, until the source ended
  bool ended = false;
};

LineFeed::LineFeed(std::streambuf* source, std::function<void()> wake, std::shared_ptr<void> owner)
    : shared_(std::make_shared<Shared>()) {
  // Detached: a pipe that never ends keeps it blocked in its read until the program ends; it
  // holds the buffer and the source's owner, never this object.
  std::thread([source, wake = std::move(wake), shared = shared_, owner = std::move(owner)] {
    std::string partial;
    for (;;) {
      const int c = source->sbumpc();
      const bool end = c == traits_type::eof();
      if (!end) partial += char(c);
      if (!end && c != '\n') continue;
      {
        std::lock_guard<std::mutex> g(shared->lock);
        shared->lines += partial;
        shared->ended = end;
      }
      partial.clear();
      if (wake) wake();
      if (end) return;
    }
  }).detach();
}

LineFeed::~LineFeed() = default;

bool LineFeed::lineReady() const {
  std::lock_guard<std::mutex> g(shared_->lock);
  return !shared_->lines.empty() || gptr() < egptr();
}

bool LineFeed::finished() const {
  std::lock_guard<std::mutex> g(shared_->lock);
  return shared_->ended && shared_->lines.empty() && gptr() == egptr();
}

LineFeed::int_type LineFeed::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  {
    std::lock_guard<std::mutex> g(shared_->lock);
    taken_.swap(shared_->lines);
    shared_->lines.clear();
  }
  if (taken_.empty()) return traits_type::eof();
  setg(taken_.data(), taken_.data(), taken_.data() + taken_.size());
  return traits_type::to_int_type(*gptr());
}

}  // namespace app
