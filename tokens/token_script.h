// TokenScript: the component on every token, remembering the block it touched last.
// One class behind the sixteen type names RedPlayerI_Script .. YellowPlayerIV_Script; the
// names are class-wide.
#pragma once

#include <array>
#include <string>

#include "platform/component.h"
#include "tokens/names.h"

namespace cb {

class TokenScript : public plat::Component {
 public:
  explicit TokenScript(int token) : token_(token) {}

  // redPlayerI_ColName .. yellowPlayerIV_ColName, one per component class; kept across scenes.
  static std::array<std::string, kTokenNb> landing;

  void sceneStart() override;
  void contactBegan(plat::Object& other) override;
  int token() const { return token_; }

 private:
  int token_;
};

}  // namespace cb
