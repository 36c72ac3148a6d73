// OpenAL loaded on first use: the program does not link libopenal, so a muted start never maps it
// (nor the ALSA and sndio libraries it pulls in). The AL calls the audio back end makes land
// here and go on to the library, opened when a device is first asked for; without the library
// there is no device, and the back end says so in its one line.
//
// OpenAL Soft and alsa-lib print their own errors when no device is found; the game's one line
// says it all, so both are hushed unless ALSOFT_LOGLEVEL asks for them.
#include <AL/al.h>
#include <AL/alc.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdlib>
#include <string_view>

// name, return type, parameters, arguments, result without the library
#define CROSSBOARD_AL_CALLS(X)                                                        \
  X(alcOpenDevice, ALCdevice*, (const ALCchar* n), (n), nullptr)                      \
  X(alcCreateContext, ALCcontext*, (ALCdevice * d, const ALCint* a), (d, a), nullptr) \
  X(alcMakeContextCurrent, ALCboolean, (ALCcontext * c), (c), ALC_FALSE)              \
  X(alcCloseDevice, ALCboolean, (ALCdevice * d), (d), ALC_FALSE)                      \
  X(alGetError, ALenum, (), (), AL_INVALID_OPERATION)
#define CROSSBOARD_AL_VOID_CALLS(X)                                                             \
  X(alcDestroyContext, (ALCcontext * c), (c))                                                   \
  X(alGenSources, (ALsizei n, ALuint * s), (n, s))                                              \
  X(alDeleteSources, (ALsizei n, const ALuint* s), (n, s))                                      \
  X(alSourceStop, (ALuint s), (s))                                                              \
  X(alSourcePlay, (ALuint s), (s))                                                              \
  X(alSourcei, (ALuint s, ALenum p, ALint v), (s, p, v))                                        \
  X(alSourcef, (ALuint s, ALenum p, ALfloat v), (s, p, v))                                      \
  X(alGetSourcei, (ALuint s, ALenum p, ALint * v), (s, p, v))                                   \
  X(alGenBuffers, (ALsizei n, ALuint * b), (n, b))                                              \
  X(alDeleteBuffers, (ALsizei n, const ALuint* b), (n, b))                                      \
  X(alBufferData, (ALuint b, ALenum f, const ALvoid* d, ALsizei n, ALsizei r), (b, f, d, n, r)) \
  X(alListenerf, (ALenum p, ALfloat v), (p, v))

namespace {

struct Library {
#define CROSSBOARD_POINTER(name, ret, params, args, none) ret(AL_APIENTRY* name) params = nullptr;
#define CROSSBOARD_VOID_POINTER(name, params, args) void(AL_APIENTRY * name) params = nullptr;
  CROSSBOARD_AL_CALLS(CROSSBOARD_POINTER)
  CROSSBOARD_AL_VOID_CALLS(CROSSBOARD_VOID_POINTER)
#undef CROSSBOARD_POINTER
#undef CROSSBOARD_VOID_POINTER
  bool ok = false;
};

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void hushLibraries() {
  if (std::getenv("ALSOFT_LOGLEVEL")) return;  // asked for: say everything
  setenv("ALSOFT_LOGLEVEL", "0", 0);           // read once, when the library loads
  // Kept open, so the copy OpenAL Soft opens later is this one, with its handler set.
  if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
      set(quietAlsa);
  }
}

const Library& library() {
  static const Library lib = [] {
    Library l;
    hushLibraries();
    void* h = dlopen("libopenal.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!h) return l;
    l.ok = true;
#define CROSSBOARD_RESOLVE(name, ...)                           \
  l.name = reinterpret_cast<decltype(l.name)>(dlsym(h, #name)); \
  l.ok = l.ok && l.name != nullptr;
    CROSSBOARD_AL_CALLS(CROSSBOARD_RESOLVE)
    CROSSBOARD_AL_VOID_CALLS(CROSSBOARD_RESOLVE)
#undef CROSSBOARD_RESOLVE
    return l;
  }();
  return lib;
}

// Nothing but alcOpenDevice loads the library: the other calls follow an open device.
const Library* loaded(bool load) {
  static bool tried = false;
  if (load) tried = true;
  return tried && library().ok ? &library() : nullptr;
}

}  // namespace

extern "C" {
#define CROSSBOARD_FORWARD(name, ret, params, args, none)                  \
  ret AL_APIENTRY name params {                                            \
    const Library* l = loaded(std::string_view(#name) == "alcOpenDevice"); \
    return l ? l->name args : none;                                        \
  }
#define CROSSBOARD_VOID_FORWARD(name, params, args)     \
  void AL_APIENTRY name params {                        \
    if (const Library* l = loaded(false)) l->name args; \
  }
CROSSBOARD_AL_CALLS(CROSSBOARD_FORWARD)
CROSSBOARD_AL_VOID_CALLS(CROSSBOARD_VOID_FORWARD)
#undef CROSSBOARD_FORWARD
#undef CROSSBOARD_VOID_FORWARD
}
