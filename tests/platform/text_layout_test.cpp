// The text path: glyphs looked up through the loaded atlases, what none has counted, lines broken
// by each script's rule, and texts shrunk to their box down to a floor before they wrap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/font_atlas.h"
#include "platform/backend/shape_batch.h"
#include "platform/backend/word_shaper.h"
#include "platform/file_read.h"
#include "platform/support/fixture.h"

namespace {

// The built-in atlas, then a few German letters, then a few Chinese characters (tests/CMakeLists).
plat::Fonts threeAtlases(int count = 3) {
  plat::Fonts fonts;
  std::string error;
  const char* files[] = {CROSSBOARD_ASSETS_DIR "/fonts/base.atlas",
                         CROSSBOARD_TEST_FONTS "/de.atlas", CROSSBOARD_TEST_FONTS "/zh.atlas"};
  for (int i = 0; i < count; ++i) EXPECT_TRUE(fonts.addFile(files[i], error)) << error;
  return fonts;
}

std::u32string codepoints(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) out.push_back(plat::nextCodepoint(s, i));
  return out;
}

std::string lineText(const std::string& s, const plat::TextLine& l) {
  return s.substr(l.begin, l.end - l.begin);
}

TEST(Fonts, GlyphsFallThroughTheAtlasesIntoOneTexture) {
  const plat::Fonts fonts = threeAtlases();
  ASSERT_EQ(fonts.size(), 3u);
  const struct {
    uint32_t cp;
    size_t atlas;
  } rows[] = {{'A', 0}, {'?', 0}, {U'ä', 1}, {U'ß', 1}, {U'你', 2}, {U'，', 2}};
  int top = 0;
  std::vector<int> tops;
  for (size_t i = 0; i < fonts.size(); ++i) {
    tops.push_back(top);
    top += fonts.at(i).height();
  }
  EXPECT_EQ(fonts.pageHeight(), top) << "stacked top to bottom";
  for (const auto& row : rows) {
    const plat::Fonts::Found f = fonts.find(row.cp);
    ASSERT_NE(f.glyph, nullptr) << "U+" << std::hex << row.cp;
    EXPECT_EQ(f.atlas, &fonts.at(row.atlas)) << "U+" << std::hex << row.cp;
    EXPECT_EQ(f.top, tops[row.atlas]);
    EXPECT_FLOAT_EQ(f.unit, fonts.at(0).bakeHeight() / fonts.at(row.atlas).bakeHeight());
    // Its pixels in the shared texture are its atlas's.
    const plat::Glyph& g = *f.glyph;
    const plat::FontAtlas& a = fonts.at(row.atlas);
    for (int y = g.y; y < g.y + g.h; y += 3)
      for (int x = g.x; x < g.x + g.w; x += 3)
        ASSERT_EQ(fonts.page()[size_t(f.top + y) * size_t(fonts.pageWidth()) + size_t(x)],
                  a.pixels()[size_t(y) * size_t(a.width()) + size_t(x)]);
  }
  EXPECT_EQ(fonts.find(0x2603).glyph, nullptr) << "none has the snowman";
  EXPECT_EQ(fonts.find('A').atlas, &fonts.primary()) << "the first atlas wins";
  EXPECT_LT(fonts.at(2).bakeHeight(), fonts.at(0).bakeHeight()) << "Chinese is baked smaller";
  // A pair is kept by the atlas of its new glyph: T then ö is in the German atlas.
  EXPECT_LT(fonts.kerning('T', U'ö'), 0.0f);
  EXPECT_FLOAT_EQ(fonts.kerning('T', U'ö'), fonts.at(1).kerning('T', U'ö'));
  EXPECT_FLOAT_EQ(fonts.kerning('A', 'V'), fonts.at(0).kerning('A', 'V'));

  // The same atlas twice is one atlas; a damaged one is refused and changes nothing.
  plat::Fonts again = threeAtlases(2);
  const unsigned version = again.version();
  std::string error;
  EXPECT_TRUE(again.addFile(CROSSBOARD_TEST_FONTS "/de.atlas", error));
  EXPECT_EQ(again.size(), 2u);
  const uint8_t junk[] = {'C', 'B', 'A', 'T', 'L', 'A', 'S', '3', 0, 0};
  EXPECT_FALSE(again.addBytes(junk, sizeof junk, "fonts/zh.atlas", error));
  EXPECT_NE(error.find("fonts/zh.atlas"), std::string::npos) << error;
  EXPECT_EQ(again.size(), 2u);
  EXPECT_EQ(again.version(), version);
}

