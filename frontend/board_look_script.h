// BoardLookScript: with two or three players, the colours not in play are drawn faded (their
// names, dice pads and yards); once the game-completed screen shows, the turn's controls (the die
// and the pads) are no longer drawn, so that nothing but the result asks for a look. Drawing only:
// no active flag changes.
#pragma once

#include <array>

#include "platform/component.h"
#include "tokens/names.h"

namespace cb {

class BoardLookScript : public plat::Component {
 public:
  static constexpr int kColours = COLOUR_NB;
  // A colour is in play when set-up left any of its tokens shown; the scene lists this
  // component after the match's, so its scene start runs after the set-up.
  std::array<plat::ObjectList, kColours> tokens;
  std::array<plat::ObjectList, kColours> outOfPlay;  // drawn faded when the colour is not in play
  plat::Object* resultScreen = nullptr;              // the game-completed screen
  plat::ObjectList turnControls;  // not drawn while the game-completed screen shows

  void fields(plat::Fields& f) override;
  void awake() override;
  void sceneStart() override;
  void noticed(const plat::Notice& n) override;
};

}  // namespace cb
