// Streaming JSON writer.
#include "app/driver/json_out.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace driver {

std::string formatReal(double v) {
  if (!std::isfinite(v)) return "null";
  const double thousandths = std::round(v * 1000.0);
  // Past about 1e305 the scaling overflows; such a number has no fraction to round anyway.
  double r = std::isfinite(thousandths) ? thousandths / 1000.0 : v;
  if (r == 0) r = 0;  // no "-0.0"
  std::string s;
  if (std::fabs(thousandths) < 1e15) {
    // Under 10^12 a double lies far closer than half a thousandth to the thousandths it was
    // rounded to, so "%.3f" prints exactly their digits: write them without the C formatter.
    const int64_t n = int64_t(thousandths);
    const uint64_t u = n < 0 ? uint64_t(-n) : uint64_t(n);
    char frac[4] = {char('0' + u % 1000 / 100), char('0' + u % 100 / 10), char('0' + u % 10), 0};
    s = (n < 0 ? "-" : "") + std::to_string(u / 1000) + "." + frac;
  } else {
    // A large number has hundreds of digits before the point: size the text to fit.
    const int n = std::snprintf(nullptr, 0, "%.3f", r);
    s.resize(size_t(n) + 1);
    std::snprintf(s.data(), s.size(), "%.3f", r);
    s.resize(size_t(n));
  }
  while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
  return s;
}

void JsonOut::separate() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) out_ += ", ";
    first_.back() = false;
  }
}

JsonOut& JsonOut::beginObject() {
  separate();
  out_ += '{';
  first_.push_back(true);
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
  first_.push_back(true);
  return *this;
}
JsonOut& JsonOut::endArray() {
  out_ += ']';
  first_.pop_back();
  return *this;
}
JsonOut& JsonOut::key(const std::string& k) {
  separate();
  quote(k);
  out_ += ": ";
  afterKey_ = true;
  return *this;
}
JsonOut& JsonOut::str(const std::string& s) {
  separate();
  quote(s);
  return *this;
}
void JsonOut::quote(const std::string& s) {
  out_ += '"';
  for (unsigned char c : s) {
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
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out_ += buf;
        } else {
          out_ += char(c);
        }
    }
  }
  out_ += '"';
}
JsonOut& JsonOut::integer(int64_t v) {
  separate();
  out_ += std::to_string(v);
  return *this;
}
JsonOut& JsonOut::real(double v) {
  separate();
  out_ += formatReal(v);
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
