// TokenScript: the component on each token (RedPlayerI_Script ..) that remembers, class-wide,
// the name of the board block whose contact began last.
#pragma once

#include <array>
#include <string>

#include "match/names.h"
#include "platform/component.h"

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
