// Reads gettext's .mo layout (both byte orders), checking every offset against the file, and
// fills named arguments keeping the runs of tagged ones.
#include "platform/catalogue.h"

#include <cstring>

#include "platform/file_read.h"
#include "platform/plural_rule.h"

namespace plat {

namespace {

// Looks up translated messages in a compiled catalogue and fills in their arguments. load() checks
// the bytes and copies them into a map whose keys join context and singular message, the same form
// key() builds for lookups. text() and plural() pick one of the NUL-separated forms stored under a
// key and fall back to the caller's own words; the tr family passes that pattern to format().
// Views returned by text() and plural() point into the map or at the caller's strings, so they
// must not outlive either or a later successful load().
constexpr uint32_t kMagic = 0x950412de;
constexpr size_t kMaxBytes = 4u << 20;

// Skips index NULs and returns what lies before the next one: "a\0b" at index 1 gives "b". Too
// high an index gives an empty view, which plural() treats as no translation.
std::string_view formAt(std::string_view forms, unsigned index) {
  size_t start = 0;
  for (unsigned i = 0; i < index; ++i) {
    const size_t z = forms.find('\0', start);
    if (z == std::string_view::npos) return {};
    start = z + 1;
  }
  const size_t z = forms.find('\0', start);
  return forms.substr(start, z == std::string_view::npos ? std::string_view::npos : z - start);
}

std::string key(std::string_view context, std::string_view msgid) {
  if (context.empty()) return std::string(msgid);
  std::string k(context);
  k += '\4';
  k += msgid;
  return k;
}

// A header field's value ("Language: de\n" -> "de").
std::string headerField(std::string_view header, std::string_view name) {
  for (size_t at = 0; at < header.size();) {
    const size_t nl = std::min(header.find('\n', at), header.size());
    const std::string_view line = header.substr(at, nl - at);
    // The length test keeps the colon's index inside the line, and requiring the colon stops a
    // name from matching a longer field that begins with it.
    if (line.size() > name.size() && line.substr(0, name.size()) == name &&
        line[name.size()] == ':') {
      std::string_view v = line.substr(name.size() + 1);
      while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
      return std::string(v);
    }
    at = nl + 1;
  }
  return "";
}

}  // namespace

Words Words::tagged(std::string text, int tag) {
  Words w(std::move(text));
  // Measures w.text because the parameter has already been moved from.
  w.runs.push_back({0, uint32_t(w.text.size()), tag});
  return w;
}

// Goes through the pattern once and never rescans inserted values, so braces inside an argument
// stay as they are.
Words format(std::string_view pattern, std::span<const Arg> args) {
  Words out;
  for (size_t i = 0; i < pattern.size();) {
    const size_t open = pattern.find('{', i);
    const size_t close = open == std::string_view::npos ? open : pattern.find('}', open);
    if (close == std::string_view::npos) {
      out.text += pattern.substr(i);
      break;
    }
    out.text += pattern.substr(i, open - i);
    const std::string_view name = pattern.substr(open + 1, close - open - 1);
    const Arg* arg = nullptr;
    // There is no break, so the last argument of a name wins; trnc() relies on this when it
    // appends its own "n".
    for (const Arg& a : args)
      if (a.name == name) arg = &a;
    if (!arg) {
      out.text += pattern.substr(open, 1);
      // Steps past the brace alone, so a placeholder inside can still match: "{{n}" with n = 3
      // first looks for "{n", then gives "{3".
      i = open + 1;
      continue;
    }
    // Runs count from the start of the argument's text and are shifted to where it lands: in "Play
    // {c}", a run [0, 3) becomes [5, 8).
    const auto base = uint32_t(out.text.size());
    out.text += arg->value.text;
    for (const Words::Run& r : arg->value.runs)
      out.runs.push_back({base + r.begin, base + r.end, r.tag});
    i = close + 1;
  }
  return out;
}

// These are defined here, where PluralRule is complete, because unique_ptr needs the full type to
// delete it.
Catalogue::Catalogue() = default;
Catalogue::~Catalogue() = default;
Catalogue::Catalogue(Catalogue&&) noexcept = default;
Catalogue& Catalogue::operator=(Catalogue&&) noexcept = default;

bool Catalogue::load(const uint8_t* data, size_t size, const std::string& name,
                     std::string& error) {
  const auto fail = [&](const std::string& why) {
    error = name + ": " + why;
    return false;
  };
  // The header fields read below end at byte 20, so this check covers them all.
  if (size < 28)
    return fail("too short for a compiled catalogue (" + std::to_string(size) + " bytes)");
  uint32_t magic;
  std::memcpy(&magic, data, 4);
  // A different magic number is accepted only if it matches once its bytes are reversed; u32 then
  // swaps every later read.
  const bool swap = magic != kMagic;
  if (swap && __builtin_bswap32(magic) != kMagic)
    return fail("not a compiled catalogue (no .mo magic number); compile it with msgfmt");
  const auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, data + at, 4);
    return swap ? __builtin_bswap32(v) : v;
  };
  if (u32(4) >> 16 != 0) return fail("unknown .mo revision " + std::to_string(u32(4)));
  // Held in 64 bits so the bounds checks cannot wrap: a count of 0x20000000 times 8 would be 0 in
  // 32 bits.
  const uint64_t count = u32(8), originals = u32(12), translations = u32(16);
  if (originals + count * 8 > size || translations + count * 8 > size)
    return fail("its string tables run past the end of the file");
  const auto str = [&](uint64_t table, uint64_t i, std::string_view& out) {
    const uint64_t len = u32(size_t(table + i * 8)), off = u32(size_t(table + i * 8 + 4));
    // The extra byte is the closing NUL, which must lie inside the input before it can be tested.
    if (off + len + 1 > size || data[off + len] != 0) return false;  // each ends in a NUL
    out = {reinterpret_cast<const char*>(data + off), size_t(len)};
    return true;
  };
  std::unordered_map<std::string, std::string> messages;
  std::string header;
  for (uint64_t i = 0; i < count; ++i) {
    std::string_view o, t;
    if (!str(originals, i, o) || !str(translations, i, t))
      return fail("message " + std::to_string(i) + " lies outside the file");
    // A context and its \4 separator stay in the id, so it matches what key() builds. The empty id
    // carries the header and is not stored as a message.
    const std::string_view id = o.substr(0, o.find('\0'));  // the singular names a plural
    if (id.empty())
      header = std::string(t);
    else
      messages.emplace(std::string(id), std::string(t));
  }
  std::unique_ptr<PluralRule> rule;
  unsigned forms = 2;
  if (const std::string pf = headerField(header, "Plural-Forms"); !pf.empty()) {
    // plural= is searched for after nplurals=, so the fields must come in that order. From
    // "nplurals=2; plural=(n != 1);" the code takes 2 and "(n != 1)".
    const size_t np = pf.find("nplurals="), pl = pf.find("plural=", np == pf.npos ? 0 : np + 9);
    if (np == pf.npos || pl == pf.npos)
      return fail("its Plural-Forms header lacks nplurals= or plural=: '" + pf + "'");
    forms = unsigned(std::strtoul(pf.c_str() + np + 9, nullptr, 10));
    // strtoul gives 0 when there are no digits, so a missing number is refused here as well.
    if (forms < 1 || forms > 6) return fail("nplurals must be 1 to 6, not '" + pf + "'");
    std::string expr = pf.substr(pl + 7);
    if (const size_t semi = expr.find(';'); semi != expr.npos) expr.resize(semi);
    std::string why;
    rule = PluralRule::parse(expr, why);
    if (!rule) return fail("its plural expression '" + expr + "': " + why);
  }
  // Members change only after every check has passed, which keeps the old catalogue whole on
  // failure.
  language_ = headerField(header, "Language");
  messages_ = std::move(messages);
  rule_ = std::move(rule);
  forms_ = forms;
  return true;
}

