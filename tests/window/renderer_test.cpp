// The renderer draws fixture scenes offscreen; pixels at known spots show the right thing.
#include <GLFW/glfw3.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "platform/backend/letterbox.h"
#include "platform/backend/renderer_gles2.h"
#include "platform/engine.h"
#include "window/support/display.h"

namespace {

using wtest::Rgba;

// The tests below build a Rig from a scene written as JSON, draw it offscreen in a real GL context
// and compare single pixels with colours worked out by hand. A spot expected to have this colour
// is one where nothing may be drawn. The value repeats Rig's default background "#102030", so the
// two must change together. Its channels are dark (red is 16), which matters wherever a test
// counts dark pixels.
constexpr Rgba kBackground{0x10, 0x20, 0x30, 255};

// A fixture scene rendered into an offscreen framebuffer.
struct Rig {
  // Members are destroyed in reverse order, so the renderer goes while the GL context still
  // exists, and the engine goes before the registry it was built on.
  wtest::GlContext gl;
  wtest::FixtureAssets assets;
  plat::ComponentRegistry registry;
  std::unique_ptr<plat::Engine> engine;
  std::vector<std::string> logged;
  // The callback captures this and writes to logged, so a Rig must stay where it was constructed,
  // and logged must be declared before the renderer to outlive it.
  plat::Renderer renderer{[this](const std::string& l) { logged.push_back(l); }};
  std::string error;

  // Without a GL context the constructor stops early and engine stays null. Tests therefore go
  // through init(), or check gl.ok(), before they call draw() or object(), which both dereference
  // the engine.
  Rig(const std::string& objects, int w, int h, const std::string& screen = "[200, 400]",
      const std::string& background = "#102030")
      : gl(w, h), assets(objects, screen, background) {
    if (!gl.ok()) return;
    plat::EngineConfig cfg;
    cfg.assetsDir = assets.dir();
    engine = std::make_unique<plat::Engine>(registry, cfg);
    engine->start();
  }
  // A failed context is reported here through error, since the constructor has no way to return
  // it. The font is loaded before the renderer is initialised; passing {} as the fallback leaves
  // the renderer with no built-in atlas to fall back on.
  bool init(plat::EmbeddedAtlas fallbackFont = plat::embeddedAtlas()) {
    if (!gl.ok()) {
      error = gl.error();
      return false;
    }
    renderer.loadFont(assets.dir(), fallbackFont);
    return renderer.init(error);
  }
  // Reads the framebuffer straight after drawing, at the context's own size, so the result is this
  // frame and can be compared with one from an earlier call.
  wtest::Pixels draw() {
    renderer.draw(*engine, gl.width(), gl.height());
    std::vector<uint8_t> rgba;
    plat::readFramebuffer(gl.width(), gl.height(), rgba);
    return {gl.width(), gl.height(), std::move(rgba)};
  }
  // The lookup result is not checked: the id must be one that the fixture scene contains.
  plat::Object& object(const std::string& id) { return *engine->scene()->findById(id); }
};

// A pixel of the framebuffer, counted from the top left, with the colour expected there; what
// names the spot in a failure message.
struct Spot {
  const char* what;
  int x, y;
  Rgba colour;
};

// Uses EXPECT, not ASSERT, so one run reports all the wrong spots. The tolerance of 12 allows for
// rounding and smoothed edges but is far below the distance between the colours used here.
void expectSpots(const wtest::Pixels& px, const std::vector<Spot>& spots) {
  for (const Spot& s : spots) {
    const Rgba got = px.at(s.x, s.y);
    EXPECT_TRUE(wtest::near(got, s.colour, 12))
        << s.what << " at (" << s.x << ", " << s.y << "): got " << wtest::describe(got)
        << ", expected " << wtest::describe(s.colour);
  }
}

// Screen 200x400 drawn 1:1, so a world point (x, y) lands on pixel (100 + x, 200 - y).
const char* kShapes = R"([
  {"id": "red", "position": [-60, 150], "size": [40, 40], "visual": {"shape": "rect", "colour": "#ff0000"}},
  {"id": "hidden", "active": false, "position": [0, 150], "size": [40, 40], "visual": {"shape": "rect", "colour": "#0000ff"}},
  {"id": "off", "active": false},
  {"id": "kid", "parent": "off", "position": [60, 150], "size": [40, 40], "visual": {"shape": "rect", "colour": "#00ff00"}},
  {"id": "ring", "position": [-50, 60], "size": [60, 60], "visual": {"shape": "ring", "colour": "#00ff00", "radius": 10}},
  {"id": "tri", "position": [50, 60], "size": [60, 60], "visual": {"shape": "triangle", "colour": "#ffff00"}},
  {"id": "triUp", "position": [50, -20], "size": [60, 60], "visual": {"shape": "triangle", "colour": "#ffff00", "rotation": 90}},
  {"id": "star", "position": [-50, -20], "size": [60, 60], "visual": {"shape": "star", "colour": "#ff00ff"}},
  {"id": "token", "position": [-50, -100], "size": [60, 60], "visual": {"shape": "circle", "colour": "#d7263d", "mark": "dot"}},
  {"id": "framed", "position": [50, -100], "size": [60, 60], "visual": {"shape": "rect", "colour": "#ffffff", "outline": "#000000", "outlineWidth": 6}},
  {"id": "under", "position": [0, -170], "size": [40, 40], "visual": {"shape": "rect", "colour": "#0000ff"}},
  {"id": "over", "position": [0, -170], "size": [20, 20], "visual": {"shape": "roundrect", "colour": "#ff0000", "radius": 4}}
])";

