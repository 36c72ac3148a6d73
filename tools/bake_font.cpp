// Bakes glyphs of a TrueType or OpenType font into the game's signed-distance glyph atlas (the
// format font_atlas.h reads), so the game never parses a font at run time.
// Usage: bake_font [options] FONT OUT.atlas
//   --face N       face N of a font collection (.ttc)
//   --chars FILE   bake every character of this UTF-8 file (repeatable; default: printable ASCII)
//   --except ATLAS leave out what that atlas already holds (an atlas looked up before this one)
//   --glyph-ids FILE  bake these glyph ids instead, keyed by id: decimal ids, or lines
//                  "FONT: ids" (tools/shape_text) of which this font's
//   --height PX, --padding PX, --step N, --width PX  bake height, distance reach, distance
//                  rounding, atlas width
//   --no-kerning   no kerning pairs
//   --fallback FONT [--fallback-face N]  where FONT lacks a character, this font's glyph (at
//                  the same em), e.g. a language's own name in the list of languages
//   --compose KEY FONT LAYOUT  (repeatable) bake instead, at code point KEY, one glyph of the
//                  glyphs of FONT that LAYOUT places (tools/shape_text --layout): a word shaped
//                  whole; FONT OUT.atlas's font then gives only the line metrics
// A character the font lacks fails the bake, naming it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend/font_atlas.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace {

constexpr float kOnEdge = 128.f;  // stored value on the outline

struct Out {
  std::vector<uint8_t> bytes;
  void u16(uint32_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
  }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  }
  void f32(float f) {
    uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    u32(v);
  }
};

struct Baked {
  uint32_t key = 0;  // code point, or glyph id
  int index = 0;     // the font's glyph
  bool fallback = false;
  int x = 0, y = 0, w = 0, h = 0, xoff = 0, yoff = 0;
  float advance = 0;
  std::vector<uint8_t> sdf;
};

std::string hex(uint32_t cp) {
  char b[16];
  std::snprintf(b, sizeof b, "U+%04X", unsigned(cp));
  return b;
}

bool readAll(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

// The glyph's signed distances, from its outline rasterised at kFine times the bake scale: each
// pixel's distance to the nearest fine pixel across the edge. stb_truetype's own distance field
// leaves out cubic curves, all that OpenType (CFF) outlines are made of.
constexpr int kFine = 8;

void distances(const std::vector<unsigned char>& fine, int padding, float distScale, Baked& g);

void distanceField(const stbtt_fontinfo& font, int index, float scale, int padding, float distScale,
                   Baked& g) {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&font, index, scale, scale, &x0, &y0, &x1, &y1);
  if (x1 <= x0 || y1 <= y0) {
    g.w = g.h = 0;
    return;
  }
  g.xoff = x0 - padding;
  g.yoff = y0 - padding;
  g.w = x1 - x0 + 2 * padding;
  g.h = y1 - y0 + 2 * padding;
  // The fine raster covers the same box: its pixel (0, 0) at the box's top left.
  const int fw = g.w * kFine, fh = g.h * kFine;
  std::vector<unsigned char> fine(size_t(fw) * size_t(fh), 0);
  const float fineScale = scale * kFine;
  int fx0 = 0, fy0 = 0, fx1 = 0, fy1 = 0;
  stbtt_GetGlyphBitmapBox(&font, index, fineScale, fineScale, &fx0, &fy0, &fx1, &fy1);
  const int left = fx0 - g.xoff * kFine, top = fy0 - g.yoff * kFine;
  if (left >= 0 && top >= 0 && fx1 - fx0 + left <= fw && fy1 - fy0 + top <= fh)
    stbtt_MakeGlyphBitmap(&font, fine.data() + size_t(top) * size_t(fw) + size_t(left), fx1 - fx0,
                          fy1 - fy0, fw, fineScale, fineScale, index);
  distances(fine, padding, distScale, g);
}

