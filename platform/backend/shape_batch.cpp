// Builds the shape batch: each shown object as quads of shapes, marks, pips and glyphs, sized
// and placed by the engine's layout, with no GL in sight.
#include "platform/backend/shape_batch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>

#include "platform/engine.h"

namespace plat {

namespace {

// Pixels added on each side of a shape's quad so the smoothed edge has room; the vertices still
// carry the true half size.
constexpr float kAntiAliasMargin = 1.5f;
constexpr float ySign = -1;  // world y points up the screen

using Vertex = ShapeBatch::Vertex;

void copyColour(uint8_t out[4], Colour c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// A colour not in play: mostly grey, half way to the background, so it reads as out of the game.
Colour outOfPlay(Colour c, Colour background) {
  // The weights add up to 1, so grey stays within 0..255. Pure red on black gives grey 76, and the
  // result is {60, 29, 29}.
  const float grey = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  const auto mix = [&](uint8_t v, uint8_t bg) {
    const float g = 0.25f * float(v) + 0.75f * grey;
    return uint8_t(std::lround(0.5f * g + 0.5f * float(bg)));
  };
  // Alpha is kept, so a see-through part stays as see-through when dimmed.
  return {mix(c.r, background.r), mix(c.g, background.g), mix(c.b, background.b), c.a};
}

// A mark reads on any token: dark on light fills, light on dark ones; a see-through fill as it
// looks over what it stands on.
Colour contrastOn(Colour fill, Colour under) {
  const float a = float(fill.a) / 255.0f;
  const auto over = [&](uint8_t f, uint8_t u) { return a * float(f) + (1 - a) * float(u); };
  const float lum = 0.299f * over(fill.r, under.r) + 0.587f * over(fill.g, under.g) +
                    0.114f * over(fill.b, under.b);
  return lum > 150 ? Colour{25, 25, 30, 255} : Colour{255, 255, 255, 255};
}

// A mark beside text takes this much of a line, in units of the first atlas's ascent.
constexpr float kMarkAdvance = 0.85f;

bool marked(const Visual& v) { return v.mark != Mark::None && v.fontSize > 0; }

// A text's runs, with the object's own mark before its first line where it carries one.
std::vector<TextSpan> runsOf(const Visual& v) {
  std::vector<TextSpan> runs = v.spans;
  if (marked(v)) runs.push_back({0, 0, v.textColour, v.mark});
  return runs;
}

bool markAt(const std::vector<TextSpan>& spans, size_t at) {
  for (const TextSpan& span : spans)
    if (span.begin == at && span.mark != Mark::None) return true;
  return false;
}

// A new face every few frames of a tumble, never the same twice running, then the real one.
int tumbleFace(int64_t frame, const Motion& mo, int landing) {
  if (frame >= mo.end) return landing;
  // Three frames share a step, and frames before the start count as step 0.
  const auto steps = uint32_t(std::max<int64_t>(0, frame - mo.start) / 3);
  int face = landing - 1;
  // Replays the whole sequence from the start on each call, so a frame shows the same face however
  // often it is drawn, with no state kept. The product wraps at 32 bits and its top three bits,
  // modulo 5, add 1 to 5 places out of 6, which can't land on the same face. With landing 3, the
  // first three steps show 2, 4 and 6.
  for (uint32_t k = 0; k <= steps; ++k)
    face = (face + 1 + int((k + 1) * 2654435761u >> 29) % 5) % 6;
  return face + 1;
}

Colour faded(Colour c, float alpha) {
  c.a = uint8_t(std::lround(float(c.a) * std::clamp(alpha, 0.0f, 1.0f)));
  return c;
}

}  // namespace

ShapeBatch::ShapeBatch(const Fonts& fonts, Sink sink) : fonts_(fonts), sink_(std::move(sink)) {
  verts_.reserve(1024);
}

void ShapeBatch::begin(const Letterbox& box) {
  box_ = box;
  quads_ = 0;
  missing_ = 0;
}

float ShapeBatch::cssPixel(const Engine& engine, const Scene& scene) const {
  const Vec2 view = engine.viewport(), screen = scene.screenSize;
  if (!(view.x > 0 && view.y > 0 && screen.x > 0 && screen.y > 0)) return box_.scale;
  return box_.scale / std::min(view.x / screen.x, view.y / screen.y);
}

ShapeBatch::Placed ShapeBatch::placed(const Engine& engine, const Scene& scene, const Object& o,
                                      float grow) const {
  // Placed by the layout, sized as the hit test sizes it.
  const Vec2 size = engine.drawnSize(o);
  float stack = 1;
  for (const Object* a = &o; a; a = a->parent()) stack *= a->stackScale;
  Placed p{box_.toPixels(engine.screenOf(o)),
           size.x * 0.5f * box_.scale * grow,
           size.y * 0.5f * box_.scale * grow,
           box_.scale * stack * scene.mappingOf(o).ts * grow,
           {},
           0,
           0,
           {},
           0};
  p.textCentre = p.c;
  p.textWidth = p.hw * 2;
  p.textHeight = p.hh * 2;
  if (!o.visual.icon.empty()) {
    // The icon a little inside the left edge, the text centred in what is left beside it.
    const float pad = p.hh * 0.3f;
    p.iconHalf = std::min(p.hh * 0.46f, p.hw * 0.3f);
    p.iconCentre = {p.c.x - p.hw + pad + p.iconHalf, p.c.y};
    const float left = p.iconCentre.x + p.iconHalf + pad * 0.6f, right = p.c.x + p.hw - pad;
    p.textCentre = {(left + right) * 0.5f, p.c.y};
    p.textWidth = std::max(0.0f, right - left);
    p.textHeight = p.hh * 2;  // beside the icon: wrapped in the room there, never under it
  }
  return p;
}

ShapeBatch::TextLayout ShapeBatch::textLayout(const Engine& engine, const Scene& scene,
                                              const Object& o) const {
  const Placed p = placed(engine, scene, o, 1);
  const Visual& v = o.visual;
  if (!(v.fontSize > 0)) return {};
  const float floorCss = v.fontFloor > 0 ? v.fontFloor : kFontFloorCss;
  return layOutText(fonts_, v.text, p.textCentre, p.textWidth, p.textHeight, v.fontSize * p.s,
                    floorCss * cssPixel(engine, scene), runsOf(v));
}

void ShapeBatch::object(const Engine& engine, const Scene& scene, const Object& o) {
  Visual v = o.visual;
  for (const Object* a = &o; a; a = a->parent())
    if (a->dimmed) {
      for (Colour* col : {&v.colour, &v.outline, &v.textColour})
        *col = outOfPlay(*col, scene.background);
      for (TextSpan& span : v.spans) span.colour = outOfPlay(span.colour, scene.background);
      break;
    }
  const Motion& mo = v.motion;
  const int64_t now = engine.frame();
  float grow = 1, alpha = 1, spin = 0;
  int pipsShown = v.pips;
  if (mo.kind == Motion::Kind::Flash) {
    if (now >= mo.end || now < mo.start) return;
    const float p = float(now - mo.start) / float(std::max<int64_t>(1, mo.end - mo.start));
    grow = 0.6f + 0.9f * p;
    alpha = 1 - p * p;
  } else if (mo.kind == Motion::Kind::Tumble && now < mo.end) {
    pipsShown = tumbleFace(std::max(now, mo.start), mo, v.pips);
    const float left = float(mo.end - now) / float(std::max<int64_t>(1, mo.end - mo.start));
    spin = left * left * 3 * std::numbers::pi_v<float>;
  }
  const Placed at = placed(engine, scene, o, grow);
  const Vec2 c = at.c;
  const float hw = at.hw, hh = at.hh, s = at.s;
  const float rot = v.rotation * std::numbers::pi_v<float> / 180.0f + spin;
  const float ow = std::max(0.0f, v.outlineWidth) * s;
  const Colour fill = faded(v.colour, alpha);
  const Colour line = faded(ow > 0 ? v.outline : v.colour, alpha);
  const float m = std::min(hw, hh);
  switch (v.shape) {
    case Shape::Rect:
      quad(c, hw, hh, rot, kBox, 0, ow, fill, line);
      break;
    case Shape::RoundRect:
      quad(c, hw, hh, rot, kBox, v.radius * s, ow, fill, line);
      break;
    case Shape::Circle:
      quad(c, m, m, rot, kCircle, 0, ow, fill, line);
      break;
    case Shape::Ring:
      quad(c, m, m, rot, kRing, v.radius > 0 ? v.radius * s : m * 0.2f, ow, fill, line);
      break;
    case Shape::Triangle:
      quad(c, hw, hh, rot, kTriangle, 0, ow, fill, line);
      break;
    case Shape::Star:
      quad(c, m, m, rot, kStar, 0, ow, fill, line);
      break;
    case Shape::Die:
      quad(c, m, m, rot, kBox, v.radius > 0 ? v.radius * s : m * 0.36f, ow, fill, line);
      pips(c, m, rot, pipsShown, faded(v.textColour, alpha));
      break;
    case Shape::Label:
    case Shape::None:
      break;
  }
  if (v.shape != Shape::Label && v.shape != Shape::None && !marked(v))
    mark(v.mark, c, m, rot, contrastOn(fill, scene.background));
  if (!v.icon.empty()) icon(v.icon, at.iconCentre, at.iconHalf, faded(v.textColour, alpha));
  if (v.fontSize > 0 && !v.text.empty())
    text(v.text, runsOf(v), at.textCentre, at.textWidth, at.textHeight, v.fontSize * s,
         (v.fontFloor > 0 ? v.fontFloor : kFontFloorCss) * cssPixel(engine, scene) * grow,
         v.textColour, alpha);
}

void ShapeBatch::wholeWindow(Colour colour, int fbWidth, int fbHeight) {
  const float hw = float(fbWidth) * 0.5f, hh = float(fbHeight) * 0.5f;
  // Two pixels larger on each side, so the smoothed edge falls outside the framebuffer and the
  // border pixels get the full colour.
  quad({hw, hh}, hw + 2, hh + 2, 0, kBox, 0, 0, colour, colour);
}

// A plain hit area over the whole logical screen is a dialog's backdrop: its dimming covers
// the bands beside the screen too, or the board's surroundings would stay lit around it.
bool ShapeBatch::backdrop(const Engine& engine, const Object& o, Vec2 screen) {
  if (!o.hitArea || o.visual.shape != Shape::Rect) return false;
  const Rect r = engine.hitRect(o);
  return r.x0 <= 0 && r.y0 <= 0 && r.x1 >= screen.x && r.y1 >= screen.y;
}

// The sink's reference is good only during the call, as the batch is cleared right after. Without
// a sink the quads are dropped, though still counted.
void ShapeBatch::flush() {
  if (verts_.empty()) return;
  if (sink_) sink_(verts_);
  verts_.clear();
}

// One quad around a shape: half size in pixels, rotation counter-clockwise in radians.
void ShapeBatch::quad(Vec2 c, float hw, float hh, float rot, Kind kind, float r, float ow,
                      Colour fill, Colour line) {
  if (hw <= 0 || hh <= 0) return;
  // Flushing before the four vertices are added keeps a quad whole within one batch. A full batch
  // has 32768 vertices, which 16-bit indices can reach.
  if (verts_.size() >= size_t(kMaxQuads) * 4) flush();
  const float ew = hw + kAntiAliasMargin, eh = hh + kAntiAliasMargin;
  const float cs = std::cos(rot), sn = std::sin(rot);
  const std::array<Vec2, 4> corners{{{-ew, -eh}, {ew, -eh}, {ew, eh}, {-ew, eh}}};
  for (const Vec2& k : corners) {
    Vertex v{};
    // Only the position is turned; lx and ly keep the unrotated corner, so the distance is worked
    // out in the shape's own frame. At 90 degrees, a corner on the right moves to the top of the
    // screen, through ySign.
    v.x = c.x + (k.x * cs - k.y * sn);
    v.y = c.y + ySign * (k.x * sn + k.y * cs);
    v.lx = k.x;
    v.ly = k.y;
    v.hw = hw;
    v.hh = hh;
    v.r = r;
    v.w = ow;
    v.kind = float(kind);
    copyColour(v.fill, fill);
    copyColour(v.line, line);
    verts_.push_back(v);
  }
  ++quads_;
}

void ShapeBatch::glyphQuad(float x0, float y0, float x1, float y1, const Fonts::Found& f,
                           float scale, Colour colour) {
  if (verts_.size() >= size_t(kMaxQuads) * 4) flush();
  const Glyph& g = *f.glyph;
  const float iw = 1.0f / float(fonts_.pageWidth()), ih = 1.0f / float(fonts_.pageHeight());
  const float u0 = float(g.x) * iw, v0 = float(f.top + g.y) * ih;
  const float u1 = float(g.x + g.w) * iw, v1 = float(f.top + g.y + g.h) * ih;
  const float onEdge = f.atlas->onEdge() / 255.f, distScale = f.atlas->distScale() / 255.f;
  const std::array<std::array<float, 4>, 4> corners{
      {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}}};
  for (const auto& k : corners) {
    Vertex v{};
    v.x = k[0];
    v.y = k[1];
    v.lx = k[2];
    v.ly = k[3];
    v.hw = scale;
    v.r = onEdge;
    v.w = distScale;
    v.kind = float(kText);
    copyColour(v.fill, colour);
    verts_.push_back(v);
  }
  ++quads_;
}

namespace {

// Characters of scripts written without spaces, between which a line may break.
bool ideographic(uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x312F) || (cp >= 0x3190 && cp <= 0x9FFF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
         (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

bool oneOf(uint32_t cp, std::u32string_view set) { return set.find(cp) != set.npos; }

// No line starts with these, nor ends with the opening ones.
constexpr std::u32string_view kClosing =
    U",.:;!?)]}%\u3001\u3002\uFF0C\uFF0E\uFF1A\uFF1B\uFF01\uFF1F\uFF09\uFF3D\uFF5D\uFF05"
    U"\u300D\u300F\u3011\u300B\u3009\u3015\u3017\u201D\u2019\u2026\u30FB\u30FC\u3005";
constexpr std::u32string_view kOpening =
    U"([{\uFF08\uFF3B\uFF5B\u300C\u300E\u3010\u300A\u3008\u3014\u3016\u201C\u2018";

// A text's code points with their pen positions (the first atlas's baked units, kerning
// included) and where its lines may break.
struct Measured {
  struct Point {
    size_t at;  // byte
    uint32_t cp;
    float x;  // pen before it
  };
  std::vector<Point> points;  // and one past the end
  float at(size_t i) const { return points[i].x; }
};

// A shaped language's text: each word as its shaper draws it (these scripts join nothing across
// a space, so a line is as wide as its words and spaces); its letters share the word's pen.
Measured measureShaped(const Fonts& fonts, const std::string& s) {
  const LineShaper& shaper = *fonts.shaper();
  const float em = fonts.primary().bakeHeight() * kEmPerBakeHeight;
  const float space = shaper.shape(" ", em, fonts.direction()).width;
  Measured m;
  float x = 0;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == ' ' || s[i] == '\n') {
      m.points.push_back({i, uint32_t(s[i]), x});
      x += s[i] == ' ' ? space : 0;
      ++i;
      continue;
    }
    const size_t end = std::min(s.find_first_of(" \n", i), s.size());
    const float width =
        shaper.shape(std::string_view(s).substr(i, end - i), em, fonts.direction()).width;
    while (i < end) {
      const size_t at = i;
      m.points.push_back({at, nextCodepoint(s, i), x});
    }
    x += width;
  }
  m.points.push_back({s.size(), 0, x});
  return m;
}

// Through the language's shaper only a text with letters no atlas holds by code point: one an
// atlas draws whole as written ("Türkçe" or "中文" in the list of languages) stays as written.
bool shapedText(const Fonts& fonts, const std::string& s) {
  if (!fonts.shaper()) return false;
  for (size_t i = 0; i < s.size();) {
    const uint32_t cp = nextCodepoint(s, i);
    if (cp != ' ' && cp != '\n' && !fonts.find(cp).glyph) return true;
  }
  return false;
}

Measured measure(const Fonts& fonts, const std::string& s, const std::vector<TextSpan>& spans) {
  if (shapedText(fonts, s)) return measureShaped(fonts, s);
  Measured m;
  float x = 0;
  uint32_t prev = 0;
  for (size_t i = 0; i < s.size();) {
    const size_t at = i;
    const uint32_t cp = nextCodepoint(s, i);
    if (prev && cp != '\n') x += fonts.kerning(prev, cp);
    m.points.push_back({at, cp, x});
    if (markAt(spans, at)) {
      x += kMarkAdvance * fonts.primary().ascent();
      prev = 0;
    }
    Fonts::Found f = fonts.find(cp);
    if (!f.glyph && cp != '\n') f = fonts.find('?');
    if (f.glyph && cp != '\n') x += f.glyph->advance * f.unit;
    prev = cp == '\n' ? 0 : cp;
  }
  m.points.push_back({s.size(), 0, x});
  return m;
}

// Points [a, b) of the text: the advance width of a line (its own kerning only).
float widthOf(const Measured& m, size_t a, size_t b) { return b > a ? m.at(b) - m.at(a) : 0; }

// Lines of the measured text, each no wider than `limit` where breaks allow; `wrap` false:
// only at the text's own newlines.
std::vector<TextLine> wrapped(const Measured& m, float limit, bool wrap) {
  std::vector<TextLine> lines;
  const auto& p = m.points;
  const size_t n = p.size() - 1;
  const auto push = [&](size_t a, size_t b) {
    lines.push_back({p[a].at, p[b].at, widthOf(m, a, b)});
  };
  size_t start = 0;
  while (true) {
    size_t nl = start;
    while (nl < n && p[nl].cp != '\n') ++nl;
    if (!wrap || widthOf(m, start, nl) <= limit) {
      push(start, nl);
    } else {
      // Greedy: the last break before the line grows too wide ends it.
      size_t lineStart = start, lastEnd = start, lastNext = start;
      for (size_t i = start + 1; i <= nl; ++i) {
        const bool space = i < nl && p[i].cp == ' ';
        const bool end = i == nl || space || breakBetween(p[i - 1].cp, p[i].cp);
        if (!end || (i < nl && p[i - 1].cp == ' ')) continue;
        if (widthOf(m, lineStart, i) > limit && lastEnd > lineStart) {
          push(lineStart, lastEnd);
          lineStart = lastNext;
        }
        lastEnd = i;
        lastNext = space ? i + 1 : i;
      }
      push(lineStart, nl);
    }
    if (nl >= n) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace

bool breakBetween(uint32_t before, uint32_t after) {
  if (before == ' ' || after == ' ') return false;
  if (!ideographic(before) && !ideographic(after)) return false;
  return !oneOf(after, kClosing) && !oneOf(before, kOpening);
}

// A shaped language's own name, when the names' atlas is loaded: its one glyph (the screen
// reader still reads the text itself).
static const std::string& drawnAs(const Fonts& fonts, const std::string& s,
                                  const std::vector<TextSpan>& spans, std::string& glyph) {
  const uint32_t key = spans.empty() ? nameGlyphKey(s) : 0;
  if (!key || !fonts.find(key).glyph) return s;
  glyph = {char(0xF0 | key >> 18), char(0x80 | (key >> 12 & 0x3F)), char(0x80 | (key >> 6 & 0x3F)),
           char(0x80 | (key & 0x3F))};
  return glyph;
}

TextLayout layOutText(const Fonts& fonts, const std::string& text, Vec2 c, float boxWidth,
                      float boxHeight, float sizePx, float floorPx,
                      const std::vector<TextSpan>& spans) {
  std::string glyph;
  const std::string& s = drawnAs(fonts, text, spans, glyph);
  TextLayout out;
  if (fonts.empty() || s.empty() || !(sizePx > 0)) return out;
  const FontAtlas& first = fonts.primary();
  const float bake = first.bakeHeight(), lineH = first.lineHeight();
  const float ink = first.ascent() - first.descent();
  const Measured m = measure(fonts, s, spans);
  size_t own = 1;  // lines the text's newlines make
  for (const auto& p : m.points) own += p.cp == '\n';
  struct Try {
    std::vector<TextLine> lines;
    float widest = 0;
    bool fits = false;
  };
  const auto at = [&](float k) {
    Try t;
    const bool wrap = boxWidth > 0 && boxHeight >= 2 * lineH * k;
    t.lines = wrapped(m, boxWidth > 0 ? boxWidth / k : 0, wrap);
    for (const TextLine& l : t.lines) t.widest = std::max(t.widest, l.width);
    const float h = ink * k + float(t.lines.size() - 1) * lineH * k;
    t.fits = (boxWidth <= 0 || t.widest * k <= boxWidth * 1.0001f) &&
             (t.lines.size() <= own || h <= boxHeight * 1.0001f);
    return t;
  };
  const float k0 = sizePx / bake;
  const float kFloor = std::min(k0, std::max(0.0f, floorPx) / bake);
  float k = k0;
  Try best = at(k0);
  // The largest size that fits, found by halving the range between one that fits and one that
  // does not: first down to the floor, below it only when even the floor does not fit.
  if (!best.fits) {
    float lo = kFloor, hi = k0;
    Try low = at(lo);
    out.fits = low.fits;
    if (!low.fits) {
      hi = lo;
      lo = best.widest > 0 ? std::min(lo, boxWidth / best.widest) : lo;
      for (int i = 0; i < 4 && !(low = at(lo)).fits; ++i) lo *= 0.5f;
    }
    for (int i = 0; i < 12 && hi - lo > k0 * 0.005f; ++i) {
      const float mid = (lo + hi) * 0.5f;
      Try t = at(mid);
      if (t.fits) {
        lo = mid;
        low = std::move(t);
      } else {
        hi = mid;
      }
    }
    k = lo;
    best = std::move(low);
    if (!best.fits && boxWidth > 0 && best.widest * k > boxWidth) k = boxWidth / best.widest;
  } else {
    out.fits = true;
  }
  out.lines = std::move(best.lines);
  const float widest = best.widest;
  const float blockH = ink * k + float(out.lines.size() - 1) * lineH * k;
  out.scale = k;
  out.size = k * bake;
  out.box = {c.x - widest * k * 0.5f, c.y - blockH * 0.5f, c.x + widest * k * 0.5f,
             c.y + blockH * 0.5f};
  return out;
}

void ShapeBatch::text(const std::string& text, const std::vector<TextSpan>& spans, Vec2 c,
                      float boxWidth, float boxHeight, float sizePx, float floorPx, Colour colour,
                      float alpha) {
  if (colour.a == 0 && spans.empty()) return;
  std::string glyph;
  const std::string& s = drawnAs(fonts_, text, spans, glyph);
  const TextLayout t = layOutText(fonts_, s, c, boxWidth, boxHeight, sizePx, floorPx, spans);
  if (t.lines.empty()) return;
  const FontAtlas& first = fonts_.primary();
  const float k = t.scale, lineH = first.lineHeight() * k;
  const auto colourAt = [&](size_t i) {
    for (const TextSpan& span : spans)
      if (i >= span.begin && i < span.end) return faded(span.colour, alpha);
    return faded(colour, alpha);
  };
  float baseline = t.box.y0 + first.ascent() * k;
  const auto draw = [&](const Fonts::Found& f, float x, float y, const Colour& ink) {
    const Glyph& g = *f.glyph;
    const float gk = k * f.unit;  // pixels per pixel of this glyph's atlas
    if (g.w > 0 && ink.a > 0) {
      const float gx = x + g.xoff * gk, gy = y + g.yoff * gk;
      glyphQuad(gx, gy, gx + float(g.w) * gk, gy + float(g.h) * gk, f, gk, ink);
    }
  };
  if (const LineShaper* shaper = fonts_.shaper(); shaper && shapedText(fonts_, s)) {
    // Each line shaped whole, in its reading order; glyphs of the shaper's first font from the
    // atlas baked by glyph id from it, those of the others (Latin letters) by code point.
    const float em = first.bakeHeight() * kEmPerBakeHeight;
    const std::string font(shaper->fontName(0));
    for (const TextLine& line : t.lines) {
      const ShapedLine shaped = shaper->shape(
          std::string_view(s).substr(line.begin, line.end - line.begin), em, fonts_.direction());
      const float x = c.x - shaped.width * k * 0.5f;
      for (const ShapedGlyph& g : shaped.glyphs) {
        const size_t at = line.begin + g.cluster;
        size_t next = at;
        Fonts::Found f =
            g.font == 0 ? fonts_.findGlyph(font, g.glyph) : fonts_.find(nextCodepoint(s, next));
        if (!f.glyph) {
          ++missing_;
          f = fonts_.find('?');
        }
        if (f.glyph) draw(f, x + g.x * k, baseline - g.y * k, colourAt(at));
      }
      baseline += lineH;
    }
    return;
  }
  for (const TextLine& line : t.lines) {
    float x = c.x - line.width * k * 0.5f;
    uint32_t prev = 0;
    for (size_t i = line.begin; i < line.end;) {
      const size_t at = i;
      const uint32_t cp = nextCodepoint(s, i);
      if (prev) x += fonts_.kerning(prev, cp) * k;
      for (const TextSpan& span : spans) {
        if (span.begin != at || span.mark == Mark::None) continue;
        // The colour's mark before its name, in its ink, centred on the capitals' middle.
        const float adv = kMarkAdvance * first.ascent() * k, half = first.ascent() * 0.36f * k;
        mark(span.mark, {x + adv * 0.45f, baseline - half}, half / 0.55f, 0,
             faded(span.colour, alpha));
        x += adv;
        break;
      }
      Fonts::Found f = fonts_.find(cp);
      if (!f.glyph) {
        ++missing_;
        f = fonts_.find('?');
      }
      prev = cp;
      if (!f.glyph) continue;
      draw(f, x, baseline, colourAt(at));
      x += f.glyph->advance * k * f.unit;
    }
    baseline += lineH;
  }
}

void ShapeBatch::pips(Vec2 c, float half, float rot, int count, Colour colour) {
  // Pip centres on a 3 x 3 grid, -1..1; standard faces.
  static constexpr std::array<std::array<int8_t, 12>, 6> kFaces{{
      {0, 0},
      {1, 1, -1, -1},
      {1, 1, 0, 0, -1, -1},
      {-1, -1, -1, 1, 1, -1, 1, 1},
      {-1, -1, -1, 1, 1, -1, 1, 1, 0, 0},
      {-1, -1, -1, 0, -1, 1, 1, -1, 1, 0, 1, 1},
  }};
  // Guards the table index below; a count outside 1 to 6 leaves the die blank.
  if (count < 1 || count > 6) return;
  const float step = half * 0.5f, r = half * 0.19f;
  const float cs = std::cos(rot), sn = std::sin(rot);
  const auto& face = kFaces[count - 1];
  for (int i = 0; i < count; ++i) {
    // Each face entry is an x, y pair with y up. The centres turn with the die, while the round
    // pips need no rotation themselves. For half 20 they sit 10 from the middle with radius 3.8.
    const float gx = face[2 * i] * step, gy = face[2 * i + 1] * step;
    const Vec2 p{c.x + (gx * cs - gy * sn), c.y + ySign * (gx * sn + gy * cs)};
    quad(p, r, r, 0, kCircle, 0, 0, colour, colour);
  }
}

void ShapeBatch::mark(Mark kind, Vec2 c, float half, float rot, Colour ink) {
  if (ink.a == 0) return;
  const float m = half;
  switch (kind) {
    case Mark::None:
      break;
    case Mark::Dot:
      quad(c, m * 0.3f, m * 0.3f, 0, kCircle, 0, 0, ink, ink);
      break;
    case Mark::Ring:
      quad(c, m * 0.42f, m * 0.42f, 0, kRing, m * 0.14f, 0, ink, ink);
      break;
    case Mark::Bar:
      quad(c, m * 0.5f, m * 0.12f, rot, kBox, m * 0.12f, 0, ink, ink);
      break;
    case Mark::Cross: {
      const float q = std::numbers::pi_v<float> / 4;
      quad(c, m * 0.5f, m * 0.11f, rot + q, kBox, m * 0.11f, 0, ink, ink);
      quad(c, m * 0.5f, m * 0.11f, rot - q, kBox, m * 0.11f, 0, ink, ink);
      break;
    }
  }
}

// A loudspeaker, facing right, in a square of half side `half`: its magnet and cone on the left,
// then either sound (three short strokes fanning out) or a cross.
void ShapeBatch::icon(const std::string& name, Vec2 c, float half, Colour ink) {
  if (half <= 0 || ink.a == 0 || (name != "speaker" && name != "speakerOff")) return;
  const float h = half, stroke = h * 0.11f;
  // The box reaches from -0.92 to -0.52 of h and the triangle from -0.66 to 0.06, so they overlap
  // and leave no gap.
  quad({c.x - h * 0.72f, c.y}, h * 0.2f, h * 0.26f, 0, kBox, 0, 0, ink, ink);
  quad({c.x - h * 0.3f, c.y}, h * 0.36f, h * 0.62f, std::numbers::pi_v<float>, kTriangle, 0, 0, ink,
       ink);
  const Vec2 right{c.x + h * 0.5f, c.y};
  if (name == "speaker") {
    // Two arcs of sound round the cone's mouth, each of short strokes along it.
    const Vec2 mouth{c.x, c.y};
    for (const float r : {h * 0.42f, h * 0.8f}) {
      constexpr int kStrokes = 4;
      constexpr float kSpread = 0.75f;  // radians each side of the axis
      for (int k = 0; k < kStrokes; ++k) {
        // The middle of each stroke's share of the arc: -0.5625, -0.1875, 0.1875 and 0.5625
        // radians, even about the axis.
        const float a = -kSpread + (float(k) + 0.5f) * 2 * kSpread / kStrokes;
        const Vec2 at{mouth.x + std::cos(a) * r, mouth.y - std::sin(a) * r};
        // Half of the stroke's share of the arc, plus half a stroke width so neighbours overlap
        // into one curve; the quarter turn lays it along the arc instead of across it.
        quad(at, r * kSpread / kStrokes + stroke * 0.5f, stroke, a + std::numbers::pi_v<float> / 2,
             kBox, stroke, 0, ink, ink);
      }
    }
  } else {
    const float q = std::numbers::pi_v<float> / 4;
    const Vec2 at{right.x - h * 0.05f, right.y};
    quad(at, h * 0.42f, stroke, q, kBox, stroke, 0, ink, ink);
    quad(at, h * 0.42f, stroke, -q, kBox, stroke, 0, ink, ink);
  }
}

int missingGlyphs(const Engine& engine, const Fonts& fonts) {
  const Scene* scene = engine.scene();
  if (!scene || fonts.empty()) return 0;
  ShapeBatch batch(fonts);
  batch.begin(
      Letterbox::fit(scene->screenSize, int(scene->screenSize.x), int(scene->screenSize.y)));
  for (const auto& o : scene->objects())
    if (o.drawn()) batch.object(engine, *scene, o);
  return batch.missingGlyphs();
}

}  // namespace plat
