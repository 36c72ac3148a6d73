// Baked glyph atlas: reads and checks every field before anything uses it.
#include "platform/backend/font_atlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/file_read.h"

namespace plat {

namespace {

// Sizes on disk, not sizeof. The header is 8 magic + 2 x 2 + 6 x 4 + 3 x 4 + 32 name = 80 bytes; a
// glyph is 4 + 4 x 2 + 3 x 4 = 24.
constexpr size_t kHeaderBytes = 80, kGlyphBytes = 24, kKernBytes = 12;
constexpr uint32_t kMaxGlyphs = 65536, kMaxKerns = 1u << 20;

// Little-endian fields at a cursor the size check has already proved in range.
struct Reader {
  // Moves forward with every read, so fields must be read in file order.
  const uint8_t* p;
  uint32_t u16() {
    const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
    p += 2;
    return v;
  }
  uint32_t u32() {
    const uint32_t v =
        uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    p += 4;
    return v;
  }
  float f32() {
    const uint32_t v = u32();
    float f = 0;
    // Copies the bits, since reading the integer through a float pointer would break the aliasing
    // rules.
    std::memcpy(&f, &v, 4);
    return f;
  }
};

// NaN fails as well as anything outside the closed range.
bool within(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// Upper-case hex of at least four digits for messages: 0x3F gives "003F". The do loop gives zero
// one digit.
std::string hex(uint32_t v) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), digits[v & 15]);
    v >>= 4;
  } while (v);
  return s.size() < 4 ? std::string(4 - s.size(), '0') + s : s;
}

}  // namespace

bool FontAtlas::loadFile(const std::string& path, std::string& error) {
  std::string bytes, why;
  if (!readFile(path, bytes, why, kMaxFileBytes)) {
    error = "font atlas " + path + ": " + why;
    return false;
  }
  return loadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path, error);
}

