// BoardLookScript: with two or three players, the colours not in play are drawn faded (their
// names, dice pads and yards), through drawing only: no active flag changes.
#pragma once

#include <array>

#include "platform/component.h"

namespace cb {

class BoardLookScript : public plat::Component {
 public:
  static constexpr int kColours = 4;  // red, green, blue, yellow, as the fields name them
  // A colour is in play when set-up left any of its tokens shown; the scene lists this
  // component after the match's, so its scene start runs after the set-up.
  std::array<plat::ObjectList, kColours> tokens;
  std::array<plat::ObjectList, kColours> outOfPlay;  // drawn faded when the colour is not in play

  void fields(plat::Fields& f) override;
  void sceneStart() override;
};

}  // namespace cb