// The spots follow from the fixture by hand. The red square at (-60, 150), size 40, covers x 20 to
// 60 around pixel (40, 50), so x 58 is inside and 63 outside. The ring's centre is pixel (50, 140)
// with outer radius 30: x 75 is 25 away and in the band, 63 is 13 away and in the hole, 83 is 33
// away and past the edge.
TEST(Renderer, DrawsEachShapeWhereTheSceneSaysAndNothingHidden) {
  Rig rig(kShapes, 200, 400);
  ASSERT_TRUE(rig.init()) << rig.error;
  const wtest::Pixels px = rig.draw();
  const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, yellow{255, 255, 0, 255};
  const Rgba magenta{255, 0, 255, 255}, white{255, 255, 255, 255}, black{0, 0, 0, 255};
  // A triangle points to +x until it is rotated; 90 degrees turns it counter-clockwise, so
  // "triUp", centred on pixel (150, 220), has its apex at y 190 and is sampled at 194. The spot
  // between two star points lies at (15, 21) from the centre, about 54 degrees up, midway between
  // the points at 90 and 18 degrees.
  expectSpots(px, {
                      {"red rect centre", 40, 50, red},
                      {"red rect inside its edge", 58, 50, red},
                      {"just outside the red rect", 63, 50, kBackground},
                      {"inactive object", 100, 50, kBackground},
                      {"child of an inactive object", 160, 50, kBackground},
                      {"ring hole", 50, 140, kBackground},
                      {"ring band", 75, 140, green},
                      {"inside the ring band's inner edge", 63, 140, kBackground},
                      {"outside the ring", 83, 140, kBackground},
                      {"triangle apex side (+x)", 176, 140, yellow},
                      {"beside the apex", 176, 114, kBackground},
                      {"triangle base corner", 124, 114, yellow},
                      {"rotated triangle apex (up)", 150, 194, yellow},
                      {"rotated triangle base corner", 124, 246, yellow},
                      {"beside the rotated apex", 124, 194, kBackground},
                      {"star centre", 50, 220, magenta},
                      {"star top point", 50, 195, magenta},
                      {"between two star points", 65, 199, kBackground},
                      {"token mark (dot)", 50, 300, white},
                      {"token body", 72, 300, Rgba{0xd7, 0x26, 0x3d, 255}},
                      {"outlined rect fill", 150, 300, white},
                      {"outlined rect outline", 177, 300, black},
                      {"outside the outlined rect", 183, 300, kBackground},
                      {"later object on top", 100, 370, red},
                      {"earlier object around it", 115, 370, Rgba{0, 0, 255, 255}},
                  });
  // The whole scene, all shapes and colours together, must go out in a single draw call.
  EXPECT_EQ(rig.renderer.stats().drawCalls, 1);
  // front() is evaluated only when the check fails, and then the log is not empty.
  EXPECT_TRUE(rig.logged.empty()) << rig.logged.front();
}

TEST(Renderer, ChangesInTheSceneShowInTheNextFrame) {
  Rig rig(kShapes, 200, 400);
  ASSERT_TRUE(rig.init()) << rig.error;
  rig.object("red").setActive(false);
  rig.object("hidden").setActive(true);
  // Only the parent is switched; "kid" was active itself all along and must appear because its
  // parent now is.
  rig.object("off").setActive(true);
  // The world origin is pixel (100, 200). The spot checked there is the middle of the square, so
  // it shows the white fill and not the black outline.
  rig.object("framed").setPosition({0, 0, 0});
  const wtest::Pixels px = rig.draw();
  expectSpots(px, {{"deactivated", 40, 50, kBackground},
                   {"activated", 100, 50, Rgba{0, 0, 255, 255}},
                   {"child of an activated parent", 160, 50, Rgba{0, 255, 0, 255}},
                   {"moved object at its new place", 100, 200, Rgba{255, 255, 255, 255}},
                   {"moved object's old place", 150, 300, kBackground}});
}

