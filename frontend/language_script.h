// LanguageScript: the menu's language control (its button shows the language in use by its own
// name) and the screen that lists every language by its own name; a pick asks the host for that
// language and goes back to the menu in it.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"

namespace cb {

class LanguageScript : public plat::Component {
 public:
  static constexpr const char* kScene = "Languages";
  static constexpr int kMaxLanguages = 16;

  // "en English|de Deutsch|...": the languages in the order the screen lists them.
  std::string languages;
  plat::TextRef current;  // on the menu: the button that names the language in use

  void fields(plat::Fields& f) override;
  void operations(plat::Operations& ops) override;
  void awake() override;
  void showLanguages();
  void closeLanguages();
  void pick(size_t index);

 private:
  std::vector<std::pair<std::string, std::string>> list() const;  // (code, own name)
};

}  // namespace cb
