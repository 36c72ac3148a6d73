// Bakes a TrueType font into the game's signed-distance glyph atlas (the format font_atlas.h
// reads), so the game never parses a font at run time.
// Usage: bake_font FONT.ttf OUT.atlas
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/backend/font_atlas.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace {

constexpr float kBakeHeight = 30.f;  // glyph pixel height the distances are baked at
constexpr int kPadding = 2;       // distance field reach outside the outline: enough for small text
constexpr float kOnEdge = 128.f;  // stored value on the outline

// What the game draws: printable ASCII and the few symbols the font subset keeps.
bool wanted(uint32_t cp) {
  return (cp >= 0x20 && cp <= 0x7E) || cp == 0xB7 || cp == 0xD7 || cp == 0x2013 || cp == 0x2014 ||
         cp == 0x2022 || cp == 0x2026 || (cp >= 0x2190 && cp <= 0x2193) || cp == 0x2605 ||
         cp == 0x2606;
}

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
  uint32_t cp = 0;
  int x = 0, y = 0, w = 0, h = 0, xoff = 0, yoff = 0;
  float advance = 0;
  std::vector<uint8_t> sdf;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: bake_font FONT.ttf OUT.atlas [HEIGHT PADDING]\n");
    return 2;
  }
  const float height = argc == 5 ? float(std::atof(argv[3])) : kBakeHeight;
  const int padding = argc == 5 ? std::atoi(argv[4]) : kPadding;
  const float distScale = kOnEdge / float(padding);
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<unsigned char> font((std::istreambuf_iterator<char>(in)), {});
  stbtt_fontinfo info{};
  const int offset = font.empty() ? -1 : stbtt_GetFontOffsetForIndex(font.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&info, font.data(), offset)) {
    std::fprintf(stderr, "bake_font: %s is not a TrueType font\n", argv[1]);
    return 1;
  }
  const float scale = stbtt_ScaleForPixelHeight(&info, height);
  std::vector<Baked> glyphs;
  for (uint32_t cp = 0x20; cp < 0x10000; ++cp) {
    if (!wanted(cp)) continue;
    const int index = stbtt_FindGlyphIndex(&info, int(cp));
    if (index == 0 && cp != ' ') continue;
    Baked g;
    g.cp = cp;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&info, index, &adv, &lsb);
    g.advance = float(adv) * scale;
    unsigned char* sdf =
        stbtt_GetGlyphSDF(&info, scale, index, padding, static_cast<unsigned char>(kOnEdge),
                          distScale, &g.w, &g.h, &g.xoff, &g.yoff);
    if (sdf) {
      g.sdf.assign(sdf, sdf + size_t(g.w) * size_t(g.h));
      stbtt_FreeSDF(sdf, nullptr);
    } else {
      g.w = g.h = 0;
    }
    glyphs.push_back(std::move(g));
  }
  // Shelves, tallest glyphs first, so the atlas wastes little height.
  std::vector<Baked*> order;
  for (Baked& g : glyphs) order.push_back(&g);
  std::stable_sort(order.begin(), order.end(),
                   [](const Baked* a, const Baked* b) { return a->h > b->h; });
  const int width = 256;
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
  // Distances to the nearest 4 of the 8-bit steps (1/16 of a pixel at 2 pixels of reach): finer
  // than any edge shows, and the atlas compresses a quarter smaller.
  std::vector<uint8_t> pixels(size_t(width) * size_t(atlasHeight), 0);
  for (const Baked& g : glyphs)
    for (int r = 0; r < g.h; ++r)
      for (int c = 0; c < g.w; ++c)
        pixels[size_t(g.y + r) * width + size_t(g.x + c)] =
            uint8_t(std::min(252, (g.sdf[size_t(r) * g.w + c] + 2) / 4 * 4));

  struct Kern {
    uint32_t a, b;
    float k;
  };
  std::vector<Kern> kerns;
  for (const Baked& a : glyphs)
    for (const Baked& b : glyphs) {
      const int k = stbtt_GetCodepointKernAdvance(&info, int(a.cp), int(b.cp));
      if (k != 0) kerns.push_back({a.cp, b.cp, float(k) * scale});
    }

  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  Out o;
  o.bytes.assign(plat::FontAtlas::kMagic, plat::FontAtlas::kMagic + 8);
  o.u16(uint32_t(width));
  o.u16(uint32_t(atlasHeight));
  o.f32(height);
  o.f32(float(ascent) * scale);
  o.f32(float(descent) * scale);
  o.f32(float(gap) * scale);
  o.f32(kOnEdge);
  o.f32(distScale);
  o.u32(uint32_t(glyphs.size()));
  o.u32(uint32_t(kerns.size()));
  for (const Baked& g : glyphs) {
    o.u32(g.cp);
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
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(o.bytes.data()), std::streamsize(o.bytes.size()));
  if (!out) {
    std::fprintf(stderr, "bake_font: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("bake_font: %s: %zu glyphs, %zu kerning pairs, %dx%d atlas, %zu bytes\n", argv[2],
              glyphs.size(), kerns.size(), width, atlasHeight, o.bytes.size());
  return 0;
}
