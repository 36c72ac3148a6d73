// The page's shaping from a table of words shaped at build time draws what the window's shaping
// of the whole line draws: the same glyphs at the same places, for lines the table never saw
// whole (arguments put into messages, numbers, a word glued to an argument, a Latin name).
#include "platform/backend/word_shaper.h"

#include <gtest/gtest.h>

#include "platform/backend/text_shaper.h"
#include "platform/file_read.h"

namespace {

const std::string kNoto = "/usr/share/fonts/truetype/noto/";

struct Language {
  const char* code;
  const char* font;
  plat::BaseDirection direction;
  std::vector<std::string> parts;  // what the catalogue holds: fixed parts and argument words
  std::vector<std::string> lines;  // what the game draws
};

constexpr auto L = plat::BaseDirection::LeftToRight, R = plat::BaseDirection::RightToLeft;
const Language kLanguages[] = {
    {"hi",
     "NotoSansDevanagari-Bold.ttf",
     L,
     {"का", "आया। एक गोटी चुनो।", "लाल", "नीला", "गोटी", "घर में जाती है", "पहला", "दूसरा",
      "खेल ख़त्म: ", "आँगन से निकलने के लिए 6 चाहिए, घर के लिए", "या"},
     {"लाल का 6 आया। एक गोटी चुनो।", "नीला गोटी 2 घर में जाती है", "खेल ख़त्म: पहला लाल, दूसरा नीला",
      "आँगन से निकलने के लिए 6 चाहिए, घर के लिए 3 या 5", "Crossboard"}},
    {"bn",
     "NotoSansBengali-Bold.ttf",
     L,
     {"পেল", "। একটা গুটি বেছে নাও।", "লাল", "হলুদ", "-এর একটাই চাল: গুটি", "উঠোন থেকে বের হয়"},
     {"লাল পেল 6। একটা গুটি বেছে নাও।", "হলুদ-এর একটাই চাল: গুটি 3 উঠোন থেকে বের হয়"}},
    {"ar",
     "NotoSansArabic-Bold.ttf",
     R,
     {"حصل على", "، لا حركة: ", "الخروج من الساحة يحتاج 6", "الأحمر", "الأزرق", "و", "العب", "الآن",
      "Crossboard", "الخانة", "(", ")", "٥"},
     {"الأحمر حصل على 12، لا حركة: الخروج من الساحة يحتاج 6", "الأحمر والأزرق",
      "العب Crossboard الآن", "الخانة (٥)"}},
};

std::string fontBytes(const std::string& path) {
  std::string bytes, error;
  EXPECT_TRUE(plat::readFile(path, bytes, error, size_t(64) << 20)) << error;
  return bytes;
}

void expectSame(const plat::ShapedLine& got, const plat::ShapedLine& want) {
  EXPECT_EQ(got.rightToLeft, want.rightToLeft);
  EXPECT_EQ(got.missing, want.missing);
  ASSERT_EQ(got.glyphs.size(), want.glyphs.size());
  for (size_t k = 0; k < got.glyphs.size(); ++k) {
    SCOPED_TRACE("glyph " + std::to_string(k));
    EXPECT_EQ(got.glyphs[k].font, want.glyphs[k].font);
    EXPECT_EQ(got.glyphs[k].glyph, want.glyphs[k].glyph);
    EXPECT_EQ(got.glyphs[k].cluster, want.glyphs[k].cluster);
    EXPECT_NEAR(got.glyphs[k].x, want.glyphs[k].x, 1e-3);
    EXPECT_NEAR(got.glyphs[k].y, want.glyphs[k].y, 1e-3);
    EXPECT_NEAR(got.glyphs[k].advance, want.glyphs[k].advance, 1e-3);
  }
  EXPECT_NEAR(got.width, want.width, 1e-2);
}

TEST(WordShaper, DrawsWhatShapingTheWholeLineDraws) {
  for (const Language& lang : kLanguages) {
    SCOPED_TRACE(lang.code);
    plat::TextShaper shaper;
    std::string error, table;
    ASSERT_TRUE(shaper.addFont(fontBytes(kNoto + lang.font), lang.font, error)) << error;
    ASSERT_TRUE(shaper.addFont(fontBytes(kNoto + "NotoSans-Bold.ttf"), "NotoSans-Bold.ttf", error))
        << error;
    shaper.setLanguage(lang.code);
    std::vector<std::string> parts = lang.parts;
    for (char d = '0'; d <= '9'; ++d) parts.emplace_back(1, d);
    parts.insert(parts.end(), {"Crossboard", ",.:"});
    ASSERT_TRUE(shapeWords(shaper, parts, lang.direction, table, error)) << error;
    plat::WordShaper words;
    ASSERT_TRUE(
        words.load(reinterpret_cast<const uint8_t*>(table.data()), table.size(), "t", error))
        << error;
    EXPECT_EQ(words.needsBidi(), lang.direction == R);
    EXPECT_EQ(words.fontName(0), lang.font);
    EXPECT_EQ(words.fontName(1), "NotoSans-Bold.ttf");
    words.setBidi(plat::bidiOrder);
    for (const std::string& line : lang.lines) {
      SCOPED_TRACE(line);
      // At the page's sizes and at the font's own em, where every position is a whole unit.
      for (float px : {23.5f, 1000.f})
        expectSame(words.shape(line, px, lang.direction), shaper.shape(line, px, lang.direction));
    }
    // A character no word of the table has is counted, and the rest still drawn.
    const plat::ShapedLine odd = words.shape(lang.lines[0] + " 中", 20, lang.direction);
    EXPECT_EQ(odd.missing, 1);
    EXPECT_EQ(odd.glyphs.size(),
              shaper.shape(lang.lines[0] + " ", 20, lang.direction).glyphs.size() + 1);
  }
}

TEST(WordShaper, RefusesADamagedTable) {
  const std::string good = plat::WordShaper::write(
      {{"F.ttf", 1000}}, {{" ", {{0, 3, 0, 260, 0, 0}}}, {"ab", {{0, 5, 0, 500, 0, 0}}}}, false);
  plat::WordShaper ok;
  std::string error;
  ASSERT_TRUE(ok.load(reinterpret_cast<const uint8_t*>(good.data()), good.size(), "w", error))
      << error;
  EXPECT_EQ(ok.shape("ab ab", 1000, L).width, 1260);

  struct Row {
    const char* what;
    std::string bytes;
    const char* says;
  };
  // The last glyph's 11 bytes: font, glyph, cluster, advance, offsets.
  std::string font = good, cluster = good;
  font[font.size() - 11] = 1;       // a second font: there is one
  cluster[cluster.size() - 8] = 2;  // byte 2 of a word of two
  std::string order = plat::WordShaper::write({{"F.ttf", 1000}}, {{"a", {}}, {"b", {}}}, false);
  std::swap(order[order.size() - 8], order[order.size() - 3]);  // "b" before "a"
  const Row rows[] = {
      {"another file", "CBATLAS3", "not a table of shaped words"},
      {"cut short", good.substr(0, good.size() - 3), "ends early"},
      {"bytes left over", good + "x", "past the last word"},
      {"a glyph of a font it lacks", font, "names a font or a byte"},
      {"a glyph of a byte past its word", cluster, "names a font or a byte"},
      {"words out of order", order, "not after the one before it"},
      {"no fonts", plat::WordShaper::write({}, {}, false), "no fonts"},
      {"an em of no size", plat::WordShaper::write({{"F.ttf", 0}}, {}, false), "units per em"},
  };
  for (const Row& r : rows) {
    plat::WordShaper w;
    EXPECT_FALSE(w.load(reinterpret_cast<const uint8_t*>(r.bytes.data()), r.bytes.size(),
                        "bad.words", error))
        << r.what;
    EXPECT_NE(error.find("bad.words"), std::string::npos) << error;
    EXPECT_NE(error.find(r.says), std::string::npos) << r.what << ": " << error;
    EXPECT_FALSE(w.loaded()) << r.what;
  }
}

}  // namespace
