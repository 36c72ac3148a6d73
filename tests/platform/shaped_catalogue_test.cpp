// The shaped languages as the game ships them (po/, assets/fonts/): every line their catalogues
// make, with arguments put in, shapes with no missing glyph to glyphs their atlases hold; the
// page's table of words draws each line as the window's HarfBuzz does; and the batch draws a
// shaped line's glyphs where the shaper puts them, Latin letters from the Latin atlas.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>

#include "platform/backend/shape_batch.h"
#include "platform/backend/text_shaper.h"
#include "platform/backend/word_shaper.h"
#include "platform/file_read.h"
#include "platform/support/fixture.h"

namespace {

const std::string kAssets = CROSSBOARD_ASSETS_DIR;
// The catalogues lie in a po folder beside the assets folder, not inside it, hence the step up.
const std::string kPo = std::string(CROSSBOARD_ASSETS_DIR) + "/../po/";

// One message. `context` stays empty without a msgctxt line, and `strs` holds a string for each
// msgstr line in file order, so a message with plural forms has several.
struct Entry {
  std::string context, id;
  std::vector<std::string> strs;
};

// A PO file's entries, as msgmerge writes them (quoted strings, maybe continued on later lines).
std::vector<Entry> readPo(const std::string& path) {
  std::string text, error;
  EXPECT_TRUE(plat::readFile(path, text, error)) << error;
  std::vector<Entry> out;
  // Where continued lines are appended. It points into `out`, whose elements move when it grows,
  // so a branch that adds an entry must set it again. Null means the text is dropped.
  std::string* into = nullptr;
  // Takes the text from the opening quote to the end of the line and drops the last character,
  // which must be the closing quote. The bound `i + 2` keeps a backslash from pairing with that
  // quote. An escape other than n or t yields the character itself, so \" gives a bare quote.
  const auto unquote = [](const std::string& q) {
    std::string s;
    for (size_t i = 1; i + 1 < q.size(); ++i) {
      if (q[i] == '\\' && i + 2 < q.size()) {
        const char c = q[++i];
        s += c == 'n' ? '\n' : c == 't' ? '\t' : c;
      } else {
        s += q[i];
      }
    }
    return s;
  };
  size_t start = 0;
  while (start < text.size()) {
    size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t quote = line.find('"');
    if (line.empty() || line[0] == '#' || quote == std::string::npos) continue;
    // Empty for a continued line: no keyword matches then, and the value joins whatever `into`
    // already points at.
    const std::string key = line.substr(0, quote);
    const std::string value = unquote(line.substr(quote));
    if (key.rfind("msgctxt", 0) == 0) {
      out.push_back({});
      into = &out.back().context;
    } else if (key.rfind("msgid_plural", 0) == 0) {
      // The plural id isn't kept, nor are its continued lines. This test has to come before the
      // one for msgid, which is a prefix of msgid_plural.
      into = nullptr;
    } else if (key.rfind("msgid", 0) == 0) {
      // A msgctxt line has already opened an entry with no id and no strings, and the msgid fills
      // that one. The header's id is empty too, but its msgstr shows it is finished, so the next
      // msgid opens a new entry.
      if (out.empty() || !out.back().id.empty() || !out.back().strs.empty()) out.push_back({});
      into = &out.back().id;
    } else if (key.rfind("msgstr", 0) == 0) {
      // Needs an entry already opened by a msgid. msgstr, msgstr[0] and msgstr[1] all match, and
      // each adds a string.
      out.back().strs.emplace_back();
      into = &out.back().strs.back();
    }
    if (into) *into += value;
  }
  return out;
}

// Every line the catalogue's texts make with an argument of each kind put in: numbers, a colour,
// a place, and a whole other message where a message goes inside another.
std::vector<std::string> lines(const std::vector<Entry>& po) {
  // Keyed by context, a bar and the id, so a message without context is found as "|in the yard". A
  // missing key reads as an empty string, which the check below reports.
  std::map<std::string, std::string> found;
  for (const Entry& e : po)
    if (!e.strs.empty()) found[e.context + "|" + e.id] = e.strs[0];
  const std::string colour = found["colour|Red"], place = found["place|1st"];
  const std::string inside = found["|in the yard"];
  EXPECT_FALSE(colour.empty() || place.empty() || inside.empty());
  const std::regex arg(R"(\{([A-Za-z_]+)\})");
  std::vector<std::string> out;
  for (const Entry& e : po) {
    if (e.id.empty()) continue;  // the header
    for (const std::string& s : e.strs) {
      // Each string, plural forms included, is filled with a one-digit and a two-digit number
      // whatever its plural rule says. A string without arguments therefore gives the same line
      // twice.
      for (const char* number : {"6", "12"}) {
        std::string filled;
        auto at = std::sregex_iterator(s.begin(), s.end(), arg);
        // End of the previous argument. In "a {n} b" the match is at 2 and 3 long: "a " is copied,
        // then the number, `last` becomes 5, and " b" follows after the loop.
        size_t last = 0;
        for (; at != std::sregex_iterator(); ++at) {
          const std::string name = (*at)[1];
          filled += s.substr(last, size_t(at->position()) - last);
          // Arguments are told apart by name alone, and a name not listed gets the whole message.
          // A new numeric argument must be added here to be tried with numbers.
          filled += name == "count" || name == "n" || name == "number" || name == "version"
                        ? std::string(number)
                    : name == "colour" || name == "next" || name == "victims" ? colour
                    : name == "place"                                         ? place
                                                                              : inside;
          last = size_t(at->position() + at->length());
        }
        filled += s.substr(last);
        // Cuts at newlines and skips empty pieces: "a\n\nb" gives "a" and "b". At the end `nl` is
        // the size, so `b` passes it and the loop stops.
        for (size_t b = 0; b <= filled.size();) {
          const size_t nl = std::min(filled.find('\n', b), filled.size());
          if (nl > b) out.push_back(filled.substr(b, nl - b));
          b = nl + 1;
        }
      }
    }
  }
  return out;
}

// Reads the catalogue only to learn whether it can be read. A language that fails is skipped by
// the test, which is why the test counts languages at its end.
bool shipped(const plat::ShapedLanguage& l) {
  std::string bytes, error;
  return plat::readFile(kPo + std::string(l.code) + ".po", bytes, error);
}

TEST(ShapedCatalogue, EveryLineHasItsGlyphsAndThePageDrawsWhatTheWindowDraws) {
  int languages = 0;
  for (const plat::ShapedLanguage& lang : plat::shapedLanguages()) {
    if (!shipped(lang)) continue;
    ++languages;
    const std::string code(lang.code);
    SCOPED_TRACE(code);
    // Fresh for each language, so that a glyph from one language's atlas can't hide a gap in the
    // next one's.
    plat::Fonts fonts;
    std::string error;
    ASSERT_TRUE(fonts.addFile(kAssets + "/fonts/base.atlas", error)) << error;
    ASSERT_TRUE(fonts.addFile(kAssets + "/fonts/" + code + ".atlas", error)) << error;
    ASSERT_TRUE(plat::useShaping(fonts, kAssets + "/fonts", code, error)) << error;
    ASSERT_NE(fonts.shaper(), nullptr);
    EXPECT_EQ(fonts.direction(), lang.direction);
    std::string table;
    ASSERT_TRUE(plat::readFile(kAssets + "/fonts/" + code + ".words", table, error)) << error;
    plat::WordShaper words;
    ASSERT_TRUE(words.load(reinterpret_cast<const uint8_t*>(table.data()), table.size(),
                           code + ".words", error))
        << error;
    // Arabic lines with a number or Latin name mix directions, and glyph order is compared below,
    // so this is set before the first line is shaped.
    words.setBidi(plat::bidiOrder);

    const std::string font(fonts.shaper()->fontName(0));
    const std::vector<std::string> all = lines(readPo(kPo + code + ".po"));
    // Without this a catalogue read as empty would pass, since the loop would check nothing.
    EXPECT_GT(all.size(), 100u);
    for (const std::string& line : all) {
      SCOPED_TRACE(line);
      const plat::ShapedLine window = fonts.shaper()->shape(line, 32, lang.direction);
      EXPECT_EQ(window.missing, 0);
      for (const plat::ShapedGlyph& g : window.glyphs) {
        // A cluster is a byte offset into the line. nextCodepoint moves the offset it is given,
        // hence the copy.
        size_t at = g.cluster;
        const uint32_t cp = plat::nextCodepoint(line, at);
        // Font 0's glyphs are looked up by the font's own glyph number, because a joined form may
        // stand for several characters. Glyphs of another font are looked up by character.
        EXPECT_TRUE(g.font == 0 ? fonts.findGlyph(font, g.glyph).glyph != nullptr
                                : fonts.find(cp).glyph != nullptr)
            << "font " << g.font << " glyph " << g.glyph << " for U+" << std::hex << cp;
      }
      const plat::ShapedLine page = words.shape(line, 32, lang.direction);
      ASSERT_EQ(page.glyphs.size(), window.glyphs.size());
      for (size_t k = 0; k < page.glyphs.size(); ++k) {
        EXPECT_EQ(page.glyphs[k].glyph, window.glyphs[k].glyph) << k;
        EXPECT_EQ(page.glyphs[k].cluster, window.glyphs[k].cluster) << k;
        EXPECT_NEAR(page.glyphs[k].x, window.glyphs[k].x, 0.05f) << k;
        EXPECT_NEAR(page.glyphs[k].y, window.glyphs[k].y, 0.05f) << k;
      }
    }
  }
  EXPECT_EQ(languages, 3) << "Hindi, Bengali and Arabic ship";
}

// Member order matters: the engine is made from `world` and the batch from `fonts`, so each must
// be built first and destroyed last. Tests change `fonts` after the batch exists and expect it to
// draw with the change.
class ShapedTextTest : public ::testing::Test {
 protected:
  fixture::World world{{{"S", fixture::scene("S", R"(
    {"id": "word", "position": [0, 0], "size": [380, 60], "visual": {"shape": "label", "text": "", "textColour": "#ffffff", "fontSize": 30}})")}}};
  std::unique_ptr<plat::Engine> engine = world.engine();
  plat::Fonts fonts;
  plat::ShapeBatch batch{fonts, [](const std::vector<plat::ShapeBatch::Vertex>&) {}};

  void SetUp() override {
    engine->refreshLayout();
    std::string error;
    ASSERT_TRUE(fonts.addFile(kAssets + "/fonts/base.atlas", error)) << error;
  }
  struct Quad {
    float left, top;  // pixels
    float row;        // of the stacked atlas page its pixels come from (0 to 1)
  };
  std::vector<Quad> draw(const std::string& text) {
    plat::Object* o = engine->scene()->findById("word");
    o->visual.text = text;
    batch.flush();  // what the last draw left
    batch.begin(plat::Letterbox::fit(engine->scene()->screenSize, 800, 800));
    batch.object(*engine, *engine->scene(), *o);
    std::vector<Quad> out;
    // The batch's own buffer, four vertices a glyph, so the corners are copied out before another
    // draw flushes it.
    const auto& v = batch.pending();
    for (size_t q = 0; q + 3 < v.size(); q += 4)
      out.push_back({std::min({v[q].x, v[q + 1].x, v[q + 2].x, v[q + 3].x}),
                     std::min({v[q].y, v[q + 1].y, v[q + 2].y, v[q + 3].y}), v[q].ly});
    return out;
  }
};

TEST_F(ShapedTextTest, GlyphsGoWhereTheShaperPutsThemLatinFromTheLatinAtlas) {
  struct Row {
    const char* lang;
    const char* text;
    bool latinFirst;  // Arabic's line reads from the right: its Latin name ends it on the left
  };
  for (const Row& r : {Row{"hi", "सिर्फ़ खिलाड़ी", false}, Row{"ar", "ممرّ Crossboard", true}}) {
    SCOPED_TRACE(r.lang);
    std::string error;
    ASSERT_TRUE(fonts.addFile(kAssets + "/fonts/" + r.lang + ".atlas", error)) << error;
    ASSERT_TRUE(plat::useShaping(fonts, kAssets + "/fonts", r.lang, error)) << error;
    const auto quads = draw(r.text);
    EXPECT_EQ(batch.missingGlyphs(), 0);
    // Shaped at the primary atlas's baked size, so positions come in baked pixels and `k` takes
    // them to the screen.
    const plat::ShapedLine line = fonts.shaper()->shape(
        r.text, fonts.primary().bakeHeight() * plat::kEmPerBakeHeight, fonts.direction());
    const float k =
        batch.textLayout(*engine, *engine->scene(), *engine->scene()->findById("word")).scale;
    // The base atlas is stacked first, so its glyphs have rows below this share of the page: 0.5
    // if it held 512 of 1024 rows.
    const float baseRows = float(fonts.at(0).height()) / float(fonts.pageHeight());
    struct Want {
      float left, top;
      bool latin;
    };
    std::vector<Want> want;
    for (const plat::ShapedGlyph& g : line.glyphs) {
      size_t at = g.cluster;
      const uint32_t cp = plat::nextCodepoint(r.text, at);
      const plat::Fonts::Found f =
          g.font == 0 ? fonts.findGlyph(std::string(fonts.shaper()->fontName(0)), g.glyph)
                      : fonts.find(cp);
      ASSERT_NE(f.glyph, nullptr);
      // The glyph's offsets are in its own atlas's pixels and need `unit` as well; the shaper's
      // positions need only `k`.
      const float gk = k * f.unit;  // y: the shaper's up, the screen's down
      // A glyph without pixels, such as a space, gets no quad, and leaving it out keeps both lists
      // in step.
      if (f.glyph->w > 0)
        want.push_back({g.x * k + f.glyph->xoff * gk, -g.y * k + f.glyph->yoff * gk, g.font != 0});
    }
    ASSERT_EQ(quads.size(), want.size());
    for (size_t i = 0; i < quads.size(); ++i) {
      // Measured from the first glyph, so where the label places its text doesn't matter.
      EXPECT_NEAR(quads[i].left - quads[0].left, want[i].left - want[0].left, 0.01f) << i;
      EXPECT_NEAR(quads[i].top - quads[0].top, want[i].top - want[0].top, 0.01f) << i;
      EXPECT_EQ(quads[i].row < baseRows, want[i].latin) << i;
    }
    EXPECT_EQ(want.front().latin, r.latinFirst);
    EXPECT_FALSE(want.back().latin);
    // Back to what SetUp left, with the base atlas first again, as `baseRows` expects.
    fonts.clear();
    ASSERT_TRUE(fonts.addFile(kAssets + "/fonts/base.atlas", error)) << error;
  }
  // Lines break between words as wide as the shaper makes them.
  std::string error;
  ASSERT_TRUE(fonts.addFile(kAssets + "/fonts/ar.atlas", error)) << error;
  ASSERT_TRUE(plat::useShaping(fonts, kAssets + "/fonts", "ar", error)) << error;
  plat::Object& word = *engine->scene()->findById("word");
  word.visual.text = "الخروج من الساحة يحتاج 6";
  word.size = {120, 200};
  const plat::TextLayout t = batch.textLayout(*engine, *engine->scene(), word);
  ASSERT_GT(t.lines.size(), 1u);
  for (const plat::TextLine& l : t.lines) {
    // Line ends are byte offsets, and a line's width is in baked pixels before scaling, so it
    // compares directly with the shaper's.
    const std::string part = word.visual.text.substr(l.begin, l.end - l.begin);
    EXPECT_NEAR(
        l.width,
        fonts.shaper()
            ->shape(part, fonts.primary().bakeHeight() * plat::kEmPerBakeHeight, fonts.direction())
            .width,
        0.01f)
        << part;
  }
  fonts.clear();
  ASSERT_TRUE(fonts.addFile(kAssets + "/fonts/base.atlas", error)) << error;

  // A character no atlas has is counted and drawn as '?'.
  ASSERT_TRUE(fonts.addFile(kAssets + "/fonts/hi.atlas", error)) << error;
  ASSERT_TRUE(plat::useShaping(fonts, kAssets + "/fonts", "hi", error)) << error;
  EXPECT_EQ(draw("सिर्फ़ 中").size(), draw("सिर्फ़ ?").size());
  // Drawn again because the two draws above may run in either order, and the count is that of the
  // latest draw.
  draw("सिर्फ़ 中");
  EXPECT_EQ(batch.missingGlyphs(), 1);
}

}  // namespace
