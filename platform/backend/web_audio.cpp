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

}  // namespace

WebAudio::WebAudio(OpenAlOptions options) : options_(std::move(options)) {}

WebAudio::~WebAudio() = default;

void WebAudio::play(const ClipRef& clip, float volume, bool loop) {
  if (al_) al_->play(clip, volume, loop);
}

void WebAudio::update() {
  if (al_) al_->update();
}

void WebAudio::unlock() {
  if (options_.mute) return;
  if (!al_) al_ = std::make_unique<OpenAlAudio>(options_);
  resumeAudioContext();
}

void WebAudio::resume() {
  if (al_) resumeAudioContext();
}

std::string WebAudio::state() const {
  if (!al_) return "locked";
  char* s = audioContextState();
  std::string out = s;
  std::free(s);
  return out;
}

}  // namespace plat
