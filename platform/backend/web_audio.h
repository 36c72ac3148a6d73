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
  // "locked" before the first gesture, "none" without Web Audio, else the context's state.
  std::string state() const;
  // The gain of the context's output node; -1 without a context.
  double gain() const;

 private:
  OpenAlOptions options_;
  bool muted_ = false;
  std::unique_ptr<OpenAlAudio> al_;
};

}  // namespace plat
