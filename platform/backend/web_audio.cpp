// Browser audio: the OpenAL back end created on the first gesture, its Web Audio context resumed.
#include "platform/backend/web_audio.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <cstdlib>

namespace plat {

namespace {

// How long the context runs after the last play or gesture before it is paused.
constexpr double kIdleMs = 5000;

// emscripten's OpenAL keeps its context in AL.currentCtx; resume() is asynchronous and never
// blocks the frame.
EM_JS(void, resumeAudioContext, (), {
  var c = typeof AL != "undefined" && AL.currentCtx && AL.currentCtx.audioCtx;
  if (c && c.state != "running" && c.state != "closed") c.resume().catch(function(){});
});

EM_JS(char*, audioContextState, (), {
  var c = typeof AL != "undefined" && AL.currentCtx && AL.currentCtx.audioCtx;
  var s = c ? c.state : "none";
  var n = lengthBytesUTF8(s) + 1;
  var p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});

EM_JS(double, audioContextGain, (), {
  var c = typeof AL != "undefined" && AL.currentCtx;
  return c && c.gain ? c.gain.gain.value : -1;
});

}  // namespace

WebAudio::WebAudio(OpenAlOptions options) : options_(std::move(options)) {}

WebAudio::~WebAudio() {
  if (idleTimer_) emscripten_clear_timeout(idleTimer_);
}

void WebAudio::wake() {
  if (!al_) return;
  lastUse_ = emscripten_get_now();
  if (paused_) {
    al_->pauseDevice(false);
    paused_ = false;
  }
  armIdle();
}

void WebAudio::armIdle() {
  if (!idleTimer_) idleTimer_ = emscripten_set_timeout(idleCheck, kIdleMs, this);
}

void WebAudio::idleCheck(void* self) {
  WebAudio& a = *static_cast<WebAudio*>(self);
  a.idleTimer_ = 0;
  if (!a.al_ || a.paused_) return;
  const double idle = emscripten_get_now() - a.lastUse_;
  if (a.al_->voices() > 0 || idle < kIdleMs) {
    a.idleTimer_ =
        emscripten_set_timeout(idleCheck, a.al_->voices() > 0 ? kIdleMs : kIdleMs - idle, self);
    return;
  }
  a.al_->pauseDevice(true);
  a.paused_ = true;
}

void WebAudio::play(const ClipRef& clip, float volume, bool loop) {
  if (!al_) return;
  wake();
  al_->play(clip, volume, loop);
}

void WebAudio::update() {
  if (al_) al_->update();
}

void WebAudio::setMuted(bool on) {
  muted_ = on;
  if (!al_) return;  // the first gesture opens it, muted or not
  al_->setMuted(on);
  if (!on) {
    wake();
    resumeAudioContext();
  }
}

void WebAudio::unlock() {
  if (options_.mute) return;
  if (!al_) {
    OpenAlOptions o = options_;
    o.mute = muted_;
    al_ = std::make_unique<OpenAlAudio>(o);
  }
  wake();
  resumeAudioContext();
}

void WebAudio::resume() {
  if (!al_) return;
  wake();
  resumeAudioContext();
}

double WebAudio::gain() const { return al_ ? audioContextGain() : -1; }

std::string WebAudio::state() const {
  if (!al_) return "locked";
  char* s = audioContextState();
  std::string out = s;
  std::free(s);
  return out;
}

}  // namespace plat