// Checks and decodes into locals and assigns members only at the end, so a failed load leaves an
// atlas already held as it was.
bool FontAtlas::loadBytes(const uint8_t* data, size_t size, const std::string& name,
                          std::string& error) {
  const auto bad = [&](const std::string& why) {
    error = "font atlas " + name + ": " + why;
    return false;
  };
  // The length is tested first so that memcmp and the header reads below stay inside the data.
  if (size < kHeaderBytes || std::memcmp(data, kMagic, 8) != 0)
    return bad("not a baked atlas (expected the header " + std::string(kMagic) + ")");
  Reader r{data + 8};
  // Separate declarators run left to right, which keeps width before height; as arguments of one
  // call the two reads could swap.
  const uint32_t w = r.u16(), h = r.u16();
  if (w == 0 || h == 0 || w > uint32_t(kMaxSide) || h > uint32_t(kMaxSide))
    return bad("size " + std::to_string(w) + "x" + std::to_string(h) + ", expected 1 to " +
               std::to_string(kMaxSide) + " a side");
  const float bake = r.f32(), ascent = r.f32(), descent = r.f32(), gap = r.f32();
  const float onEdge = r.f32(), distScale = r.f32();
  // The lower bound also keeps the division by bake height in Fonts::found away from zero.
  if (!within(bake, 4, 256)) return bad("bake height out of range (4 to 256 pixels)");
  const float reach = 4 * bake;  // nothing in a glyph lies further than this from its pen
  if (!within(ascent, 0, reach) || !within(descent, -reach, 0) || !within(gap, 0, reach))
    return bad("line metrics out of range");
  if (!within(onEdge, 1, 255) || !within(distScale, 0.01f, 255))
    return bad("distance encoding out of range");
  const uint32_t glyphs = r.u32(), kerns = r.u32();
  // With these caps and the side limit the size sum below stays under 31 million, so it cannot
  // wrap even where size_t has 32 bits.
  if (glyphs > kMaxGlyphs || kerns > kMaxKerns) return bad("too many glyphs or kerning pairs");
  const uint32_t keyKind = r.u32();
  if (keyKind > 1) return bad("key kind " + std::to_string(keyKind) + ", expected 0 or 1");
  std::string font;
  for (size_t i = 0; i < kFontNameBytes; ++i, ++r.p) {
    if (*r.p == 0) continue;
    // After a NUL the name stops growing, so a later non-zero byte finds font.size() < i and
    // fails: only padding may follow the name.
    if (*r.p < 0x20 || *r.p > 0x7E || font.size() < i) return bad("font name is not plain text");
    font.push_back(char(*r.p));
  }
  // For 100 glyphs, 50 pairs and 256x128 pixels: 80 + 2400 + 600 + 32768 = 35848 bytes. The match
  // must be exact, as the loops below read without further length checks.
  const size_t expected = kHeaderBytes + size_t(glyphs) * kGlyphBytes + size_t(kerns) * kKernBytes +
                          size_t(w) * size_t(h);
  if (size != expected)
    return bad(std::to_string(size) + " bytes where its header makes " + std::to_string(expected));

  std::unordered_map<uint32_t, Glyph> table;
  table.reserve(glyphs);
  uint32_t prev = 0;
  for (uint32_t i = 0; i < glyphs; ++i) {
    const uint32_t cp = r.u32();
    Glyph g;
    g.x = int(r.u16());
    g.y = int(r.u16());
    g.w = int(r.u16());
    g.h = int(r.u16());
    g.xoff = r.f32();
    g.yoff = r.f32();
    g.advance = r.f32();
    g.present = true;
    const std::string which = "glyph " + std::to_string(i) + " (U+" + hex(cp) + ")";
    // Strictly rising keys rule out duplicates, so each emplace below inserts. The first key is
    // exempt from the order test because it may be 0, the starting value of prev.
    if ((keyKind == 0 && cp > 0x10FFFF) || (i > 0 && cp <= prev))
      return bad(which + ": keys must rise (code points below U+110000)");
    if (g.x + g.w > int(w) || g.y + g.h > int(h)) return bad(which + ": lies outside the atlas");
    if (!within(g.xoff, -reach, reach) || !within(g.yoff, -reach, reach) ||
        !within(g.advance, 0, reach))
      return bad(which + ": metrics out of range");
    table.emplace(cp, g);
    prev = cp;
  }
  std::unordered_map<uint64_t, float> pairs;
  pairs.reserve(kerns);
  uint64_t prevPair = 0;
  for (uint32_t i = 0; i < kerns; ++i) {
    const uint64_t a = r.u32(), b = r.u32();
    const float k = r.f32();
    // First key in the high half, so comparing the joined numbers orders pairs by a, then b.
    const uint64_t key = a << 32 | b;
    if ((i > 0 && key <= prevPair) || !within(k, -bake, bake))
      return bad("kerning pair " + std::to_string(i) + ": out of order or out of range");
    pairs.emplace(key, k);
    prevPair = key;
  }
  std::vector<uint8_t> px(size_t(w) * size_t(h));
  for (size_t at = 0; at < px.size(); ++at)
    px[at] = uint8_t((at >= w ? px[at - w] : 0) + *r.p++ - 128);

  path_ = name;
  width_ = int(w);
  height_ = int(h);
  pixels_ = std::move(px);
  glyphs_ = std::move(table);
  kerning_ = std::move(pairs);
  bakeHeight_ = bake;
  ascent_ = ascent;
  descent_ = descent;
  lineGap_ = gap;
  onEdge_ = onEdge;
  distScale_ = distScale;
  keys_ = Keys(keyKind);
  fontName_ = std::move(font);
  return true;
}

const Glyph* FontAtlas::find(uint32_t key) const {
  const auto it = glyphs_.find(key);
  return it != glyphs_.end() ? &it->second : nullptr;
}

std::vector<uint32_t> FontAtlas::keys() const {
  std::vector<uint32_t> out;
  out.reserve(glyphs_.size());
  for (const auto& [key, g] : glyphs_) out.push_back(key);
  std::sort(out.begin(), out.end());
  return out;
}

// Never fails: with '?' missing too, it returns a shared blank glyph whose present is false.
const Glyph& FontAtlas::glyph(uint32_t codepoint) const {
  static const Glyph none;
  auto it = glyphs_.find(codepoint);
  if (it != glyphs_.end()) return it->second;
  it = glyphs_.find('?');
  return it != glyphs_.end() ? it->second : none;
}

float FontAtlas::kerning(uint32_t a, uint32_t b) const {
  const auto it = kerning_.find(uint64_t(a) << 32 | b);
  return it != kerning_.end() ? it->second : 0.0f;
}

bool Fonts::addFile(const std::string& path, std::string& error) {
  if (has(path)) return true;
  FontAtlas a;
  if (!a.loadFile(path, error)) return false;
  add(std::move(a));
  return true;
}