// The four sizes cover bands at the sides (600x400), bands above and below (300x1200), an exact
// fit (200x400), and a small odd window (101x97) where scale and offsets are not whole numbers.
TEST(Renderer, FitsTheLogicalScreenAndKeepsTheBandsClear) {
  // "wide" is 400 units across on a screen of 200, so it would run into the side bands if drawing
  // were not confined to the logical screen.
  const char* objects = R"([
    {"id": "red", "position": [0, 0], "size": [40, 40], "visual": {"shape": "rect", "colour": "#ff0000"}},
    {"id": "wide", "position": [0, 150], "size": [400, 20], "visual": {"shape": "rect", "colour": "#00ff00"}}
  ])";
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{600, 400}, Case{300, 1200}, Case{200, 400}, Case{101, 97}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Rig rig(objects, c.w, c.h);
    ASSERT_TRUE(rig.init()) << rig.error;
    const wtest::Pixels px = rig.draw();
    const plat::Letterbox box = plat::Letterbox::fit({200, 400}, c.w, c.h);
    // Converts a point of the logical screen, with y counted downwards from the top left, to the
    // pixel that holds it. Expected positions thus follow the same fit as the program uses for the
    // window.
    const auto at = [&](float lx, float ly) {
      const plat::Vec2 p = box.toPixels({lx, ly});
      return std::pair{int(p.x), int(p.y)};
    };
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255};
    const auto [cx, cy] = at(100, 200);
    // The square reaches 20 units from its centre, so 17 is inside and 23 outside. The margin of 3
    // units is needed at 101x97, where the scale is about 97 / 400 = 0.24 and 3 units are less
    // than one pixel.
    const auto [edgeIn, unused1] = at(100 + 17, 200);
    const auto [edgeOut, unused2] = at(100 + 23, 200);
    const auto [barX, barY] = at(190, 50);
    std::vector<Spot> spots{{"centre of the red square", cx, cy, red},
                            {"inside its edge", edgeIn, cy, red},
                            {"outside its edge", edgeOut, cy, kBackground},
                            {"bar inside the logical screen", barX, barY, green}};
    // A band thinner than two pixels has no pixel that is surely its own, and the spot at offset
    // minus 2 would be off the image. At 600x400 the offset is 200, so the left spot is x 198,
    // right beside the end of the bar.
    if (box.offsetX >= 2) {
      spots.push_back(
          {"left band (the bar spills there)", int(box.offsetX) - 2, barY, kBackground});
      spots.push_back({"right band", c.w - 1, barY, kBackground});
    }
    if (box.offsetY >= 2) {
      spots.push_back({"top band", cx, 0, kBackground});
      spots.push_back({"bottom band", cx, c.h - 1, kBackground});
    }
    expectSpots(px, spots);
  }
}

// A dialog's backdrop dims the whole window, the bands beside the logical screen included; what
// it covers in the scene is dimmed, what lies above it is not.
TEST(Renderer, ADialogBackdropDimsTheBandsToo) {
  // The backdrop is only as large as the logical screen, 200x400, so dimming the bands takes more
  // than drawing its rectangle. Backdrop and panel both hang on the inactive "dialog", and the
  // panel comes later and so lies on top.
  const char* objects = R"([
    {"id": "board", "position": [0, 0], "size": [40, 40], "visual": {"shape": "rect", "colour": "#ff0000"}},
    {"id": "dialog", "active": false},
    {"id": "backdrop", "parent": "dialog", "size": [200, 400], "hitArea": true,
     "visual": {"shape": "rect", "colour": "#00000080"}},
    {"id": "panel", "parent": "dialog", "position": [0, 150], "size": [60, 40], "visual": {"shape": "rect", "colour": "#ffffff"}}
  ])";
  // What black at alpha 0x80 leaves of a colour: each channel times 127 / 255, rounded down. 255
  // becomes 127, and the background (16, 32, 48) becomes (7, 15, 23).
  const auto half = [](Rgba c) {
    const auto h = [](uint8_t v) { return uint8_t(v * (255 - 0x80) / 255); };
    return Rgba{h(c.r), h(c.g), h(c.b), 255};
  };
  for (const auto& [w, h] : {std::pair{600, 400}, std::pair{300, 1200}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Rig rig(objects, w, h);
    ASSERT_TRUE(rig.init()) << rig.error;
    const plat::Letterbox box = plat::Letterbox::fit({200, 400}, w, h);
    const plat::Vec2 centre = box.toPixels({100, 200}), panel = box.toPixels({100, 50});
    // Takes pixel 1 along the axis that has bands and the middle along the other: (1, 200) for
    // 600x400 and (150, 1) for 300x1200.
    const int bandX = box.offsetX >= 2 ? 1 : w / 2, bandY = box.offsetY >= 2 ? 1 : h / 2;
    // This first frame proves that the bands start out undimmed, so the change in the second frame
    // comes from the dialog.
    expectSpots(rig.draw(), {{"band, no dialog", bandX, bandY, kBackground},
                             {"board, no dialog", int(centre.x), int(centre.y), {255, 0, 0, 255}}});
    // Activating the parent brings in backdrop and panel together.
    rig.object("dialog").setActive(true);
    expectSpots(rig.draw(),
                {{"band under the dialog", bandX, bandY, half(kBackground)},
                 {"far corner band", w - 2, h - 2, half(kBackground)},
                 {"board under the dialog", int(centre.x), int(centre.y), half({255, 0, 0, 255})},
                 {"panel over the backdrop", int(panel.x), int(panel.y), {255, 255, 255, 255}}});
  }
}

