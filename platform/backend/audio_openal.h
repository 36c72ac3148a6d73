// OpenAL audio back end: one buffer per clip, a small pool of sources, voices that outlive the
// player and the scene that started them. No device: one line, then silent play.
#pragma once

#include <memory>
#include <string>

#include "platform/log.h"
#include "platform/sound.h"

namespace plat {

struct OpenAlOptions {
  bool mute = false;  // starts muted: no device is opened until the first unmute
  LogSink log;        // the one line about a missing device; empty: standard error
  int sources = 16;   // voices that can sound at once
  // The device opens at start() (or the first play), not at once: a window says first whether
  // it has a display.
  bool openLater = false;
};

class OpenAlAudio final : public AudioBackend {
 public:
  explicit OpenAlAudio(OpenAlOptions options = {});
  ~OpenAlAudio() override;
  OpenAlAudio(const OpenAlAudio&) = delete;
  OpenAlAudio& operator=(const OpenAlAudio&) = delete;

  // Opens the device now unless muted (openLater).
  void start();
  void play(const ClipRef& clip, float volume, bool loop) override;
  // Frees finished voices and the buffers of clips nobody else holds.
  void update() override;
  // Muting stops what sounds and drops later plays; unmuting opens the device if needed.
  void setMuted(bool on) override;
  bool muted() const;

  AudioBackend* backend() { return this; }
  bool silent() const;  // no device open (a run started muted, or none found)
  int voices() const;   // voices still sounding
  int buffers() const;  // clips held in buffers
#ifdef __EMSCRIPTEN__
  // The device's Web Audio context and its 25 ms scheduling timer stopped (true) or started again:
  // a running context costs a few percent of a core even in silence.
  void pauseDevice(bool on);
#endif

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
