// Tags are compared case-blind and by subtags; no region data is needed for what the game
// ships.
#include "platform/language.h"

#include <algorithm>
#include <cctype>

namespace plat {

namespace {

// Empty pieces are kept: "de--DE" gives "de", "" and "DE", and an empty tag gives one empty
// string. normaliseTag relies on this to turn down doubled or trailing separators.
std::vector<std::string> subtags(std::string_view tag) {
  std::vector<std::string> out;
  std::string cur;
  for (char ch : tag) {
    if (ch == '-' || ch == '_') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  out.push_back(cur);
  return out;
}

std::string lower(std::string s) {
  for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// Cuts at '-' only, so the tag must already be written with hyphens; with none in it, the whole
// tag is the base.
std::string base(const std::string& tag) { return lower(tag.substr(0, tag.find('-'))); }

// Chinese tags that mean Simplified characters: the script, or a region that writes them.
bool simplifiedChinese(const std::vector<std::string>& parts) {
  if (parts.empty() || lower(parts[0]) != "zh") return false;
  if (parts.size() == 1) return true;
  const std::string second = lower(parts[1]);
  // Only the subtag right after "zh" decides: zh-Hant-CN is not Simplified although its region is
  // CN, and zh-Hans-HK is.
  return second == "hans" || second == "cn" || second == "sg" || second == "my";
}

}  // namespace

std::string normaliseTag(std::string_view tag) {
  // Cut before the test for "C", so that "C.UTF-8" counts as no language too.
  std::string_view t = tag.substr(0, tag.find_first_of(".@"));  // codeset and modifier go
  if (t.empty() || t == "C" || t == "POSIX") return "";
  std::string out;
  const std::vector<std::string> parts = subtags(t);
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    if (p.empty() || p.size() > 8) return "";
    for (char ch : p)
      if (!std::isalnum(static_cast<unsigned char>(ch))) return "";
    std::string s = lower(p);
    if (i == 0 && (s.size() < 2 || s.size() > 3)) return "";
    // The letter test leaves a four-character subtag that starts with a digit as it is.
    if (i > 0 && s.size() == 4 && std::isalpha(static_cast<unsigned char>(s[0])))
      s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));  // a script: Hans
    else if (i > 0 && s.size() == 2)
      for (char& ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));  // a region
    out += (i ? "-" : "") + s;
  }
  return out;
}

std::optional<std::string> matchLanguage(const std::vector<std::string>& wanted,
                                         const std::vector<std::string>& available) {
  // The wishes are the outer loop, so an earlier wish met only by its base beats a later exact
  // one: pt-PT then de, against de and pt-BR, gives pt-BR.
  for (const std::string& raw : wanted) {
    const std::string w = normaliseTag(raw);
    if (w.empty()) continue;
    for (const std::string& a : available)
      if (lower(a) == lower(w)) return a;
    const std::vector<std::string> parts = subtags(w);
    if (base(w) == "zh") {
      // Without this pass zh-CN would take zh-Hant when that is listed before zh-Hans. Other
      // Chinese tags go straight to the first zh entry.
      for (const std::string& a : available)
        if (simplifiedChinese(parts) && lower(a) == "zh-hans") return a;
      for (const std::string& a : available)
        if (base(a) == "zh") return a;
      continue;
    }
    for (const std::string& a : available)
      if (base(a) == base(w)) return a;
  }
  return std::nullopt;
}

std::vector<std::string> localeLanguages(const std::function<const char*(const char*)>& getenv) {
  const auto var = [&](const char* name) -> std::string {
    const char* v = getenv(name);
    return v ? v : "";
  };
  std::string locale;
  // A variable set to an empty string counts as unset, and the search goes on.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (locale = var(name); !locale.empty()) break;
  std::vector<std::string> out;
  // gettext ignores LANGUAGE under the C locale: nothing was chosen.
  if (!normaliseTag(locale).empty()) {
    const std::string list = var("LANGUAGE");
    // For "de::fr" the empty entry is skipped; the last entry ends at list.size(), which puts `at`
    // one past it and ends the loop.
    for (size_t at = 0; at <= list.size();) {
      const size_t colon = std::min(list.find(':', at), list.size());
      if (colon > at) out.push_back(list.substr(at, colon - at));
      at = colon + 1;
    }
  }
  // Added as it stands, even "C" or "de_DE.UTF-8": matchLanguage normalises each entry and passes
  // over those that give "".
  if (!locale.empty()) out.push_back(locale);
  return out;
}

}  // namespace plat
