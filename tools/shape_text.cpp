// Shapes lines of text with the game's own shaper at build time: the glyph ids each font draws
// for them (what a glyph-id atlas must hold), and optionally the shaped lines themselves.
// Usage: shape_text --lang L [--rtl] --font FONT [--font FONT...] --lines TEXT.txt
//                   --glyph-ids OUT.txt [--table OUT.bin]
// OUT.txt: one line a font, "FONT: id id ..." (ascending). OUT.bin, little-endian, per line: u16
// glyph count, then per glyph u16 font, u16 glyph, u16 cluster, i16 x advance, x, y offsets in
// font units.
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

void put16(std::string& out, int v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char((v >> 8) & 0xFF));
}

int toUnits(float v) { return int(v < 0 ? v - 0.5f : v + 0.5f); }

}  // namespace

int main(int argc, char** argv) {
  std::string lang, linesPath, idsPath, tablePath;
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
               (a == "--glyph-ids" && value(idsPath)) || (a == "--table" && value(tablePath))) {
    } else if (a == "--font" && value(font)) {
      fonts.push_back(font);
    } else {
      return fail("unknown or incomplete option '" + a +
                  "' (expected --lang L, --rtl, --font FONT, --lines FILE, --glyph-ids FILE, "
                  "--table FILE)");
    }
  }
  if (lang.empty() || fonts.empty() || linesPath.empty() || idsPath.empty())
    return fail("--lang, --font, --lines and --glyph-ids are needed");

  plat::TextShaper shaper;
  shaper.setLanguage(lang);
  for (const std::string& f : fonts) {
    std::string bytes, error;
    if (!plat::readFile(f, bytes, error, size_t(64) << 20) ||
        !shaper.addFont(std::move(bytes), f, error))
      return fail(error);
  }
  std::string text, error;
  if (!plat::readFile(linesPath, text, error)) return fail(error);

  std::vector<std::set<uint32_t>> used(fonts.size());
  std::string table;
  size_t start = 0, lineNo = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    const float em = float(shaper.unitsPerEm(0));
    const plat::ShapedLine shaped = shaper.shape(
        line, em, rtl ? plat::BaseDirection::RightToLeft : plat::BaseDirection::LeftToRight);
    if (shaped.missing > 0)
      return fail(linesPath + ":" + std::to_string(lineNo) + ": " + std::to_string(shaped.missing) +
                  " characters no font given has: " + line);
    put16(table, int(shaped.glyphs.size()));
    float pen = 0;
    for (const plat::ShapedGlyph& g : shaped.glyphs) {
      used[g.font].insert(g.glyph);
      put16(table, g.font);
      put16(table, int(g.glyph));
      put16(table, int(g.cluster));
      put16(table, toUnits(g.advance));
      put16(table, toUnits(g.x - pen));
      put16(table, toUnits(g.y));
      pen += g.advance;
    }
  }
  std::ofstream ids(idsPath, std::ios::trunc);
  for (size_t f = 0; f < fonts.size(); ++f) {
    ids << fonts[f] << ":";
    for (uint32_t id : used[f]) ids << ' ' << id;
    ids << '\n';
  }
  if (!ids) return fail("cannot write " + idsPath);
  if (!tablePath.empty()) {
    std::ofstream out(tablePath, std::ios::binary | std::ios::trunc);
    out.write(table.data(), std::streamsize(table.size()));
    if (!out) return fail("cannot write " + tablePath);
  }
  return 0;
}
