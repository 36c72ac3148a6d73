// What the fit tests share: the screen sizes a family's devices have, and a language's fonts
// loaded as the window loads them.
#pragma once

#include <string>

#include "platform/backend/font_atlas.h"

namespace scenetest {

struct FitSize {
  const char* name;
  int w, h;
};
inline constexpr FitSize kFitSizes[] = {{"360x640", 360, 640},
                                        {"390x844", 390, 844},
                                        {"844x390", 844, 390},
                                        {"768x1024", 768, 1024},
                                        {"1180x820", 1180, 820}};

// The built-in atlas, the language's own, the shaped languages' names and, for a shaped
// language, its shaper.
plat::Fonts fontsFor(const std::string& language);

}  // namespace scenetest
