// Plural-Forms expressions by precedence climbing; a division by zero gives 0, never a trap.
#include "platform/plural_rule.h"

#include <cctype>
#include <vector>

namespace plat {

// One step of the parsed expression. N and Num are leaves, Not uses a, Binary uses a and b, and
// Cond uses a as the test, b when it is non-zero and c when it is zero. eval follows these
// pointers unchecked, so the parser must never hand out a node with one of them empty.
struct PluralRule::Node {
  enum class Op { N, Num, Not, Cond, Binary } op = Op::Num;
  std::string bin;  // the binary operator
  unsigned long value = 0;
  std::unique_ptr<Node> a, b, c;
};

namespace {

using Node = PluralRule::Node;

// Recursive descent over one cursor, i_: conditional calls binary, which climbs the levels down to
// unary, and a parenthesis leads back to conditional. A null result means failure, with the reason
// in error_. The text is only viewed, so it must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  std::unique_ptr<Node> parseAll(std::string& error) {
    std::unique_ptr<Node> n = conditional();
    skip();
    // A complete expression followed by more text is an error as well: "n 2" stops at index 2 and
    // reports '2' at 3, positions being counted from 1.
    if (!n || i_ != s_.size()) {
      error = error_.empty() ? "unexpected '" + std::string(s_.substr(i_, 1)) + "' at " +
                                   std::to_string(i_ + 1)
                             : error_;
      return nullptr;
    }
    return n;
  }

 private:
  void skip() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  // On a mismatch only white space has been passed, so the caller can try another token at the
  // same place.
  bool eat(std::string_view tok) {
    skip();
    if (s_.substr(i_, tok.size()) != tok) return false;
    i_ += tok.size();
    return true;
  }
  std::unique_ptr<Node> fail(const std::string& why) {
    // The first reason stays while callers unwind and call fail themselves: "(" alone reports the
    // missing operand, not the missing ')'.
    if (error_.empty()) error_ = why + " at " + std::to_string(i_ + 1);
    return nullptr;
  }

  std::unique_ptr<Node> conditional() {
    std::unique_ptr<Node> cond = binary(0);
    if (!cond) return nullptr;
    if (!eat("?")) return cond;
    auto n = std::make_unique<Node>();
    n->op = Node::Op::Cond;
    n->a = std::move(cond);
    n->b = conditional();
    if (!n->b || !eat(":")) return fail("expected ':'");
    // Recursing here makes a chain group to the right: in "a ? b : c ? d : e" the second test
    // belongs to the first one's else branch.
    n->c = conditional();
    if (!n->c) return nullptr;
    return n;
  }

  // Operators by level, loosest first; longer spellings before their prefixes.
  static const std::vector<std::vector<std::string_view>>& levels() {
    static const std::vector<std::vector<std::string_view>> l = {
        {"||"}, {"&&"}, {"==", "!="}, {"<=", ">=", "<", ">"}, {"+", "-"}, {"*", "/", "%"}};
    return l;
  }

  std::unique_ptr<Node> binary(size_t level) {
    if (level == levels().size()) return unary();
    std::unique_ptr<Node> left = binary(level + 1);
    // Each round wraps what was read so far as the left operand, and the right one comes from the
    // next tighter level, so "10-4-3" is (10-4)-3 = 3.
    while (left) {
      std::string_view found;
      for (std::string_view op : levels()[level]) {
        skip();
        // "!=" is not "!" and "<=" not "<": the level list holds the longer ones first.
        if (s_.substr(i_, op.size()) == op) {
          found = op;
          break;
        }
      }
      if (found.empty()) break;
      i_ += found.size();
      auto n = std::make_unique<Node>();
      n->op = Node::Op::Binary;
      n->bin = std::string(found);
      n->a = std::move(left);
      n->b = binary(level + 1);
      if (!n->b) return nullptr;
      left = std::move(n);
    }
    return left;
  }

  std::unique_ptr<Node> unary() {
    skip();
    if (i_ < s_.size() && s_[i_] == '!' && s_.substr(i_, 2) != "!=") {
      ++i_;
      auto n = std::make_unique<Node>();
      n->op = Node::Op::Not;
      // The operand is unary, not a whole expression, so "!n == 1" compares !n with 1.
      n->a = unary();
      if (!n->a) return nullptr;
      return n;
    }
    if (eat("(")) {
      std::unique_ptr<Node> n = conditional();
      if (!n || !eat(")")) return fail("expected ')'");
      return n;
    }
    if (eat("n")) {
      auto n = std::make_unique<Node>();
      n->op = Node::Op::N;
      return n;
    }
    if (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
      auto n = std::make_unique<Node>();
      // Digits are taken only while the value so far is below the bound; those left over make the
      // parse fail.
      while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_])) &&
             n->value < 1000000000ul)
        n->value = n->value * 10 + unsigned(s_[i_++] - '0');
      return n;
    }
    return fail("expected n, a number, '!' or '('");
  }

  std::string_view s_;
  size_t i_ = 0;
  std::string error_;
};

// Comparisons and logical operators give 0 or 1, so their results can be used as numbers, for
// instance as the index of a form.
unsigned long eval(const Node& n, unsigned long x) {
  switch (n.op) {
    case Node::Op::N:
      return x;
    case Node::Op::Num:
      return n.value;
    case Node::Op::Not:
      return !eval(*n.a, x);
    case Node::Op::Cond:
      return eval(*n.a, x) ? eval(*n.b, x) : eval(*n.c, x);
    case Node::Op::Binary:
      break;
  }
  // The right operand waits until "||" and "&&" have been dealt with, so these two evaluate it
  // only when the left one does not settle the result.
  const unsigned long a = eval(*n.a, x);
  if (n.bin == "||") return a || eval(*n.b, x);
  if (n.bin == "&&") return a && eval(*n.b, x);
  const unsigned long b = eval(*n.b, x);
  const char c0 = n.bin[0];
  const bool two = n.bin.size() == 2;
  switch (c0) {
    case '=':
      return a == b;
    case '!':
      return a != b;
    case '<':
      return two ? a <= b : a < b;
    case '>':
      return two ? a >= b : a > b;
    case '+':
      return a + b;
    // Unsigned, so it wraps below zero: with n = 1, "n-2" is a huge number and "n-2 < 0" is false.
    case '-':
      return a - b;
    case '*':
      return a * b;
    case '/':
      return b ? a / b : 0;
    case '%':
      return b ? a % b : 0;
    default:
      return 0;
  }
}

}  // namespace

PluralRule::PluralRule(std::unique_ptr<Node> root) : root_(std::move(root)) {}
// Defined here because destroying root_ needs the complete Node.
PluralRule::~PluralRule() = default;

// Null on failure, with the reason in `error`; on success `error` is left untouched.
std::unique_ptr<PluralRule> PluralRule::parse(std::string_view expression, std::string& error) {
  Parser p(expression);
  std::unique_ptr<Node> root = p.parseAll(error);
  if (!root) return nullptr;
  return std::unique_ptr<PluralRule>(new PluralRule(std::move(root)));
}

// For "n%10==1 && n%100!=11", 21 gives 1 (1==1 and 21!=11) and 11 gives 0, since 11!=11 fails.
unsigned long PluralRule::evaluate(unsigned long n) const { return eval(*root_, n); }

}  // namespace plat
