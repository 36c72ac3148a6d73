// HowToPlayScript: the rules explained on a screen of their own, opened from the menu and closed
// by its Back button (and by Esc or the browser's Back, which reach that button).
#pragma once

#include <string>

#include "platform/component.h"

namespace cb {

class HowToPlayScript : public plat::Component {
 public:
  static constexpr const char* kScene = "How to Play";

  plat::ObjectList ruleLines;  // the rules' texts in reading order; empty on the menu

  void fields(plat::Fields& f) override;
  void operations(plat::Operations& ops) override;
  void showRules();
  void closeRules();
  // The rules as one text, for a screen reader.
  std::string spoken() const;
};

}  // namespace cb
