// Browser audio: emscripten's OpenAL over Web Audio, opened only inside a user gesture, because
// browsers keep audio locked until one and phones leave an earlier context suspended. It rests
// (context suspended, OpenAL's scheduling timer stopped) while nothing sounds: a running context
// keeps the browser busy even in silence.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/audio_openal.h"

namespace plat {

class WebAudio final : public AudioBackend {
 public:
  // How long after the last play or gesture it rests.
  static constexpr double kRestAfterMs = 5000;

  explicit WebAudio(OpenAlOptions options = {});
  ~WebAudio() override;
  WebAudio(const WebAudio&) = delete;
  WebAudio& operator=(const WebAudio&) = delete;

  // Until the first gesture there is nothing to hear: plays are dropped, nothing waits for them.
  // A play while resting wakes it; a clip started before the context runs again is heard whole.
  void play(const ClipRef& clip, float volume, bool loop) override;
  void update() override;
  // Muted: the context's gain is 0, what sounds stops and it rests until unmuted. Unmuting is a
  // tap, so inside a gesture: it opens the device if the page was muted from its first gesture on.
  void setMuted(bool on) override;

  // Inside a touchend, click or key handler: opens the device the first time, then wakes it (a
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
  void wake();
  void rest();
  void armTimer(double ms);
  static void onQuiet(void* self);

  OpenAlOptions options_;
  bool muted_ = false;
  Rest rest_ = Rest::Awake;
  long timer_ = 0;      // the check for quiet; set only while awake
  double lastUse_ = 0;  // the last play or gesture, ms
  std::unique_ptr<OpenAlAudio> al_;
};

}  // namespace plat
