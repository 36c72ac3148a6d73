// OpenAL audio back end (OpenAL Soft on the desktop, emscripten's Web Audio glue in the browser).
#include "platform/backend/audio_openal.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#ifdef __EMSCRIPTEN__
// ALC_SOFT_pause_device as emscripten's OpenAL provides it.
extern "C" void emscripten_alcDevicePauseSOFT(ALCdevice* device);
extern "C" void emscripten_alcDeviceResumeSOFT(ALCdevice* device);
#endif

namespace plat {

// Holds a fixed pool of sources, the voices, and a cache with one buffer per clip. play gets the
// clip's buffer, takes a voice and starts it; update later takes back voices that have stopped and
// then drops buffers whose clip nobody else holds. context stays null until open succeeds, and the
// methods test it before they touch OpenAL.
struct OpenAlAudio::Impl {
  struct Voice {
    ALuint source = 0;
    ClipRef clip;  // held until the source stops: the voice outlives its player
    // The number of the play call that started it, not a time: lower is older.
    uint64_t started = 0;
    bool loop = false;
  };
  struct Cached {
    ClipRef clip;
    ALuint buffer = 0;
  };
  OpenAlOptions options;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::vector<Voice> voices;
  std::vector<Cached> cache;
  uint64_t serial = 0;
  bool warnedFormat = false;
  bool muted = false;
  bool opened = false;  // the device was asked for (once: a missing one is said once)

  void open();

  void say(const std::string& line) const {
    if (options.log)
      options.log(line);
    else
      std::fprintf(stderr, "%s\n", line.c_str());
  }

  // Paused counts as sounding, so update does not take such a voice back.
  bool sounding(const Voice& v) const {
    if (!v.clip) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
  }

  // Stops first, because OpenAL refuses to change the buffer of a playing source. On an idle voice
  // this does no harm, so play calls it on whatever freeVoice returns.
  void free(Voice& v) {
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    v.clip.reset();
  }

  // Uploads a clip on first use and returns 0 if it cannot be played. Clips match by reference,
  // not content: the same sound loaded twice takes two buffers.
  ALuint bufferFor(const ClipRef& clip) {
    for (const Cached& c : cache)
      if (c.clip == clip) return c.buffer;
    ALenum format = 0;
    if (clip->channels == 1) format = AL_FORMAT_MONO16;
    if (clip->channels == 2) format = AL_FORMAT_STEREO16;
    if (!format || clip->sampleRate <= 0) {
      // One warning for the object's life, naming the first clip refused; later ones are skipped
      // silently.
      if (!warnedFormat) say("crossboard: cannot play " + clip->path + ": unsupported format");
      warnedFormat = true;
      return 0;
    }
    // Clears an error left by an earlier call, which would otherwise make the check below discard
    // a good upload.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, format, clip->samples.data(),
                 ALsizei(clip->samples.size() * sizeof(int16_t)), ALsizei(clip->sampleRate));
    if (alGetError() != AL_NO_ERROR) {
      if (buffer) alDeleteBuffers(1, &buffer);
      return 0;
    }
    cache.push_back({clip, buffer});
    return buffer;
  }

  // Returns an idle voice if there is one. If a loop started 1st and one-shots started 2nd and 3rd
  // all sound, the 2nd is taken. Null only for an empty pool, which play rules out beforehand.
  Voice* freeVoice() {
    Voice* oldest = nullptr;
    for (Voice& v : voices) {
      if (!sounding(v)) return &v;
      // Steal the oldest one-shot before any loop.
      if (!oldest || (oldest->loop && !v.loop) ||
          (oldest->loop == v.loop && v.started < oldest->started))
        oldest = &v;
    }
    return oldest;
  }
};

OpenAlAudio::OpenAlAudio(OpenAlOptions options) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.options = std::move(options);
  m.muted = m.options.mute;
  // Otherwise the device waits for start(), an unmute or the first unmuted play.
  if (!m.muted && !m.options.openLater) m.open();
}

void OpenAlAudio::start() {
  if (!impl_->muted) impl_->open();
}

