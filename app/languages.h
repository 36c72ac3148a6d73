// The run's language: which ones the assets hold (lang/languages.txt), the one a device or a
// command line asks for, and its catalogue set on the engine. English is the messages
// themselves and needs no file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plat {
class Engine;
}

namespace app {

struct Language {
  std::string code;  // BCP 47: "de", "pt-BR", "zh-Hans"
  std::string name;  // its own name: "Deutsch"
};

// The languages the assets hold, English first; just English when the list is missing.
std::vector<Language> availableLanguages(const std::string& assetsDir);

// The first of `wanted` the assets hold (by plat::matchLanguage), else English.
std::string pickLanguage(const std::string& assetsDir, const std::vector<std::string>& wanted);

// Sets the engine's words to `code`, one of availableLanguages: false with the reason (an
// unknown code, a missing or damaged catalogue), the words unchanged.
bool useLanguage(plat::Engine& engine, const std::string& code, std::string& error);

}  // namespace app

namespace plat {
struct EngineConfig;
}

namespace app {

// The run's first language, set before its first scene: `asked` (--lang), else with `fromLocale`
// the locale's (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), else English. False with the reason when
// the asked language is not there.
bool startLanguage(plat::Engine& engine, const std::optional<std::string>& asked, bool fromLocale,
                   std::string& error);

// The menu's language control, answered from the assets at once.
void answerLanguageRequests(plat::EngineConfig& config);

}  // namespace app
