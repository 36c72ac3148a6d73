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

// A mark reads on any token: dark on light fills, light on dark ones.
Colour contrastOn(Colour fill) {
  const float lum = 0.299f * fill.r + 0.587f * fill.g + 0.114f * fill.b;
  // Pure green comes to 149.7 and still gets a white mark; yellow, at about 226, gets the dark
  // one.
  return lum > 150 ? Colour{25, 25, 30, 255} : Colour{255, 255, 255, 255};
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

// The atlas is held by reference and must outlive the batch.
ShapeBatch::ShapeBatch(const FontAtlas& atlas, Sink sink) : atlas_(atlas), sink_(std::move(sink)) {
  verts_.reserve(1024);
}

// Resets the count but not the batch: quads not yet flushed stay in it and go out with the next
// flush.
void ShapeBatch::begin(const Letterbox& box) {
  box_ = box;
  quads_ = 0;
}

// `grow` scales the half sizes and the text scale about the centre, which itself doesn't move.
ShapeBatch::Placed ShapeBatch::placed(const Engine& engine, const Scene& scene, const Object& o,
                                      float grow) const {
  // Placed by the layout, sized as the hit test sizes it.
  const Vec2 size = engine.drawnSize(o);
  // The object's own stack scale times those of its ancestors. It goes into the scale that
  // object() applies to font size, radius and outline width.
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
    // With hw 100 and hh 20, pad is 6 and iconHalf 9.2, so the icon's centre is 84.8 left of the
    // middle. The text then has from -72 to +94: 166 wide, centred 11 to the right.
    p.iconHalf = std::min(p.hh * 0.46f, p.hw * 0.3f);
    p.iconCentre = {p.c.x - p.hw + pad + p.iconHalf, p.c.y};
    const float left = p.iconCentre.x + p.iconHalf + pad * 0.6f, right = p.c.x + p.hw - pad;
    p.textCentre = {(left + right) * 0.5f, p.c.y};
    p.textWidth = std::max(0.0f, right - left);
    p.textHeight = 0;  // one line beside an icon: shrunk to the room, never wrapped under it
  }
  return p;
}

ShapeBatch::TextLayout ShapeBatch::textLayout(const Engine& engine, const Scene& scene,
                                              const Object& o) const {
  // Measured at grow 1, so a Flash's momentary growth is not in the result.
  const Placed p = placed(engine, scene, o, 1);
  const Visual& v = o.visual;
  if (!(v.fontSize > 0)) return {};
  return layOut(v.text, p.textCentre, p.textWidth, p.textHeight, v.fontSize * p.s);
}

void ShapeBatch::object(const Engine& engine, const Scene& scene, const Object& o) {
  // A copy, because dimming rewrites the colours and must not reach the scene.
  Visual v = o.visual;
  // Stops at the nearest dimmed object, itself or an ancestor, so nested dimming greys the colours
  // once and not again for each level.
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
    // A Flash exists only from its start up to, but not including, its end; outside that nothing
    // is batched, not even its text.
    if (now >= mo.end || now < mo.start) return;
    const float p = float(now - mo.start) / float(std::max<int64_t>(1, mo.end - mo.start));
    // From 0.6 to 1.5 times the size. Half way, grow is 1.05 and alpha 0.75, so most of the fading
    // comes late.
    grow = 0.6f + 0.9f * p;
    alpha = 1 - p * p;
  } else if (mo.kind == Motion::Kind::Tumble && now < mo.end) {
    pipsShown = tumbleFace(std::max(now, mo.start), mo, v.pips);
    const float left = float(mo.end - now) / float(std::max<int64_t>(1, mo.end - mo.start));
    // One and a half turns at the start, 135 degrees left at half time, and none at the end.
    // Squaring slows the spin smoothly into the object's own rotation.
    spin = left * left * 3 * std::numbers::pi_v<float>;
  }
  const Placed at = placed(engine, scene, o, grow);
  const Vec2 c = at.c;
  const float hw = at.hw, hh = at.hh, s = at.s;
  const float rot = v.rotation * std::numbers::pi_v<float> / 180.0f + spin;
  const float ow = std::max(0.0f, v.outlineWidth) * s;
  const Colour fill = faded(v.colour, alpha);
  // Without an outline the line colour repeats the fill, so an unused outline colour can't show at
  // the edge.
  const Colour line = faded(ow > 0 ? v.outline : v.colour, alpha);
  const float m = std::min(hw, hh);
  // Quads are appended back to front: shape, then pips, mark, icon and text, each over the one
  // before. Changing the order would hide the later ones.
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
  if (!v.icon.empty()) icon(v.icon, at.iconCentre, at.iconHalf, faded(v.textColour, alpha));
  // The colour goes in unfaded because text() applies alpha itself, to the spans as well; fading
  // it here would fade it twice.
  if (v.fontSize > 0 && !v.text.empty())
    text(v.text, v.spans, at.textCentre, at.textWidth, at.textHeight, v.fontSize * s, v.textColour,
         alpha);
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