// What the batch draws of a text: a quad for each glyph, each sampling its own atlas's rows of
// the texture with its own distance encoding, and '?' (counted) for what no atlas has.
// One label, 400 by 100, its text at 30 px.
struct OneLabel {
  fixture::World world{{{"S", fixture::scene("S", R"(
    {"id": "word", "position": [0, 0], "size": [400, 100], "visual": {"shape": "label", "text": "", "textColour": "#ffffff", "fontSize": 30}})")}}};
  std::unique_ptr<plat::Engine> engine = world.engine();
  plat::Object& word = (engine->refreshLayout(), *engine->scene()->findById("word"));
};

TEST(Fonts, TheBatchDrawsEachGlyphFromItsAtlasAndCountsWhatIsMissing) {
  OneLabel label;
  std::unique_ptr<plat::Engine>& engine = label.engine;
  plat::Object& word = label.word;
  const struct {
    const char* text;
    int atlases, quads, missing;
  } rows[] = {
      {"Aä你", 3, 3, 0},
      {"Aä你☃", 3, 4, 1},
      {"Aä你", 1, 3, 2},
      {"\xff"
       "A",
       3, 2, 1},         // a byte that is no UTF-8
      {"A B", 1, 2, 0},  // a space is no glyph, and never missing
  };
  for (const auto& row : rows) {
    const plat::Fonts fonts = threeAtlases(row.atlases);
    plat::ShapeBatch batch(fonts);
    batch.begin(plat::Letterbox::fit(engine->scene()->screenSize, 400, 400));
    word.visual.text = row.text;
    batch.object(*engine, *engine->scene(), word);
    const auto& v = batch.pending();
    EXPECT_EQ(batch.missingGlyphs(), row.missing) << row.text << ", " << row.atlases;
    EXPECT_EQ(plat::missingGlyphs(*engine, fonts), row.missing) << row.text;
    ASSERT_EQ(v.size(), size_t(row.quads) * 4) << row.text << ", " << row.atlases;
    if (row.atlases != 3 || row.missing) continue;
    const std::u32string cps = codepoints(row.text);
    for (size_t q = 0; q < cps.size(); ++q) {
      const plat::Fonts::Found f = fonts.find(cps[q]);
      const float v0 = float(f.top + f.glyph->y) / float(fonts.pageHeight());
      const float v1 = float(f.top + f.glyph->y + f.glyph->h) / float(fonts.pageHeight());
      EXPECT_FLOAT_EQ(v[q * 4].ly, v0) << "glyph " << q;
      EXPECT_FLOAT_EQ(v[q * 4 + 2].ly, v1) << "glyph " << q;
      EXPECT_FLOAT_EQ(v[q * 4].r, f.atlas->onEdge() / 255.f) << "glyph " << q;
      EXPECT_FLOAT_EQ(v[q * 4].w, f.atlas->distScale() / 255.f) << "glyph " << q;
      // Drawn at the text's size whatever its atlas was baked at: the quad spans the glyph's
      // pixels times the pixels a baked pixel of its atlas covers.
      EXPECT_NEAR(v[q * 4 + 1].x - v[q * 4].x, float(f.glyph->w) * v[q * 4].hw, 0.01f);
      EXPECT_NEAR(v[q * 4].hw, 30.f / fonts.at(0).bakeHeight() * f.unit, 0.001f);
    }
  }
}

TEST(LineBreaks, ChineseBreaksBetweenCharactersButNotBeforeClosingPunctuation) {
  const struct {
    char32_t before, after;
    bool breaks;
  } rows[] = {
      {U'a', U'b', false},   {U'你', U'好', true},  {U'你', U'，', false}, {U'你', U'。', false},
      {U'你', U'！', false}, {U'你', U'？', false}, {U'你', U'：', false}, {U'，', U'好', true},
      {U'（', U'你', false}, {U'你', U'（', true},  {U'“', U'你', false},  {U'你', U'”', false},
      {U'a', U'你', true},   {U'你', U'6', true},   {U'6', U'！', false},  {U' ', U'你', false},
      {U'д', U'а', false},   {U'ö', U'ß', false},
  };
  for (const auto& r : rows)
    EXPECT_EQ(plat::breakBetween(r.before, r.after), r.breaks)
        << "U+" << std::hex << uint32_t(r.before) << " U+" << uint32_t(r.after);
}

// Laid out in a box at 16 pixels a CSS pixel: what size, how many lines, inside or not.
TEST(TextFit, EachTextShrinksToItsBoxDownToTheFloorThenWraps) {
  const plat::Fonts fonts = threeAtlases();
  const float line = fonts.primary().lineHeight() / fonts.primary().bakeHeight();  // per px of size
  const std::string longWords = "Spielerinnen würfeln abwechselnd";
  const struct {
    const char* what;
    std::string text;
    float boxW, boxH, size, floor;
    size_t lines;  // 0: any
    float sizeAtLeast, sizeAtMost;
    bool fits;
  } rows[] = {
      {"fits as it is", "Würfeln", 400, 40, 30, 16, 1, 30, 30, true},
      {"a short box: shrunk onto one line", longWords, 300, 30, 30, 16, 1, 16, 29, true},
      {"shrunk no further than the floor, then wrapped", longWords, 200, 3 * line * 16, 30, 16, 0,
       16, 29, true},
      {"a tall box wraps at full size", longWords, 330, 4 * line * 30, 30, 16, 2, 30, 30, true},
      {"below the floor only where it cannot fit", longWords, 150, 20, 30, 16, 1, 1, 15.9f, false},
      {"a text set below the floor keeps its size", "Ja", 400, 40, 12, 16, 1, 12, 12, true},
      {"its own lines stay lines", "Rot\nBlau", 400, 3 * line * 30, 30, 16, 2, 30, 30, true},
      {"Chinese wraps between characters", "红色掷出了点，你好世界游戏开始。", 160, 6 * line * 16,
       30, 16, 0, 16, 30, true},
  };
  for (const auto& r : rows) {
    const plat::TextLayout t =
        plat::layOutText(fonts, r.text, {500, 500}, r.boxW, r.boxH, r.size, r.floor);
    ASSERT_FALSE(t.lines.empty()) << r.what;
    if (r.lines) {
      EXPECT_EQ(t.lines.size(), r.lines) << r.what;
    }
    EXPECT_GE(t.size, r.sizeAtLeast - 0.01f) << r.what;
    EXPECT_LE(t.size, r.sizeAtMost + 0.01f) << r.what;
    EXPECT_EQ(t.fits, r.fits) << r.what;
    EXPECT_NEAR(t.size, t.scale * fonts.primary().bakeHeight(), 0.001f) << r.what;
    // Whatever the size: nothing wider than the box, no line over the next, nothing cut.
    EXPECT_LE(t.box.x1 - t.box.x0, r.boxW + 0.01f) << r.what;
    if (t.lines.size() > 1) {
      EXPECT_LE(t.box.y1 - t.box.y0, r.boxH + 0.01f) << r.what;
    }
    std::string joined;
    for (const plat::TextLine& l : t.lines) {
      EXPECT_LE(l.width * t.scale, r.boxW + 0.01f) << r.what << ": " << lineText(r.text, l);
      joined += lineText(r.text, l);
    }
    std::string whole = r.text;
    std::erase(whole, ' ');
    std::erase(whole, '\n');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, whole) << r.what << ": every character on some line, once";
    // A line ends at a break: Chinese never starts one with closing punctuation.
    for (size_t i = 1; i < t.lines.size(); ++i) {
      const std::u32string cps = codepoints(lineText(r.text, t.lines[i]));
      ASSERT_FALSE(cps.empty()) << r.what;
      EXPECT_EQ(std::u32string_view(U"，。！？：、）”").find(cps[0]), std::u32string_view::npos)
          << r.what << ": line " << i;
    }
  }
  // At the floor the German line wraps where the wider box kept it whole, and the Chinese text
  // takes more than one line in its narrow box.
  const plat::TextLayout narrow =
      plat::layOutText(fonts, longWords, {0, 0}, 200, 3 * line * 16, 30, 16);
  EXPECT_GT(narrow.lines.size(), 1u);
  const plat::TextLayout chinese = plat::layOutText(fonts, "红色掷出了点，你好世界游戏开始。",
                                                    {0, 0}, 160, 6 * line * 16, 30, 16);
  EXPECT_GT(chinese.lines.size(), 1u);
}

// The floor is in CSS pixels: how many the screen's units are worth follows the viewport, and an
// object may set a floor of its own.
TEST(TextFit, TheBatchMeasuresTheFloorInCssPixels) {
  const std::string scene = fixture::scene("S", R"(
    {"id": "word", "position": [0, 0], "size": [100, 20], "visual": {"shape": "label", "text": "Spielerinnen würfeln", "textColour": "#ffffff", "fontSize": 20}})");
  fixture::World world{{{"S", scene}}};
  std::unique_ptr<plat::Engine> engine = world.engine();
  const plat::Fonts fonts = threeAtlases(2);
  plat::Object& word = *engine->scene()->findById("word");
  const struct {
    float viewport, fontFloor;
    bool fits;
  } rows[] = {
      {400, 0, false},  // a unit a CSS pixel: the text needs about 10 of them, under 16
      {1600, 0, true},  // four CSS pixels a unit: 10 units are 40 of them
      {400, 8, true},   // its own floor, under what it needs
      {200, 8, false},  // half a CSS pixel a unit: 5 of them
  };
  for (const auto& r : rows) {
    engine->setViewport({r.viewport, r.viewport});
    engine->refreshLayout();
    word.visual.fontFloor = r.fontFloor;
    plat::ShapeBatch batch(fonts);
    batch.begin(plat::Letterbox::fit(engine->scene()->screenSize, 800, 800));
    const float cssPixel = batch.cssPixel(*engine, *engine->scene());
    EXPECT_FLOAT_EQ(cssPixel, 2 * 400 / r.viewport) << r.viewport;
    const plat::TextLayout t = batch.textLayout(*engine, *engine->scene(), word);
    EXPECT_EQ(t.fits, r.fits) << r.viewport << ", floor " << r.fontFloor;
    EXPECT_LE(t.box.x1 - t.box.x0, 200.01f) << "inside its box whatever the floor";
    const float floorCss = r.fontFloor > 0 ? r.fontFloor : 16;
    EXPECT_EQ(t.size / cssPixel >= floorCss - 0.01f, r.fits) << r.viewport;
  }
}

}  // namespace

namespace {

TEST(Fonts, TheShapedLanguagesNamesDrawWholeInAnyLanguageFromTheirAtlas) {
  OneLabel label;
  std::unique_ptr<plat::Engine>& engine = label.engine;
  plat::Object& word = label.word;
  const std::string fonts = CROSSBOARD_ASSETS_DIR "/fonts/";
  ASSERT_EQ(plat::shapedLanguages().size(), 3u);
  for (const plat::ShapedLanguage& language : plat::shapedLanguages()) {
    ASSERT_FALSE(language.name.empty()) << language.code;
    word.visual.text = language.name;
    for (const bool withNames : {false, true}) {
      plat::Fonts english;  // no atlas or shaper of the language itself
      std::string error;
      ASSERT_TRUE(english.addFile(fonts + "base.atlas", error)) << error;
      if (withNames) {
        ASSERT_TRUE(
            english.addFile(CROSSBOARD_ASSETS_DIR "/" + std::string(plat::kNamesAtlas), error))
            << error;
      }
      plat::ShapeBatch batch(english);
      batch.begin(plat::Letterbox::fit(engine->scene()->screenSize, 400, 400));
      batch.object(*engine, *engine->scene(), word);
      if (!withNames) {
        EXPECT_GT(batch.missingGlyphs(), 0) << language.code;
        continue;
      }
      EXPECT_EQ(batch.missingGlyphs(), 0) << language.code;
      EXPECT_EQ(batch.pending().size(), 4u) << language.code << ": one glyph, the word whole";
      // The glyph is that word as its own language's shaper draws it, as wide.
      const plat::Fonts::Found f = english.find(plat::nameGlyphKey(language.name));
      ASSERT_TRUE(f.glyph) << language.code;
      std::string bytes;
      ASSERT_TRUE(plat::readFile(fonts + std::string(language.code) + ".words", bytes, error))
          << error;
      plat::WordShaper words;
      ASSERT_TRUE(words.load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                             std::string(language.code), error))
          << error;
      const float em = english.primary().bakeHeight() * plat::kEmPerBakeHeight;
      const plat::ShapedLine own = words.shape(language.name, em, language.direction);
      EXPECT_EQ(own.missing, 0) << language.code;
      EXPECT_NEAR(f.glyph->advance, own.width, 0.5f) << language.code;
      // Only the name whole is drawn as it: a longer text is drawn as written.
      EXPECT_EQ(plat::nameGlyphKey(std::string(language.name) + " "), 0u);
    }
  }
}

}  // namespace
