// What the game draws for a line of Devanagari, Bengali or Arabic equals HarfBuzz's own shaping
// (hb-shape) of each run, in the order FriBiDi's own tool (fribidi) puts the line's characters,
// for the same Noto fonts at their em size (so positions are exact font units).
#include "platform/backend/text_shaper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/backend/font_atlas.h"
#include "platform/file_read.h"

namespace {

// Names are appended straight to this path, so the trailing slash has to stay. The fonts must be
// installed there, and hb-shape and fribidi must be on the PATH.
const std::string kNoto = "/usr/share/fonts/truetype/noto/";
const std::string kLatin = kNoto + "NotoSans-Bold.ttf";

// One line of text and how to shape it. The font is a file name under kNoto, and language and
// direction go both to the shaper under test and to the command line tools, so the two sides work
// from the same input.
struct Case {
  const char* what;
  const char* language;
  const char* font;  // the script's own; Latin letters fall to kLatin
  plat::BaseDirection direction;
  const char* text;
};

constexpr auto L = plat::BaseDirection::LeftToRight, R = plat::BaseDirection::RightToLeft;
// Noto's Arabic and Indic fonts have no Latin letters and Arabic none of the brackets.
const Case kCases[] = {
    {"Devanagari conjunct", "hi", "NotoSansDevanagari-Bold.ttf", L, "क्षमा"},
    {"Devanagari vowel sign before its consonant", "hi", "NotoSansDevanagari-Bold.ttf", L,
     "खिलाड़ी"},
    {"Devanagari reph", "hi", "NotoSansDevanagari-Bold.ttf", L, "धर्म"},
    {"a language's own forms (Marathi's)", "mr", "NotoSansDevanagari-Bold.ttf", L, "शाला"},
    {"Devanagari with a Latin name and a number", "hi", "NotoSansDevanagari-Bold.ttf", L,
     "Crossboard में 6 आया"},
    {"Bengali conjunct", "bn", "NotoSansBengali-Bold.ttf", L, "ক্ষমা"},
    {"Bengali vowel sign before its consonant", "bn", "NotoSansBengali-Bold.ttf", L, "কে"},
    {"Bengali vowel in two parts around its consonant", "bn", "NotoSansBengali-Bold.ttf", L,
     "কোথায়"},
    {"Bengali reph", "bn", "NotoSansBengali-Bold.ttf", L, "ধর্ম"},
    {"Arabic isolated form", "ar", "NotoSansArabic-Bold.ttf", R, "ب"},
    {"Arabic initial, medial and final forms", "ar", "NotoSansArabic-Bold.ttf", R, "نجم"},
    {"Arabic lam-alef ligature", "ar", "NotoSansArabic-Bold.ttf", R, "لاعب"},
    {"Arabic-Indic digits inside an Arabic sentence", "ar", "NotoSansArabic-Bold.ttf", R,
     "تقدّم ٣ خانات"},
    {"European digits inside an Arabic sentence", "ar", "NotoSansArabic-Bold.ttf", R,
     "الجولة 12 من 20"},
    {"a Latin name inside an Arabic sentence", "ar", "NotoSansArabic-Bold.ttf", R,
     "العب Crossboard الآن"},
    {"brackets mirrored in an Arabic sentence", "ar", "NotoSansArabic-Bold.ttf", R, "الخانة (٥)"},
};

// One glyph as hb-shape reports it. The font is the index the shaper gives by order of addFont: 0
// for the script's own, 1 for kLatin. The cluster is a byte offset in the whole line; offsets and
// advance are in font units.
struct Expected {
  uint16_t font;
  uint32_t glyph, cluster;
  int xoff, yoff, advance;
};

// A command's standard output; the command is built here from fixed names and a temp file.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  // An empty result records no failure here; callers notice it by the missing brackets or the
  // wrong count of numbers.
  if (!p) return out;
  char buf[4096];
  size_t n = 0;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  EXPECT_EQ(pclose(p), 0) << command;
  return out;
}

// Reading stops at the first token that is not an integer, so unexpected output gives a short
// list, which reference() catches by comparing sizes.
std::vector<int> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<int> v;
  for (int x = 0; in >> x;) v.push_back(x);
  return v;
}