void ShapeBatch::glyphQuad(float x0, float y0, float x1, float y1, const Glyph& g, float scale,
                           Colour colour) {
  if (verts_.size() >= size_t(kMaxQuads) * 4) flush();
  const float iw = 1.0f / float(atlas_.width()), ih = 1.0f / float(atlas_.height());
  const float u0 = float(g.x) * iw, v0 = float(g.y) * ih;
  const float u1 = float(g.x + g.w) * iw, v1 = float(g.y + g.h) * ih;
  // Starts at the top left and runs clockwise on screen, while quad() runs counter-clockwise from
  // the bottom left. The same index pattern serves both, but face culling would drop one of them.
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

// Width in baked units. The walk must match the one in text(), kerning before advance, or lines
// would be drawn off centre. Kerning starts afresh at `begin`, so a pair split by a line break
// adds nothing.
float ShapeBatch::lineWidth(const std::string& s, size_t begin, size_t end) const {
  float w = 0;
  uint32_t prev = 0;
  for (size_t i = begin; i < end;) {
    const uint32_t cp = nextCodepoint(s, i);
    if (prev) w += atlas_.kerning(prev, cp);
    w += atlas_.glyph(cp).advance;
    prev = cp;
  }
  return w;
}

// Lines centred in the box (pixels); wrapped at spaces (greedily; a word longer than the box
// keeps a line) when the box has room for more lines, shrunk to the box when they would still
// not fit.
ShapeBatch::TextLayout ShapeBatch::layOut(const std::string& s, Vec2 c, float boxWidth,
                                          float boxHeight, float sizePx) const {
  TextLayout out;
  if (!atlas_.loaded() || s.empty() || sizePx <= 0) return out;
  float k = sizePx / atlas_.bakeHeight();
  // Decided at the requested size, before any shrinking. A box height of 0, as beside an icon,
  // can't pass this test.
  const bool wrap = boxWidth > 0 && boxHeight >= 2 * atlas_.lineHeight() * k;
  const float limit = boxWidth / k;
  for (size_t start = 0;;) {
    const size_t nl = std::min(s.find('\n', start), s.size());
    const float whole = lineWidth(s, start, nl);
    if (!wrap || whole <= limit) {
      out.lines.push_back({start, nl, whole});
    } else {
      size_t lineStart = start, lineEnd = start;
      // Suppose the limit is 100, words are 40 wide and spaces 10: two words take 90 and fit, a
      // third would make 140, so the first two are pushed and the third starts a new line. The
      // space at the break belongs to neither line.
      for (size_t word = start; word <= nl;) {
        const size_t sp = std::min(s.find(' ', word), nl);
        // The first test lets a line take its first word whatever its width; otherwise an overlong
        // word would push an empty line before it.
        if (lineEnd > lineStart && lineWidth(s, lineStart, sp) > limit) {
          out.lines.push_back({lineStart, lineEnd, lineWidth(s, lineStart, lineEnd)});
          lineStart = word;
        }
        lineEnd = sp;
        word = sp + 1;
      }
      out.lines.push_back({lineStart, lineEnd, lineWidth(s, lineStart, lineEnd)});
    }
    // A text ending in a newline gets one last empty line, which counts towards the block's
    // height.
    if (nl == s.size()) break;
    start = nl + 1;
  }
  float widest = 0;
  for (const TextLine& l : out.lines) widest = std::max(widest, l.width);
  // One scale for all lines, set by the widest: 200 pixels in a box of 150 brings every line to
  // three quarters. A boxWidth of 0 means no limit.
  if (boxWidth > 0 && widest * k > boxWidth) k = boxWidth / widest;
  const float blockH = (atlas_.ascent() - atlas_.descent()) * k +
                       float(out.lines.size() - 1) * atlas_.lineHeight() * k;
  out.scale = k;
  out.box = {c.x - widest * k * 0.5f, c.y - blockH * 0.5f, c.x + widest * k * 0.5f,
             c.y + blockH * 0.5f};
  return out;
}

void ShapeBatch::text(const std::string& s, const std::vector<TextSpan>& spans, Vec2 c,
                      float boxWidth, float boxHeight, float sizePx, Colour colour, float alpha) {
  // A transparent base colour still has to go on when there are spans, since they bring their own
  // colours.
  if (colour.a == 0 && spans.empty()) return;
  const TextLayout t = layOut(s, c, boxWidth, boxHeight, sizePx);
  const float k = t.scale, lineH = atlas_.lineHeight() * k;
  // Spans are half-open byte ranges, and the first one holding the byte wins.
  const auto colourAt = [&](size_t i) {
    for (const TextSpan& span : spans)
      if (i >= span.begin && i < span.end) return faded(span.colour, alpha);
    return faded(colour, alpha);
  };
  float baseline = t.box.y0 + atlas_.ascent() * k;
  for (const TextLine& line : t.lines) {
    float x = c.x - line.width * k * 0.5f;
    uint32_t prev = 0;
    for (size_t i = line.begin; i < line.end;) {
      // Kept before nextCodepoint moves i on, because spans are looked up by the character's first
      // byte.
      const size_t at = i;
      const uint32_t cp = nextCodepoint(s, i);
      if (prev) x += atlas_.kerning(prev, cp) * k;
      const Glyph& g = atlas_.glyph(cp);
      const Colour ink = colourAt(at);
      // Glyphs without a bitmap, and transparent ink, cost no quad but still advance x below.
      if (g.w > 0 && ink.a > 0) {
        const float gx = x + g.xoff * k, gy = baseline + g.yoff * k;
        glyphQuad(gx, gy, gx + float(g.w) * k, gy + float(g.h) * k, g, k, ink);
      }
      x += g.advance * k;
      prev = cp;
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

void ShapeBatch::mark(const std::string& name, Vec2 c, float half, float rot, Colour fill) {
  if (name.empty()) return;
  const Colour ink = contrastOn(fill);
  const float m = half;
  if (name == "dot") {
    quad(c, m * 0.3f, m * 0.3f, 0, kCircle, 0, 0, ink, ink);
  } else if (name == "ring") {
    quad(c, m * 0.42f, m * 0.42f, 0, kRing, m * 0.14f, 0, ink, ink);
  } else if (name == "bar") {
    // A corner radius equal to the half thickness gives the bar round ends; the cross does the
    // same with two bars at 45 degrees either way.
    quad(c, m * 0.5f, m * 0.12f, rot, kBox, m * 0.12f, 0, ink, ink);
  } else if (name == "cross") {
    const float q = std::numbers::pi_v<float> / 4;
    quad(c, m * 0.5f, m * 0.11f, rot + q, kBox, m * 0.11f, 0, ink, ink);
    quad(c, m * 0.5f, m * 0.11f, rot - q, kBox, m * 0.11f, 0, ink, ink);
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

}  // namespace plat
