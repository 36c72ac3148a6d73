// A streaming JSON writer with keys in the order written and numbers to at most 3 decimals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace driver {

class JsonOut {
 public:
  // `expected`: room for a text about this long, so a large one is not copied as it grows.
  explicit JsonOut(size_t expected = 0) { out_.reserve(expected); }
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
