// Builds the shape batch: each shown object as quads of shapes, marks, pips and glyphs, sized
// and placed by the engine's layout, with no GL in sight.
#include "platform/backend/shape_batch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/engine.h"

namespace plat {

namespace {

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
  const float grey = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  const auto mix = [&](uint8_t v, uint8_t bg) {
    const float g = 0.25f * float(v) + 0.75f * grey;
    return uint8_t(std::lround(0.5f * g + 0.5f * float(bg)));
  };
  return {mix(c.r, background.r), mix(c.g, background.g), mix(c.b, background.b), c.a};
}

// A mark reads on any token: dark on light fills, light on dark ones.
Colour contrastOn(Colour fill) {
  const float lum = 0.299f * fill.r + 0.587f * fill.g + 0.114f * fill.b;
  return lum > 150 ? Colour{25, 25, 30, 255} : Colour{255, 255, 255, 255};
}

// A new face every few frames of a tumble, never the same twice running, then the real one.
int tumbleFace(int64_t frame, const Motion& mo, int landing) {
  if (frame >= mo.end) return landing;
  const auto steps = uint32_t(std::max<int64_t>(0, frame - mo.start) / 3);
  int face = landing - 1;
  for (uint32_t k = 0; k <= steps; ++k)
    face = (face + 1 + int((k + 1) * 2654435761u >> 29) % 5) % 6;
  return face + 1;
}

Colour faded(Colour c, float alpha) {
  c.a = uint8_t(std::lround(float(c.a) * std::clamp(alpha, 0.0f, 1.0f)));
  return c;
}

}  // namespace

ShapeBatch::ShapeBatch(const FontAtlas& atlas, Sink sink) : atlas_(atlas), sink_(std::move(sink)) {
  verts_.reserve(1024);
}

void ShapeBatch::begin(const Letterbox& box) {
  box_ = box;
  quads_ = 0;
}

