// Bidirectional order from FriBiDi, then each run of one level and one font shaped by HarfBuzz
// with the whole line as its context (so letters join across a change of font or level).
#include "platform/backend/text_shaper.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/backend/font_atlas.h"
#include "platform/backend/word_shaper.h"
#include "platform/file_read.h"

namespace plat {

namespace {

// Owns one font's HarfBuzz objects, released in the reverse of the order they were made. The
// destroy calls accept null, so a Font that addFont gives up on before `font` exists can simply be
// dropped.
struct Font {
  std::string name;
  std::string bytes;  // HarfBuzz reads the font in place
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  int upem = 0;
  ~Font() {
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
};

// A stretch of the line in logical order that reads one way.
struct Run {
  size_t start = 0, end = 0;
  bool rightToLeft = false;
};

}  // namespace

// shape() is const but refills this one buffer for each segment, so two threads must not shape
// with the same TextShaper at once.
struct TextShaper::Impl {
  // Held by pointer so that a growing vector moves only the pointers: each blob points into its
  // Font's `bytes`, which must stay where they are.
  std::vector<std::unique_ptr<Font>> fonts;
  hb_buffer_t* buffer = hb_buffer_create();
  // Undetermined language until setLanguage names one; -1 means the string ends at its null.
  hb_language_t language = hb_language_from_string("und", -1);
  ~Impl() { hb_buffer_destroy(buffer); }
};

TextShaper::TextShaper() : impl_(std::make_unique<Impl>()) {}
TextShaper::~TextShaper() = default;

bool TextShaper::addFont(std::string bytes, const std::string& name, std::string& error) {
  // Font indexes are kept in 16 bits here and in ShapedGlyph; with this limit the highest is
  // 0xFFFE.
  if (impl_->fonts.size() >= 0xFFFF) {
    error = "font " + name + ": too many fonts";
    return false;
  }
  auto f = std::make_unique<Font>();
  f->name = name;
  f->bytes = std::move(bytes);
  // The bytes are moved into the Font before this, because the blob keeps their address and, with
  // no destroy callback, never frees them.
  f->blob = hb_blob_create(f->bytes.data(), static_cast<unsigned>(f->bytes.size()),
                           HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  f->face = hb_face_create(f->blob, 0);
  f->upem = static_cast<int>(hb_face_get_upem(f->face));
  // HarfBuzz gives an empty face, not null, for bytes it cannot read, so the glyph count is what
  // tells a bad font.
  if (hb_face_get_glyph_count(f->face) == 0) {
    error = "font " + name + ": not a TrueType or OpenType font (it has no glyphs)";
    return false;
  }
  f->font = hb_font_create(f->face);
  impl_->fonts.push_back(std::move(f));
  return true;
}

void TextShaper::setLanguage(std::string_view bcp47) {
  impl_->language = hb_language_from_string(bcp47.data(), int(bcp47.size()));
}

size_t TextShaper::fontCount() const { return impl_->fonts.size(); }

std::string_view TextShaper::fontName(size_t font) const {
  // The view points into the shaper's own string, so it lasts no longer than the shaper.
  return font < impl_->fonts.size() ? std::string_view(impl_->fonts[font]->name)
                                    : std::string_view();
}

int TextShaper::unitsPerEm(size_t font) const {
  return font < impl_->fonts.size() ? impl_->fonts[font]->upem : 0;
}

ShapedLine TextShaper::shape(std::string_view utf8, float pixelsPerEm,
                             BaseDirection direction) const {
  ShapedLine line;
  std::vector<uint32_t> text, byteAt;
  const std::string bytes(utf8);
  // HarfBuzz counts in code points and callers in bytes, so each character's byte offset is kept:
  // "aéb" gives 0, 1, 3.
  for (size_t i = 0; i < bytes.size();) {
    byteAt.push_back(uint32_t(i));
    text.push_back(nextCodepoint(bytes, i));
  }
  line.rightToLeft = direction == BaseDirection::RightToLeft;
  if (text.empty() || impl_->fonts.empty()) return line;

  std::vector<uint8_t> levels;
  std::vector<uint32_t> visual;
  if (!bidiOrder(text, direction, levels, visual)) {  // FriBiDi out of memory: kept in order
    levels.assign(text.size(), 0);
    visual.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) visual[i] = uint32_t(i);
  }

  // Runs in the order they are drawn, left to right: stretches that read one way and are one
  // stretch of the text too (levels of one parity shape alike).
  std::vector<Run> runs;
  // A left-to-right run grows at its end, a right-to-left one at its start, since its indexes fall
  // as the places go right. Visual order 0, 1, 3, 2 with the last two right to left gives runs [0,
  // 2) and [2, 4).
  for (size_t v = 0; v < text.size(); ++v) {
    const size_t at = size_t(visual[v]);
    const bool rtl = (levels[at] & 1) != 0;
    Run* last = runs.empty() ? nullptr : &runs.back();
    if (last && last->rightToLeft == rtl && (rtl ? at + 1 == last->start : at == last->end)) {
      (rtl ? last->start : last->end) = rtl ? at : at + 1;
    } else {
      runs.push_back({at, at + 1, rtl});
    }
  }

  // The first font that has each character.
  std::vector<uint16_t> fontOf(text.size(), 0);
  for (size_t i = 0; i < text.size(); ++i) {
    bool found = false;
    for (size_t f = 0; f < impl_->fonts.size() && !found; ++f) {
      hb_codepoint_t g = 0;
      if (hb_font_get_nominal_glyph(impl_->fonts[f]->font, text[i], &g)) {
        fontOf[i] = uint16_t(f);
        found = true;
      }
    }
    // The character keeps font 0 and is still shaped with it, so a line with missing characters
    // still has glyphs and a width.
    if (!found) ++line.missing;
  }

  hb_buffer_t* buf = impl_->buffer;
  float pen = 0;
  const auto shapeSegment = [&](size_t start, size_t end, bool rtl) {
    const Font& font = *impl_->fonts[fontOf[start]];
    hb_buffer_clear_contents(buf);
    // The whole line goes in, but only start to end is shaped; the rest is context for joining.
    // Clusters come back as indexes into the whole text, which is what byteAt expects.
    hb_buffer_add_codepoints(buf, text.data(), int(text.size()), unsigned(start), int(end - start));
    hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_language(buf, impl_->language);
    // Clearing the buffer also dropped the last segment's script, so it is found again from the
    // characters. Direction and language are already set, and the guess leaves them alone.
    hb_buffer_guess_segment_properties(buf);
    hb_shape(font.font, buf, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    // Positions come in font units, as no other scale is set: an advance of 500 in a font of 1000
    // units per em is 10 pixels at 20 pixels per em.
    const float scale = pixelsPerEm / float(font.upem);
    for (unsigned k = 0; k < count; ++k) {
      ShapedGlyph g;
      g.font = fontOf[start];
      g.glyph = info[k].codepoint;
      g.cluster = info[k].cluster < byteAt.size() ? byteAt[info[k].cluster] : 0;
      // The offset shifts this glyph alone; only the advance moves the pen. Glyphs come left to
      // right even for right-to-left text, so the pen simply adds up.
      g.x = pen + float(pos[k].x_offset) * scale;
      g.y = float(pos[k].y_offset) * scale;
      g.advance = float(pos[k].x_advance) * scale;
      pen += g.advance;
      line.glyphs.push_back(g);
    }
  };
  for (const Run& run : runs) {
    // Stretches of one font, drawn in the run's own direction.
    std::vector<std::pair<size_t, size_t>> pieces;
    for (size_t i = run.start; i < run.end;) {
      size_t j = i + 1;
      while (j < run.end && fontOf[j] == fontOf[i]) ++j;
      pieces.emplace_back(i, j);
      i = j;
    }
    // Pieces were cut in text order, but the last is drawn leftmost here: [0, 2), [2, 4), [4, 6)
    // are shaped as [4, 6), [2, 4), [0, 2).
    if (run.rightToLeft) std::reverse(pieces.begin(), pieces.end());
    for (const auto& [start, end] : pieces) shapeSegment(start, end, run.rightToLeft);
  }
  line.width = pen;
  return line;
}

bool useShaping(Fonts& fonts, const std::string& fontsDir, const std::string& language,
                std::string& error) {
  // Cleared first, so each early return below leaves no shaper of the previous language behind.
  fonts.setShaper(nullptr, BaseDirection::LeftToRight);
  const ShapedLanguage* lang = shapedLanguage(language);
  if (!lang) return true;
  auto shaper = std::make_shared<TextShaper>();
  // Order matters: the script's font becomes font 0 and wins any character both fonts have.
  for (const std::string& name : {std::string(lang->font), std::string(latinShapingFont())}) {
    std::string bytes, why;
    const std::string path = fontsDir + "/" + name;
    if (!readFile(path, bytes, why, size_t(16) << 20)) {
      error = "font " + path + ": " + why;
      return false;
    }
    if (!shaper->addFont(std::move(bytes), name, error)) return false;
  }
  shaper->setLanguage(lang->code);
  fonts.setShaper(std::move(shaper), lang->direction);
  return true;
}

bool shapeWords(const TextShaper& shaper, const std::vector<std::string>& texts,
                BaseDirection direction, std::string& table, std::string& error) {
  // The set drops repeats and sorts, so the order of `texts` does not matter.
  std::set<std::string> words{" "};
  for (const std::string& t : texts) {
    for (size_t i = 0; i < t.size();) {
      // The last word has no space after it, so npos is cut to the size. Two spaces in a row give
      // an empty stretch, which is skipped.
      const size_t end = std::min(t.find(' ', i), t.size());
      if (end > i) words.insert(t.substr(i, end - i));
      i = end + 1;
    }
    for (size_t i = 0; i < t.size();) {
      const size_t from = i;
      nextCodepoint(t, i);
      if (t[from] != ' ') words.insert(t.substr(from, i - from));
    }
  }
  bool rightToLeft = false;
  std::vector<std::pair<std::string, std::vector<WordShaper::Glyph>>> shaped;
  // At this size font 0's positions come out in its own units.
  const float em = float(shaper.unitsPerEm(0));
  for (const std::string& w : words) {
    const ShapedLine line = shaper.shape(w, em, direction);
    if (line.missing > 0) {
      error = "no font given has every character of \"" + w + "\"";
      return false;
    }
    std::vector<WordShaper::Glyph> glyphs;
    float pen = 0;
    // With ems of 1000 and 2048, an advance of 1024 units in the second font was shaped as 500,
    // and times 2.048 is 1024 again. Taking the pen from x leaves only the glyph's offset.
    for (const ShapedGlyph& g : line.glyphs) {
      // Back to the glyph's own font units (the line was shaped at font 0's em).
      const float units = float(shaper.unitsPerEm(g.font)) / em;
      const auto round = [&](float v) { return int16_t(std::lround(v * units)); };
      glyphs.push_back({uint8_t(g.font), uint16_t(g.glyph), uint16_t(g.cluster), round(g.advance),
                        round(g.x - pen), round(g.y)});
      pen += g.advance;
    }
    std::vector<uint8_t> levels;
    std::vector<uint32_t> visual, cps;
    for (size_t i = 0; i < w.size();) cps.push_back(nextCodepoint(w, i));
    // Tested with a left-to-right base, where plain Latin stays at level 0; a right-to-left base
    // would raise every level and tell nothing about the word.
    if (bidiOrder(cps, BaseDirection::LeftToRight, levels, visual))
      for (uint8_t l : levels) rightToLeft = rightToLeft || (l & 1) != 0;
    shaped.emplace_back(w, std::move(glyphs));
  }
  std::vector<WordShaper::Font> fonts;
  for (size_t f = 0; f < shaper.fontCount(); ++f)
    fonts.push_back({std::string(shaper.fontName(f)), shaper.unitsPerEm(f)});
  table = WordShaper::write(fonts, shaped, rightToLeft || direction == BaseDirection::RightToLeft);
  return true;
}

bool bidiOrder(const std::vector<uint32_t>& text, BaseDirection direction,
               std::vector<uint8_t>& levels, std::vector<uint32_t>& visual) {
  const auto n = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> lv(text.size());
  std::vector<FriBidiStrIndex> map(text.size());
  // Cleared before any return, so empty text and a failure both leave the two outputs empty;
  // shape() then fills in its own order.
  levels.clear();
  visual.clear();
  if (n == 0) return true;
  fribidi_get_bidi_types(text.data(), n, types.data());
  fribidi_get_bracket_types(text.data(), n, types.data(), brackets.data());
  FriBidiParType base = direction == BaseDirection::RightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, lv.data()) == 0)
    return false;
  // FriBiDi permutes whatever the map holds, so it must start as 0, 1, 2 and so on to end as
  // indexes into the text: two Arabic letters turn 0, 1 into 1, 0.
  for (FriBidiStrIndex i = 0; i < n; ++i) map[size_t(i)] = i;
  // No flags: HarfBuzz wants each run's marks after their letters and mirrors brackets itself.
  if (fribidi_reorder_line(0, types.data(), n, 0, base, lv.data(), nullptr, map.data()) == 0)
    return false;
  // Copied only after the reordering, which also sets the levels of spaces at the line's end back
  // to the base level.
  levels.assign(lv.begin(), lv.end());
  visual.assign(map.begin(), map.end());
  return true;
}

}  // namespace plat
