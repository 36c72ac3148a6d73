// Test support: reading WAVE files (the game's clips, OpenAL Soft's wave output) and finding a
// clip in a recording.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace wtest {

struct WaveData {
  int rate = 0, channels = 0;
  std::vector<float> mono;  // the channels averaged, -1..1
  double seconds() const { return rate ? double(mono.size()) / rate : 0; }
};

// 16-bit PCM or 32-bit float, plain or extensible; false with the reason otherwise.
bool readWaveFile(const std::string& path, WaveData& out, std::string& error);

// Stretches of sound: runs of samples above `threshold`, gaps shorter than `gapSeconds` joined.
struct Stretch {
  size_t begin = 0, end = 0;  // samples
};
std::vector<Stretch> soundsIn(const WaveData& w, float threshold, double gapSeconds);

// The loudest sample in [begin, end).
float peakIn(const WaveData& w, size_t begin, size_t end);

// Where a clip sits in a recording near a given sample, and how well it fits there.
struct ClipMatch {
  size_t at = 0;     // the recording's sample where the clip's first sample lies
  double score = 0;  // normalised correlation over the whole clip, 1 for a perfect copy
  double tail = 0;   // the same over the clip's last 40 %: a clip cut short scores low here
  double gain = 0;   // the recording's level relative to the clip
};
// Searches offsets within `slack` samples of `around`; clip and recording share one rate.
ClipMatch findClip(const WaveData& recording, const WaveData& clip, size_t around, size_t slack);

}  // namespace wtest
