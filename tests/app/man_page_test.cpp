// The man page names every option of the command line and every key of the key table.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "app/driver/key_bindings.h"
#include "app/options.h"
#include "platform/backend/input.h"

namespace {

// The page's source with roff's escaped hyphens read as hyphens.
std::string manPage() {
  // A file that cannot be opened leaves the text empty, so section() returns nothing and the
  // ASSERT_FALSE on the section in each test stops there.
  std::ifstream in(std::string(CROSSBOARD_TEST_DIR) + "/../packaging/crossboard.6.in");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // Every search begins again at the front, and the loop ends because each replacement shortens
  // the text by one character: \-\-seed becomes --seed in two passes.
  for (size_t at; (at = text.find("\\-")) != std::string::npos;) text.replace(at, 2, "-");
  return text;
}

std::string section(const std::string& page, const std::string& name) {
  // The newline after the name makes the whole heading line count, so a longer heading that merely
  // begins with the name is not taken.
  const size_t start = page.find(".SH " + name + "\n");
  if (start == std::string::npos) return {};
  // The search starts one past the heading so as to find the next one. For the last section find
  // gives npos, and substr cuts the huge length off at the end of the page.
  return page.substr(start, page.find("\n.SH ", start + 1) - start);
}

TEST(ManPage, DescribesEveryOptionOfTheUsage) {
  const std::string options = section(manPage(), "OPTIONS");
  ASSERT_FALSE(options.empty());
  const std::string usage = app::usage();
  std::set<std::string> named;
  const std::regex option("--[a-z-]+");
  for (std::sregex_iterator m(usage.begin(), usage.end(), option), end; m != end; ++m)
    named.insert(m->str());
  EXPECT_GE(named.size(), 14u) << usage;
  // The name must open a .B or .BI line and be followed by a space or newline, so a mention in
  // running text, or a longer option with the same beginning, does not count.
  for (const std::string& name : named)
    EXPECT_TRUE(std::regex_search(options, std::regex("\n\\.BI? " + name + "[ \n]")))
        << name << " has no entry of its own under OPTIONS";
}

TEST(ManPage, TellsEveryKeyOfTheWindow) {
  const std::string keys = section(manPage(), "KEYS");
  ASSERT_FALSE(keys.empty());
  for (const app::KeyBinding& b : app::keyBindings()) {
    if (b.key == app::kKeyBack) continue;  // the browser's Back: the page only
    const std::string name = b.key == plat::kKeySpace    ? "Space"
                             : b.key == plat::kKeyEnter  ? "Enter"
                             : b.key == plat::kKeyEscape ? "Esc"
                                                         : std::string(1, char(b.key));
    EXPECT_TRUE(std::regex_search(keys, std::regex("\\.BR? (.* )?" + name + "( |$|\n)")))
        << name << " is not under KEYS";
  }
}

}  // namespace
