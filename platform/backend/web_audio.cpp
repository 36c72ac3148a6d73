// Browser audio over Web Audio: the context, its output gain and the buffers and voices live in
// Module.audio on the JS side; the C++ side decides when to make, wake and rest it.
#include "platform/backend/web_audio.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace plat {

namespace {

EM_JS(int, audioOpen, (), {
  try {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var ctx = new Context();
    var out = ctx.createGain();
    out.connect(ctx.destination);
    Module.audio = {ctx : ctx, out : out, buffers : [null], voices : []};
    return 1;
  } catch (e) {
    return 0;
  }
});

// A clip's 16-bit samples, interleaved, as a buffer; 0 when the browser takes no such buffer.
EM_JS(int, audioBuffer, (const int16_t* samples, int frames, int channels, int rate), {
  var a = Module.audio;
  try {
    var b = a.ctx.createBuffer(channels, frames, rate);
    for (var c = 0; c < channels; ++c) {
      var d = b.getChannelData(c);
      for (var i = 0; i < frames; ++i) d[i] = HEAP16[(samples >> 1) + i * channels + c] / 32768;
    }
    a.buffers.push(b);
    return a.buffers.length - 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(void, audioDropBuffer, (int id), { Module.audio.buffers[id] = null; });

EM_JS(void, audioPlay, (int id, float volume, int loop, int most), {
  var a = Module.audio;
  a.voices = a.voices.filter(function(v) { return !v.ended; });
  if (a.voices.length >= most) {
    var oldest = a.voices.find(function(v) { return !v.loop; }) || a.voices[0];
    oldest.ended = true;
    oldest.node.stop();
    a.voices.splice(a.voices.indexOf(oldest), 1);
  }
  var node = a.ctx.createBufferSource();
  node.buffer = a.buffers[id];
  node.loop = !!loop;
  var gain = a.ctx.createGain();
  gain.gain.value = volume;
  node.connect(gain);
  gain.connect(a.out);
  var voice = {node : node, loop : !!loop, ended : false};
  node.onended = function() {
    voice.ended = true;
    gain.disconnect();
  };
  a.voices.push(voice);
  node.start(a.ctx.currentTime);  // at the context's own now: a suspended one plays it whole later
});

EM_JS(int, audioVoices, (),
      { return Module.audio.voices.filter(function(v) { return !v.ended; }).length; });

EM_JS(void, audioStopAll, (), {
  var a = Module.audio;
  a.voices.forEach(function(v) {
    if (!v.ended) {
      v.ended = true;
      v.node.stop();
    }
  });
  a.voices = [];
});

EM_JS(void, audioOutputGain, (float g), { Module.audio.out.gain.value = g; });

// resume() and suspend() are asynchronous and never block the frame.
EM_JS(void, audioRun, (int on), {
  var c = Module.audio && Module.audio.ctx;
  if (!c || c.state == "closed") return;
  (on ? c.resume() : c.suspend()).catch(function(){});
});

EM_JS(char*, audioContextState, (), {
  var s = Module.audio ? Module.audio.ctx.state : "none";
  var n = lengthBytesUTF8(s) + 1;
  var p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});

EM_JS(double, audioContextGain, (), { return Module.audio ? Module.audio.out.gain.value : -1; });

}  // namespace

WebAudio::~WebAudio() {
  if (timer_) emscripten_clear_timeout(timer_);
}

void WebAudio::open() {
  if (context_) return;
  context_ = audioOpen() != 0;
  if (!context_) std::fprintf(stderr, "crossboard: no audio device; playing silent\n");
}

void WebAudio::wake() {
  if (!unlocked_ || muted_) return;  // muted, nothing can sound: it rests until unmuted
  lastUse_ = emscripten_get_now();
  rest_ = Rest::Awake;
  audioRun(1);  // the browser may have suspended it too (a phone, a hidden page)
  if (!timer_) armTimer(kRestAfterMs);
}

void WebAudio::rest() {
  if (timer_) emscripten_clear_timeout(timer_);
  timer_ = 0;
  if (!unlocked_ || rest_ == Rest::Resting) return;
  audioRun(0);
  rest_ = Rest::Resting;
}

void WebAudio::armTimer(double ms) { timer_ = emscripten_set_timeout(onQuiet, ms, this); }

void WebAudio::onQuiet(void* self) {
  WebAudio& a = *static_cast<WebAudio*>(self);
  a.timer_ = 0;
  if (!a.unlocked_ || a.rest_ == Rest::Resting) return;
  const double quiet = emscripten_get_now() - a.lastUse_;
  if (a.context_ && audioVoices() > 0)
    a.armTimer(kRestAfterMs);  // a long clip or a loop: looked at again later
  else if (quiet < kRestAfterMs)
    a.armTimer(kRestAfterMs - quiet);
  else
    a.rest();
}

int WebAudio::bufferFor(const ClipRef& clip) {
  for (const Cached& c : cache_)
    if (c.clip == clip) return c.buffer;
  if ((clip->channels != 1 && clip->channels != 2) || clip->sampleRate <= 0) {
    if (!warnedFormat_)
      std::fprintf(stderr, "crossboard: cannot play %s: unsupported format\n", clip->path.c_str());
    warnedFormat_ = true;
    return 0;
  }
  const int frames = int(clip->samples.size()) / clip->channels;
  const int id = audioBuffer(clip->samples.data(), frames, clip->channels, clip->sampleRate);
  if (id) cache_.push_back({clip, id});
  return id;
}

void WebAudio::play(const ClipRef& clip, float volume, bool loop) {
  if (!unlocked_ || muted_) return;
  wake();
  if (!context_ || !clip || clip->empty()) return;
  if (const int buffer = bufferFor(clip)) audioPlay(buffer, std::max(0.0f, volume), loop, kVoices);
}

void WebAudio::update() {
  // A clip that only the cache still holds will not be asked for again.
  std::erase_if(cache_, [](const Cached& c) {
    if (c.clip.use_count() > 1) return false;
    audioDropBuffer(c.buffer);
    return true;
  });
}

void WebAudio::setMuted(bool on) {
  muted_ = on;
  if (!unlocked_) return;  // the first gesture opens it, muted or not
  if (!on) open();
  if (context_) {
    if (on) audioStopAll();  // muting silences what already sounds, not only what comes later
    audioOutputGain(on ? 0.0f : 1.0f);
  }
  if (on)
    rest();
  else
    wake();
}

void WebAudio::gesture() {
  if (!unlocked_) {
    unlocked_ = true;
    if (muted_)
      rest_ = Rest::Resting;  // no context until the first unmute
    else
      open();
  }
  wake();
}

void WebAudio::pageShown(bool shown) {
  if (shown)
    wake();
  else
    rest();
}

double WebAudio::gain() const { return unlocked_ ? audioContextGain() : -1; }

std::string WebAudio::state() const {
  if (!unlocked_) return "locked";
  if (rest_ == Rest::Resting) return "resting";
  char* s = audioContextState();
  std::string out = s;
  std::free(s);
  return out;
}

}  // namespace plat
