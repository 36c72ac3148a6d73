// Streaming JSON writer.
#include "app/driver/json_out.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace driver {

void appendReal(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  const double thousandths = std::round(v * 1000.0);
  // Past about 1e305 the scaling overflows; such a number has no fraction to round anyway.
  double r = std::isfinite(thousandths) ? thousandths / 1000.0 : v;
  if (r == 0) r = 0;  // no "-0.0"
  const size_t from = out.size();
  if (std::fabs(thousandths) < 1e15) {
    // Under 10^12 a double lies far closer than half a thousandth to the thousandths it was
    // rounded to, so "%.3f" prints exactly their digits: write them without the C formatter.
    const int64_t n = int64_t(thousandths);
    uint64_t u = n < 0 ? uint64_t(-n) : uint64_t(n);
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    for (int i = 0; i < 3; ++i, u /= 10) *--p = char('0' + u % 10);
    *--p = '.';
    do {
      *--p = char('0' + u % 10);
      u /= 10;
    } while (u > 0);
    if (n < 0) *--p = '-';
    out.append(p, size_t(end - p));
  } else {
    // A large number has hundreds of digits before the point: size the text to fit.
    const int n = std::snprintf(nullptr, 0, "%.3f", r);
    out.resize(from + size_t(n) + 1);
    std::snprintf(out.data() + from, size_t(n) + 1, "%.3f", r);
    out.resize(from + size_t(n));
  }
  while (out.size() > from + 1 && out.back() == '0' && out[out.size() - 2] != '.') out.pop_back();
}

std::string formatReal(double v) {
  std::string s;
  appendReal(s, v);
  return s;
}

void JsonOut::separate() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) out_ += ", ";
    first_.back() = 0;
  }
}

JsonOut& JsonOut::beginObject() {
  separate();
  out_ += '{';
  first_.push_back(1);
  return *this;
}
JsonOut& JsonOut::endObject() {
  out_ += '}';
  first_.pop_back();
  return *this;
}
JsonOut& JsonOut::beginArray() {
  separate();
  out_ += '[';
  first_.push_back(1);
  return *this;
}
JsonOut& JsonOut::endArray() {
  out_ += ']';
  first_.pop_back();
  return *this;
}
JsonOut& JsonOut::key(std::string_view k) {
  separate();
  quote(k);
  out_ += ": ";
  afterKey_ = true;
  return *this;
}
JsonOut& JsonOut::str(std::string_view s) {
  separate();
  quote(s);
  return *this;
}
void JsonOut::quote(std::string_view s) {
  out_ += '"';
  // Plain characters go over in runs; a dump is mostly names and ids with nothing to escape.
  size_t run = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out_.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\r':
        out_ += "\\r";
        break;
      case '\t':
        out_ += "\\t";
        break;
      default: {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out_ += buf;
      }
    }
  }
  out_.append(s.data() + run, s.size() - run);
  out_ += '"';
}
JsonOut& JsonOut::integer(int64_t v) {
  separate();
  out_ += std::to_string(v);
  return *this;
}
JsonOut& JsonOut::real(double v) {
  separate();
  appendReal(out_, v);
  return *this;
}
JsonOut& JsonOut::boolean(bool b) {
  separate();
  out_ += b ? "true" : "false";
  return *this;
}
JsonOut& JsonOut::null() {
  separate();
  out_ += "null";
  return *this;
}

}  // namespace driver
