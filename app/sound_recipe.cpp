// gen_sounds.py's recipe in C++: the same operations in the same order, so the same doubles, and
// Python's rounding (half to even), so the same samples.
#include "app/sound_recipe.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>

namespace app {

namespace {

// Synthesises six short sounds as buffers of doubles and turns each into a complete WAV file in
// memory. A recipe shapes pitched sound with tone(), adds noise where it needs some, and layers
// parts with mix(). encode() then fades the result, levels it to a common loudness and writes
// 16-bit samples behind a header. Recipes share no state: each one that uses noise seeds its own
// generator.
constexpr int kRate = 22050;
constexpr size_t kBlock = 220;
constexpr double kGate = 0.01;
constexpr double kLoudness = 0.11220184543019636;
constexpr double kPi = std::numbers::pi;

using Buffer = std::vector<double>;
using Harmonics = std::vector<std::pair<double, double>>;

// Python's round(): to nearest, halves to even (the default floating-point rounding mode).
long roundEven(double v) { return long(std::nearbyint(v)); }
size_t samples(double seconds) { return size_t(roundEven(seconds * kRate)); }

// xorshift32, as the recipe's Noise class.
struct Noise {
  // Never zero: xorshift would stay at zero for good, so a zero seed becomes 1. That also keeps
  // next() strictly between -1 and 1.
  uint32_t s;
  explicit Noise(uint32_t seed) : s(seed ? seed : 1) {}
  double next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return double(s) / 2147483648.0 - 1.0;
  }
};

// Ramps both ends linearly from zero, in place. The ramp is capped at half the buffer so the two
// never overlap; 3 ms is 66 samples.
Buffer& fade(Buffer& buf, double ms = 3.0) {
  const size_t n = std::min(samples(ms / 1000.0), buf.size() / 2);
  for (size_t i = 0; i < n; ++i) {
    const double g = double(i) / double(n);
    buf[i] *= g;
    buf[buf.size() - 1 - i] *= g;
  }
  return buf;
}

Buffer tone(const std::function<double(double)>& freqAt, double seconds,
            const std::function<double(double)>& env, const Harmonics& harmonics) {
  Buffer out;
  double phase = 0.0;
  const size_t n = samples(seconds);
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    // Phase is accumulated, not computed as frequency times t, so a gliding pitch stays
    // continuous.
    phase += 2 * kPi * freqAt(t) / kRate;
    double v = 0;
    for (const auto& [h, a] : harmonics) v += a * std::sin(h * phase);
    out.push_back(v * env(t));
  }
  return out;
}

// Adds src into dst from the given second, first padding dst with silence if it is too short;
// overlapping parts sum.
void mix(Buffer& dst, const Buffer& src, double at) {
  const size_t start = samples(at);
  if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0);
  for (size_t i = 0; i < src.size(); ++i) dst[start + i] += src[i];
}

Buffer click() {
  Noise n(11);
  Buffer buf = tone([](double) { return 2400.0; }, 0.06,
                    [](double t) { return std::exp(-t * 120); }, {{1, 1.0}, {2, 0.25}});
  const size_t tick = samples(0.004);
  for (size_t i = 0; i < tick; ++i) buf[i] += 0.3 * n.next() * (1 - double(i) / double(tick));
  return buf;
}

Buffer dismissal() {
  const double dur = 0.35;
  // The pitch falls by equal ratios: 740 Hz at the start, about 355 halfway, towards 170. t stays
  // below dur, which keeps the base of the fractional power positive.
  return tone([&](double t) { return 740.0 * std::pow(170.0 / 740.0, t / dur); }, dur,
              [&](double t) { return std::min(1.0, t / 0.01) * std::pow(1 - t / dur, 0.7); },
              {{1, 1.0}, {3, 0.22}, {5, 0.08}});
}

Buffer dice() {
  Noise n(20240601);
  Buffer buf(samples(0.4), 0.0);
  double at = 0.0;
  for (int k = 0; k < 10; ++k) {
    // All draws come from one generator, so their order is part of the sound: length, pitch, one
    // per sample, then the gap. Moving one changes everything after it.
    const double length = 0.018 + 0.014 * (n.next() + 1) / 2;
    const double body = 900.0 + 700.0 * (n.next() + 1) / 2;
    Buffer knock;
    double low = 0.0;
    const size_t len = samples(length);
    for (size_t i = 0; i < len; ++i) {
      const double t = double(i) / kRate;
      // A one-pole low-pass: each step moves 45% of the way to the new noise value, dulling the
      // hiss.
      low += 0.45 * (n.next() - low);
      const double ring = std::sin(2 * kPi * body * t);
      knock.push_back((0.7 * low + 0.5 * ring) * std::exp(-t * 150));
    }
    const double gain = 1.0 - 0.07 * k;
    for (double& v : knock) v *= gain;
    mix(buf, knock, at);
    at += 0.022 + 0.024 * (n.next() + 1) / 2;
  }
  // Late knocks can run past 0.4 s and make mix() grow the buffer; the tail is cut here.
  buf.resize(std::min(buf.size(), samples(0.4)));
  return buf;
}

