// Sound clips, sound players and the audio back end they play through.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Decoded PCM, 16-bit. Clips the scene data binds always hold samples: a file that cannot be read
// or decoded is refused at load.
struct SoundClip {
  std::string name;  // file stem, what the dump shows
  std::string path;  // relative to the assets folder
  int sampleRate = 0;
  int channels = 0;
  std::vector<int16_t> samples;
  bool empty() const { return samples.empty(); }
};
using ClipRef = std::shared_ptr<const SoundClip>;

// Decodes a whole RIFF WAVE file (PCM 8/16-bit, mono or stereo) from memory. False with what is
// wrong otherwise; nothing is read outside `bytes`, whatever its lengths claim.
bool parseWav(std::string_view bytes, SoundClip& out, std::string& error);
// What parseWav takes, for messages.
extern const char* const kWavExpected;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts a voice; it plays to its end even when the player that asked is destroyed.
  virtual void play(const ClipRef& clip, float volume, bool loop) = 0;
  // Called once per frame so finished voices can be recycled.
  virtual void update() {}
  // The player's sound switch: muted output stays silent; the plays themselves go on.
  virtual void setMuted(bool /*on*/) {}
};

class Engine;

class SoundPlayer {
 public:
  SoundPlayer(Engine& engine, std::string label) : engine_(engine), label_(std::move(label)) {}
  ClipRef clip;
  bool playOnStart = false;
  bool loop = false;
  float volume = 1.0f;
  const std::string& label() const { return label_; }
  void play();

 private:
  Engine& engine_;
  std::string label_;
};

// What game code holds: a weak handle, so a player whose scene is gone plays nothing.
class SoundPlayerRef {
 public:
  SoundPlayerRef() = default;
  explicit SoundPlayerRef(std::weak_ptr<SoundPlayer> p) : p_(std::move(p)), assigned_(true) {}
  void play() const {
    if (auto p = p_.lock()) p->play();
  }
  bool assigned() const { return assigned_; }
  bool alive() const { return !p_.expired(); }
  std::shared_ptr<SoundPlayer> lock() const { return p_.lock(); }

 private:
  std::weak_ptr<SoundPlayer> p_;
  bool assigned_ = false;
};

}  // namespace plat
