// WAV reading: RIFF chunks, PCM 8 or 16 bit, mono or stereo. Anything else is refused by name.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/sound.h"

namespace plat {

namespace {
// Assembles the value byte by byte, lowest first, so neither the host's byte order nor the
// alignment of p matters. The casts come before the shifts so that a top byte of 0x80 or more does
// not shift into an int's sign bit.
uint32_t le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// Unprintable bytes become '?', so a damaged chunk id cannot put control characters into the error
// message.
std::string chunkName(const unsigned char* p) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += (p[i] >= 0x20 && p[i] < 0x7f) ? char(p[i]) : '?';
  return "'" + s + "'";
}

bool refuse(std::string& error, const std::string& what) {
  error = what;
  return false;
}
}  // namespace

const char* const kWavExpected = "a RIFF WAVE file of PCM samples, 8 or 16 bit, mono or stereo";

// Nothing is written to out until every check has passed, so a refused file leaves the caller's
// clip as it was.
bool parseWav(std::string_view bytes, SoundClip& out, std::string& error) {
  const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0)
    return refuse(error, "not a RIFF WAVE file");
  // Chunks are read within the length the header gives; a file shorter than that was cut short.
  const size_t riff = le32(d + 4);
  if (riff < 4)
    return refuse(error, "the RIFF header gives " + std::to_string(riff) +
                             " bytes, fewer than its own 'WAVE' tag");
  // n is at least 12 here, so n - 8 cannot wrap.
  if (riff > n - 8)
    return refuse(error, "the RIFF header gives " + std::to_string(riff) + " bytes, the file has " +
                             std::to_string(n - 8) + " after it: cut short");
  const size_t end = 8 + riff;
  int format = 0, channels = 0, rate = 0, bits = 0;
  bool haveFormat = false;
  const unsigned char* data = nullptr;
  size_t dataSize = 0;
  for (size_t pos = 12; pos + 8 <= end;) {
    const unsigned char* h = d + pos;
    const size_t size = le32(h + 4);
    const size_t body = pos + 8;
    // Compared by subtraction, which cannot wrap because the loop condition keeps body within end.
    if (size > end - body)
      return refuse(error, "chunk " + chunkName(h) + " gives " + std::to_string(size) +
                               " bytes, only " + std::to_string(end - body) + " follow it");
    if (std::memcmp(h, "fmt ", 4) == 0) {
      if (size < 16)
        return refuse(error,
                      "chunk 'fmt ' has " + std::to_string(size) + " bytes, at least 16 expected");
      format = le16(d + body);
      channels = le16(d + body + 2);
      // Clamped so that a huge rate does not turn negative as an int; the limit below still
      // refuses it.
      rate = int(std::min<uint32_t>(le32(d + body + 4), INT32_MAX));
      bits = le16(d + body + 14);
      haveFormat = true;
    } else if (std::memcmp(h, "data", 4) == 0) {
      // The format is checked only after the loop, so the two chunks may come in either order. A
      // later 'data' chunk replaces an earlier one.
      data = d + body;
      dataSize = size;
    }
    // Chunks are padded to an even length: a size of 5 advances 6 bytes past the body's start.
    pos = body + size + (size & 1);
  }
  if (!haveFormat) return refuse(error, "no 'fmt ' chunk");
  if (format != 1 || (bits != 8 && bits != 16) || channels < 1 || channels > 2 || rate <= 0 ||
      rate > 192000)
    return refuse(error, "format " + std::to_string(format) + ", " + std::to_string(bits) +
                             " bit, " + std::to_string(channels) + " channels at " +
                             std::to_string(rate) + " Hz is not one the game plays");
  // A partial frame at the end is dropped: the audio device takes whole frames only.
  const size_t frame = size_t(channels) * size_t(bits / 8);
  // The format check above keeps frame from being zero. With 16 bit stereo a frame is 4 bytes, so
  // 10 bytes become 8.
  dataSize -= dataSize % frame;
  if (!data || dataSize == 0) return refuse(error, "no samples (no 'data' chunk, or an empty one)");
  out.sampleRate = rate;
  out.channels = channels;
  out.samples.clear();
  if (bits == 16) {
    out.samples.resize(dataSize / 2);
    for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = int16_t(le16(data + 2 * i));
  } else {
    out.samples.resize(dataSize);
    // 8 bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    for (size_t i = 0; i < dataSize; ++i) out.samples[i] = int16_t((int(data[i]) - 128) << 8);
  }
  return true;
}

}  // namespace plat