void OpenAlAudio::Impl::open() {
  Impl& m = *this;
  if (m.opened) return;
  // Set before the attempt, so a failed open is not tried again on every play.
  m.opened = true;
  m.device = alcOpenDevice(nullptr);
  if (!m.device) {
    m.say("crossboard: no audio device; playing silent");
    return;
  }
  m.context = alcCreateContext(m.device, nullptr);
  if (!m.context || !alcMakeContextCurrent(m.context)) {
    if (m.context) alcDestroyContext(m.context);
    alcCloseDevice(m.device);
    // Both go back to null, so silent() and the destructor see the same state as before opening.
    m.context = nullptr;
    m.device = nullptr;
    m.say("crossboard: no audio device; playing silent");
    return;
  }
  alGetError();
  for (int i = 0; i < std::max(1, m.options.sources); ++i) {
    ALuint s = 0;
    alGenSources(1, &s);
    // A device may have fewer sources than asked for; those already made are kept.
    if (alGetError() != AL_NO_ERROR) break;
    m.voices.push_back({s, nullptr, 0, false});
  }
}

// Sources go before buffers, since OpenAL will not delete a buffer still attached to a source. The
// context is released before it is destroyed, and the device closes last.
OpenAlAudio::~OpenAlAudio() {
  Impl& m = *impl_;
  if (!m.context) return;
  for (Impl::Voice& v : m.voices) {
    m.free(v);
    alDeleteSources(1, &v.source);
  }
  for (Impl::Cached& c : m.cache) alDeleteBuffers(1, &c.buffer);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(m.context);
  alcCloseDevice(m.device);
}

// Muting frees the voices, so a loop does not come back on unmute; it has to be played again.
void OpenAlAudio::setMuted(bool on) {
  Impl& m = *impl_;
  m.muted = on;
  if (!on) m.open();  // a run started muted opens the device on its first unmute
  if (!m.context) return;
  // Muting silences what already sounds too, not only what is asked for later.
  if (on)
    for (Impl::Voice& v : m.voices) m.free(v);
  alListenerf(AL_GAIN, on ? 0.0f : 1.0f);
}

bool OpenAlAudio::muted() const { return impl_->muted; }

void OpenAlAudio::play(const ClipRef& clip, float volume, bool loop) {
  Impl& m = *impl_;
  // Comes before the context test, because this call may be what creates the context.
  if (!m.muted) m.open();
  if (m.muted || !m.context || !clip || clip->empty() || m.voices.empty()) return;
  const ALuint buffer = m.bufferFor(clip);
  if (!buffer) return;
  Impl::Voice* v = m.freeVoice();
  // A stolen voice may still be playing, and must let go of its old buffer before it gets a new
  // one.
  m.free(*v);
  alSourcei(v->source, AL_BUFFER, ALint(buffer));
  alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcef(v->source, AL_GAIN, std::max(0.0f, volume));
  alSourcePlay(v->source);
  v->clip = clip;
  v->loop = loop;
  v->started = ++m.serial;
}

// Voices are freed first: each drops its hold on a clip, so the cache sweep can release that
// clip's buffer in the same call.
void OpenAlAudio::update() {
  Impl& m = *impl_;
  if (!m.context) return;
  for (Impl::Voice& v : m.voices)
    if (v.clip && !m.sounding(v)) m.free(v);
  // A clip that only the cache still holds will not be asked for again.
  std::erase_if(m.cache, [](const Impl::Cached& c) {
    // A count of 1 is the cache's own reference. A sounding voice holds another, which keeps its
    // buffer from being deleted.
    if (c.clip.use_count() > 1) return false;
    alDeleteBuffers(1, &c.buffer);
    return true;
  });
}

// Tells whether there is a context, not whether sound is muted: true before the device opens,
// false when muted after it.
bool OpenAlAudio::silent() const { return impl_->context == nullptr; }

#ifdef __EMSCRIPTEN__
void OpenAlAudio::pauseDevice(bool on) {
  if (!impl_->device) return;
  if (on)
    emscripten_alcDevicePauseSOFT(impl_->device);
  else
    emscripten_alcDeviceResumeSOFT(impl_->device);
}
#endif

// Asks OpenAL about each voice, so one that has ended is left out even before update frees it.
int OpenAlAudio::voices() const {
  int n = 0;
  for (const Impl::Voice& v : impl_->voices) n += impl_->sounding(v) ? 1 : 0;
  return n;
}

int OpenAlAudio::buffers() const { return int(impl_->cache.size()); }

}  // namespace plat
