// MainMenuScript: the menu's four choices and the player count the whole match reads.
#pragma once

#include <cstdint>

#include "platform/component.h"

namespace cb {

class MainMenuScript : public plat::Component {
 public:
  // Class-wide, kept across scene loads; 0 until the first choice, never reset.
  static int32_t howManyPlayers;

  void operations(plat::Operations& ops) override;
  void two_player() { choose(2); }
  void three_player() { choose(3); }
  void four_player() { choose(4); }
  void quit();

 private:
  void choose(int32_t players);
};

}  // namespace cb
