// MainMenuScript: the menu's four choices and the player count the whole match reads.
#pragma once

#include <cstdint>
#include <string>

#include "platform/component.h"

namespace cb {

class MainMenuScript : public plat::Component {
 public:
  // Class-wide, kept across scene loads; 0 until the first choice, never reset.
  static int32_t howManyPlayers;

  void fields(plat::Fields& f) override;
  void operations(plat::Operations& ops) override;
  void awake() override;
  void two_player() { choose(2); }
  void three_player() { choose(3); }
  void four_player() { choose(4); }
  void quit();

 private:
  void choose(int32_t players);
  plat::TextRef versionLine;
  std::string version;
};

}  // namespace cb
