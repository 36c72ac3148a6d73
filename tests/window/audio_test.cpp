// OpenAL back end through OpenAL Soft's "wave" output: what is heard ends up in a file. Each
// case runs in a child process, since OpenAL Soft reads its configuration once per process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/backend/audio_openal.h"
#include "platform/engine.h"
#include "window/support/display.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRate = 44100;
constexpr double kClipSeconds = 0.25;

plat::ClipRef tone() {
  auto clip = std::make_shared<plat::SoundClip>();
  clip->name = "tone";
  clip->path = "sounds/tone.wav";
  clip->sampleRate = kRate;
  clip->channels = 1;
  const int n = int(kRate * kClipSeconds);
  for (int i = 0; i < n; ++i)
    clip->samples.push_back(int16_t(16000 * std::sin(2 * 3.14159265 * 440 * i / kRate)));
  return clip;
}

// A wave file written by OpenAL Soft, read as floats -1..1.
struct Wave {
  int rate = 0, channels = 0;
  std::vector<float> samples;
  double seconds() const { return channels ? double(samples.size()) / channels / rate : 0; }
  float peak() const {
    float p = 0;
    for (float s : samples) p = std::max(p, std::abs(s));
    return p;
  }
  // Time during which the signal is clearly audible.
  double loudSeconds() const {
    size_t loud = 0;
    for (size_t i = 0; i + channels <= samples.size(); i += size_t(channels)) {
      float m = 0;
      for (int c = 0; c < channels; ++c) m = std::max(m, std::abs(samples[i + size_t(c)]));
      loud += m > 0.02f ? 1 : 0;
    }
    return double(loud) / rate;
  }
};

bool readWave(const std::string& path, Wave& w, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) || std::memcmp(d.data() + 8, "WAVE", 4)) {
    error = path + " is not a RIFF WAVE file (" + std::to_string(d.size()) + " bytes)";
    return false;
  }
  const auto u16 = [&](size_t o) {
    return unsigned(uint8_t(d[o])) | unsigned(uint8_t(d[o + 1])) << 8;
  };
  const auto u32 = [&](size_t o) { return u16(o) | u16(o + 2) << 16; };
  int format = 0, bits = 0;
  for (size_t o = 12; o + 8 <= d.size();) {
    const std::string id(d.data() + o, 4);
    const size_t len = u32(o + 4);
    const size_t body = o + 8;
    if (id == "fmt ") {
      format = int(u16(body));
      w.channels = int(u16(body + 2));
      w.rate = int(u32(body + 4));
      bits = int(u16(body + 14));
      if (format == 0xFFFE) format = int(u16(body + 24));  // extensible: the sub-format
    } else if (id == "data") {
      const size_t end = std::min(d.size(), body + len);
      if (bits != 16 && bits != 32) {
        error = "unexpected sample size " + std::to_string(bits);
        return false;
      }
      for (size_t p = body; p + size_t(bits / 8) <= end; p += size_t(bits / 8)) {
        if (format == 3 && bits == 32) {
          float f;
          const uint32_t v = u32(p);
          std::memcpy(&f, &v, 4);
          w.samples.push_back(f);
        } else if (format == 1 && bits == 16) {
          w.samples.push_back(float(int16_t(u16(p))) / 32768.f);
        } else {
          error = "unexpected sample format " + std::to_string(format) + "/" + std::to_string(bits);
          return false;
        }
      }
      return true;
    }
    o = body + len + (len & 1);
  }
  error = path + " has no data chunk";
  return false;
}