TEST(Renderer, DieShowsItsFaceValueInPips) {
  const char* objects = R"([
    {"id": "die", "position": [0, 0], "size": [120, 120], "visual": {"shape": "die", "colour": "#ffffff", "textColour": "#000000", "pips": 1}}
  ])";
  Rig rig(objects, 200, 400);
  ASSERT_TRUE(rig.init()) << rig.error;
  for (int pips = 0; pips <= 6; ++pips) {
    // The value is written straight into the object, and the next draw must pick it up with no
    // further call.
    rig.object("die").visual.pips = pips;
    const wtest::Pixels px = rig.draw();
    // The die covers pixels 40 to 160 by 140 to 260. The counted area stays 15 pixels inside that,
    // so neither its rounded edge nor the dark background is taken for a pip. Face 0 must show
    // none.
    EXPECT_EQ(px.darkBlobs(55, 155, 145, 245, 100), pips) << "face " << pips;
  }
}

TEST(Renderer, TextIsDrawnCentredInItsBox) {
  // The card covers pixels 10 to 190 by 150 to 250. The label's box covers 0 to 100 by 50 to 110,
  // so the last check, at (20, 80), falls inside the box but beside its one centred stroke.
  const char* objects = R"([
    {"id": "card", "position": [0, 0], "size": [180, 100], "visual": {"shape": "rect", "colour": "#ffffff", "text": "III", "textColour": "#000000", "fontSize": 60}},
    {"id": "left", "position": [-50, 120], "size": [100, 60], "visual": {"shape": "label", "text": "I", "textColour": "#000000", "fontSize": 40}}
  ])";
  Rig rig(objects, 200, 400);
  ASSERT_TRUE(rig.init()) << rig.error;
  const wtest::Pixels px = rig.draw();
  // Three strokes inside the card, their ink centred on the card.
  EXPECT_EQ(px.darkBlobs(12, 152, 188, 248, 100), 3);
  // The limits start the wrong way round so that the first dark pixel sets all four. With no ink
  // at all they would average to exactly 100 and 200, the expected centre; the blob count and the
  // height check are what catch that case.
  int top = 400, bottom = 0, left = 200, right = 0;
  // The search stays two pixels inside the card, because the background around it has red 16 and
  // would count as ink under the limit of 100.
  for (int y = 152; y < 248; ++y)
    for (int x = 12; x < 188; ++x)
      if (px.at(x, y).r < 100) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_NEAR((left + right) / 2.0, 100, 3);
  EXPECT_NEAR((top + bottom) / 2.0, 200, 4);
  EXPECT_GT(bottom - top, 30) << "glyphs at 60 units are about 40 pixels tall";
  // A label draws no box: only the stroke on the background.
  EXPECT_TRUE(wtest::near(px.at(20, 80), kBackground));
}

TEST(Renderer, WithoutAnyFontSaysSoOnceAndDrawsTheRest) {
  const char* objects = R"([
    {"id": "card", "position": [0, 0], "size": [180, 100], "visual": {"shape": "rect", "colour": "#ffffff", "text": "III", "textColour": "#000000", "fontSize": 60}}
  ])";
  Rig rig(objects, 200, 400);
  // The empty atlas takes away the fallback, and the fixture's assets hold no font file. init()
  // must still succeed: a missing font costs the text, not the picture.
  ASSERT_TRUE(rig.init({})) << rig.error;
  // Loading fails a second time for the same reason, which must not add a second line to the log.
  rig.renderer.loadFont(rig.assets.dir(), {});
  const wtest::Pixels px = rig.draw();
  // ASSERT, because the next checks read logged[0].
  ASSERT_EQ(rig.logged.size(), 1u);
  EXPECT_NE(rig.logged[0].find("no font"), std::string::npos) << rig.logged[0];
  EXPECT_NE(rig.logged[0].find(rig.assets.dir() + "/fonts/base.atlas"), std::string::npos)
      << rig.logged[0];
  EXPECT_EQ(px.darkBlobs(12, 152, 188, 248, 100), 0);
  EXPECT_TRUE(wtest::near(px.at(100, 200), Rgba{255, 255, 255, 255}));
}

