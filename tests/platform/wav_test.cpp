// The WAV decoder: what it takes, what it refuses and why, and that no mutation of a real clip
// makes it read outside the bytes it was given (the sanitizer build runs this too).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/sound.h"
#include "platform/support/fixture.h"

namespace {

std::string u32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string u16(uint16_t v) { return {char(v), char(v >> 8)}; }

std::string chunk(const std::string& id, const std::string& body) {
  return id + u32(uint32_t(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}
std::string fmt(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits) {
  const uint16_t align = uint16_t(channels * bits / 8);
  return chunk(
      "fmt ", u16(format) + u16(channels) + u32(rate) + u32(rate * align) + u16(align) + u16(bits));
}
std::string riff(const std::string& chunks) {
  return "RIFF" + u32(uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

TEST(Wav, DecodesPcmOfEightAndSixteenBitsMonoOrStereo) {
  plat::SoundClip c;
  std::string error;
  ASSERT_TRUE(plat::parseWav(fixture::wav(), c, error)) << error;
  EXPECT_EQ(c.sampleRate, 22050);
  EXPECT_EQ(c.channels, 1);
  EXPECT_EQ(c.samples.size(), 2205u);

  // 8 bit stereo, an odd-sized chunk (padded) before the samples, one after them.
  const std::string bytes =
      riff(fmt(1, 2, 8000, 8) + chunk("LIST", "abc") +
           chunk("data", std::string("\x80\xff\x00\x80", 4)) + chunk("cue ", "xxxx"));
  ASSERT_TRUE(plat::parseWav(bytes, c, error)) << error;
  EXPECT_EQ(c.channels, 2);
  EXPECT_EQ(c.samples, (std::vector<int16_t>{0, 127 << 8, -128 << 8, 0}));

  // A frame cut in half at the end is dropped, not handed to the device.
  ASSERT_TRUE(
      plat::parseWav(riff(fmt(1, 2, 44100, 16) + chunk("data", std::string(10, '\1'))), c, error))
      << error;
  EXPECT_EQ(c.samples.size(), 4u);
}

TEST(Wav, RefusesWhatItCannotPlayAndSaysWhy) {
  const std::string good = fmt(1, 1, 22050, 16), samples = chunk("data", std::string(8, '\0'));
  std::string pastTheEnd = riff(good + samples);
  pastTheEnd.replace(pastTheEnd.size() - 12, 4, u32(9000));  // the data chunk's length
  struct Row {
    const char* what;
    std::string bytes;
    std::string reason;
  };
  const std::vector<Row> rows = {
      {"empty", "", "not a RIFF WAVE file"},
      {"not RIFF", "ID3\x03 some tags and then audio", "not a RIFF WAVE file"},
      {"RIFF of another kind", "RIFF" + u32(4) + "AVI ", "not a RIFF WAVE file"},
      {"cut short", riff(good + samples).substr(0, 40),
       "the RIFF header gives 44 bytes, the file has 32 after it: cut short"},
      {"a RIFF length below its own tag", "RIFF" + u32(2) + "WAVE",
       "the RIFF header gives 2 bytes, fewer than"},
      {"a data length past the end", pastTheEnd, "chunk 'data' gives 9000 bytes, only 8 follow"},
      {"a chunk length of 4 GB", riff(good + "data" + u32(0xffffffff) + "abcd"),
       "chunk 'data' gives 4294967295 bytes"},
      {"a format chunk too short", riff(chunk("fmt ", std::string(14, '\1')) + samples),
       "chunk 'fmt ' has 14 bytes, at least 16 expected"},
      {"no format chunk", riff(samples), "no 'fmt ' chunk"},
      {"float samples", riff(fmt(3, 1, 22050, 32) + samples), "format 3, 32 bit, 1 channels"},
      {"extensible format", riff(fmt(0xfffe, 2, 48000, 16) + samples), "format 65534"},
      {"24 bit", riff(fmt(1, 1, 22050, 24) + samples), "24 bit"},
      {"no channels", riff(fmt(1, 0, 22050, 16) + samples), "0 channels"},
      {"six channels", riff(fmt(1, 6, 22050, 16) + samples), "6 channels"},
      {"a rate of 0", riff(fmt(1, 1, 0, 16) + samples), "at 0 Hz"},
      {"a rate of 4 GHz", riff(fmt(1, 1, 0xffffffff, 16) + samples), "is not one the game plays"},
      {"no data chunk", riff(good), "no samples"},
      {"an empty data chunk", riff(good + chunk("data", "")), "no samples"},
      {"a control byte in a chunk name", riff(good + "\x1b[2J" + u32(100)), "chunk '?[2J' gives"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    plat::SoundClip c;
    std::string error;
    EXPECT_FALSE(plat::parseWav(r.bytes, c, error));
    EXPECT_NE(error.find(r.reason), std::string::npos) << error;
    EXPECT_TRUE(c.samples.empty());
  }
}

// Every cut, every header byte set to a few telling values, and random bytes and lengths
// anywhere: each is decoded within its bytes or refused with a reason.
TEST(Wav, NoMutationOfARealClipReadsOutsideIt) {
  std::vector<std::string> clips = {fixture::wav()};
  for (const auto& f :
       std::filesystem::directory_iterator(std::string(CROSSBOARD_ASSETS_DIR) + "/sounds")) {
    std::ostringstream s;
    s << std::ifstream(f.path(), std::ios::binary).rdbuf();
    clips.push_back(s.str());
  }
  ASSERT_GE(clips.size(), 7u);
  size_t tried = 0, decoded = 0;
  auto check = [&](const std::string& bytes) {
    // A copy of its own, so that a read past its end is a read outside any buffer.
    const std::unique_ptr<char[]> own(new char[bytes.size() + 1]);
    std::copy(bytes.begin(), bytes.end(), own.get());
    plat::SoundClip c;
    std::string error;
    ++tried;
    if (plat::parseWav(std::string_view(own.get(), bytes.size()), c, error)) {
      ++decoded;
      EXPECT_FALSE(c.samples.empty());
      EXPECT_LE(c.samples.size(), bytes.size());
      EXPECT_TRUE(c.channels == 1 || c.channels == 2);
      EXPECT_EQ(c.samples.size() % size_t(c.channels), 0u);
    } else {
      EXPECT_FALSE(error.empty());
    }
  };
  std::mt19937 rng(19);
  for (const std::string& clip : clips) {
    for (size_t n = 0; n <= std::min<size_t>(clip.size(), 80); ++n) check(clip.substr(0, n));
    check(clip.substr(0, clip.size() - 1));
    for (size_t at = 0; at < std::min<size_t>(clip.size(), 64); ++at)
      for (int v : {0x00, 0x01, 0x7f, 0x80, 0xff}) {
        std::string m = clip;
        m[at] = char(v);
        check(m);
      }
    for (int i = 0; i < 300; ++i) {
      std::string m = clip;
      const int edits = 1 + int(rng() % 4);
      for (int k = 0; k < edits; ++k) {
        const size_t at = rng() % std::min<size_t>(m.size(), i % 2 ? m.size() : 64);
        if (rng() % 2 && at + 4 <= m.size())  // a length near the size, or anything
          m.replace(at, 4, u32(uint32_t(m.size() - 8 + int(rng() % 17) - 8)));
        else
          m[at] = char(rng());
      }
      check(m);
    }
  }
  EXPECT_GT(decoded, 0u);
  EXPECT_GT(tried - decoded, tried / 4);
}

}  // namespace
