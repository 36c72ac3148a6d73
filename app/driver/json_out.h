// A streaming JSON writer with keys in the order written and numbers to at most 3 decimals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace driver {

class JsonOut {
 public:
  JsonOut() = default;
  // Writes into `room`'s storage (emptied first), so a writer made per text need not grow anew.
  explicit JsonOut(std::string room) : out_(std::move(room)) { out_.clear(); }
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
  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void separate();
  void quote(std::string_view s);
  std::string out_;
  std::string first_;  // per open object or array: 1 until its first item
  bool afterKey_ = false;
};

std::string formatReal(double v);
// formatReal's text, added to the end of out.
void appendReal(std::string& out, double v);

}  // namespace driver
