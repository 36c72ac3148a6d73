// A streaming JSON writer with keys in the order written and numbers to at most 3 decimals.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace driver {

class JsonOut {
 public:
  // Starts a new text, keeping the room the last one took.
  void clear();
  // Starts a new text in `room`, a text taken earlier and handed back for its allocation.
  void clear(std::string room);
  // Hands the text over; the writer keeps no room.
  std::string take();
  JsonOut& beginObject();
  JsonOut& endObject();
  JsonOut& beginArray();
  JsonOut& endArray();
  JsonOut& key(std::string_view k);
  JsonOut& str(std::string_view s);
  JsonOut& integer(int64_t v);
  JsonOut& real(double v);  // always shows a decimal point: 1.0, 12.3, 0.125
  JsonOut& boolean(bool b);
  JsonOut& null();
  std::string_view view() const { return {out_.data(), used_}; }
  std::string text() const { return std::string(view()); }

 private:
  // The text is written at `used_` into a string kept longer than the text, so that most writes
  // are a few stores rather than a call that checks and grows the string.
  char* room(size_t n) {
    if (out_.size() - used_ < n) grow(n);
    char* at = out_.data() + used_;
    used_ += n;
    return at;
  }
  void put(char c) { *room(1) = c; }
  void put(std::string_view s) {
    if (!s.empty()) std::memcpy(room(s.size()), s.data(), s.size());
  }
  void grow(size_t n);
  void separate();
  void quote(std::string_view s);
  std::string out_;
  size_t used_ = 0;
  std::string first_;  // per open object or array: 1 until its first item
  bool afterKey_ = false;
};

std::string formatReal(double v);
// The number formatReal's text reads back as (0 for a number not finite), bit for bit what
// parsing the text gives, without writing it.
double formatRealValue(double v);

}  // namespace driver
