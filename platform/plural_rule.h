// A gettext Plural-Forms expression ("n%10==1 && n%100!=11 ? 0 : 1"), parsed once and evaluated
// for each count: the C subset gettext allows (n, numbers, ! * / % + - < > <= >= == != && || ?:).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace plat {

class PluralRule {
 public:
  // Null with the reason in `error` when the expression is not one gettext accepts.
  static std::unique_ptr<PluralRule> parse(std::string_view expression, std::string& error);
  ~PluralRule();
  unsigned long evaluate(unsigned long n) const;

  struct Node;

 private:
  explicit PluralRule(std::unique_ptr<Node> root);
  std::unique_ptr<Node> root_;
};

}  // namespace plat