TEST(Renderer, DamagedAtlasInTheAssetsFallsBackToTheBuiltInFont) {
  const char* objects = R"([
    {"id": "card", "position": [0, 0], "size": [180, 100], "visual": {"shape": "rect", "colour": "#ffffff", "text": "III", "textColour": "#000000", "fontSize": 60}}
  ])";
  Rig rig(objects, 200, 400);
  // The file has to be there before rig.init(), which is where the font is loaded. The temporary
  // stream closes at the end of its statement, so the text is on disk by then.
  std::filesystem::create_directories(rig.assets.dir() + "/fonts");
  std::ofstream(rig.assets.dir() + "/fonts/base.atlas") << "CBATLAS3 but cut short";
  ASSERT_TRUE(rig.init()) << rig.error;
  ASSERT_EQ(rig.logged.size(), 1u);
  EXPECT_NE(rig.logged[0].find("fonts/base.atlas"), std::string::npos) << rig.logged[0];
  EXPECT_NE(rig.logged[0].find("using the built-in font"), std::string::npos) << rig.logged[0];
  EXPECT_EQ(rig.renderer.fontPath(), "(built in)");
  // Three strokes show that the fallback font really draws, beyond being named in the log.
  EXPECT_EQ(rig.draw().darkBlobs(12, 152, 188, 248, 100), 3);
}

TEST(Renderer, RebuildsAfterALostContext) {
  Rig rig(kShapes, 200, 400);
  ASSERT_TRUE(rig.init()) << rig.error;
  const wtest::Pixels before = rig.draw();
  // The context stays alive in both rounds; the flag only tells the renderer whether to treat its
  // GL objects as already gone. Either way it must be able to start again in the same context.
  for (bool lost : {true, false}) {
    rig.renderer.release(lost);
    // Between release() and init() the renderer must report that it cannot draw.
    EXPECT_FALSE(rig.renderer.ready());
    ASSERT_TRUE(rig.renderer.init(rig.error)) << rig.error;
    const wtest::Pixels after = rig.draw();
    // One spot each from a rectangle, the ring, the token's mark, an outline and the overlapping
    // pair. The tolerance is 2, tighter than elsewhere, since two renderings of the same scene are
    // compared.
    for (const auto& [x, y] : {std::pair{40, 50}, {75, 140}, {50, 300}, {177, 300}, {100, 370}})
      EXPECT_TRUE(wtest::near(after.at(x, y), before.at(x, y), 2))
          << "lost " << lost << " at " << x << "," << y;
  }
}

TEST(Renderer, StackedTokensAreDrawnWhereTheyAreTapped) {
  // "a" and "b" share one position and both stack, so they have to be spread apart to be seen; "c"
  // stands alone for comparison.
  const char* objects = R"([
    {"id": "a", "stacks": true, "position": [0, 0], "size": [30, 30], "visual": {"shape": "circle", "colour": "#ff0000"}},
    {"id": "b", "stacks": true, "position": [0, 0], "size": [30, 30], "visual": {"shape": "circle", "colour": "#0000ff"}},
    {"id": "c", "stacks": true, "position": [60, 0], "size": [30, 30], "visual": {"shape": "circle", "colour": "#00ff00"}}
  ])";
  Rig rig(objects, 400, 800);  // drawn at twice the logical size
  ASSERT_TRUE(rig.init()) << rig.error;
  const wtest::Pixels px = rig.draw();
  const plat::Letterbox box = plat::Letterbox::fit({200, 400}, 400, 800);
  for (const auto& [id, colour] : {std::pair{"a", Rgba{255, 0, 0, 255}},
                                   {"b", Rgba{0, 0, 255, 255}},
                                   {"c", Rgba{0, 255, 0, 255}}}) {
    // The place comes from the engine's hit rectangle and the colour from the picture, so the
    // check fails if drawing and tapping spread the tokens differently.
    const plat::Rect hit = rig.engine->hitRect(rig.object(id));
    const plat::Vec2 centre = box.toPixels({(hit.x0 + hit.x1) / 2, (hit.y0 + hit.y1) / 2});
    // Two units past the right edge is four pixels at this scale. Background there shows the token
    // is not drawn larger than, or shifted from, the area that takes the tap.
    const plat::Vec2 edge = box.toPixels({hit.x1 + 2, (hit.y0 + hit.y1) / 2});
    EXPECT_TRUE(wtest::near(px.at(int(centre.x), int(centre.y)), colour)) << id;
    if (std::string(id) != "a") {  // a's right edge lies under b
      EXPECT_TRUE(wtest::near(px.at(int(edge.x), int(edge.y)), kBackground)) << id;
    }
  }
  // If both had the same rectangle, one would hide the other completely.
  EXPECT_NE(rig.engine->hitRect(rig.object("a")).x0, rig.engine->hitRect(rig.object("b")).x0);
}

