// A message catalogue: gettext's compiled form (.mo) read once, looked up by message, with named
// arguments, plural forms by the language's own rule, and tagged runs that survive formatting
// (a colour's name keeps its colour however the sentence is ordered).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat {

class PluralRule;

// A finished text and the runs in it that came from tagged arguments: bytes [begin, end).
struct Words {
  struct Run {
    uint32_t begin = 0, end = 0;
    int tag = 0;
    friend bool operator==(const Run&, const Run&) = default;
  };
  std::string text;
  std::vector<Run> runs;

  Words() = default;
  Words(std::string t) : text(std::move(t)) {}  // NOLINT: plain text is words with no runs
  Words(const char* t) : text(t) {}             // NOLINT
  Words(std::string_view t) : text(t) {}        // NOLINT
  // The whole text as one run.
  static Words tagged(std::string text, int tag);
};

// A named argument of a message: "{colour}" in the pattern takes `value`.
struct Arg {
  std::string_view name;
  Words value;
  Arg(std::string_view n, Words w) : name(n), value(std::move(w)) {}
  Arg(std::string_view n, int number) : name(n), value(std::to_string(number)) {}
};

// Fills "{name}" with the argument of that name; a name no argument has stays as written.
Words format(std::string_view pattern, std::span<const Arg> args);

class Catalogue {
 public:
  Catalogue();  // no translations: every message is its own text (English)
  ~Catalogue();
  Catalogue(Catalogue&&) noexcept;
  Catalogue& operator=(Catalogue&&) noexcept;

  // Reads a compiled catalogue. On failure nothing changes and `error` names the file and what
  // is wrong with it.
  bool load(const uint8_t* data, size_t size, const std::string& name, std::string& error);
  bool loadFile(const std::string& path, std::string& error);
  // The language it holds, as its header's Language field says ("de", "pt_BR"); empty: none.
  const std::string& language() const { return language_; }
  size_t size() const { return messages_.size(); }

  // The message's translation, or the message itself.
  std::string_view text(std::string_view context, std::string_view msgid) const;
  // The plural form for n, or English's rule over the two given.
  std::string_view plural(std::string_view context, std::string_view one, std::string_view many,
                          long n) const;
  // Which form n takes in this language (0 for one in English).
  unsigned pluralIndex(long n) const;

  // The lookups xgettext extracts: tr(msgid), trc(context, msgid), trn(one, many, n), each with
  // named arguments; trn also fills "{n}".
  Words tr(std::string_view msgid, std::initializer_list<Arg> args = {}) const;
  Words trc(std::string_view context, std::string_view msgid,
            std::initializer_list<Arg> args = {}) const;
  Words trn(std::string_view one, std::string_view many, long n,
            std::initializer_list<Arg> args = {}) const;
  Words trnc(std::string_view context, std::string_view one, std::string_view many, long n,
             std::initializer_list<Arg> args = {}) const;

 private:
  std::string language_;
  std::unordered_map<std::string, std::string> messages_;  // "context\4msgid" -> "form\0form"
  std::unique_ptr<PluralRule> rule_;
  unsigned forms_ = 2;
};

}  // namespace plat
