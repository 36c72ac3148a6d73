// The shape batch without a display: a scene's objects in, the quads the renderer would draw out.
#include "platform/backend/shape_batch.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "platform/support/fixture.h"

namespace {

using Batch = plat::ShapeBatch;

// A 400 x 400 screen drawn into 800 x 800 pixels: two pixels a unit, no bands.
const std::string kScene = fixture::scene("S", R"(
  {"id": "rect", "position": [0, 0], "size": [100, 50], "visual": {"shape": "rect", "colour": "#ff0000"}},
  {"id": "die", "position": [100, 100], "size": [60, 60], "visual": {"shape": "die", "colour": "#ffffff", "textColour": "#000000", "pips": 3}},
  {"id": "token", "position": [-100, -100], "size": [40, 80], "visual": {"shape": "circle", "colour": "#ffffff", "mark": "cross"}},
  {"id": "ring", "position": [0, 0], "size": [50, 50], "visual": {"shape": "ring", "colour": "#00ff00"}},
  {"id": "faded", "position": [0, 0], "size": [50, 50], "visual": {"shape": "rect", "colour": "#ff0000"}},
  {"id": "word", "position": [0, 0], "size": [200, 40], "visual": {"shape": "label", "text": "AB", "textColour": "#ffffff", "fontSize": 20}},
  {"id": "backdrop", "position": [0, 0], "size": [400, 400], "hitArea": true, "visual": {"shape": "rect", "colour": "#00000080"}})");

// One quad read back from the batch's vertices. The half sizes hw and hh are in pixels like the
// centre, so a shape 100 units wide has hw 100 here, at two pixels a unit.
struct Drawn {
  plat::Vec2 centre;  // pixels, the mean of the four corners
  float hw, hh, r;
  int kind;
  uint8_t fill[4];
};

// GoogleTest builds a new fixture for each test, so a test may change an object or load an atlas
// without touching the next. The atlas and sunk are declared before the batch because the batch
// uses them and must be destroyed first.
class ShapeBatchTest : public ::testing::Test {
 protected:
  fixture::World world{{{"S", kScene}}};
  std::unique_ptr<plat::Engine> engine = world.engine();
  plat::Fonts atlas;
  std::vector<std::vector<Batch::Vertex>> sunk;
  // Flushed vertices are copied into sunk, one entry for each call of the sink, so a test can
  // count the flushes and see what each carried.
  Batch batch{atlas, [this](const std::vector<Batch::Vertex>& v) { sunk.push_back(v); }};

  void SetUp() override {
    engine->refreshLayout();
    // The letterbox is fitted from the scene's screen size, so the layout is refreshed first.
    // Fitting 400 x 400 units into 800 x 800 pixels puts the world's origin at pixel (400, 400).
    batch.begin(plat::Letterbox::fit(engine->scene()->screenSize, 800, 800));
  }
  plat::Object& object(const std::string& id) {
    plat::Object* o = engine->scene()->findById(id);
    EXPECT_NE(o, nullptr) << id;
    return *o;
  }
  // Returns every quad still pending, not just those of this object. A test that draws a second
  // object must flush in between, or the first one's quads come back in front.
  std::vector<Drawn> draw(const std::string& id) {
    batch.object(*engine, *engine->scene(), object(id));
    std::vector<Drawn> out;
    const auto& v = batch.pending();
    EXPECT_EQ(v.size() % 4, 0u);
    for (size_t q = 0; q + 3 < v.size(); q += 4) {
      // The braces zero the centre, which the loop below adds to.
      Drawn d{};
      for (size_t k = 0; k < 4; ++k) {
        // Averaging the corners cancels the anti-aliasing margin, which reaches equally far on
        // opposite sides.
        d.centre.x += v[q + k].x / 4;
        d.centre.y += v[q + k].y / 4;
      }
      // The first corner's values are taken for the whole quad.
      d.hw = v[q].hw;
      d.hh = v[q].hh;
      d.r = v[q].r;
      d.kind = int(v[q].kind);
      std::copy(v[q].fill, v[q].fill + 4, d.fill);
      out.push_back(d);
    }
    return out;
  }
};

TEST_F(ShapeBatchTest, ShapesArePlacedAndSizedInPixels) {
  const auto rect = draw("rect");
  ASSERT_EQ(rect.size(), 1u);
  EXPECT_NEAR(rect[0].centre.x, 400, 1e-3);
  EXPECT_NEAR(rect[0].centre.y, 400, 1e-3);
  // 100 x 50 units is 200 x 100 pixels, so the halves are 100 and 50.
  EXPECT_FLOAT_EQ(rect[0].hw, 100);
  EXPECT_FLOAT_EQ(rect[0].hh, 50);
  EXPECT_EQ(rect[0].kind, Batch::kBox);
  EXPECT_EQ(
      (std::array<int, 4>{rect[0].fill[0], rect[0].fill[1], rect[0].fill[2], rect[0].fill[3]}),
      (std::array<int, 4>{255, 0, 0, 255}));
  // The quad reaches past the shape by the anti-aliasing margin, no more.
  const auto& v = batch.pending();
  // The margin is 1.5 pixels a side: 100 + 1.5 across and 50 + 1.5 down.
  EXPECT_NEAR(std::abs(v[0].x - 400), 101.5f, 1e-3);
  EXPECT_NEAR(std::abs(v[0].y - 400), 51.5f, 1e-3);
  EXPECT_EQ(batch.quads(), 1);
}

TEST_F(ShapeBatchTest, ADieGetsItsPipsAndATokenItsMark) {
  const auto die = draw("die");  // a box, then three pips on a diagonal
  ASSERT_EQ(die.size(), 4u);
  EXPECT_EQ(die[0].kind, Batch::kBox);
  const plat::Vec2 c = die[0].centre;
  // World (100, 100) lands at pixel (400 + 200, 400 - 200) = (600, 200).
  EXPECT_GT(c.x, 400);
  EXPECT_LT(c.y, 400) << "world y points up the screen";
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(die[i].kind, Batch::kCircle);
    EXPECT_EQ(die[i].fill[0], 0) << "pips take textColour";
  }
  EXPECT_NEAR(die[2].centre.x, c.x, 1e-3);  // the middle pip
  EXPECT_NEAR(die[2].centre.y, c.y, 1e-3);
  // Top right to bottom left, as a die shows three.
  EXPECT_GT(die[1].centre.x, c.x);
  EXPECT_LT(die[1].centre.y, c.y);
  // The outer pips lie at equal distances on opposite sides of the centre.
  EXPECT_NEAR(die[1].centre.x - c.x, c.x - die[3].centre.x, 1e-3);
  EXPECT_NEAR(die[1].centre.y - c.y, c.y - die[3].centre.y, 1e-3);
  // Empties the pending vertices so that token[0] below is the token's own circle and not the
  // die's box.
  batch.flush();

