// Streaming JSON writer.
#include "app/driver/json_out.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace driver {

namespace {

constexpr size_t kShortReal = 24;

// formatReal's text for a number under 10^12 in size (or not finite), written into buf; 0 for a
// larger one.
size_t shortReal(double v, char (&buf)[kShortReal]) {
  if (!std::isfinite(v)) {
    std::memcpy(buf, "null", 4);
    return 4;
  }
  const double thousandths = std::round(v * 1000.0);
  if (!(std::fabs(thousandths) < 1e15)) return 0;
  // Under 10^12 a double lies far closer than half a thousandth to the thousandths it was
  // rounded to, so "%.3f" prints exactly their digits: the whole number's, with a point put in.
  const int64_t n = int64_t(thousandths);  // -0.0 becomes 0: no "-0.0"
  char digits[kShortReal];
  char* const three = digits + 3;  // room for the zeros of a number under 1
  char* const end =
      std::to_chars(three, digits + sizeof digits, n < 0 ? 0 - uint64_t(n) : uint64_t(n)).ptr;
  char* const first = std::min(end - 4, three);  // a digit before the point at least
  std::fill(first, three, '0');
  char* p = buf;
  if (n < 0) *p++ = '-';
  p = std::copy(first, end - 3, p);
  *p++ = '.';
  p = std::copy(end - 3, end, p);
  while (p[-1] == '0' && p[-2] != '.') --p;
  return size_t(p - buf);
}

}  // namespace

std::string formatReal(double v) {
  char buf[kShortReal];
  if (const size_t n = shortReal(v, buf)) return std::string(buf, n);
  // A large number has hundreds of digits before the point: size the text to fit. Past about
  // 1e305 the scaling overflows; such a number has no fraction to round anyway.
  const double thousandths = std::round(v * 1000.0);
  const double r = std::isfinite(thousandths) ? thousandths / 1000.0 : v;
  const int n = std::snprintf(nullptr, 0, "%.3f", r);
  std::string s;
  s.resize(size_t(n) + 1);
  std::snprintf(s.data(), s.size(), "%.3f", r);
  s.resize(size_t(n));
  while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
  return s;
}

double formatRealValue(double v) {
  const double thousandths = std::round(v * 1000.0);
  // The text is the whole number of thousandths with a point put in: it reads back as the double
  // nearest that quotient, which is what dividing exact operands gives. int64_t drops a -0.0, as
  // the text does.
  if (std::fabs(thousandths) < 1e15) return double(int64_t(thousandths)) / 1000.0;
  return std::strtod(formatReal(v).c_str(), nullptr);
}

void JsonOut::clear() {
  used_ = 0;
  first_.clear();
  afterKey_ = false;
}

void JsonOut::clear(std::string room) {
  out_ = std::move(room);
  out_.resize(out_.capacity());
  clear();
}

std::string JsonOut::take() {
  out_.resize(used_);
  std::string text = std::move(out_);
  out_.clear();
  clear();
  return text;
}

// A board's dump is some 50 KB: a new writer takes room for one at once rather than doubling up to
// it, a copy of the text each time.
void JsonOut::grow(size_t n) {
  constexpr size_t kFirstRoom = size_t(64) << 10;
  out_.resize(std::max({out_.size() * 2, used_ + n + 256, kFirstRoom}));
}

void JsonOut::separate() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) put(", ");
    first_.back() = 0;
  }
}

JsonOut& JsonOut::beginObject() {
  separate();
  put('{');
  first_.push_back(1);
  return *this;
}
JsonOut& JsonOut::endObject() {
  put('}');
  first_.pop_back();
  return *this;
}
JsonOut& JsonOut::beginArray() {
  separate();
  put('[');
  first_.push_back(1);
  return *this;
}
JsonOut& JsonOut::endArray() {
  put(']');
  first_.pop_back();
  return *this;
}
JsonOut& JsonOut::key(std::string_view k) {
  separate();
  quote(k);
  put(": ");
  afterKey_ = true;
  return *this;
}
JsonOut& JsonOut::str(std::string_view s) {
  separate();
  quote(s);
  return *this;
}
void JsonOut::quote(std::string_view s) {
  put('"');
  // Plain characters go over in runs; a dump is mostly names and ids with nothing to escape.
  size_t run = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    put(s.substr(run, i - run));
    run = i + 1;
    switch (c) {
      case '"':
        put("\\\"");
        break;
      case '\\':
        put("\\\\");
        break;
      case '\n':
        put("\\n");
        break;
      case '\r':
        put("\\r");
        break;
      case '\t':
        put("\\t");
        break;
      default: {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        put(buf);
      }
    }
  }
  put(s.substr(run));
  put('"');
}
JsonOut& JsonOut::integer(int64_t v) {
  separate();
  char buf[24];
  const char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  put(std::string_view(buf, size_t(end - buf)));
  return *this;
}
JsonOut& JsonOut::real(double v) {
  separate();
  char buf[kShortReal];
  if (const size_t n = shortReal(v, buf))
    put(std::string_view(buf, n));
  else
    put(formatReal(v));
  return *this;
}
JsonOut& JsonOut::boolean(bool b) {
  separate();
  put(b ? "true" : "false");
  return *this;
}
JsonOut& JsonOut::null() {
  separate();
  put("null");
  return *this;
}

}  // namespace driver