TEST(Renderer, ATumblingDieChangesFacesThenLandsAndAFlashFadesAway) {
  // On white, so that the die's pips are the only dark blobs.
  const char* objects = R"([
    {"id": "die", "position": [0, 100], "size": [120, 120],
     "visual": {"shape": "die", "pips": 4, "colour": "#ffffff", "textColour": "#000000"}},
    {"id": "flash", "position": [0, -100], "size": [80, 80],
     "visual": {"shape": "star", "colour": "#000000"}}
  ])";
  Rig rig(objects, 200, 400, "[200, 400]", "#ffffff");
  ASSERT_TRUE(rig.init()) << rig.error;
  // Both motions start at frame 0. The flash ends at frame 18, before the die lands at 24, and
  // animateUntil(24) keeps the engine animating until the later of the two is over.
  rig.object("die").visual.motion = {plat::Motion::Kind::Tumble, 0, 24};
  rig.object("flash").visual.motion = {plat::Motion::Kind::Flash, 0, 18};
  rig.engine->animateUntil(24);
  std::set<int> faces;
  // No blob count is -1, so the first frame cannot count as a repeat.
  int last = -1, repeats = 0;
  // Draws at frames 0, 3, 6 and so on to 21, eight pictures in all; the last advance brings the
  // engine to frame 24, where the motion is over.
  for (int64_t f = 0; f < 24; f += 3) {
    const wtest::Pixels px = rig.draw();
    // The area is wider than the resting die, which covers 40 to 160. That works because the
    // background is white here and adds no blobs.
    const int pips = px.darkBlobs(20, 20, 180, 180, 90);
    faces.insert(pips);
    repeats += pips == last ? 1 : 0;
    last = pips;
    if (f == 0) {
      EXPECT_GE(px.darkBlobs(40, 260, 160, 340, 200), 1) << "the flash at its start";
    }
    EXPECT_TRUE(rig.engine->animating());
    rig.engine->advance(3);
  }
  EXPECT_GE(faces.size(), 3u) << "the die tumbles through faces";
  EXPECT_EQ(repeats, 0) << "a face is never shown twice running";
  EXPECT_FALSE(rig.engine->animating());
  EXPECT_FALSE(rig.engine->busy()) << "a drawn motion is nothing the game waits for";
  const wtest::Pixels landed = rig.draw();
  EXPECT_EQ(landed.darkBlobs(20, 20, 180, 180, 90), 4) << "it lands on the value";
  // The limit of 200 is higher than the one for pips, so even a pale grey remainder of the star
  // would be counted.
  EXPECT_EQ(landed.darkBlobs(0, 220, 200, 400, 200), 0) << "the flash has gone";
}