  const auto token = draw("token");  // a circle of the smaller side, then the cross's two bars
  ASSERT_EQ(token.size(), 3u);
  EXPECT_EQ(token[0].kind, Batch::kCircle);
  // The smaller side is 40 units, or 80 pixels, so both halves are 40 although the object is 80
  // units tall.
  EXPECT_FLOAT_EQ(token[0].hw, 40);
  EXPECT_FLOAT_EQ(token[0].hh, 40);
  EXPECT_EQ(token[1].kind, Batch::kBox);
  EXPECT_EQ(token[2].kind, Batch::kBox);
  EXPECT_EQ(token[1].fill[0], 25) << "dark marks on a light fill";
}

TEST_F(ShapeBatchTest, ARingWithoutAThicknessGetsAFifthOfItsRadius) {
  const auto ring = draw("ring");
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_EQ(ring[0].kind, Batch::kRing);
  // For a ring, r carries the thickness in pixels: the radius is 25 units, or 50 pixels, and a
  // fifth of that is 10.
  EXPECT_FLOAT_EQ(ring[0].r, 50 * 0.2f);
}

TEST_F(ShapeBatchTest, ADimmedObjectIsDrawnGreyed) {
  object("faded").dimmed = true;
  const auto d = draw("faded");
  ASSERT_EQ(d.size(), 1u);
  // The pure red fill loses red and gains green, moving towards grey, while alpha stays full.
  EXPECT_LT(d[0].fill[0], 255);
  EXPECT_GT(d[0].fill[1], 0);
  EXPECT_EQ(d[0].fill[3], 255);
}

TEST_F(ShapeBatchTest, TextNeedsAnAtlasAndIsCentred) {
  EXPECT_TRUE(draw("word").empty()) << "no atlas: no glyphs, and no crash";
  std::string error;
  // The batch was built with this atlas while it was empty; fonts added later are seen by the next
  // draw.
  ASSERT_TRUE(atlas.addFile(CROSSBOARD_ASSETS_DIR "/fonts/base.atlas", error)) << error;
  const auto glyphs = draw("word");
  ASSERT_EQ(glyphs.size(), 2u);
  for (const auto& g : glyphs) EXPECT_EQ(g.kind, Batch::kText);
  EXPECT_LT(glyphs[0].centre.x, 400);
  EXPECT_GT(glyphs[1].centre.x, 400);
  EXPECT_NEAR(glyphs[0].centre.y, 400, 20);
}