class Audio : public ::testing::Test {
 protected:
  void SetUp() override {
    // Forked children share this fixture's paths; they touch no thread the parent started.
    GTEST_FLAG_SET(death_test_style, "fast");
    std::string pattern = (fs::temp_directory_path() / "crossboard-al-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    wave_ = dir_ + "/out.wav";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Runs in the child: OpenAL Soft renders into the wave file, or into nothing at all.
  void useDriver(const std::string& driver) const {
    const std::string conf = dir_ + "/alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers=" << driver << "\nsample-type=float32\n"
                        << "[wave]\nfile=" << wave_ << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
  }
  static void fail(const char* why) {
    std::fprintf(stderr, "child: %s\n", why);
    _exit(1);  // no atexit handlers: they belong to the parent
  }
  static void waitQuiet(plat::OpenAlAudio& audio) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (audio.update(); audio.voices() > 0; audio.update()) {
      if (std::chrono::steady_clock::now() > until) fail("the voice never ended");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Let the mixer write out the block the voice ended in.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  Wave wave() const {
    Wave w;
    std::string error;
    EXPECT_TRUE(readWave(wave_, w, error)) << error;
    return w;
  }
  std::string dir_, wave_;
};

TEST_F(Audio, TheOutputIsSilentUntilAClipPlays) {
  EXPECT_EXIT(
      {
        useDriver("wave");
        {
          plat::OpenAlAudio audio;
          if (audio.silent()) fail("no wave device");
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  const Wave w = wave();
  EXPECT_GT(w.seconds(), 0.1);
  EXPECT_LT(w.peak(), 1e-4f);
}

TEST_F(Audio, APlayedClipIsHeardWholeAndOnce) {
  EXPECT_EXIT(
      {
        useDriver("wave");
        {
          plat::OpenAlAudio audio;
          if (audio.silent()) fail("no wave device");
          audio.play(tone(), 1.0f, false);
          if (audio.voices() != 1) fail("no voice sounding after play");
          waitQuiet(audio);
          if (audio.buffers() != 0) fail("a clip nobody holds kept its buffer");
        }
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  const Wave w = wave();
  EXPECT_GT(w.peak(), 0.2f);
  EXPECT_NEAR(w.loudSeconds(), kClipSeconds, 0.05);
}

TEST_F(Audio, AClipStartedRightBeforeItsSceneGoesStillPlaysToItsEnd) {
  EXPECT_EXIT(
      {
        useDriver("wave");
        {
          plat::OpenAlAudio audio;
          if (audio.silent()) fail("no wave device");
          wtest::FixtureAssets assets(R"([{"id": "speaker"}])");
          plat::ComponentRegistry registry;
          plat::EngineConfig cfg;
          cfg.assetsDir = assets.dir();
          cfg.audio = &audio;
          plat::Engine engine(registry, cfg);
          engine.start();
          plat::SoundPlayerRef ref = engine.scene()->findById("speaker")->addSoundPlayer("click");
          ref.lock()->clip = tone();  // the player holds the only other reference
          ref.play();
          engine.loadNow("Fixture");  // the old scene, its object and its player go
          if (ref.alive()) fail("the player outlived its scene");
          ref.play();  // a player whose scene is gone plays nothing
          waitQuiet(audio);
        }
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  const Wave w = wave();
  EXPECT_GT(w.peak(), 0.2f);
  EXPECT_NEAR(w.loudSeconds(), kClipSeconds, 0.05) << "heard once, to its end";
}

TEST_F(Audio, WithoutADeviceItSaysSoOnceAndPlaysSilently) {
  EXPECT_EXIT(
      {
        useDriver("no-such-driver");
        std::vector<std::string> lines;
        {
          plat::OpenAlOptions o;
          o.log = [&](const std::string& l) { lines.push_back(l); };
          plat::OpenAlAudio audio(o);
          if (!audio.silent()) fail("a device opened");
          for (int i = 0; i < 3; ++i) audio.play(tone(), 1.0f, i == 1);
          audio.update();
          if (audio.voices() != 0) fail("a silent back end reports voices");
        }
        if (lines.size() != 1) fail("expected exactly one line");
        std::fprintf(stderr, "%s\n", lines[0].c_str());
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "crossboard: no audio device; playing silent");
}

TEST_F(Audio, MutedOpensNoDeviceAndSaysNothing) {
  EXPECT_EXIT(
      {
        useDriver("wave");
        int lines = 0;
        {
          plat::OpenAlOptions o;
          o.mute = true;
          o.log = [&](const std::string&) { ++lines; };
          plat::OpenAlAudio audio(o);
          if (!audio.silent()) fail("muted but not silent");
          audio.play(tone(), 1.0f, false);
        }
        _exit(lines == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(fs::exists(wave_)) << "a muted run opened the wave device";
}

TEST_F(Audio, ManyVoicesAtOnceStealTheOldestAndNeverFail) {
  EXPECT_EXIT(
      {
        useDriver("wave");
        {
          plat::OpenAlOptions o;
          o.sources = 4;
          plat::OpenAlAudio audio(o);
          if (audio.silent()) fail("no wave device");
          const plat::ClipRef clip = tone();
          for (int i = 0; i < 10; ++i) audio.play(clip, 0.1f, false);
          if (audio.voices() != 4) fail("expected all four sources sounding");
          if (audio.buffers() != 1) fail("one clip should use one buffer");
          waitQuiet(audio);
        }
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_GT(wave().peak(), 0.01f);
}

}  // namespace