bool Fonts::addBytes(const uint8_t* data, size_t size, const std::string& name,
                     std::string& error) {
  if (has(name)) return true;
  FontAtlas a;
  if (!a.loadBytes(data, size, name, error)) return false;
  add(std::move(a));
  return true;
}

// Rebuilds the page with the new atlas below the old rows. A 512x256 page plus a 1024x128 atlas
// becomes 1024x384 with top 256. Glyph x still holds in the page, while y needs the top added. The
// atlas list may reallocate, so atlas pointers in an earlier Found must not be kept.
void Fonts::add(FontAtlas atlas) {
  if (!atlas.loaded()) return;
  const int top = pageHeight_;
  const int width = std::max(pageWidth_, atlas.width());
  std::vector<uint8_t> page(size_t(width) * size_t(top + atlas.height()), 0);
  // Copied row by row because the stride may have grown; the space to the right stays zero.
  for (int y = 0; y < top; ++y)
    std::copy_n(page_.begin() + long(y) * pageWidth_, pageWidth_, page.begin() + long(y) * width);
  for (int y = 0; y < atlas.height(); ++y)
    std::copy_n(atlas.pixels().begin() + long(y) * atlas.width(), atlas.width(),
                page.begin() + long(top + y) * width);
  page_ = std::move(page);
  pageWidth_ = width;
  pageHeight_ = top + atlas.height();
  // tops_ and atlases_ share one index and must grow together.
  tops_.push_back(top);
  atlases_.push_back(std::move(atlas));
  ++version_;
}

bool Fonts::has(const std::string& name) const {
  return std::any_of(atlases_.begin(), atlases_.end(),
                     [&](const FontAtlas& a) { return a.path() == name; });
}

// The shaper and direction stay set.
void Fonts::clear() {
  atlases_.clear();
  tops_.clear();
  page_.clear();
  pageWidth_ = pageHeight_ = 0;
  ++version_;
}

Fonts::Found Fonts::found(size_t i, const Glyph* g) const {
  // With a first bake height of 48 and 32 here, unit is 1.5, so an advance of 10 counts as 15.
  return {g, &atlases_[i], tops_[i], atlases_.front().bakeHeight() / atlases_[i].bakeHeight()};
}

Fonts::Found Fonts::find(uint32_t codepoint) const {
  for (size_t i = 0; i < atlases_.size(); ++i)
    if (atlases_[i].keyKind() == FontAtlas::Keys::Codepoints)
      if (const Glyph* g = atlases_[i].find(codepoint)) return found(i, g);
  return {};
}

void Fonts::setShaper(std::shared_ptr<const LineShaper> shaper, BaseDirection direction) {
  shaper_ = std::move(shaper);
  direction_ = direction;
}

Fonts::Found Fonts::findGlyph(const std::string& font, uint32_t id) const {
  // An id has meaning only within its own font, so both key kind and font name must match.
  for (size_t i = 0; i < atlases_.size(); ++i)
    if (atlases_[i].keyKind() == FontAtlas::Keys::GlyphIds && atlases_[i].fontName() == font)
      if (const Glyph* g = atlases_[i].find(id)) return found(i, g);
  return {};
}

float Fonts::kerning(uint32_t a, uint32_t b) const {
  // A zero from the second glyph's atlas counts as no pair, and the first glyph's atlas is then
  // asked.
  for (const uint32_t side : {b, a}) {
    const Found f = find(side);
    if (f.atlas) {
      if (const float k = f.atlas->kerning(a, b); k != 0) return k * f.unit;
    }
  }
  return 0;
}

// Needs i below text.size(). E2 82 AC gives 2, then 0x82, then 0x20AC.
uint32_t nextCodepoint(const std::string& text, size_t& i) {
  constexpr uint32_t kBad = 0xFFFD;
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i++);
  if (c < 0x80) return c;
  int extra = 0;
  uint32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1Fu;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0Fu;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07u;
  } else {
    return kBad;
  }
  for (int k = 0; k < extra; ++k) {
    // The byte that does not fit is left unread: E2 41 gives U+FFFD now and 'A' on the next call.
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return kBad;
    cp = (cp << 6) | (byte(i++) & 0x3Fu);
  }
  return cp;
}

}  // namespace plat