bool Catalogue::loadFile(const std::string& path, std::string& error) {
  std::string bytes;
  if (!readFile(path, bytes, error, kMaxBytes)) {
    error = path + ": " + error;
    return false;
  }
  // The buffer can go when this returns, because load() copies the strings it keeps. The path
  // serves as the name, so errors from either step begin with it.
  return load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path, error);
}

std::string_view Catalogue::text(std::string_view context, std::string_view msgid) const {
  const auto it = messages_.find(key(context, msgid));
  // An empty translation counts as untranslated and shows the message itself.
  if (it == messages_.end() || it->second.empty()) return msgid;
  return formAt(it->second, 0);
}

unsigned Catalogue::pluralIndex(long n) const {
  // Works on the magnitude, so -1 takes the form of 1. Subtracting as unsigned also handles the
  // lowest long, whose negation would overflow.
  const unsigned long u =
      n < 0 ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  if (!rule_) return u == 1 ? 0 : 1;
  const unsigned long i = rule_->evaluate(u);
  // A rule may yield an index beyond the declared forms; the first form is used then.
  return i < forms_ ? unsigned(i) : 0;
}

std::string_view Catalogue::plural(std::string_view context, std::string_view one,
                                   std::string_view many, long n) const {
  // The singular alone is the key, as in load(); `many` serves only the fallback.
  const auto it = messages_.find(key(context, one));
  if (it != messages_.end()) {
    const std::string_view form = formAt(it->second, pluralIndex(n));
    if (!form.empty()) return form;
  }
  return (n == 1 || n == -1) ? one : many;
}

Words Catalogue::tr(std::string_view msgid, std::initializer_list<Arg> args) const {
  return format(text({}, msgid), {args.begin(), args.size()});
}

Words Catalogue::trc(std::string_view context, std::string_view msgid,
                     std::initializer_list<Arg> args) const {
  return format(text(context, msgid), {args.begin(), args.size()});
}

Words Catalogue::trn(std::string_view one, std::string_view many, long n,
                     std::initializer_list<Arg> args) const {
  return trnc({}, one, many, n, args);
}

Words Catalogue::trnc(std::string_view context, std::string_view one, std::string_view many, long n,
                      std::initializer_list<Arg> args) const {
  std::vector<Arg> all(args);
  // Appended last so that it overrides an "n" given by the caller.
  all.emplace_back("n", int(n));
  return format(plural(context, one, many, n), all);
}

}  // namespace plat