// Owns a temporary file for as long as the object lives. Keep it in a named local until run() has
// returned, since the command opens the file by its path.
class TempText {
 public:
  explicit TempText(const std::string& text) {
    // mkstemp writes the final name over the X's, so this must be a writable array and path_ is
    // set only afterwards.
    char name[] = "/tmp/crossboard-shape-XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    path_ = name;
    if (fd >= 0) {
      EXPECT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
      close(fd);
    }
  }
  ~TempText() { unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// hb-shape's "[gid=cluster@x,y+advance|...]" for one run, clusters moved by `offset` bytes.
std::vector<Expected> hbShape(const std::string& font, uint16_t fontIndex, const Case& c,
                              const std::string& text, bool rtl, uint32_t offset) {
  const TempText file(text);
  // Numeric glyph ids are what the parsing below expects, and UTF-8 clusters count bytes, as the
  // shaper's clusters do. The direction is given because the caller has already split the line by
  // level.
  const std::string out = run(
      "hb-shape --no-glyph-names --utf8-clusters --direction=" + std::string(rtl ? "rtl" : "ltr") +
      " --language=" + c.language + " --text-file=" + file.path() + " " + font);
  std::vector<Expected> glyphs;
  const size_t open = out.find('['), close = out.rfind(']');
  EXPECT_TRUE(open != std::string::npos && close != std::string::npos) << out;
  if (open == std::string::npos || close == std::string::npos) return glyphs;
  std::istringstream items(out.substr(open + 1, close - open - 1));
  for (std::string item; std::getline(items, item, '|');) {
    Expected e{fontIndex, 0, 0, 0, 0, 0};
    // Holds 1 when every field was read, else 0. An item with no '@' has no offsets, which stay 0:
    // "12=3+500" needs three fields, "12=3@-40,0+500" five.
    int n = 0;
    if (item.find('@') != std::string::npos)
      n = std::sscanf(item.c_str(), "%u=%u@%d,%d+%d", &e.glyph, &e.cluster, &e.xoff, &e.yoff,
                      &e.advance) == 5;
    else
      n = std::sscanf(item.c_str(), "%u=%u+%d", &e.glyph, &e.cluster, &e.advance) == 3;
    EXPECT_TRUE(n) << item;
    // hb-shape counts from the start of the run it was given: cluster 3 of a run that starts at
    // byte 10 is byte 13 of the line.
    e.cluster += offset;
    glyphs.push_back(e);
  }
  return glyphs;
}

struct Reference {
  std::vector<Expected> glyphs;
  std::vector<int> visualOf;   // character index -> its place from the left
  std::vector<uint32_t> byte;  // character index -> byte offset
};

// FriBiDi's levels and order for the line, then each stretch of one level and one font shaped
// by hb-shape and placed where that order puts it.
Reference reference(const Case& c) {
  const std::string text = c.text, font = kNoto + c.font;
  const TempText file(text + "\n");
  const std::string dir = c.direction == R ? "--rtl" : "--ltr";
  // --vtol lists, for each place from the left, the index of the character there; --novisual
  // leaves out the reordered text so that only numbers remain.
  const std::vector<int> vtol =
      numbers(run("fribidi " + dir + " --vtol --novisual " + file.path()));
  const std::vector<int> levels =
      numbers(run("fribidi " + dir + " --levels --novisual " + file.path()));
  Reference ref;
  std::vector<uint32_t> cps;
  // nextCodepoint moves i past the character it reads, so the loop has no step of its own.
  for (size_t i = 0; i < text.size();) {
    ref.byte.push_back(uint32_t(i));
    cps.push_back(plat::nextCodepoint(text, i));
  }
  // One entry past the last character, so that a stretch ending at the end of the text can look up
  // its end byte too.
  ref.byte.push_back(uint32_t(text.size()));
  EXPECT_EQ(vtol.size(), cps.size());
  EXPECT_EQ(levels.size(), cps.size());
  if (vtol.size() != cps.size() || levels.size() != cps.size()) return ref;
  ref.visualOf.assign(cps.size(), 0);
  // Inverts the map. With vtol 2 0 1, character 2 stands leftmost, so visualOf becomes 1 2 0.
  for (size_t v = 0; v < vtol.size(); ++v) ref.visualOf[size_t(vtol[v])] = int(v);
  // The characters the script's font lacks (hb-shape draws them as glyph 0) fall to kLatin.
  std::vector<uint16_t> latin(cps.size(), 0);
  // This pass over the whole line only finds missing characters, so its direction does not matter.
  // The binary search turns a cluster's byte into a character index.
  for (const Expected& e : hbShape(font, 0, c, text, false, 0))
    if (e.glyph == 0)
      latin[size_t(std::lower_bound(ref.byte.begin(), ref.byte.end(), e.cluster) -
                   ref.byte.begin())] = 1;
  const auto fontOf = [&](size_t i) { return latin[i]; };
  // Characters start up to but not including end, in logical order; left is the leftmost place any
  // of them takes.
  struct Stretch {
    size_t start, end;
    int left;
  };
  std::vector<Stretch> stretches;
  for (size_t i = 0; i < cps.size();) {
    size_t j = i + 1;
    while (j < cps.size() && levels[j] == levels[i] && fontOf(j) == fontOf(i)) ++j;
    // In a right-to-left stretch the first character stands rightmost: places 2, 1, 0 give a left
    // of 0, not 2.
    int left = ref.visualOf[i];
    for (size_t k = i; k < j; ++k) left = std::min(left, ref.visualOf[k]);
    stretches.push_back({i, j, left});
    i = j;
  }
  std::sort(stretches.begin(), stretches.end(),
            [](const Stretch& a, const Stretch& b) { return a.left < b.left; });
  for (const Stretch& s : stretches) {
    const uint16_t f = fontOf(s.start);
    // Odd levels run right to left. hb-shape lists such a run's glyphs from left to right as well,
    // so appending the stretches in sorted order gives the whole line from left to right.
    const auto part = hbShape(f ? kLatin : font, f, c,
                              text.substr(ref.byte[s.start], ref.byte[s.end] - ref.byte[s.start]),
                              levels[s.start] % 2 == 1, ref.byte[s.start]);
    ref.glyphs.insert(ref.glyphs.end(), part.begin(), part.end());
  }
  return ref;
}

std::string fontBytes(const std::string& path) {
  std::string bytes, error;
  EXPECT_TRUE(plat::readFile(path, bytes, error, size_t(64) << 20)) << error;
  return bytes;
}

TEST(TextShaper, DrawsWhatHarfBuzzShapesInFriBiDisOrder) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // A new shaper for each case keeps fonts and language from carrying over. The script's font
    // must be added first, to match the indices in Expected.
    plat::TextShaper shaper;
    std::string error;
    ASSERT_TRUE(shaper.addFont(fontBytes(kNoto + c.font), c.font, error)) << error;
    ASSERT_TRUE(shaper.addFont(fontBytes(kLatin), kLatin, error)) << error;
    shaper.setLanguage(c.language);
    // At a size of one em a pixel is one font unit, so positions are whole numbers and can be
    // compared exactly. That holds for both fonts only if they share the same em.
    const float em = float(shaper.unitsPerEm(0));
    ASSERT_EQ(em, float(shaper.unitsPerEm(1)));
    const plat::ShapedLine line = shaper.shape(c.text, em, c.direction);
    const Reference ref = reference(c);

    EXPECT_EQ(line.rightToLeft, c.direction == R);
    EXPECT_EQ(line.missing, 0);
    // Must stop the test on a mismatch, because the loop below indexes both lists with k.
    ASSERT_EQ(line.glyphs.size(), ref.glyphs.size());
    float pen = 0;
    for (size_t k = 0; k < line.glyphs.size(); ++k) {
      const plat::ShapedGlyph& g = line.glyphs[k];
      const Expected& e = ref.glyphs[k];
      SCOPED_TRACE("glyph " + std::to_string(k));
      EXPECT_EQ(g.font, e.font);
      EXPECT_EQ(g.glyph, e.glyph);
      EXPECT_EQ(g.cluster, e.cluster);
      // The shaper's x is measured from the start of the line, hb-shape's offset from the pen:
      // with the pen at 600, a glyph at 560 has an offset of -40.
      EXPECT_EQ(g.x - pen, float(e.xoff));
      EXPECT_EQ(g.y, float(e.yoff));
      EXPECT_EQ(g.advance, float(e.advance));
      pen += g.advance;
    }
    EXPECT_EQ(line.width, pen);

    // Left to right, the glyphs draw the characters in FriBiDi's visual order.
    int last = -1;
    for (const plat::ShapedGlyph& g : line.glyphs) {
      const auto at = std::lower_bound(ref.byte.begin(), ref.byte.end(), g.cluster);
      ASSERT_TRUE(at != ref.byte.end() && *at == g.cluster);
      const int place = ref.visualOf[size_t(at - ref.byte.begin())];
      // Equal places are allowed, since one cluster may draw several glyphs.
      EXPECT_GE(place, last) << "cluster at byte " << g.cluster;
      last = place;
    }
  }
}

TEST(TextShaper, CountsWhatNoFontHasAndRefusesWhatIsNoFont) {
  plat::TextShaper shaper;
  std::string error;
  EXPECT_FALSE(shaper.addFont("not a font at all", "notes.txt", error));
  EXPECT_NE(error.find("notes.txt"), std::string::npos) << error;
  // A refused font takes no index, so the Arabic font added next is font 0.
  EXPECT_EQ(shaper.fontCount(), 0u);
  ASSERT_TRUE(shaper.addFont(fontBytes(kNoto + "NotoSansArabic-Bold.ttf"), "Arabic", error));
  // Chinese and Latin letters: no font here has them; each still takes a place.
  const plat::ShapedLine line = shaper.shape("ب中b", 20, R);
  EXPECT_EQ(line.missing, 2);
  EXPECT_EQ(line.glyphs.size(), 3u);
  EXPECT_TRUE(line.rightToLeft);
  EXPECT_GT(line.width, 0);
  EXPECT_TRUE(shaper.shape("", 20, R).glyphs.empty());
}

}  // namespace
