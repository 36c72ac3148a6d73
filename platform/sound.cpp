// WAV reading: RIFF chunks, PCM 8 or 16 bit, mono or stereo. Anything else is refused by name.
#include <cstring>

#include "platform/file_read.h"
#include "platform/sound.h"

namespace plat {

namespace {
uint32_t le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
}  // namespace

bool loadWav(const std::string& file, SoundClip& out, std::string& error) {
  std::string bytes;
  if (!readFile(file, bytes, error)) {
    error = "cannot open the file: " + error;
    return false;
  }
  const std::vector<unsigned char> d(bytes.begin(), bytes.end());
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 ||
      std::memcmp(d.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return false;
  }
  int format = 0, channels = 0, rate = 0, bits = 0;
  const unsigned char* data = nullptr;
  size_t dataSize = 0;
  size_t pos = 12;
  while (pos + 8 <= d.size()) {
    const unsigned char* h = d.data() + pos;
    size_t size = le32(h + 4);
    size_t body = pos + 8;
    if (size > d.size() - body) {
      error = "chunk '" + std::string(reinterpret_cast<const char*>(h), 4) + "' runs past the end";
      return false;
    }
    if (std::memcmp(h, "fmt ", 4) == 0 && size >= 16) {
      format = le16(d.data() + body);
      channels = le16(d.data() + body + 2);
      rate = int(le32(d.data() + body + 4));
      bits = le16(d.data() + body + 14);
    } else if (std::memcmp(h, "data", 4) == 0) {
      data = d.data() + body;
      dataSize = size;
    }
    pos = body + size + (size & 1);
  }
  if (format != 1 || (bits != 8 && bits != 16) || channels < 1 || channels > 2 || rate <= 0 ||
      rate > 192000) {
    error = "expected PCM, 8 or 16 bit, mono or stereo";
    return false;
  }
  if (!data || dataSize == 0) {
    error = "no sample data";
    return false;
  }
  out.sampleRate = rate;
  out.channels = channels;
  out.samples.clear();
  if (bits == 16) {
    out.samples.resize(dataSize / 2);
    for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = int16_t(le16(data + 2 * i));
  } else {
    out.samples.resize(dataSize);
    for (size_t i = 0; i < dataSize; ++i) out.samples[i] = int16_t((int(data[i]) - 128) << 8);
  }
  return true;
}

}  // namespace plat