// The distances of g's box from its raster at kFine times its size.
void distances(const std::vector<unsigned char>& fine, int padding, float distScale, Baked& g) {
  const int fw = g.w * kFine, fh = g.h * kFine;
  const auto inside = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < fw && y < fh && fine[size_t(y) * size_t(fw) + size_t(x)] >= 128;
  };
  const int reach = (padding + 1) * kFine;
  g.sdf.assign(size_t(g.w) * size_t(g.h), 0);
  for (int r = 0; r < g.h; ++r)
    for (int c = 0; c < g.w; ++c) {
      // The fine pixels at the centre of this one; the nearest of the other kind within reach.
      const int cx = c * kFine + kFine / 2, cy = r * kFine + kFine / 2;
      const bool in = inside(cx, cy);
      float best = float(reach * reach) * 2;
      for (int y = cy - reach; y <= cy + reach; ++y)
        for (int x = cx - reach; x <= cx + reach; ++x)
          if (inside(x, y) != in) {
            const float dx = float(x) + 0.5f - float(cx), dy = float(y) + 0.5f - float(cy);
            best = std::min(best, dx * dx + dy * dy);
          }
      // From the fine pixel centre across the edge to the edge itself: half a fine pixel.
      const float d = std::max(0.0f, std::sqrt(best) - 0.5f) / kFine;
      const float v = kOnEdge + (in ? d : -d) * distScale;
      g.sdf[size_t(r) * size_t(g.w) + size_t(c)] = uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f);
    }
}

// Glyphs of one font drawn together as one (a shaped word): each at its pen offset in bake
// pixels (y down), their rasters overlaid.
struct Part {
  int index;
  float x, y;
};
void composedField(const stbtt_fontinfo& font, const std::vector<Part>& parts, float scale,
                   int padding, float distScale, Baked& g) {
  const float fs = scale * kFine;
  struct Box {
    int x0, y0, x1, y1, ix, iy;
    float sx, sy;
  };
  std::vector<Box> boxes;
  int lx = 1 << 30, ly = 1 << 30, hx = -(1 << 30), hy = -(1 << 30);
  for (const Part& p : parts) {
    Box b{};
    const float fx = p.x * kFine, fy = p.y * kFine;
    b.ix = int(std::floor(fx));
    b.iy = int(std::floor(fy));
    b.sx = fx - float(b.ix);
    b.sy = fy - float(b.iy);
    stbtt_GetGlyphBitmapBoxSubpixel(&font, p.index, fs, fs, b.sx, b.sy, &b.x0, &b.y0, &b.x1, &b.y1);
    boxes.push_back(b);
    if (b.x1 <= b.x0 || b.y1 <= b.y0) continue;
    lx = std::min(lx, b.ix + b.x0);
    ly = std::min(ly, b.iy + b.y0);
    hx = std::max(hx, b.ix + b.x1);
    hy = std::max(hy, b.iy + b.y1);
  }
  if (hx <= lx || hy <= ly) {
    g.w = g.h = 0;
    return;
  }
  const auto down = [](int v) { return v >= 0 ? v / kFine : -((-v + kFine - 1) / kFine); };
  g.xoff = down(lx) - padding;
  g.yoff = down(ly) - padding;
  g.w = down(hx + kFine - 1) - down(lx) + 2 * padding;
  g.h = down(hy + kFine - 1) - down(ly) + 2 * padding;
  const int fw = g.w * kFine;
  std::vector<unsigned char> fine(size_t(fw) * size_t(g.h * kFine), 0);
  for (size_t n = 0; n < parts.size(); ++n) {
    const Box& b = boxes[n];
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    if (w <= 0 || h <= 0) continue;
    std::vector<unsigned char> one(size_t(w) * size_t(h), 0);
    stbtt_MakeGlyphBitmapSubpixel(&font, one.data(), w, h, w, fs, fs, b.sx, b.sy, parts[n].index);
    const int left = b.ix + b.x0 - g.xoff * kFine, top = b.iy + b.y0 - g.yoff * kFine;
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) {
        unsigned char& to = fine[size_t(top + r) * size_t(fw) + size_t(left + c)];
        to = std::max(to, one[size_t(r) * size_t(w) + size_t(c)]);
      }
  }
  distances(fine, padding, distScale, g);
}

