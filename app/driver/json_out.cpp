// Streaming JSON writer.
#include "app/driver/json_out.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace driver {

namespace {

constexpr size_t kShortReal = 24;
constexpr double kLargeThousandths = 8796093022208000.0;  // 2^43 * 1000

// "%.3f" of r, a finite double of at least 2^43 in size, worked out exactly: such a double has at
// most 9 binary places, so its fraction is a whole number of billionths, rounded here to
// thousandths half to even as the C library does; a whole double beyond 2^53 has all its digits
// written from a number in base 10^9.
std::string largeReal(double r) {
  int exponent = 0;
  const double m = std::frexp(std::fabs(r), &exponent);
  const uint64_t mantissa = uint64_t(std::ldexp(m, 53));  // |r| = mantissa * 2^shift, exactly
  const int shift = exponent - 53;
  std::string out = r < 0 ? "-" : "";
  char digits[24];
  if (shift < 0) {
    const uint64_t whole = mantissa >> -shift;
    const uint64_t billionths =
        (mantissa & ((uint64_t(1) << -shift) - 1)) * (1000000000u >> -shift);
    uint64_t q = billionths / 1000000, rest = billionths % 1000000;
    // Never up to a whole one: the largest fraction, 1 - 2^-9, rounds to 0.998.
    if (rest > 500000 || (rest == 500000 && (q & 1))) ++q;
    out.append(digits, std::to_chars(digits, digits + sizeof digits, whole).ptr);
    out += '.';
    out += {char('0' + q / 100), char('0' + q / 10 % 10), char('0' + q % 10)};
    while (out.back() == '0' && out[out.size() - 2] != '.') out.pop_back();
    return out;
  }
  std::vector<uint32_t> limbs = {uint32_t(mantissa % 1000000000),
                                 uint32_t(mantissa / 1000000000 % 1000000000),
                                 uint32_t(mantissa / 1000000000000000000)};
  for (int left = shift; left > 0;) {
    const int k = std::min(left, 32);
    left -= k;
    uint64_t carry = 0;
    for (uint32_t& limb : limbs) {
      const uint64_t x = (uint64_t(limb) << k) + carry;
      limb = uint32_t(x % 1000000000);
      carry = x / 1000000000;
    }
    while (carry) limbs.push_back(uint32_t(carry % 1000000000)), carry /= 1000000000;
  }
  while (limbs.size() > 1 && limbs.back() == 0) limbs.pop_back();
  out.append(digits, std::to_chars(digits, digits + sizeof digits, limbs.back()).ptr);
  for (size_t i = limbs.size() - 1; i-- > 0;) {
    char* const end = std::to_chars(digits, digits + sizeof digits, limbs[i]).ptr;
    out.append(size_t(9 - (end - digits)), '0').append(digits, end);
  }
  return out + ".0";
}

// formatReal's text for a number under 10^12 in size (or not finite), written into buf; 0 for a
// larger one.
size_t shortReal(double v, char (&buf)[kShortReal]) {
  if (!std::isfinite(v)) {
    std::memcpy(buf, "null", 4);
    return 4;
  }
  const double thousandths = std::round(v * 1000.0);
  if (!(std::fabs(thousandths) < kLargeThousandths)) return 0;
  // Under 2^43 a double lies closer than half a thousandth to the thousandths it was rounded to
  // (half its spacing is at most 2^-11), so "%.3f" prints exactly their digits: the whole
  // number's, with a point put in.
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
  // Past about 1e305 the scaling overflows; such a number has no fraction to round anyway.
  const double thousandths = std::round(v * 1000.0);
  return largeReal(std::isfinite(thousandths) ? thousandths / 1000.0 : v);
}

double formatRealValue(double v) {
  if (!std::isfinite(v)) return 0;  // its text, "null", reads as nothing
  const double thousandths = std::round(v * 1000.0);
  // The text is the whole number of thousandths with a point put in: it reads back as the double
  // nearest that quotient, which is what dividing exact operands gives. int64_t drops a -0.0, as
  // the text does.
  if (std::fabs(thousandths) < 1e15) return double(int64_t(thousandths)) / 1000.0;
  // Larger, the thousandths are still a whole double, and from 2^43 on the text lies within half
  // a thousandth of the quotient, under half its spacing: either way it reads back as the
  // quotient. Past the scaling's overflow the text is the number's own digits.
  return std::isfinite(thousandths) ? thousandths / 1000.0 : v;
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
        constexpr char kHex[] = "0123456789abcdef";
        const char buf[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15], 0};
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
