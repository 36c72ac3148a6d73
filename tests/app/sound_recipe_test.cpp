// The page's clips, made at load from the recipe, are the committed sound files byte for byte;
// and the committed clips sound equally loud.
#include "app/sound_recipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::vector<uint8_t> readClip(const std::string& file) {
  std::ifstream in(std::string(CROSSBOARD_ASSETS_DIR) + "/sounds/" + file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SoundRecipe, MakesTheCommittedClipsByteForByte) {
  const auto clips = app::synthesiseClips();
  ASSERT_EQ(clips.size(), 6u);
  for (const auto& clip : clips) {
    const std::vector<uint8_t> file = readClip(clip.file);
    ASSERT_FALSE(file.empty()) << clip.file;
    ASSERT_EQ(clip.bytes.size(), file.size()) << clip.file;
    size_t differ = 0;
    while (differ < file.size() && clip.bytes[differ] == file[differ]) ++differ;
    EXPECT_EQ(differ, file.size()) << clip.file << " differs first at byte " << differ;
  }
}

// Samples of a 16-bit mono WAV with the 44-byte header the recipe writes, in -1 .. 1.
std::vector<double> samplesOf(const std::vector<uint8_t>& wav) {
  std::vector<double> out;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) {
    int16_t s;
    std::memcpy(&s, &wav[i], 2);
    out.push_back(s / 32768.0);
  }
  return out;
}

struct Level {
  double loudness;  // dBFS RMS over the sounding part
  double peak;      // dBFS
};

// Measured apart from the recipe's own gate: 5 ms windows within 30 dB of the loudest (R128's
// 400 ms blocks are longer than a 60 ms click), so a decaying tail counts and silence does not.
Level levelOf(const std::vector<double>& x) {
  constexpr size_t kWindow = 110;
  std::vector<double> powers;
  double peak = 0;
  for (size_t start = 0; start < x.size(); start += kWindow) {
    const size_t end = std::min(x.size(), start + kWindow);
    double sum = 0;
    for (size_t i = start; i < end; ++i) {
      sum += x[i] * x[i];
      peak = std::max(peak, std::abs(x[i]));
    }
    powers.push_back(sum / double(end - start));
  }
  const double top = *std::max_element(powers.begin(), powers.end());
  double sum = 0;
  int n = 0;
  for (double p : powers)
    if (p >= top * 1e-3) sum += p, ++n;
  return {10 * std::log10(sum / n), 20 * std::log10(peak)};
}

TEST(SoundRecipe, TheSixClipsAreWithin3dBOfEachOtherAndLeaveHeadroom) {
  const char* files[] = {"click.wav", "dismissal.wav", "dice.wav",
                         "win.wav",   "safehouse.wav", "token.wav"};
  double quietest = 0, loudest = -200;
  std::string quietName, loudName;
  for (const char* file : files) {
    const std::vector<uint8_t> wav = readClip(file);
    ASSERT_GT(wav.size(), 44u) << file;
    const Level level = levelOf(samplesOf(wav));
    // Two clips overlapping must not reach full scale.
    EXPECT_LT(level.peak, -3.0) << file;
    EXPECT_GT(level.loudness, -30.0) << file << " is too quiet to hear over a room";
    if (level.loudness < quietest) quietest = level.loudness, quietName = file;
    if (level.loudness > loudest) loudest = level.loudness, loudName = file;
  }
  EXPECT_LE(loudest - quietest, 3.0) << loudName << " at " << loudest << " dBFS against "
                                     << quietName << " at " << quietest << " dBFS";
}

}  // namespace