int fail(const std::string& why) {
  std::fprintf(stderr, "bake_font: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  float height = 30;
  int padding = 2, step = 4, width = 256, face = 0, fallbackFace = 0;
  std::string fallbackPath;
  bool kerning = true, byId = false;
  std::vector<std::string> charFiles, exceptFiles;
  std::string idFile;
  struct Compose {
    uint32_t key;
    std::string font, layout;
  };
  std::vector<Compose> composes;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--face" && more)
      face = std::atoi(argv[++i]);
    else if (a == "--chars" && more)
      charFiles.push_back(argv[++i]);
    else if (a == "--except" && more)
      exceptFiles.push_back(argv[++i]);
    else if (a == "--glyph-ids" && more)
      idFile = argv[++i], byId = true;
    else if (a == "--height" && more)
      height = float(std::atof(argv[++i]));
    else if (a == "--padding" && more)
      padding = std::atoi(argv[++i]);
    else if (a == "--step" && more)
      step = std::atoi(argv[++i]);
    else if (a == "--width" && more)
      width = std::atoi(argv[++i]);
    else if (a == "--compose" && i + 3 < argc) {
      composes.push_back(
          {uint32_t(std::strtoul(argv[i + 1], nullptr, 0)), argv[i + 2], argv[i + 3]});
      i += 3;
    } else if (a == "--no-kerning")
      kerning = false;
    else if (a == "--fallback" && more)
      fallbackPath = argv[++i];
    else if (a == "--fallback-face" && more)
      fallbackFace = std::atoi(argv[++i]);
    else if (a.rfind("--", 0) == 0)
      return fail("unknown option " + a);
    else
      positional.push_back(a);
  }
  if (positional.size() != 2 || !(height >= 4 && height <= 256) || padding < 1 || padding > 32 ||
      step < 1 || step > 64 || width < 16 || width > plat::FontAtlas::kMaxSide) {
    std::fprintf(stderr, "usage: bake_font [options] FONT OUT.atlas (see tools/bake_font.cpp)\n");
    return 2;
  }
  const std::string fontPath = positional[0], outPath = positional[1];
  const float distScale = kOnEdge / float(padding);

  std::string fontBytes;
  if (!readAll(fontPath, fontBytes)) return fail("cannot read " + fontPath);
  const auto* font = reinterpret_cast<const unsigned char*>(fontBytes.data());
  stbtt_fontinfo info{};
  const int offset = fontBytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(font, face);
  if (offset < 0 || !stbtt_InitFont(&info, font, offset))
    return fail(fontPath + " face " + std::to_string(face) + " is not a TrueType/OpenType font");

  std::string fallbackBytes;
  stbtt_fontinfo fallback{};
  if (!fallbackPath.empty()) {
    if (!readAll(fallbackPath, fallbackBytes)) return fail("cannot read " + fallbackPath);
    const auto* fb = reinterpret_cast<const unsigned char*>(fallbackBytes.data());
    const int at = fallbackBytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(fb, fallbackFace);
    if (at < 0 || !stbtt_InitFont(&fallback, fb, at))
      return fail(fallbackPath + " face " + std::to_string(fallbackFace) +
                  " is not a TrueType/OpenType font");
  }

  // What to bake: code points from the character files, or glyph ids.
  std::set<uint32_t> keys;
  if (byId) {
    // Ids, or lines "FONT: ids" of which those for this font (by file name) are taken.
    std::string text;
    if (!readAll(idFile, text)) return fail("cannot read " + idFile);
    const std::string base = fontPath.substr(fontPath.find_last_of('/') + 1);
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = std::min(text.find('\n', at), text.size());
      std::string line = text.substr(at, end - at);
      at = end + 1;
      if (const size_t colon = line.find(':'); colon != std::string::npos) {
        const std::string named = line.substr(0, colon);
        if (named.substr(named.find_last_of('/') + 1) != base) continue;
        line = line.substr(colon + 1);
      }
      for (const char* p = line.c_str(); *p;) {
        char* next = nullptr;
        const long id = std::strtol(p, &next, 10);
        if (next == p) return fail(idFile + ": expected glyph ids, found \"" + line + "\"");
        if (id < 0 || id >= info.numGlyphs)
          return fail(idFile + ": glyph " + std::to_string(id) + " is not in " + fontPath);
        keys.insert(uint32_t(id));
        p = next;
        while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
      }
    }
  } else if (charFiles.empty() && composes.empty()) {
    for (uint32_t cp = 0x20; cp <= 0x7E; ++cp) keys.insert(cp);
  }
  for (const std::string& f : charFiles) {
    std::string text;
    if (!readAll(f, text)) return fail("cannot read " + f);
    for (size_t i = 0; i < text.size();) {
      const uint32_t cp = plat::nextCodepoint(text, i);
      if (cp == 0xFFFD) return fail(f + " is not UTF-8");
      if (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) keys.insert(cp);
    }
  }
  for (const std::string& f : exceptFiles) {
    plat::FontAtlas before;
    std::string error;
    if (!before.loadFile(f, error)) return fail(error);
    for (auto it = keys.begin(); it != keys.end();)
      it = before.has(*it) ? keys.erase(it) : std::next(it);
  }

  const float scale = stbtt_ScaleForMappingEmToPixels(&info, height * plat::kEmPerBakeHeight);
  const float fallbackScale =
      fallbackPath.empty()
          ? 0
          : stbtt_ScaleForMappingEmToPixels(&fallback, height * plat::kEmPerBakeHeight);
  std::vector<Baked> glyphs;
  std::string lacking;
  for (const uint32_t key : keys) {
    int index = byId ? int(key) : stbtt_FindGlyphIndex(&info, int(key));
    const bool fromFallback = index == 0 && !byId && !fallbackPath.empty() &&
                              (index = stbtt_FindGlyphIndex(&fallback, int(key))) != 0;
    if (index == 0 && !byId) {
      lacking += " " + hex(key);
      continue;
    }
    const stbtt_fontinfo& from = fromFallback ? fallback : info;
    const float k = fromFallback ? fallbackScale : scale;
    Baked g;
    g.key = key;
    g.index = index;
    g.fallback = fromFallback;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&from, index, &adv, &lsb);
    g.advance = float(adv) * k;
    distanceField(from, index, k, padding, distScale, g);
    glyphs.push_back(std::move(g));
  }
  for (const Compose& c : composes) {
    std::string bytes, layout;
    stbtt_fontinfo from{};
    if (!readAll(c.font, bytes)) return fail("cannot read " + c.font);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const int at = bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(data, 0);
    if (at < 0 || !stbtt_InitFont(&from, data, at))
      return fail(c.font + " is not a TrueType/OpenType font");
    if (!readAll(c.layout, layout)) return fail("cannot read " + c.layout);
    std::istringstream in(layout);
    std::string word;
    float em = 0;
    if (!(in >> word >> em) || word != "em" || !(em > 0))
      return fail(c.layout + ": expected \"em PX\" first (tools/shape_text --layout)");
    const float k = height * plat::kEmPerBakeHeight / em;
    std::vector<Part> parts;
    Baked g;
    g.key = c.key;
    g.fallback = true;  // no kerning: not a glyph of the atlas's font
    for (float id = 0, x = 0, y = 0, adv = 0; in >> id >> x >> y >> adv;) {
      if (id < 0 || id >= float(from.numGlyphs))
        return fail(c.layout + ": glyph " + std::to_string(int(id)) + " is not in " + c.font);
      parts.push_back({int(id), x * k, -y * k});
      g.advance += adv * k;
    }
    if (parts.empty() || !in.eof()) return fail(c.layout + ": expected lines \"id x y advance\"");
    composedField(from, parts,
                  stbtt_ScaleForMappingEmToPixels(&from, height * plat::kEmPerBakeHeight), padding,
                  distScale, g);
    glyphs.push_back(std::move(g));
  }
  std::stable_sort(glyphs.begin(), glyphs.end(),
                   [](const Baked& a, const Baked& b) { return a.key < b.key; });
  if (!lacking.empty())
    return fail(fontPath + (fallbackPath.empty() ? "" : " and " + fallbackPath) +
                " have no glyph for" + lacking);

  // Shelves, tallest glyphs first, so the atlas wastes little height.
  std::vector<Baked*> order;
  for (Baked& g : glyphs) order.push_back(&g);
  std::stable_sort(order.begin(), order.end(),
                   [](const Baked* a, const Baked* b) { return a->h > b->h; });
  int penX = 1, penY = 1, row = 0;
  for (Baked* g : order) {
    if (g->w == 0) continue;
    if (penX + g->w + 1 > width) {
      penX = 1;
      penY += row + 1;
      row = 0;
    }
    g->x = penX;
    g->y = penY;
    penX += g->w + 1;
    row = std::max(row, g->h);
  }
  const int atlasHeight = penY + row + 1;
  if (atlasHeight > plat::FontAtlas::kMaxSide)
    return fail("the glyphs need " + std::to_string(atlasHeight) + " rows; give a wider --width");
  // Distances rounded to `step` of the 8-bit values (at 4: 1/16 of a pixel at 2 pixels of
  // reach, finer than any edge shows), so the atlas compresses smaller.
  const int top = 255 / step * step;
  std::vector<uint8_t> pixels(size_t(width) * size_t(atlasHeight), 0);
  for (const Baked& g : glyphs)
    for (int r = 0; r < g.h; ++r)
      for (int c = 0; c < g.w; ++c)
        pixels[size_t(g.y + r) * width + size_t(g.x + c)] =
            uint8_t(std::min(top, (g.sdf[size_t(r) * g.w + c] + step / 2) / step * step));

  // Pairs among these glyphs, and with the glyphs of the atlases before this one: a pair is
  // looked up in the atlas of its second glyph, then of its first.
  struct Kern {
    uint32_t a, b;
    float k;
  };
  std::vector<Kern> kerns;
  if (kerning && !byId) {
    std::set<uint32_t> others;
    for (const std::string& f : exceptFiles) {
      plat::FontAtlas before;
      std::string error;
      if (before.loadFile(f, error))
        for (const uint32_t cp : before.keys()) others.insert(cp);
    }
    std::vector<std::pair<uint32_t, int>> all;
    for (const Baked& g : glyphs)
      if (!g.fallback) all.emplace_back(g.key, g.index);
    for (const uint32_t cp : others)
      if (const int index = stbtt_FindGlyphIndex(&info, int(cp))) all.emplace_back(cp, index);
    std::sort(all.begin(), all.end());
    for (const auto& [a, ia] : all)
      for (const auto& [b, ib] : all) {
        if (others.count(a) && others.count(b)) continue;
        const int k = stbtt_GetGlyphKernAdvance(&info, ia, ib);
        if (k != 0) kerns.push_back({a, b, float(k) * scale});
      }
  }

  // The line box is the bake height, shared between ascent and descent as the font shares its own.
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const float box = float(ascent - descent);
  const std::string name = fontPath.substr(fontPath.find_last_of('/') + 1);
  Out o;
  o.bytes.assign(plat::FontAtlas::kMagic, plat::FontAtlas::kMagic + 8);
  o.u16(uint32_t(width));
  o.u16(uint32_t(atlasHeight));
  o.f32(height);
  o.f32(height * float(ascent) / box);
  o.f32(height * float(descent) / box);
  o.f32(height * float(gap) / box);
  o.f32(kOnEdge);
  o.f32(distScale);
  o.u32(uint32_t(glyphs.size()));
  o.u32(uint32_t(kerns.size()));
  o.u32(byId ? 1u : 0u);
  for (size_t i = 0; i < plat::FontAtlas::kFontNameBytes; ++i)
    o.bytes.push_back(i < name.size() ? uint8_t(name[i]) : 0);
  for (const Baked& g : glyphs) {
    o.u32(g.key);
    o.u16(uint32_t(g.x));
    o.u16(uint32_t(g.y));
    o.u16(uint32_t(g.w));
    o.u16(uint32_t(g.h));
    o.f32(float(g.xoff));
    o.f32(float(g.yoff));
    o.f32(g.advance);
  }
  for (const Kern& k : kerns) {
    o.u32(k.a);
    o.u32(k.b);
    o.f32(k.k);
  }
  // Each pixel as its difference from the one above, plus 128: the smooth distances then
  // compress well, and an even stretch is no run of zero bytes, at each of which the page's
  // linker would cut its copy of the atlas into a separate piece (3 KB more to download).
  for (int y = 0; y < atlasHeight; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t at = size_t(y) * width + x;
      o.bytes.push_back(uint8_t(pixels[at] - (y > 0 ? pixels[at - width] : 0) + 128));
    }
  }
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(o.bytes.data()), std::streamsize(o.bytes.size()));
  if (!out) return fail("cannot write " + outPath);
  std::printf("bake_font: %s: %zu glyphs, %zu kerning pairs, %dx%d atlas, %zu bytes\n",
              outPath.c_str(), glyphs.size(), kerns.size(), width, atlasHeight, o.bytes.size());
  return 0;
}
