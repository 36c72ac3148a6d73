// A code is only ever looked up in the assets' own list, so it never names a path of its own.
#include "app/languages.h"

#include <algorithm>
#include <cstdlib>

#include "platform/engine.h"
#include "platform/file_read.h"
#include "platform/language.h"
#include "platform/quote.h"

namespace app {

// Each line is a code, a tab and a name; a line without a tab or with an empty code is skipped. A
// file that cannot be read leaves the text empty, so the loop adds nothing and English alone is
// returned.
std::vector<Language> availableLanguages(const std::string& assetsDir) {
  std::vector<Language> out;
  std::string text;
  plat::readFile(assetsDir + "/lang/languages.txt", text);
  for (size_t at = 0; at < text.size();) {
    // The last line may lack its newline: nl is then the text's size, and at passes it and ends
    // the loop.
    const size_t nl = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, nl - at);
    at = nl + 1;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    out.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  if (out.empty() || out.front().code != "en") out.insert(out.begin(), {"en", "English"});
  return out;
}

std::string pickLanguage(const std::string& assetsDir, const std::vector<std::string>& wanted) {
  std::vector<std::string> codes;
  for (const Language& l : availableLanguages(assetsDir)) codes.push_back(l.code);
  return plat::matchLanguage(wanted, codes).value_or("en");
}

// The code must equal a listed one exactly, so callers match loose tags first. The engine is
// touched only at the end, once the catalogue has loaded, which is why a failure leaves its words
// as they were.
bool useLanguage(plat::Engine& engine, const std::string& code, std::string& error) {
  const std::vector<Language> all = availableLanguages(engine.assetsDir());
  bool known = false;
  std::string names;
  for (const Language& l : all) {
    known = known || l.code == code;
    names += (names.empty() ? "" : ", ") + l.code;
  }
  if (!known) {
    error = "no language " + plat::quoted(code) + " (there are " + names + ")";
    return false;
  }
  // For English the catalogue stays empty and no file is opened.
  auto words = std::make_shared<plat::Catalogue>();
  if (code != "en" && !words->loadFile(engine.assetsDir() + "/lang/" + code + ".mo", error))
    return false;
  engine.setWords(std::move(words), code);
  return true;
}

}  // namespace app

namespace app {

bool startLanguage(plat::Engine& engine, const std::optional<std::string>& asked, bool fromLocale,
                   std::string& error) {
  if (asked) {
    std::vector<std::string> codes;
    for (const Language& l : availableLanguages(engine.assetsDir())) codes.push_back(l.code);
    // pt takes pt-BR, de-AT de; one the assets lack is refused by its name.
    return useLanguage(engine, plat::matchLanguage({*asked}, codes).value_or(*asked), error);
  }
  // Without a request this cannot fail on an unknown code, since both ways end in a listed one; a
  // catalogue that does not load still fails.
  if (!fromLocale) return useLanguage(engine, "en", error);
  const std::string code = pickLanguage(
      engine.assetsDir(), plat::localeLanguages([](const char* n) { return std::getenv(n); }));
  return useLanguage(engine, code, error);
}

void answerLanguageRequests(plat::EngineConfig& config) {
  // Nobody waits for an answer here, so a failure goes to the engine's log and the current
  // language stays.
  config.chooseLanguage = [](plat::Engine& engine, const std::string& code) {
    std::string error;
    if (!useLanguage(engine, code, error)) engine.log(error);
  };
}

}  // namespace app
