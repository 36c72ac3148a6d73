// Browser audio: the OpenAL back end created on the first gesture, its Web Audio context resumed.
#include "platform/backend/web_audio.h"

#include <emscripten.h>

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

WebAudio::~WebAudio() = default;

void WebAudio::play(const ClipRef& clip, float volume, bool loop) {
  if (al_) al_->play(clip, volume, loop);
}

void WebAudio::update() {
  if (al_) al_->update();
}

void WebAudio::setMuted(bool on) {
  muted_ = on;
  if (!al_) return;  // the first gesture opens it, muted or not
  al_->setMuted(on);
  if (!on) resumeAudioContext();
}

void WebAudio::unlock() {
  if (options_.mute) return;
  if (!al_) {
    OpenAlOptions o = options_;
    o.mute = muted_;
    al_ = std::make_unique<OpenAlAudio>(o);
  }
  resumeAudioContext();
}

void WebAudio::resume() {
  if (al_) resumeAudioContext();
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