Buffer win() {
  const double notes[] = {523.25, 659.25, 783.99, 1046.5};
  Buffer buf;
  for (int k = 0; k < 4; ++k) {
    const bool last = k == 3;
    const double f = notes[k], dur = last ? 0.42 : 0.2, decay = last ? 5.0 : 9.0;
    Buffer note =
        tone([f](double) { return f; }, dur,
             [decay](double t) { return std::min(1.0, t / 0.008) * std::exp(-t * decay); },
             {{1, 1.0}, {2, 0.3}, {3, 0.1}});
    // Notes start 0.15 s apart but last at least 0.2 s, so they overlap. Each is faded first,
    // since its envelope has not reached zero when it stops.
    mix(buf, fade(note, 6.0), 0.15 * k);
  }
  buf.resize(std::min(buf.size(), samples(0.88)));
  return buf;
}

Buffer safehouse() {
  return tone([](double) { return 1318.5; }, 0.4,
              [](double t) { return std::min(1.0, t / 0.012) * std::exp(-t * 9); },
              {{1, 1.0}, {1.5, 0.35}, {2.76, 0.12}});
}

Buffer token() {
  const double dur = 0.12;
  return tone([](double t) { return 300.0 + 600.0 * std::exp(-t * 40); }, dur,
              [](double t) { return std::min(1.0, t / 0.003) * std::exp(-t * 30); },
              {{1, 1.0}, {2, 0.15}});
}

// Low byte first, as WAV requires: 22050 in four bytes is 22 56 00 00 in hex.
void le(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Mean power of the blocks with at least 1% of the loudest block's power, so silence and long
// tails don't make a clip count as quiet. The loudest block always passes, so count is at least 1;
// the buffer must not be empty.
double soundingPower(const Buffer& buf) {
  std::vector<double> powers;
  for (size_t start = 0; start < buf.size(); start += kBlock) {
    const size_t end = std::min(buf.size(), start + kBlock);
    double acc = 0.0;
    for (size_t i = start; i < end; ++i) acc += buf[i] * buf[i];
    powers.push_back(acc / double(end - start));
  }
  const double top = *std::max_element(powers.begin(), powers.end());
  double acc = 0.0;
  int count = 0;
  for (double p : powers) {
    if (p >= top * kGate) {
      acc += p;
      ++count;
    }
  }
  return acc / count;
}

// normalise(fade(buf)) as 16-bit samples in the header Python's wave module writes.
std::vector<uint8_t> encode(Buffer buf) {
  fade(buf);
  const double power = soundingPower(buf);
  // Power goes with the square of amplitude, hence the root; a silent clip gets gain 0 instead of
  // a division by zero.
  const double gain = power > 0 ? kLoudness / std::sqrt(power) : 0.0;
  const auto dataBytes = uint32_t(buf.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  for (char c : std::string("RIFF")) out.push_back(uint8_t(c));
  // The size field leaves out its own four bytes and the tag before it: 44 - 8 = 36, plus the
  // data.
  le(out, 36 + dataBytes, 4);
  for (char c : std::string("WAVEfmt ")) out.push_back(uint8_t(c));
  le(out, 16, 4);
  le(out, 1, 2);  // PCM
  le(out, 1, 2);  // mono
  le(out, kRate, 4);
  le(out, kRate * 2, 4);
  le(out, 2, 2);
  le(out, 16, 2);
  for (char c : std::string("data")) out.push_back(uint8_t(c));
  le(out, dataBytes, 4);
  for (double v : buf) {
    // Peaks beyond full scale are clipped; without the clamp they would wrap to the opposite sign
    // when cut to two bytes.
    const long s = std::clamp(roundEven(v * gain * 32767), -32767L, 32767L);
    le(out, uint32_t(int32_t(s)), 2);
  }
  return out;
}

}  // namespace

std::vector<RecipeClip> synthesiseClips() {
  const std::pair<const char*, Buffer (*)()> clips[] = {
      {"click.wav", click}, {"dismissal.wav", dismissal}, {"dice.wav", dice},
      {"win.wav", win},     {"safehouse.wav", safehouse}, {"token.wav", token}};
  std::vector<RecipeClip> out;
  for (const auto& [file, make] : clips) out.push_back({file, encode(make())});
  return out;
}

}  // namespace app
