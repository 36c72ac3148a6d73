// Which of the game's languages a device asks for: BCP 47 tags from the page's
// navigator.languages or the window's locale variables, matched exactly first, then by base
// language (pt-PT takes pt-BR, es-MX takes es); Chinese written in Simplified characters by
// default (zh, zh-CN, zh-SG take zh-Hans).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// "de_DE.UTF-8@euro" -> "de-DE", "pt_br" -> "pt-BR", "zh-hans-cn" -> "zh-Hans-CN"; "C", "POSIX"
// and what is not a tag give "".
std::string normaliseTag(std::string_view tag);

// The first of `wanted` that `available` has (the first available of a base language wins).
std::optional<std::string> matchLanguage(const std::vector<std::string>& wanted,
                                         const std::vector<std::string>& available);

// The languages the locale asks for, in gettext's order: LANGUAGE (a list, read only when the
// locale is not C), then LC_ALL, LC_MESSAGES, LANG, the first set one. `getenv` is injected so
// tests need not change the process's environment.
std::vector<std::string> localeLanguages(const std::function<const char*(const char*)>& getenv);

}  // namespace plat