TEST(Renderer, KeepsItsLinkedProgramBetweenRunsAndCompilesAgainWhenTheCacheIsBad) {
  Rig rig(kShapes, 200, 400);
  // The engine and the context are needed before the first init(), so a missing context is checked
  // here and skips the test.
  if (!rig.gl.ok()) GTEST_SKIP() << rig.gl.error();
  const std::string cache = rig.assets.dir() + "/program.bin";
  const auto getProc = [](const char* n) { return reinterpret_cast<void*>(glfwGetProcAddress(n)); };
  // The cache is set before init(), because that is where the program is either loaded from it or
  // compiled. Success is expected in all cases: a bad cache may cost time but not the start.
  const auto fresh = [&](plat::Renderer& r) {
    r.setProgramCache({cache, getProc});
    r.loadFont(rig.assets.dir());
    std::string error;
    EXPECT_TRUE(r.init(error)) << error;
  };
  ASSERT_TRUE(rig.init()) << rig.error;
  const wtest::Pixels reference = rig.draw();
  // Draws with the given renderer in the Rig's context and compares it with the picture of a
  // program compiled without any cache. A program that loads but draws wrongly would fail here.
  const auto drawsLikeTheReference = [&](plat::Renderer& r, const char* what) {
    r.draw(*rig.engine, rig.gl.width(), rig.gl.height());
    std::vector<uint8_t> rgba;
    plat::readFramebuffer(rig.gl.width(), rig.gl.height(), rgba);
    const wtest::Pixels px(rig.gl.width(), rig.gl.height(), std::move(rgba));
    for (const auto& [x, y] : {std::pair{40, 50}, {75, 140}, {50, 300}, {177, 300}, {100, 370}})
      EXPECT_TRUE(wtest::near(px.at(x, y), reference.at(x, y), 2))
          << what << " at " << x << "," << y;
  };
  {
    plat::Renderer first;
    fresh(first);
    EXPECT_FALSE(first.programFromCache()) << "no cache yet";
    // Saving is a separate call after init(); the next block relies on the file it leaves.
    first.saveProgramCache();
  }
  std::string saved;
  {
    std::ifstream in(cache, std::ios::binary);
    saved.assign(std::istreambuf_iterator<char>(in), {});
  }
  // A file that was not written leaves the stream unreadable and the string empty, so this covers
  // both a missing and an empty cache.
  if (saved.empty()) GTEST_SKIP() << "this driver keeps no program binaries";
  {
    plat::Renderer second;
    fresh(second);
    EXPECT_TRUE(second.programFromCache());
    drawsLikeTheReference(second, "from the cache");
  }
  // Cut short, a byte changed in the driver's part, another driver's key: compiled as usual, and
  // the next save puts a good file back.
  for (const std::string& bad :
       {saved.substr(0, saved.size() / 2), saved.substr(0, saved.size() - 9) + "XXXXXXXXX",
        std::string(saved).replace(24, 6, "Other ")}) {
    // The file is rewritten for each variant, since the end of the previous round put a good one
    // in its place.
    std::ofstream(cache, std::ios::binary | std::ios::trunc) << bad;
    plat::Renderer r;
    fresh(r);
    EXPECT_FALSE(r.programFromCache());
    drawsLikeTheReference(r, "compiled again");
    r.saveProgramCache();
    // A second renderer proves the saved file loads, not merely that one was written.
    plat::Renderer again;
    fresh(again);
    EXPECT_TRUE(again.programFromCache());
  }
}

}  // namespace

// A start that dies on a cached program (one that crashes the driver) leaves the load marker: the
// next start drops the cache with one line, compiles, and saves a good file again.
TEST(Renderer, ACacheThatAStartDiedOnIsDroppedOnceAndSavedAgain) {
  Rig rig(kShapes, 200, 400);
  if (!rig.gl.ok()) GTEST_SKIP() << rig.gl.error();
  const std::string cache = rig.assets.dir() + "/program.bin";
  // The marker's name carries the process id, so starts running side by side have separate markers
  // and a later start can tell whose process is gone.
  const std::string marker = cache + ".loading-" + std::to_string(getpid());
  // Of a process that is gone (no pid is that high), and of one that runs (init).
  const std::string dead = cache + ".loading-2147483647", running = cache + ".loading-1";
  // All renderers in this test log here, so the counts add up: nothing until the dead marker is
  // planted, then one line, and still one at the end.
  std::vector<std::string> logged;
  const auto fresh = [&](plat::Renderer& r) {
    r.setProgramCache(
        {cache, [](const char* n) { return reinterpret_cast<void*>(glfwGetProcAddress(n)); }});
    r.loadFont(rig.assets.dir());
    std::string error;
    EXPECT_TRUE(r.init(error)) << error;
  };
  {
    plat::Renderer first([&](const std::string& l) { logged.push_back(l); });
    fresh(first);
    first.saveProgramCache();
  }
  if (!std::filesystem::exists(cache)) GTEST_SKIP() << "this driver keeps no program binaries";
  {
    plat::Renderer loading([&](const std::string& l) { logged.push_back(l); });
    // Loading from the cache is what creates the marker. If the process died now, the file would
    // stay behind as the sign for the next start.
    fresh(loading);
    ASSERT_TRUE(loading.programFromCache());
    EXPECT_TRUE(std::filesystem::exists(marker)) << "marked until the first frame";
    // Besides saving, this call ends the loading phase, so it must come after the first frame and
    // not before.
    loading.saveProgramCache();
    EXPECT_FALSE(std::filesystem::exists(marker)) << "the first frame was shown";
  }
  {
    // Process 1 is running, so its marker means a load in progress: the cache must still be used
    // and the marker left alone.
    std::ofstream(running).flush();  // a start loading beside this one
    plat::Renderer beside([&](const std::string& l) { logged.push_back(l); });
    fresh(beside);
    EXPECT_TRUE(beside.programFromCache());
    EXPECT_TRUE(std::filesystem::exists(running));
    // Removed by hand, so that the next block finds just the marker of the dead process.
    std::filesystem::remove(running);
  }
  EXPECT_TRUE(logged.empty());
  std::ofstream(dead).flush();  // as a start that died there leaves it
  {
    plat::Renderer next([&](const std::string& l) { logged.push_back(l); });
    fresh(next);
    EXPECT_FALSE(next.programFromCache());
    // Checked before saveProgramCache(), which writes a new file at this path. Both the cache and
    // the marker must be gone, or the following start would drop the cache again.
    EXPECT_FALSE(std::filesystem::exists(cache));
    EXPECT_FALSE(std::filesystem::exists(dead));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("the last start ended while loading the saved shader program " +
                             cache + "; it is dropped"),
              std::string::npos)
        << logged[0];
    next.saveProgramCache();
  }
  plat::Renderer after([&](const std::string& l) { logged.push_back(l); });
  fresh(after);
  EXPECT_TRUE(after.programFromCache()) << "a good file was saved again";
  EXPECT_EQ(logged.size(), 1u);
}

