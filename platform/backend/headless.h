// Audio for runs without a device: it only counts what it was asked to play (tests use it).
#pragma once

#include "platform/sound.h"

namespace plat {

class HeadlessAudio final : public AudioBackend {
 public:
  void play(const ClipRef& clip, float, bool) override {
    ++plays;
    lastClip = clip ? clip->name : std::string();
  }
  int plays = 0;
  std::string lastClip;
};

}  // namespace plat