TEST_F(ShapeBatchTest, RunsOfTextTakeTheirOwnColoursAndWrappingKeepsThem) {
  std::string error;
  ASSERT_TRUE(atlas.addFile(CROSSBOARD_ASSETS_DIR "/fonts/base.atlas", error)) << error;
  plat::Object& word = object("word");
  word.size = {50, 60};  // room for two lines, not for the two words on one
  word.visual.text = "AB CD";
  // Spans are half-open ranges of the text: 0 to 1 is A and 3 to 4 is C. B and D lie in no span
  // and keep the white textColour.
  word.visual.spans = {{0, 1, {0, 255, 0, 255}, plat::Mark::None},
                       {3, 4, {0, 0, 255, 255}, plat::Mark::None}};
  const auto glyphs = draw("word");
  // Five characters give four quads, since the space draws none.
  ASSERT_EQ(glyphs.size(), 4u);
  const uint8_t want[4][3] = {{0, 255, 0}, {255, 255, 255}, {0, 0, 255}, {255, 255, 255}};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ((std::array{glyphs[i].fill[0], glyphs[i].fill[1], glyphs[i].fill[2]}),
              (std::array{want[i][0], want[i][1], want[i][2]}))
        << "glyph " << i;
  EXPECT_LT(glyphs[0].centre.y, glyphs[2].centre.y) << "C starts the second line";
  const Batch::TextLayout t = batch.textLayout(*engine, *engine->scene(), word);
  ASSERT_EQ(t.lines.size(), 2u);
  // The second line runs from 3 to 5, so the space at the break is not part of it.
  EXPECT_EQ(word.visual.text.substr(t.lines[1].begin, t.lines[1].end - t.lines[1].begin), "CD");
  EXPECT_LE(t.box.x1 - t.box.x0, 100.5f) << "within the box, two pixels a unit";
}

TEST_F(ShapeBatchTest, AFullScreenHitAreaIsABackdrop) {
  const plat::Vec2 screen = engine->scene()->screenSize;
  EXPECT_TRUE(Batch::backdrop(*engine, object("backdrop"), screen));
  EXPECT_FALSE(Batch::backdrop(*engine, object("rect"), screen));
}

TEST_F(ShapeBatchTest, AFullBatchGoesToTheSinkBeforeItOverflowsItsIndices) {
  // The loop runs kMaxQuads + 1 times at one quad each, so the last rectangle finds the batch full
  // and sends it to the sink, then waits alone as four vertices.
  for (int i = 0; i <= Batch::kMaxQuads; ++i)
    batch.object(*engine, *engine->scene(), object("rect"));
  ASSERT_EQ(sunk.size(), 1u);
  EXPECT_EQ(sunk[0].size(), size_t(Batch::kMaxQuads) * 4);
  EXPECT_EQ(batch.pending().size(), 4u);
  batch.flush();
  ASSERT_EQ(sunk.size(), 2u);
  EXPECT_TRUE(batch.pending().empty());
  batch.flush();
  EXPECT_EQ(sunk.size(), 2u) << "an empty batch is not drawn";
  // The count runs on across flushes, unlike the pending vertices.
  EXPECT_EQ(batch.quads(), Batch::kMaxQuads + 1);
}

// Each mark a scene file names is drawn as its own symbol inside the token, and no name none.
TEST(ShapeBatchMarks, EachMarkNameDrawsItsSymbol) {
  const struct {
    const char* mark;
    std::vector<int> kinds;  // after the token's circle
  } rows[] = {
      {"dot", {Batch::kCircle}},
      {"ring", {Batch::kRing}},
      {"bar", {Batch::kBox}},
      {"cross", {Batch::kBox, Batch::kBox}},
      {"", {}},
  };
  for (const auto& row : rows) {
    // The mark is spliced into the scene's text, so each row needs its own world and engine.
    fixture::World world{{{"S", fixture::scene("S", std::string(R"(
  {"id": "token", "position": [0, 0], "size": [40, 40], "visual": {"shape": "circle", "colour": "#ffffff", "mark": ")") +
                                                        row.mark + R"("}})")}}};
    std::unique_ptr<plat::Engine> engine = world.engine();
    engine->refreshLayout();
    plat::Fonts atlas;
    Batch batch{atlas, [](const std::vector<Batch::Vertex>&) {}};
    batch.begin(plat::Letterbox::fit(engine->scene()->screenSize, 800, 800));
    batch.object(*engine, *engine->scene(), *engine->scene()->findById("token"));
    std::vector<int> kinds;
    // Starts at the fifth vertex to skip the token's circle. With no mark only four vertices are
    // pending, so the loop never runs and kinds stays empty.
    for (size_t q = 4; q + 3 < batch.pending().size(); q += 4)
      kinds.push_back(int(batch.pending()[q].kind));
    EXPECT_EQ(kinds, row.kinds) << '"' << row.mark << '"';
  }
}

}  // namespace
