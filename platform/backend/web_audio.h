// Browser audio: Web Audio straight from the game's clips (one buffer a clip, a voice a play),
// opened only inside a user gesture, because browsers keep audio locked until one and phones
// leave an earlier context suspended. It rests (context suspended) while nothing sounds: a
// running context keeps the browser busy even in silence.
#pragma once

#include <string>
#include <vector>

#include "platform/sound.h"

namespace plat {

class WebAudio final : public AudioBackend {
 public:
  // How long after the last play or gesture it rests.
  static constexpr double kRestAfterMs = 5000;
  // Voices that can sound at once; a play beyond them takes the oldest one-shot, then the oldest
  // loop.
  static constexpr int kVoices = 16;

  WebAudio() = default;
  ~WebAudio() override;
  WebAudio(const WebAudio&) = delete;
  WebAudio& operator=(const WebAudio&) = delete;

  // Until the first gesture there is nothing to hear: plays are dropped, nothing waits for them.
  // A play while resting wakes it; a clip started before the context runs again is heard whole.
  void play(const ClipRef& clip, float volume, bool loop) override;
  // Lets go of the buffers of clips nobody else holds.
  void update() override;
  // Muted: the output gain is 0, what sounds stops and it rests until unmuted. Unmuting is a
  // tap, so inside a gesture: it makes the context if the page was muted from its first gesture on.
  void setMuted(bool on) override;

  // Inside a touchend, click or key handler: makes the context the first time, then wakes it (a
  // phone accepts a resume inside a gesture), and the next quiet stretch starts from now.
  void gesture();
  // The page hidden (it rests at once: nobody hears a hidden page) or shown again (woken).
  void pageShown(bool shown);
  // "locked" before the first gesture, "none" without Web Audio, "resting" while it rests, else
  // the context's state ("suspended" too where the browser refused it).
  std::string state() const;
  // The gain of the context's output node; -1 without a context.
  double gain() const;

 private:
  enum class Rest { Awake, Resting };
  void open();
  void wake();
  void rest();
  void armTimer(double ms);
  static void onQuiet(void* self);
  int bufferFor(const ClipRef& clip);

  bool unlocked_ = false;  // a gesture came: a context was asked for, or will be when unmuted
  bool context_ = false;   // one was made
  bool muted_ = false;
  bool warnedFormat_ = false;
  Rest rest_ = Rest::Awake;
  long timer_ = 0;      // the check for quiet; set only while awake
  double lastUse_ = 0;  // the last play or gesture, ms
  struct Cached {
    ClipRef clip;
    int buffer = 0;
  };
  std::vector<Cached> cache_;
};

}  // namespace plat
