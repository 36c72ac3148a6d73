// A whole four-player match in each language on the smallest phone, played through the controls a
// screen reader offers: at every step the shape batch draws no glyph its language's atlases (and
// shaper) lack, and the status line fits its box at no less than its floor.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <optional>
#include <string>

#include "app/driver/screen_text.h"
#include "app/driver/toolkit.h"
#include "app/languages.h"
#include "platform/backend/font_atlas.h"
#include "platform/backend/shape_batch.h"
#include "platform/backend/text_shaper.h"
#include "platform/engine.h"

namespace {

const std::string kFonts = std::string(CROSSBOARD_ASSETS_DIR) + "/fonts/";

// What the window loads for a language: the built-in atlas, the language's own, the shaped
// languages' names, its shaper.
void loadFonts(plat::Fonts& fonts, const std::string& language) {
  std::string error;
  ASSERT_TRUE(fonts.addFile(kFonts + "base.atlas", error)) << error;
  struct stat st {};
  if (::stat((kFonts + language + ".atlas").c_str(), &st) == 0) {
    ASSERT_TRUE(fonts.addFile(kFonts + language + ".atlas", error)) << error;
  }
  ASSERT_TRUE(fonts.addFile(std::string(CROSSBOARD_ASSETS_DIR "/") + plat::kNamesAtlas, error))
      << error;
  ASSERT_TRUE(plat::useShaping(fonts, kFonts, language, error)) << error;
}

TEST(MissingGlyphs, AWholeMatchInEveryLanguageDrawsEveryGlyph) {
  for (const app::Language& language : app::availableLanguages(CROSSBOARD_ASSETS_DIR)) {
    plat::Fonts fonts;
    loadFonts(fonts, language.code);
    plat::EngineConfig cfg;
    cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
    cfg.seed = 5;
    driver::GameEngine game(cfg);
    plat::Engine& engine = *game;
    std::string error;
    ASSERT_TRUE(app::startLanguage(engine, language.code, false, error)) << error;
    engine.setViewport({360, 640});
    engine.start();
    ASSERT_EQ(engine.tapButton("four_player"), plat::Engine::TapResult::Delivered);
    engine.advance(2);
    int steps = 0;
    bool over = false, missed = false;
    while (!over && steps < 3000) {
      ++steps;
      const int missing = plat::missingGlyphs(engine, fonts);
      EXPECT_EQ(missing, 0) << language.code << ", step " << steps
                            << ", status: " << engine.scene()->findById("statusText")->visual.text;
      if ((missed = missing > 0)) break;
      // The pseudo-language runs a third longer than any language: it may go below the floor.
      const plat::Object& status = *engine.scene()->findById("statusText");
      if (language.code != "en-XA" && !status.visual.text.empty()) {
        engine.refreshLayout();
        plat::ShapeBatch batch(fonts);
        const plat::Vec2 screen = engine.scene()->screenSize;
        batch.begin(plat::Letterbox::fit(screen, int(screen.x), int(screen.y)));
        EXPECT_TRUE(batch.textLayout(engine, *engine.scene(), status).fits)
            << language.code << ": \"" << status.visual.text << "\" does not fit at 360x640";
      }
      const app::ScreenText s = app::describeScreen(engine);
      over = s.dialog;
      auto next = std::find_if(s.controls.begin(), s.controls.end(),
                               [](const app::Control& c) { return c.pressable && c.turn; });
      const plat::Object* o =
          next == s.controls.end() ? nullptr : engine.scene()->findById(next->id);
      const auto at = o ? app::reachPoint(engine, *o) : std::nullopt;
      if (at) engine.tapAt(at->x, at->y);
      engine.advance(at ? 40 : 5);
    }
    if (missed) continue;
    EXPECT_TRUE(over) << language.code << ": the match reached its end";
    EXPECT_EQ(plat::missingGlyphs(engine, fonts), 0) << language.code << ": the end screen";
  }
}

}  // namespace
