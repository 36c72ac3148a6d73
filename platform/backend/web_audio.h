// Browser audio: emscripten's OpenAL over Web Audio, opened only inside a user gesture, because
// browsers keep audio locked until one and phones leave an earlier context suspended.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/audio_openal.h"

namespace plat {

class WebAudio final : public AudioBackend {
 public:
  explicit WebAudio(OpenAlOptions options = {});
  ~WebAudio() override;
  WebAudio(const WebAudio&) = delete;
  WebAudio& operator=(const WebAudio&) = delete;

  // Until the first gesture there is nothing to hear: plays are dropped, nothing waits for them.
  void play(const ClipRef& clip, float volume, bool loop) override;
  void update() override;
  // Muted: the context's gain is 0 and what sounds stops. Unmuting is a tap, so inside a
  // gesture: it opens the device if the page was muted from its first gesture on.
  void setMuted(bool on) override;

  // Inside a touchend, click or key handler: opens the device the first time, then resumes the
  // audio context whenever the browser has suspended it.
  void unlock();
  // After the page was hidden: asks for the context back (a phone may want another gesture).
  void resume();
  // "locked" before the first gesture, "none" without Web Audio, else the context's state
  // ("suspended" too once nothing has sounded for a while: the next play resumes it).
  std::string state() const;
  // The gain of the context's output node; -1 without a context.
  double gain() const;

 private:
  // Resumed for a play, a gesture or the page shown again; paused once idle (a timer, only
  // while it runs).
  void wake();
  void armIdle();
  static void idleCheck(void* self);

  OpenAlOptions options_;
  bool muted_ = false;
  bool paused_ = false;
  long idleTimer_ = 0;
  double lastUse_ = 0;  // when it was last woken or played, ms
  std::unique_ptr<OpenAlAudio> al_;
};

}  // namespace plat
