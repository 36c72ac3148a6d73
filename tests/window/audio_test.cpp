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
#include "window/support/wave_file.h"

namespace {

namespace fs = std::filesystem;
// The clips and the duration arithmetic below both use this rate. The rate of the written file is
// taken from its own data instead, because the configuration written here doesn't set one.
constexpr int kRate = 44100;
constexpr double kClipSeconds = 0.25;

// Builds a 440 Hz sine at about half of full scale (16000 of 32767). Each call makes a new clip
// with its own ownership, so a test that expects plays to share a buffer has to keep one result
// and reuse it. Passing the call's result straight to play() leaves the test holding no reference.
plat::ClipRef tone() {
  auto clip = std::make_shared<plat::SoundClip>();
  clip->name = "tone";
  clip->path = "sounds/tone.wav";
  clip->sampleRate = kRate;
  clip->channels = 1;
  // 44100 * 0.25 gives 11025 samples.
  const int n = int(kRate * kClipSeconds);
  for (int i = 0; i < n; ++i)
    clip->samples.push_back(int16_t(16000 * std::sin(2 * 3.14159265 * 440 * i / kRate)));
  return clip;
}

// A wave file written by OpenAL Soft, its channels averaged to -1..1.
struct Wave : wtest::WaveData {
  float peak() const { return wtest::peakIn(*this, 0, mono.size()); }
  // Time during which the signal is clearly audible.
  double loudSeconds() const {
    // Counts samples one by one, not the span from first to last, so two plays add up: a clip
    // heard twice would give about 0.5 s. The few samples near each zero crossing fall under the
    // threshold and make the result slightly short of the clip's length, which the callers'
    // tolerance of 0.05 covers.
    size_t loud = 0;
    for (float m : mono) loud += std::abs(m) > 0.02f ? 1 : 0;
    // A wave that could not be read has no rate and counts as 0 seconds.
    return rate ? double(loud) / rate : 0;
  }
};

// The parent makes the directory, the child plays inside EXPECT_EXIT, and the parent then reads
// what was written. In the child, the back end sits in an inner block because _exit runs no
// destructors: it must be destroyed before that call for the output to be closed properly.
class Audio : public ::testing::Test {
 protected:
  void SetUp() override {
    // Forked children share this fixture's paths; they touch no thread the parent started.
    GTEST_FLAG_SET(death_test_style, "fast");
    // mkdtemp replaces the X characters in place, so the string has to be writable.
    std::string pattern = (fs::temp_directory_path() / "crossboard-al-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    wave_ = dir_ + "/out.wav";
  }
  void TearDown() override {
    // With an error code, a failed removal doesn't throw out of the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Runs in the child: OpenAL Soft renders into the wave file, or into nothing at all.
  void useDriver(const std::string& driver) const {
    const std::string conf = dir_ + "/alsoft.conf";
    // The temporary stream closes at the end of this statement, so the configuration is complete
    // on disk before any device is opened.
    std::ofstream(conf) << "[general]\ndrivers=" << driver << "\nsample-type=float32\n"
                        << "[wave]\nfile=" << wave_ << "\n";
    // Must be set before the first OpenAlAudio is built. Being set in the child, it leaves the
    // parent's environment alone.
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
  }
  // Ends the child with a code that ExitedWithCode(0) rejects; the reason goes to stderr, which
  // the death test reports. A gtest expectation failing in the child would not reach the parent's
  // results.
  static void fail(const char* why) {
    std::fprintf(stderr, "child: %s\n", why);
    _exit(1);  // no atexit handlers: they belong to the parent
  }
  static void waitQuiet(plat::OpenAlAudio& audio) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // update() runs before every look at voices(), so the count is never a stale one.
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
    // An EXPECT, since ASSERT can't be used in a function that returns a value; after a failure
    // the caller goes on with whatever was read.
    EXPECT_TRUE(wtest::readWaveFile(wave_, w, error)) << error;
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
  // Some length is required first, or a file without samples would pass as silence.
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

// The engine's scene is replaced while the clip sounds, which drops the player's reference. The
// back end must therefore keep the sound data alive by itself until the voice ends.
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

// The logged line is collected first, so that its count can be checked, and then printed to stderr
// for EXPECT_EXIT to match.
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
  // The wave driver was configured, so an existing file would show that a device had been opened.
  EXPECT_FALSE(fs::exists(wave_)) << "a muted run opened the wave device";
}

TEST_F(Audio, MutingCutsWhatSoundsAndDropsPlaysUntilUnmuted) {
  EXPECT_EXIT(
      {
        useDriver("wave");
        {
          plat::OpenAlAudio audio;
          if (audio.silent()) fail("no wave device");
          const plat::ClipRef clip = tone();
          audio.play(clip, 1.0f, false);
          std::this_thread::sleep_for(std::chrono::milliseconds(60));
          audio.setMuted(true);
          if (audio.voices() != 0) fail("a voice sounds on after the mute");
          audio.play(clip, 1.0f, false);
          if (audio.voices() != 0) fail("a muted play started a voice");
          std::this_thread::sleep_for(std::chrono::milliseconds(400));
          audio.setMuted(false);
          audio.play(clip, 1.0f, false);
          waitQuiet(audio);
        }
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  const Wave w = wave();
  const auto sounds = wtest::soundsIn(w, 0.02f, 0.1);
  ASSERT_EQ(sounds.size(), 2u) << "the cut one, then the one after the unmute";
  // The mute comes after about 60 ms; the limit is 0.25 * 0.7 = 0.175 s, which leaves room for
  // scheduling delays yet is well short of a whole clip.
  EXPECT_LT(double(sounds[0].end - sounds[0].begin) / w.rate, kClipSeconds * 0.7) << "not cut";
  // The muted play was asked for at the start of the 400 ms pause, so hearing it would break up
  // this gap.
  EXPECT_GT(double(sounds[1].begin - sounds[0].end) / w.rate, 0.3) << "heard while muted";
  EXPECT_NEAR(double(sounds[1].end - sounds[1].begin) / w.rate, kClipSeconds, 0.05);
}

// Ten plays on four sources: six of them find no free source. All share one held clip, hence the
// single buffer.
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
  // The threshold is lower than in the other tests because these voices play at a volume of 0.1.
  EXPECT_GT(wave().peak(), 0.01f);
}

}  // namespace
