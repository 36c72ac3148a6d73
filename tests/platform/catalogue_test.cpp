// The message catalogue: plural rules, named arguments and their runs, compiled catalogues read
// in either byte order and refused when damaged, and which language a device gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/catalogue.h"
#include "platform/language.h"
#include "platform/plural_rule.h"

namespace {

using namespace std::string_literals;

// A compiled catalogue as msgfmt lays it out: sorted originals, no hash table.
std::vector<uint8_t> mo(std::vector<std::pair<std::string, std::string>> messages, bool bigEndian) {
  // Readers may search the originals by bisection, so they must be in byte order. That also puts
  // the empty header message first.
  std::sort(messages.begin(), messages.end());
  const auto n = uint32_t(messages.size());
  // A header of 28 bytes, then two tables of 8 bytes per message. With four messages the strings
  // start at 28 + 64 = 92.
  std::vector<uint8_t> out(28 + 16 * n);
  // Writes only into space already allotted, and asks for out.data() on each call because
  // appending strings may move the buffer.
  const auto put = [&](size_t at, uint32_t v) {
    if (bigEndian) v = __builtin_bswap32(v);
    std::memcpy(out.data() + at, &v, 4);
  };
  // The magic number, from whose byte order a reader tells how the other numbers are stored.
  put(0, 0x950412de);
  put(4, 0);
  put(8, n);
  // Where the table of originals starts; the next field does the same for the translations. The
  // hash table fields stay zero.
  put(12, 28);
  put(16, 28 + 8 * n);
  // The first pass writes the originals, the second the translations, each into its own table.
  for (int pass = 0; pass < 2; ++pass)
    for (uint32_t i = 0; i < n; ++i) {
      const std::string& s = pass ? messages[i].second : messages[i].first;
      put(28 + 8 * n * uint32_t(pass) + 8 * i, uint32_t(s.size()));
      // The offset is the current end of the buffer, so it must be stored before the string is
      // appended. The length leaves out the closing null but counts nulls inside plural messages.
      put(28 + 8 * n * uint32_t(pass) + 8 * i + 4, uint32_t(out.size()));
      out.insert(out.end(), s.begin(), s.end());
      out.push_back(0);
    }
  return out;
}

// The translation of the empty message carries the language and the plural rule. The rule gives 0
// for 21, 1 for 3 and 2 for 11.
const std::string kRussianHeader =
    "Language: ru\nPlural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && "
    "n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\n";

TEST(PluralRule, EachLanguagesRuleGivesItsForms) {
  struct Row {
    const char* expr;
    std::vector<std::pair<unsigned long, unsigned long>> cases;
  };
  // Pairs are a number and the index of its form. In the Russian rule 12 ends in 2 but lies
  // between 10 and 20, so it gets form 2, while 22 gets form 1.
  const Row rows[] = {
      {"(n != 1)", {{0, 1}, {1, 0}, {2, 1}}},
      {"(n > 1)", {{0, 0}, {1, 0}, {2, 1}}},  // French
      {"0", {{1, 0}, {5, 0}}},                // Chinese, Indonesian
      {"(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)",
       {{1, 0}, {21, 0}, {11, 2}, {2, 1}, {4, 1}, {12, 2}, {22, 1}, {5, 2}, {0, 2}}},
      {"(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5)",
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {10, 3}, {11, 4}, {99, 4}, {100, 5}, {102, 5}}},  // Arabic
      {"!(n%2) + n/0 + n%0", {{2, 1}, {3, 0}}},  // nothing traps
  };
  for (const Row& r : rows) {
    std::string error;
    const auto rule = plat::PluralRule::parse(r.expr, error);
    ASSERT_TRUE(rule) << r.expr << ": " << error;
    // Dividing by zero, or taking the remainder, counts as 0: in the last row n = 2 gives 1 + 0 +
    // 0.
    for (auto [n, want] : r.cases) EXPECT_EQ(rule->evaluate(n), want) << r.expr << " n=" << n;
  }
  // Missing operands, an open or stray bracket, a conditional without its second branch, an
  // unknown name and leftover input must each fail with a message.
  for (const char* bad : {"", "n ==", "(n > 1", "n ? 1", "x", "n > 1) ", "1 2"}) {
    std::string error;
    EXPECT_FALSE(plat::PluralRule::parse(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(Words, NamedArgumentsKeepTheirRunsInAnyOrder) {
  const plat::Words red = plat::Words::tagged("Rot", 0), blue = plat::Words::tagged("Blau", 2);
  const std::vector<plat::Arg> args = {{"mover", red}, {"victim", blue}, {"count", 3}};
  const plat::Words w = plat::format("{victim} <- {mover} ({count}) {unknown} {", args);
  // An argument nobody supplied and a brace that never closes stay in the text as written.
  EXPECT_EQ(w.text, "Blau <- Rot (3) {unknown} {");
  ASSERT_EQ(w.runs.size(), 2u);
  // A run is start, end past the last byte, and tag. "Blau" fills 0 to 4, the arrow with its
  // spaces takes four bytes, so "Rot" fills 8 to 11. The plain count gets no run.
  EXPECT_EQ(w.runs[0], (plat::Words::Run{0, 4, 2}));
  EXPECT_EQ(w.runs[1], (plat::Words::Run{8, 11, 0}));
  // A run inside an argument moves with it.
  const std::vector<plat::Arg> outer = {{"inner", w}};
  const plat::Words nested = plat::format(">> {inner}", outer);
  // The prefix is three bytes long, so the run 0 to 4 becomes 3 to 7.
  EXPECT_EQ(nested.runs[0], (plat::Words::Run{3, 7, 2}));
}

TEST(Catalogue, ReadsMessagesContextsAndPluralsInEitherByteOrder) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    // Byte 4 joins a context to its message, and nulls separate plural forms. The plural strings
    // need the s suffix, or they would end at the first null.
    const auto bytes = mo({{"", kRussianHeader},
                           {"Roll the die", "Бросай кубик"},
                           {"colour\4Red", "Красный"},
                           {"{n} square\0{n} squares"s, "{n} клетка\0{n} клетки\0{n} клеток"s}},
                          big);
    plat::Catalogue c;
    std::string error;
    ASSERT_TRUE(c.load(bytes.data(), bytes.size(), "ru.mo", error)) << error;
    EXPECT_EQ(c.language(), "ru");
    EXPECT_EQ(c.tr("Roll the die").text, "Бросай кубик");
    EXPECT_EQ(c.trc("colour", "Red").text, "Красный");
    EXPECT_EQ(c.tr("Red").text, "Red") << "the context is part of the message";
    EXPECT_EQ(c.tr("Not translated").text, "Not translated");
    EXPECT_EQ(c.trn("{n} square", "{n} squares", 1).text, "1 клетка");
    EXPECT_EQ(c.trn("{n} square", "{n} squares", 3).text, "3 клетки");
    EXPECT_EQ(c.trn("{n} square", "{n} squares", 11).text, "11 клеток");
  }
  // A catalogue with nothing loaded falls back on the English pair: the singular for 1, the plural
  // otherwise, 0 included.
  const plat::Catalogue english;
  EXPECT_EQ(english.trn("{n} square", "{n} squares", 1).text, "1 square");
  EXPECT_EQ(english.trn("{n} square", "{n} squares", 0).text, "0 squares");
}

TEST(Catalogue, RefusesDamagedFilesNamingThemAndKeepsWhatItHad) {
  const auto good = mo({{"", kRussianHeader}, {"Yes", "Да"}}, false);
  // One catalogue takes all the bad loads in turn, so a refused load that changed anything would
  // show in the lookup of "Yes".
  plat::Catalogue c;
  std::string error;
  ASSERT_TRUE(c.load(good.data(), good.size(), "ru.mo", error));
  struct Row {
    const char* why;
    std::vector<uint8_t> bytes;
    const char* says;
  };
  std::vector<Row> rows;
  // Twenty bytes do not even hold the 28-byte header, while the next row is long enough but lacks
  // the magic number.
  rows.push_back({"too short", {good.begin(), good.begin() + 20}, "too short"});
  rows.push_back({"not a catalogue", std::vector<uint8_t>(64, 'x'), "msgfmt"});
  auto cut = good;
  // The last string is four bytes and a null, so this cut leaves one byte and its table entry
  // reaches past the end.
  cut.resize(cut.size() - 4);
  rows.push_back({"a string past the end", cut, "outside the file"});
  auto tables = good;
  // The low byte of the count turns 2 into 255, whose tables would need 28 + 16 * 255 = 4108
  // bytes.
  tables[8] = 0xff;  // a count no file holds
  rows.push_back({"a table past the end", tables, "past the end"});
  auto plural = mo({{"", "Plural-Forms: nplurals=2; plural=n >;\n"}}, false);
  rows.push_back({"a bad plural rule", plural, "plural expression"});
  // The expression itself parses here, so only the number of forms can be the reason for refusal.
  auto forms = mo({{"", "Plural-Forms: nplurals=9; plural=n;\n"}}, false);
  rows.push_back({"too many forms", forms, "nplurals"});
  for (const Row& r : rows) {
    std::string why;
    EXPECT_FALSE(c.load(r.bytes.data(), r.bytes.size(), "bad.mo", why)) << r.why;
    EXPECT_NE(why.find("bad.mo"), std::string::npos) << why;
    EXPECT_NE(why.find(r.says), std::string::npos) << r.why << ": " << why;
    EXPECT_EQ(c.tr("Yes").text, "Да") << r.why;
  }
  EXPECT_FALSE(c.loadFile("/nonexistent/ru.mo", error));
  EXPECT_NE(error.find("/nonexistent/ru.mo"), std::string::npos);
}

TEST(Language, TheDeviceGetsTheFirstLanguageTheGameHas) {
  const std::vector<std::string> have = {"en",    "de", "es", "fr",      "id",
                                         "pt-BR", "ru", "tr", "zh-Hans", "en-XA"};
  struct Row {
    std::vector<std::string> wanted;
    std::optional<std::string> gets;
  };
  // Wishes are tried in order, so Dutch is passed over for Russian. A region the game lacks falls
  // back on the same language, and encoding or modifier suffixes do not count.
  const Row rows[] = {
      {{"de-DE"}, "de"},
      {{"pt-PT"}, "pt-BR"},
      {{"pt_BR.UTF-8"}, "pt-BR"},
      {{"es-MX", "en"}, "es"},
      {{"fr-CA"}, "fr"},
      {{"zh-CN"}, "zh-Hans"},
      {{"zh"}, "zh-Hans"},
      {{"zh-SG"}, "zh-Hans"},
      {{"zh-Hans-CN"}, "zh-Hans"},
      {{"en-XA"}, "en-XA"},
      {{"en-GB"}, "en"},
      {{"nl-NL", "ru-RU"}, "ru"},
      {{"nl-NL"}, std::nullopt},
      {{"C", "POSIX", ""}, std::nullopt},
      {{"de_DE.UTF-8@euro"}, "de"},
      {{"../../etc"}, std::nullopt},
  };
  for (const Row& r : rows) EXPECT_EQ(plat::matchLanguage(r.wanted, have), r.gets) << r.wanted[0];
}

TEST(Language, TheLocaleIsReadInGettextsOrder) {
  struct Row {
    std::map<std::string, std::string> env;
    std::vector<std::string> wanted;
  };
  // LC_MESSAGES and LC_ALL each replace LANG, whereas LANGUAGE is a list put in front of the
  // locale: "tr:es" gives tr, es, then de_DE.
  const Row rows[] = {
      {{{"LANG", "de_DE.UTF-8"}}, {"de_DE.UTF-8"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, {"fr_FR.UTF-8"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "ru_RU.UTF-8"}}, {"ru_RU.UTF-8"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "tr:es"}}, {"tr", "es", "de_DE.UTF-8"}},
      {{{"LANG", "C"}, {"LANGUAGE", "tr:es"}}, {"C"}},  // LANGUAGE needs a locale
      {{}, {}},
  };
  for (const Row& r : rows) {
    // The lookup is passed in, so the result does not depend on the machine's own environment.
    // Like getenv it gives null for an unset name, and its pointers stay valid because the row
    // outlives the call.
    const auto got = plat::localeLanguages([&](const char* name) -> const char* {
      const auto it = r.env.find(name);
      return it == r.env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(got, r.wanted);
  }
}

}  // namespace