void ShapeBatch::object(const Engine& engine, const Scene& scene, const Object& o) {
  Visual v = o.visual;
  for (const Object* a = &o; a; a = a->parent())
    if (a->dimmed) {
      for (Colour* col : {&v.colour, &v.outline, &v.textColour})
        *col = outOfPlay(*col, scene.background);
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
  // Placed by the layout, sized as the hit test sizes it.
  const Vec2 c = box_.toPixels(engine.screenOf(o));
  const Vec2 size = engine.drawnSize(o);
  float stack = 1;
  for (const Object* a = &o; a; a = a->parent()) stack *= a->stackScale;
  const float s = box_.scale * stack * scene.mappingOf(o).ts * grow;
  const float hw = size.x * 0.5f * box_.scale * grow, hh = size.y * 0.5f * box_.scale * grow;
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
  if (v.shape != Shape::Label && v.shape != Shape::None) mark(v.mark, c, m, rot, fill);
  if (v.fontSize > 0 && !v.text.empty())
    text(v.text, c, hw * 2, hh * 2, v.fontSize * s, faded(v.textColour, alpha));
}

void ShapeBatch::wholeWindow(Colour colour, int fbWidth, int fbHeight) {
  const float hw = float(fbWidth) * 0.5f, hh = float(fbHeight) * 0.5f;
  quad({hw, hh}, hw + 2, hh + 2, 0, kBox, 0, 0, colour, colour);
}

// A plain hit area over the whole logical screen is a dialog's backdrop: its dimming covers
// the bands beside the screen too, or the board's surroundings would stay lit around it.
bool ShapeBatch::backdrop(const Engine& engine, const Object& o, Vec2 screen) {
  if (!o.hitArea || o.visual.shape != Shape::Rect) return false;
  const Rect r = engine.hitRect(o);
  return r.x0 <= 0 && r.y0 <= 0 && r.x1 >= screen.x && r.y1 >= screen.y;
}

void ShapeBatch::flush() {
  if (verts_.empty()) return;
  if (sink_) sink_(verts_);
  verts_.clear();
}

// One quad around a shape: half size in pixels, rotation counter-clockwise in radians.
void ShapeBatch::quad(Vec2 c, float hw, float hh, float rot, Kind kind, float r, float ow,
                      Colour fill, Colour line) {
  if (hw <= 0 || hh <= 0) return;
  if (verts_.size() >= size_t(kMaxQuads) * 4) flush();
  const float ew = hw + kAntiAliasMargin, eh = hh + kAntiAliasMargin;
  const float cs = std::cos(rot), sn = std::sin(rot);
  const std::array<Vec2, 4> corners{{{-ew, -eh}, {ew, -eh}, {ew, eh}, {-ew, eh}}};
  for (const Vec2& k : corners) {
    Vertex v{};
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

void ShapeBatch::glyphQuad(float x0, float y0, float x1, float y1, const Glyph& g, float scale,
                           Colour colour) {
  if (verts_.size() >= size_t(kMaxQuads) * 4) flush();
  const float iw = 1.0f / float(atlas_.width()), ih = 1.0f / float(atlas_.height());
  const float u0 = float(g.x) * iw, v0 = float(g.y) * ih;
  const float u1 = float(g.x + g.w) * iw, v1 = float(g.y + g.h) * ih;
  const std::array<std::array<float, 4>, 4> corners{
      {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}}};
  for (const auto& k : corners) {
    Vertex v{};
    v.x = k[0];
    v.y = k[1];
    v.lx = k[2];
    v.ly = k[3];
    v.hw = scale;
    v.kind = float(kText);
    copyColour(v.fill, colour);
    verts_.push_back(v);
  }
  ++quads_;
}

// Greedy wrap at spaces to a width in baked units; a word longer than the width keeps a line.
std::vector<std::string> ShapeBatch::wrapped(const std::vector<std::string>& in,
                                             float width) const {
  std::vector<std::string> out;
  for (const std::string& l : in) {
    if (lineWidth(l) <= width) {
      out.push_back(l);
      continue;
    }
    std::string cur;
    for (size_t start = 0; start <= l.size();) {
      size_t sp = l.find(' ', start);
      if (sp == std::string::npos) sp = l.size();
      const std::string word = l.substr(start, sp - start);
      const std::string joined = cur.empty() ? word : cur + " " + word;
      if (!cur.empty() && lineWidth(joined) > width) {
        out.push_back(cur);
        cur = word;
      } else {
        cur = joined;
      }
      start = sp + 1;
    }
    out.push_back(cur);
  }
  return out;
}

float ShapeBatch::lineWidth(const std::string& line) const {
  float w = 0;
  uint32_t prev = 0;
  for (size_t i = 0; i < line.size();) {
    const uint32_t cp = nextCodepoint(line, i);
    if (prev) w += atlas_.kerning(prev, cp);
    w += atlas_.glyph(cp).advance;
    prev = cp;
  }
  return w;
}

// Lines centred in the box (pixels); wrapped at spaces when the box has room for more lines,
// shrunk to the box when they would still not fit.
void ShapeBatch::text(const std::string& s, Vec2 c, float boxWidth, float boxHeight, float sizePx,
                      Colour colour) {
  if (!atlas_.loaded() || s.empty() || sizePx <= 0 || colour.a == 0) return;
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    const size_t nl = s.find('\n', start);
    lines.push_back(s.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  float k = sizePx / atlas_.bakeHeight();
  if (boxWidth > 0 && boxHeight >= 2 * atlas_.lineHeight() * k)
    lines = wrapped(lines, boxWidth / k);
  std::vector<float> widths;
  float widest = 0;
  for (const auto& l : lines) {
    widths.push_back(lineWidth(l));
    widest = std::max(widest, widths.back());
  }
  if (boxWidth > 0 && widest * k > boxWidth) k = boxWidth / widest;
  const float lineH = atlas_.lineHeight() * k;
  const float blockH = (atlas_.ascent() - atlas_.descent()) * k + float(lines.size() - 1) * lineH;
  float baseline = c.y - blockH * 0.5f + atlas_.ascent() * k;
  for (size_t n = 0; n < lines.size(); ++n, baseline += lineH) {
    float x = c.x - widths[n] * k * 0.5f;
    uint32_t prev = 0;
    for (size_t i = 0; i < lines[n].size();) {
      const uint32_t cp = nextCodepoint(lines[n], i);
      if (prev) x += atlas_.kerning(prev, cp) * k;
      const Glyph& g = atlas_.glyph(cp);
      if (g.w > 0) {
        const float gx = x + g.xoff * k, gy = baseline + g.yoff * k;
        glyphQuad(gx, gy, gx + float(g.w) * k, gy + float(g.h) * k, g, k, colour);
      }
      x += g.advance * k;
      prev = cp;
    }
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
  if (count < 1 || count > 6) return;
  const float step = half * 0.5f, r = half * 0.19f;
  const float cs = std::cos(rot), sn = std::sin(rot);
  const auto& face = kFaces[count - 1];
  for (int i = 0; i < count; ++i) {
    const float gx = face[2 * i] * step, gy = face[2 * i + 1] * step;
    const Vec2 p{c.x + (gx * cs - gy * sn), c.y + ySign * (gx * sn + gy * cs)};
    quad(p, r, r, 0, kCircle, 0, 0, colour, colour);
  }
}

void ShapeBatch::mark(const std::string& name, Vec2 c, float half, float rot, Colour fill) {
  if (name.empty()) return;
  const Colour ink = contrastOn(fill);
  const float m = half;
  if (name == "dot") {
    quad(c, m * 0.3f, m * 0.3f, 0, kCircle, 0, 0, ink, ink);
  } else if (name == "ring") {
    quad(c, m * 0.42f, m * 0.42f, 0, kRing, m * 0.14f, 0, ink, ink);
  } else if (name == "bar") {
    quad(c, m * 0.5f, m * 0.12f, rot, kBox, m * 0.12f, 0, ink, ink);
  } else if (name == "cross") {
    const float q = std::numbers::pi_v<float> / 4;
    quad(c, m * 0.5f, m * 0.11f, rot + q, kBox, m * 0.11f, 0, ink, ink);
    quad(c, m * 0.5f, m * 0.11f, rot - q, kBox, m * 0.11f, 0, ink, ink);
  }
}

}  // namespace plat
