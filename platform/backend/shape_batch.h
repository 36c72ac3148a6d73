// The GL-free half of drawing: the scene's shown objects as quads of signed-distance shapes and
// SDF glyphs in framebuffer pixels, handed in full batches to whoever draws them (the renderer).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/font_atlas.h"
#include "platform/backend/letterbox.h"
#include "platform/math.h"
#include "platform/object.h"

namespace plat {

// Where a text goes: its lines (byte ranges of the text) and the pixels they cover.
struct TextLine {
  size_t begin, end;
  float width;  // the first atlas's baked units
};
struct TextLayout {
  std::vector<TextLine> lines;
  float scale = 0;    // pixels per baked unit
  float size = 0;     // pixels: the size drawn at (the bake height times scale)
  Rect box;           // pixels: the lines' advance widths by the font's ascent and descent
  bool fits = false;  // inside the box at a size no smaller than the floor
};

// Lays a text out in a box centred at `c` (pixels; a width of 0: no bound; a height under two
// lines: one line). At `sizePx` when it fits, wrapped when the box has room for more lines;
// else at the largest smaller size at which it fits, down to `floorPx` (not above `sizePx`);
// below that only when it cannot fit at the floor (then `fits` is false). Lines break at spaces
// and, in Chinese and Japanese text, between characters (never before closing punctuation or
// after opening punctuation); a word longer than the box keeps a line.
// Runs with a mark take room for it before their first character.
TextLayout layOutText(const Fonts& fonts, const std::string& text, Vec2 c, float boxWidth,
                      float boxHeight, float sizePx, float floorPx,
                      const std::vector<TextSpan>& spans = {});
// Whether a line may break between these two code points (a space is a break of its own).
bool breakBetween(uint32_t before, uint32_t after);

class Engine;
class Object;
class Scene;

class ShapeBatch {
 public:
  static constexpr int kMaxQuads = 8192;  // per draw call; 16-bit indices

  // Shader kinds; the fragment shader compares against the half-way values.
  enum Kind : int { kBox = 0, kCircle = 1, kRing = 2, kTriangle = 3, kStar = 4, kText = 5 };

  // Four per quad, corners in order around it.
  struct Vertex {
    float x, y;          // framebuffer pixels, top left origin
    float lx, ly;        // shape frame in pixels (y up), or atlas coordinates for text
    float hw, hh, r, w;  // half size, radius or thickness, outline width; text: hw = scale
    float kind;
    uint8_t fill[4];
    uint8_t line[4];
  };

  // Receives the batch when it is full or flushed; the batch is emptied afterwards.
  using Sink = std::function<void(const std::vector<Vertex>&)>;

  // Text is measured and placed with `fonts`; without a loaded atlas no text is drawn.
  explicit ShapeBatch(const Fonts& fonts, Sink sink = {});

  // The smallest size text shrinks to before it wraps, CSS pixels, unless its object gives one.
  static constexpr float kFontFloorCss = 16;

  // Starts a frame with the logical screen at `box` in the framebuffer.
  void begin(const Letterbox& box);
  // One shown object of `scene`, placed and sized by the engine's layout.
  void object(const Engine& engine, const Scene& scene, const Object& o);
  // A box of `colour` over the whole framebuffer.
  void wholeWindow(Colour colour, int fbWidth, int fbHeight);
  // Hands what is batched to the sink.
  void flush();

  // A plain hit area over the whole logical screen is a dialog's backdrop: its dimming covers
  // the bands beside the screen too, or the board's surroundings would stay lit around it.
  static bool backdrop(const Engine& engine, const Object& o, Vec2 screen);

  using TextLine = plat::TextLine;
  using TextLayout = plat::TextLayout;
  // The layout of `o`'s text as object() would draw it; no lines without an atlas or a text.
  TextLayout textLayout(const Engine& engine, const Scene& scene, const Object& o) const;
  // Framebuffer pixels in a CSS pixel (window point) for the engine's viewport.
  float cssPixel(const Engine& engine, const Scene& scene) const;

  int quads() const { return quads_; }  // since begin()
  // Code points drawn since begin() that no loaded atlas has (each drawn as '?').
  int missingGlyphs() const { return missing_; }
  const std::vector<Vertex>& pending() const { return verts_; }

 private:
  void quad(Vec2 c, float hw, float hh, float rot, Kind kind, float r, float ow, Colour fill,
            Colour line);
  void glyphQuad(float x0, float y0, float x1, float y1, const Fonts::Found& f, float scale,
                 Colour colour);
  void text(const std::string& s, const std::vector<TextSpan>& spans, Vec2 c, float boxWidth,
            float boxHeight, float sizePx, float floorPx, Colour colour, float alpha);
  // Where object() puts o and how big: centre (pixels), half size (pixels), scale of its text;
  // and the box its text goes in (the whole of it, or the room beside its icon).
  struct Placed {
    Vec2 c;
    float hw, hh, s;
    Vec2 textCentre;
    float textWidth, textHeight;
    Vec2 iconCentre;
    float iconHalf;
  };
  Placed placed(const Engine& engine, const Scene& scene, const Object& o, float grow) const;
  void pips(Vec2 c, float half, float rot, int count, Colour colour);
  void mark(Mark kind, Vec2 c, float half, float rot, Colour ink);
  void icon(const std::string& name, Vec2 c, float half, Colour ink);

  const Fonts& fonts_;
  Sink sink_;
  Letterbox box_;
  std::vector<Vertex> verts_;
  int quads_ = 0;
  int missing_ = 0;
};

// Code points that no loaded atlas has, of the shown objects' texts as the batch would draw them:
// what a driver without a display reads.
int missingGlyphs(const Engine& engine, const Fonts& fonts);

}  // namespace plat
