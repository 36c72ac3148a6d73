// Lines drawn word by word from a table shaped at build time; read and checked field by field.
#include "platform/backend/word_shaper.h"

#include <algorithm>
#include <cstring>

#include "platform/backend/font_atlas.h"

namespace plat {

namespace {

// Turns a binary table of ready-made glyph runs into positioned glyphs for a line, and writes such
// tables. load() parses through Reader into locals and replaces the members once the whole input
// has passed; shape() then relies on the ranges checked there without testing them again. shape()
// cuts the line at spaces, word() gathers glyphs through find(), and the bidi function, if one is
// set, decides their order before the pen walks them. write() produces through Out the layout
// load() reads, so the two must change together.
struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  bool ok = true;
  // A failed check sticks: later reads give 0 or an empty string and leave p where it is. Callers
  // can therefore read several fields in a row and test ok once.
  bool has(size_t n) {
    ok = ok && size_t(end - p) >= n;
    return ok;
  }
  uint32_t u8() { return has(1) ? *p++ : 0; }
  uint32_t u16() {
    if (!has(2)) return 0;
    const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
    p += 2;
    return v;
  }
  uint32_t u32() {
    // Two statements fix the order of the reads: the low half comes first, and the operands of |
    // may be evaluated in either order.
    const uint32_t lo = u16();
    return lo | u16() << 16;
  }
  std::string bytes(size_t n) {
    if (!has(n)) return {};
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n;
    return s;
  }
};

struct Out {
  std::string bytes;
  void u8(uint32_t v) { bytes.push_back(char(v & 0xFF)); }
  void u16(uint32_t v) {
    u8(v);
    u8(v >> 8);
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
};

}  // namespace

bool WordShaper::load(const uint8_t* data, size_t size, const std::string& name,
                      std::string& error) {
  const auto bad = [&](const std::string& why) {
    error = "shaped words " + name + ": " + why;
    return false;
  };
  if (size > kMaxFileBytes) return bad("larger than " + std::to_string(kMaxFileBytes) + " bytes");
  if (size < 8 || std::memcmp(data, kMagic, 8) != 0)
    return bad("not a table of shaped words (expected the header " + std::string(kMagic) + ")");
  Reader r{data + 8, data + size};
  const bool rtl = (r.u8() & 1) != 0;
  const uint32_t fontCount = r.u8();
  // Testing ok first lets truncated input reach the "ends early" message, since a failed read also
  // gives 0.
  if (r.ok && fontCount == 0) return bad("no fonts");
  std::vector<Font> fonts;
  for (uint32_t f = 0; f < fontCount && r.ok; ++f) {
    Font font;
    font.unitsPerEm = int(r.u16());
    font.name = r.bytes(r.u8());
    if (r.ok && (font.unitsPerEm < 16 || font.unitsPerEm > 16384))
      return bad("font " + std::to_string(f) + ": units per em out of range (16 to 16384)");
    fonts.push_back(std::move(font));
  }
  const uint32_t count = r.u32();
  std::vector<Word> words;
  std::vector<Glyph> all;
  size_t longest = 0;
  // count is unchecked input, so no memory is reserved from it; the first read past the end stops
  // the loop.
  for (uint32_t w = 0; w < count && r.ok; ++w) {
    std::string word = r.bytes(r.u16());
    const uint32_t glyphs = r.u16();
    if (!r.ok) break;
    // find() halves a sorted list, so the words must ascend strictly by bytes; an equal neighbour
    // is refused too.
    if (word.empty() || (w > 0 && word <= words.back().text))
      return bad("word " + std::to_string(w) + ": empty, or not after the one before it");
    const uint32_t first = uint32_t(all.size());
    for (uint32_t g = 0; g < glyphs && r.ok; ++g) {
      Glyph glyph{};
      glyph.font = uint8_t(r.u8());
      glyph.glyph = uint16_t(r.u16());
      glyph.cluster = uint16_t(r.u16());
      glyph.advance = int16_t(r.u16());
      glyph.xoff = int16_t(r.u16());
      glyph.yoff = int16_t(r.u16());
      // shape() indexes fonts_ with font and adds cluster to the word's start byte, so both must
      // be in range before the glyph is kept.
      if (r.ok && (glyph.font >= fontCount || glyph.cluster >= word.size()))
        return bad("word " + std::to_string(w) + " (" + word + "): glyph " + std::to_string(g) +
                   " names a font or a byte it does not have");
      all.push_back(glyph);
    }
    longest = std::max(longest, word.size());
    words.push_back({std::move(word), first, glyphs});
  }
  if (!r.ok) return bad("ends early (" + std::to_string(size) + " bytes)");
  if (r.p != r.end) return bad(std::to_string(r.end - r.p) + " bytes past the last word");
  // Nothing below can fail, so a refused table leaves the previous one in use.
  fonts_ = std::move(fonts);
  words_ = std::move(words);
  glyphs_ = std::move(all);
  longest_ = longest;
  rightToLeft_ = rtl;
  return true;
}

const WordShaper::Word* WordShaper::find(std::string_view word) const {
  size_t lo = 0, hi = words_.size();
  // The word, if present, lies in [lo, hi); an empty table skips the loop and gives nullptr.
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const int c = std::string_view(words_[mid].text).compare(word);
    if (c == 0) return &words_[mid];
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return nullptr;
}

void WordShaper::word(std::string_view text, uint32_t at,
                      std::vector<std::pair<uint32_t, Glyph>>& out, int& missing) const {
  const auto put = [&](const Word& w, uint32_t from) {
    for (uint32_t g = 0; g < w.count; ++g) out.emplace_back(from, glyphs_[w.first + g]);
  };
  if (const Word* w = find(text)) return put(*w, at);
  // The longest words of the table that begin it, in turn.
  size_t i = 0;
  while (i < text.size()) {
    const Word* take = nullptr;
    // Tries the longest piece first and cuts only where a character ends: in the bytes C3 A9, a
    // cut after C3 is skipped because A9 is a continuation byte. With "ab" and "abc" in the table,
    // "abcd" takes "abc" and goes on at "d".
    for (size_t n = std::min(longest_, text.size() - i); n > 0 && !take; --n) {
      const bool boundary = i + n == text.size() || (uint8_t(text[i + n]) & 0xC0) != 0x80;
      if (boundary) take = find(text.substr(i, n));
    }
    if (!take) {  // no word has this character
      ++missing;
      // Glyph 0 of font 0 with no advance stands in, so the character keeps its place in the line
      // but adds no width. shape() returns early without fonts, so font 0 exists here.
      out.emplace_back(at + uint32_t(i), Glyph{0, 0, 0, 0, 0, 0});
      // The first step is unconditional, so the loop moves on even from a stray continuation byte.
      do ++i;
      while (i < text.size() && (uint8_t(text[i]) & 0xC0) == 0x80);
      continue;
    }
    put(*take, at + uint32_t(i));
    i += take->text.size();
  }
}

ShapedLine WordShaper::shape(std::string_view utf8, float pixelsPerEm,
                             BaseDirection direction) const {
  ShapedLine line;
  line.rightToLeft = direction == BaseDirection::RightToLeft;
  if (fonts_.empty() || utf8.empty()) return line;

  // Each space, and each stretch between spaces, from the table: (where it starts, glyph) in
  // the order written.
  std::vector<std::pair<uint32_t, Glyph>> glyphs;
  // "ab  cd" gives "ab" at 0, a space at 2, another at 3 and "cd" at 4. A space is looked up like
  // a word, so the table has to hold one for it to have a width.
  for (size_t i = 0; i < utf8.size();) {
    const size_t end = utf8[i] == ' ' ? i + 1 : std::min(utf8.find(' ', i), utf8.size());
    word(utf8.substr(i, end - i), uint32_t(i), glyphs, line.missing);
    i = end;
  }
  std::vector<size_t> order(glyphs.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;

  // Their order on the line: each glyph where the bidirectional algorithm puts the first
  // character it draws (the glyphs of one character keep the table's order); a line with no
  // right-to-left letters reads as written.
  if (rightToLeft_ || line.rightToLeft) {
    std::vector<uint32_t> text, byteAt;
    const std::string bytes(utf8);
    for (size_t i = 0; i < bytes.size();) {
      byteAt.push_back(uint32_t(i));
      text.push_back(nextCodepoint(bytes, i));
    }
    std::vector<uint8_t> levels;
    std::vector<uint32_t> visual;
    // Without a usable result the glyphs stay in the order written; the line is still drawn.
    if (bidi_ && bidi_(text, direction, levels, visual) && visual.size() == text.size()) {
      // Inverts visual, which maps place to character: {1, 2, 0} becomes placeOf {2, 0, 1}, so
      // character 0 goes to place 2.
      std::vector<uint32_t> placeOf(text.size());
      for (size_t v = 0; v < visual.size(); ++v)
        if (visual[v] < text.size()) placeOf[visual[v]] = uint32_t(v);
      std::vector<uint32_t> key(glyphs.size());
      for (size_t k = 0; k < glyphs.size(); ++k) {
        const uint32_t cluster = glyphs[k].first + glyphs[k].second.cluster;
        // Finds the character containing the byte: with byteAt {0, 2, 4}, cluster 3 gives index 1.
        // byteAt starts with 0, so the subtraction cannot go below zero.
        const size_t c =
            size_t(std::upper_bound(byteAt.begin(), byteAt.end(), cluster) - byteAt.begin()) - 1;
        key[k] = placeOf[c];
      }
      // Lines are short: insertion sort, which keeps the glyphs of one place in their order.
      for (size_t i = 1; i < order.size(); ++i)
        for (size_t j = i; j > 0 && key[order[j]] < key[order[j - 1]]; --j)
          std::swap(order[j], order[j - 1]);
    }
  }

  float pen = 0;
  for (const size_t k : order) {
    const auto& [at, g] = glyphs[k];
    // Each font has its own scale: at 20 pixels per em and 1000 units, an advance of 500 becomes
    // 10 pixels. load() refuses fewer than 16 units, so this never divides by zero.
    const float scale = pixelsPerEm / float(fonts_[g.font].unitsPerEm);
    ShapedGlyph out;
    out.font = g.font;
    out.glyph = g.glyph;
    out.cluster = at + g.cluster;
    // The offset moves this glyph alone; the pen goes on by the advance.
    out.x = pen + float(g.xoff) * scale;
    out.y = float(g.yoff) * scale;
    out.advance = float(g.advance) * scale;
    pen += out.advance;
    line.glyphs.push_back(out);
  }
  line.width = pen;
  return line;
}

std::string WordShaper::write(const std::vector<Font>& fonts,
                              const std::vector<std::pair<std::string, std::vector<Glyph>>>& words,
                              bool rightToLeft) {
  Out o;
  o.bytes.assign(kMagic, 8);
  o.u8(rightToLeft ? 1 : 0);
  o.u8(uint32_t(fonts.size()));
  for (const Font& f : fonts) {
    o.u16(uint32_t(f.unitsPerEm));
    o.u8(uint32_t(f.name.size()));
    o.bytes += f.name;
  }
  // Sorts a copy into the order load() insists on. Words must be unique, as load() refuses a
  // repeated one.
  auto sorted = words;
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  o.u32(uint32_t(sorted.size()));
  for (const auto& [word, glyphs] : sorted) {
    o.u16(uint32_t(word.size()));
    o.bytes += word;
    o.u16(uint32_t(glyphs.size()));
    for (const Glyph& g : glyphs) {
      o.u8(g.font);
      o.u16(g.glyph);
      o.u16(g.cluster);
      // The cast keeps the bits of a negative value: -3 is stored as FFFD and load() casts it back
      // to -3.
      o.u16(uint16_t(g.advance));
      o.u16(uint16_t(g.xoff));
      o.u16(uint16_t(g.yoff));
    }
  }
  return o.bytes;
}

}  // namespace plat
