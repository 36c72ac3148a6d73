// Browser audio: the OpenAL back end created on the first gesture, its Web Audio context resumed
// for a play or a gesture and suspended once quiet.
#include "platform/backend/web_audio.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <cstdlib>

namespace plat {

namespace {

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
  if (timer_) emscripten_clear_timeout(timer_);
}

void WebAudio::wake() {
  if (!al_ || muted_) return;  // muted, nothing can sound: it rests until unmuted
  lastUse_ = emscripten_get_now();
  if (rest_ == Rest::Resting) {
    al_->pauseDevice(false);
    rest_ = Rest::Awake;
  }
  resumeAudioContext();  // the browser may have suspended it too (a phone, a hidden page)
  if (!timer_) armTimer(kRestAfterMs);
}

void WebAudio::rest() {
  if (timer_) emscripten_clear_timeout(timer_);
  timer_ = 0;
  if (!al_ || rest_ == Rest::Resting) return;
  al_->pauseDevice(true);
  rest_ = Rest::Resting;
}

void WebAudio::armTimer(double ms) { timer_ = emscripten_set_timeout(onQuiet, ms, this); }

void WebAudio::onQuiet(void* self) {
  WebAudio& a = *static_cast<WebAudio*>(self);
  a.timer_ = 0;
  if (!a.al_ || a.rest_ == Rest::Resting) return;
  const double quiet = emscripten_get_now() - a.lastUse_;
  if (a.al_->voices() > 0)
    a.armTimer(kRestAfterMs);  // a long clip or a loop: looked at again later
  else if (quiet < kRestAfterMs)
    a.armTimer(kRestAfterMs - quiet);
  else
    a.rest();
}

void WebAudio::play(const ClipRef& clip, float volume, bool loop) {
  if (!al_ || muted_) return;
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
  if (on)
    rest();
  else
    wake();
}

void WebAudio::gesture() {
  if (options_.mute) return;
  if (!al_) {
    OpenAlOptions o = options_;
    o.mute = muted_;
    al_ = std::make_unique<OpenAlAudio>(o);
    if (muted_) rest_ = Rest::Resting;  // no device until the first unmute
  }
  wake();
}

void WebAudio::pageShown(bool shown) {
  if (shown)
    wake();
  else
    rest();
}

double WebAudio::gain() const { return al_ ? audioContextGain() : -1; }

std::string WebAudio::state() const {
  if (!al_) return "locked";
  if (rest_ == Rest::Resting) return "resting";
  char* s = audioContextState();
  std::string out = s;
  std::free(s);
  return out;
}

}  // namespace plat