// A folder where the cache goes: nothing is saved, and no temporary file is left beside it.
TEST(Renderer, ACacheThatCannotBePutInPlaceLeavesNoTemporaryFile) {
  Rig rig(kShapes, 200, 400);
  if (!rig.gl.ok()) GTEST_SKIP() << rig.gl.error();
  const std::string dir = rig.assets.dir() + "/cache";
  // Makes program.bin itself a directory, which a finished file cannot be renamed onto, so putting
  // the cache in place is bound to fail.
  std::filesystem::create_directories(dir + "/program.bin");
  plat::Renderer r;
  r.setProgramCache({dir + "/program.bin",
                     [](const char* n) { return reinterpret_cast<void*>(glfwGetProcAddress(n)); }});
  r.loadFont(rig.assets.dir());
  std::string error;
  ASSERT_TRUE(r.init(error)) << error;
  r.saveProgramCache();
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    left.push_back(e.path().filename().string());
  // Comparing the whole listing catches a leftover under any name, not just the expected temporary
  // one.
  EXPECT_EQ(left, std::vector<std::string>{"program.bin"});
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/program.bin"));
}

// The cache's temporary file is made new: a FIFO there neither blocks the first frame nor takes
// the program, a link there is not followed into its target.
TEST(Renderer, TheCachesTemporaryFileIsNeverWrittenThroughAFifoOrALink) {
  Rig rig(kShapes, 200, 400);
  if (!rig.gl.ok()) GTEST_SKIP() << rig.gl.error();
  namespace fs = std::filesystem;
  const std::string dir = rig.assets.dir() + "/cache", cache = dir + "/program.bin";
  // Must be exactly the name the renderer gives its temporary file: the cache's path, the process
  // id, then ".tmp". If that scheme changes, the obstacles below are planted where nobody writes
  // and the test proves nothing.
  const std::string temp = cache + "." + std::to_string(getpid()) + ".tmp";
  // Kept outside the cache folder, which is wiped before each row.
  const std::string victim = rig.assets.dir() + "/victim.txt";
  const auto renderer = [&](plat::Renderer& r) {
    r.setProgramCache(
        {cache, [](const char* n) { return reinterpret_cast<void*>(glfwGetProcAddress(n)); }});
    r.loadFont(rig.assets.dir());
    std::string error;
    EXPECT_TRUE(r.init(error)) << error;
  };
  // fifo tells the loop to open a reader on the planted file; plant puts the obstacle at the
  // temporary name.
  struct Row {
    const char* name;
    bool fifo;
    std::function<void()> plant;
  };
  const std::vector<Row> rows = {
      {"a FIFO", true, [&] { ASSERT_EQ(mkfifo(temp.c_str(), 0600), 0); }},
      {"a link to a file", false, [&] { fs::create_symlink(victim, temp); }},
      {"a link to nothing yet", false, [&] { fs::create_symlink(dir + "/made-by-it", temp); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears the cache saved in the previous row, so each row has to write its own.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(victim) << "not the cache's";
    row.plant();
    // A reader on the FIFO, so that a write through it would go through rather than block.
    const int drain = row.fifo ? open(temp.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    {
      // The renderer's scope ends before the FIFO is read, so anything it wrote has arrived by
      // then.
      plat::Renderer r;
      renderer(r);
      r.saveProgramCache();
    }
    if (drain >= 0) {
      char byte;
      // Zero means no writer and no data, -1 that nothing is waiting on the non-blocking
      // descriptor; only 1 means that a byte came through.
      EXPECT_LE(read(drain, &byte, 1), 0) << "the program went into the FIFO";
      close(drain);
    }
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not the cache's");
    // symlink_status looks at the link itself. A plain exists() follows it and would miss a
    // leftover link whose target does not exist.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
    EXPECT_FALSE(fs::exists(dir + "/made-by-it"));
    // Stands after the checks on the FIFO and the links, so those still run for the first row on a
    // driver without program binaries. The skip then ends the whole test.
    if (!fs::exists(cache)) GTEST_SKIP() << "this driver keeps no program binaries";
    // Again without following links: had the planted link been renamed into place, the cache would
    // be a link and not a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(cache))) << "saved all the same";
  }
}
