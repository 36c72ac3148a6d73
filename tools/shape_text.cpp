// Shapes a language's texts with the game's own shaper at build time: the glyph ids each font
// draws for them (what a glyph-id atlas must hold), and the table of shaped words the page
// draws from (platform/backend/word_shaper.h).
// Usage: shape_text --lang L [--rtl] --font FONT [--font FONT...] --lines TEXT.txt
//                   --glyph-ids OUT.txt [--words OUT.words] [--layout OUT.layout]
// TEXT.txt: the texts, one a line (the fixed parts of the catalogue's messages and the words
// their arguments take). OUT.txt: the first font's glyph ids, one a line, ascending (what
// bake_font --glyph-ids bakes; the other fonts' glyphs are drawn by code point). OUT.layout: the
// first text's glyphs of the first font as drawn, for bake_font --compose: "em PX" and per glyph
// "id x y advance" in pixels at that em (y up).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/text_shaper.h"
#include "platform/file_read.h"

namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "shape_text: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string lang, linesPath, idsPath, wordsPath, layoutPath;
  std::vector<std::string> fonts;
  bool rtl = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    std::string font;
    if (a == "--rtl") {
      rtl = true;
    } else if ((a == "--lang" && value(lang)) || (a == "--lines" && value(linesPath)) ||
               (a == "--glyph-ids" && value(idsPath)) || (a == "--words" && value(wordsPath)) ||
               (a == "--layout" && value(layoutPath))) {
    } else if (a == "--font" && value(font)) {
      fonts.push_back(font);
    } else {
      return fail("unknown or incomplete option '" + a +
                  "' (expected --lang L, --rtl, --font FONT, --lines FILE, --glyph-ids FILE, "
                  "--words FILE, --layout FILE)");
    }
  }
  if (lang.empty() || fonts.empty() || linesPath.empty() || idsPath.empty())
    return fail("--lang, --font, --lines and --glyph-ids are needed");

  plat::TextShaper shaper;
  shaper.setLanguage(lang);
  for (const std::string& f : fonts) {
    std::string bytes, error;
    if (!plat::readFile(f, bytes, error, size_t(64) << 20) ||
        !shaper.addFont(std::move(bytes), f.substr(f.find_last_of('/') + 1), error))
      return fail(error);
  }
  std::string text, error;
  if (!plat::readFile(linesPath, text, error)) return fail(error);

  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = std::min(text.find('\n', start), text.size());
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  const auto direction = rtl ? plat::BaseDirection::RightToLeft : plat::BaseDirection::LeftToRight;
  std::vector<std::set<uint32_t>> used(fonts.size());
  for (size_t n = 0; n < lines.size(); ++n) {
    const plat::ShapedLine shaped = shaper.shape(lines[n], 32, direction);
    if (shaped.missing > 0)
      return fail(linesPath + ":" + std::to_string(n + 1) + ": " + std::to_string(shaped.missing) +
                  " characters no font given has: " + lines[n]);
    for (const plat::ShapedGlyph& g : shaped.glyphs) used[g.font].insert(g.glyph);
  }
  if (!layoutPath.empty()) {
    constexpr float kEm = 1000;
    const plat::ShapedLine first =
        lines.empty() ? plat::ShapedLine{} : shaper.shape(lines[0], kEm, direction);
    std::ofstream out(layoutPath, std::ios::trunc);
    out << "em " << kEm << '\n';
    for (const plat::ShapedGlyph& g : first.glyphs) {
      if (g.font != 0) return fail(lines[0] + ": a glyph not of " + fonts[0]);
      out << g.glyph << ' ' << g.x << ' ' << g.y << ' ' << g.advance << '\n';
    }
    if (first.glyphs.empty() || !out) return fail("cannot write " + layoutPath);
  }
  std::ofstream ids(idsPath, std::ios::trunc);
  for (uint32_t id : used[0]) ids << id << '\n';
  if (!ids) return fail("cannot write " + idsPath);
  if (!wordsPath.empty()) {
    std::string table;
    if (!plat::shapeWords(shaper, lines, direction, table, error)) return fail(error);
    std::ofstream out(wordsPath, std::ios::binary | std::ios::trunc);
    out.write(table.data(), std::streamsize(table.size()));
    if (!out) return fail("cannot write " + wordsPath);
  }
  return 0;
}
