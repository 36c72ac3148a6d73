// Test support: WAVE files read into mono samples, stretches of sound, a clip found by correlation.
#include "window/support/wave_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace wtest {

// Walks the chunks after the 12-byte header and returns at the first data chunk. The format chunk
// has to come before it, because the samples are decoded with the channels and bit depth found
// there.
bool readWaveFile(const std::string& path, WaveData& w, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) || std::memcmp(d.data() + 8, "WAVE", 4)) {
    error = path + " is not a RIFF WAVE file (" + std::to_string(d.size()) + " bytes)";
    return false;
  }
  // Builds little-endian values byte by byte, whatever the host's order. The cast to uint8_t keeps
  // a byte such as 0xFF from being sign-extended into the high bits. Neither reader checks bounds,
  // so callers do that first.
  const auto u16 = [&](size_t o) {
    return unsigned(uint8_t(d[o])) | unsigned(uint8_t(d[o + 1])) << 8;
  };
  const auto u32 = [&](size_t o) { return u16(o) | u16(o + 2) << 16; };
  unsigned format = 0, bits = 0;
  for (size_t o = 12; o + 8 <= d.size();) {
    const std::string id(d.data() + o, 4);
    const size_t len = u32(o + 4), body = o + 8;
    if (id == "fmt " && body + 16 <= d.size()) {
      format = u16(body);
      w.channels = int(u16(body + 2));
      w.rate = int(u32(body + 4));
      bits = u16(body + 14);
      // In the extensible layout the real format code is the first two bytes of the sub-format
      // field, 24 bytes into the chunk; hence the check for 26.
      if (format == 0xFFFE && body + 26 <= d.size()) format = u16(body + 24);  // the sub-format
    } else if (id == "data") {
      if (w.channels < 1 || w.rate < 1 ||
          !((format == 1 && bits == 16) || (format == 3 && bits == 32))) {
        error = path + ": expected 16-bit PCM or 32-bit float, found format " +
                std::to_string(format) + " with " + std::to_string(bits) + " bits";
        return false;
      }
      // A writer killed before it closed leaves the length unset: read to the end.
      const size_t end = len == 0 || len == 0xFFFFFFFFu ? d.size() : std::min(d.size(), body + len);
      const size_t bytes = bits / 8, frame = bytes * size_t(w.channels);
      w.mono.clear();
      // Steps by whole frames, so an incomplete frame at the end is dropped.
      for (size_t p = body; p + frame <= end; p += frame) {
        float sum = 0;
        for (size_t c = 0; c < size_t(w.channels); ++c) {
          const size_t q = p + c * bytes;
          if (bits == 16) {
            // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
            sum += float(int16_t(u16(q))) / 32768.f;
          } else {
            float f;
            const uint32_t v = u32(q);
            // Copies the bit pattern; a cast would convert the integer's value instead.
            std::memcpy(&f, &v, 4);
            sum += f;
          }
        }
        w.mono.push_back(sum / float(w.channels));
      }
      return true;
    }
    // Chunks are padded to an even length that the length field leaves out: a 5-byte chunk moves
    // on by 8 + 5 + 1 = 14 bytes.
    o = body + len + (len & 1);
  }
  error = path + " has no data chunk";
  return false;
}

// Since end is exclusive, i - end counts the quiet samples in between. With a gap of 2, loud
// samples at 10 and 13 join into [10, 14), while 10 and 14 have three quiet samples between them
// and stay apart.
std::vector<Stretch> soundsIn(const WaveData& w, float threshold, double gapSeconds) {
  std::vector<Stretch> out;
  const size_t gap = size_t(gapSeconds * w.rate);
  for (size_t i = 0; i < w.mono.size(); ++i) {
    if (std::abs(w.mono[i]) <= threshold) continue;
    if (!out.empty() && i - out.back().end <= gap)
      out.back().end = i + 1;
    else
      out.push_back({i, i + 1});
  }
  return out;
}

float peakIn(const WaveData& w, size_t begin, size_t end) {
  float p = 0;
  // The end is clamped to the recording; an empty range gives 0.
  for (size_t i = begin; i < std::min(end, w.mono.size()); ++i)
    p = std::max(p, std::abs(w.mono[i]));
  return p;
}

namespace {
// Normalised correlation of recording[at + from, at + to) with clip[from, to), and the gain.
double correlate(const WaveData& r, const WaveData& c, size_t at, size_t from, size_t to,
                 double* gain = nullptr) {
  // The caller guarantees that at + to lies within the recording and to within the clip. Score
  // ignores volume and gain measures it: a copy at half level scores 1 with a gain of 0.5. Silence
  // on either side scores 0 rather than dividing by zero.
  double dot = 0, rr = 0, cc = 0;
  for (size_t i = from; i < to; ++i) {
    const double a = r.mono[at + i], b = c.mono[i];
    dot += a * b;
    rr += a * a;
    cc += b * b;
  }
  if (gain) *gain = cc > 0 ? dot / cc : 0;
  return rr > 0 && cc > 0 ? dot / std::sqrt(rr * cc) : 0;
}
}  // namespace

ClipMatch findClip(const WaveData& recording, const WaveData& clip, size_t around, size_t slack) {
  ClipMatch best;
  const size_t n = clip.mono.size();
  // Besides refusing unequal rates, this keeps the unsigned subtraction for the last offset from
  // wrapping when the recording is shorter than the clip.
  if (recording.rate != clip.rate || n == 0 || recording.mono.size() < n) return best;
  const size_t first = around > slack ? around - slack : 0;
  // The last offset at which the whole clip still fits: 1000 recorded samples and a clip of 200
  // allow at most 800. If the first offset lies beyond it, the loop does not run and the empty
  // match is returned.
  const size_t last = std::min(around + slack, recording.mono.size() - n);
  for (size_t at = first; at <= last; ++at) {
    const double s = correlate(recording, clip, at, 0, n);
    // Strictly greater, so the earliest of equal offsets wins, and a score of zero or less never
    // counts as a match.
    if (s > best.score) {
      best.score = s;
      best.at = at;
    }
  }
  if (best.score > 0) {
    correlate(recording, clip, best.at, 0, n, &best.gain);
    // For a clip of 1000 samples this compares samples 600 to 999.
    best.tail = correlate(recording, clip, best.at, n - n * 2 / 5, n);
  }
  return best;
}

}  // namespace wtest
