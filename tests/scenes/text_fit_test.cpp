// Every screen's texts in every language, at phones and tablets in both orientations, measured
// with the layout's own metrics: each drawn whole inside its box and on the screen, at no less
// than its size floor, with no glyph its language's atlases lack. (The lines the status line
// says are the catalogue's own fit test's.)
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/driver/script.h"
#include "app/driver/toolkit.h"
#include "app/languages.h"
#include "platform/backend/font_atlas.h"
#include "platform/backend/shape_batch.h"
#include "platform/backend/text_shaper.h"
#include "platform/engine.h"
#include "scenes/support/language_fonts.h"

namespace {

// The screens a player reads, each reached as a script would.
const struct {
  const char* name;
  const char* lines;
} kScreens[] = {
    {"menu", ""},
    {"how to play", "press showRules\nsettle"},
    {"languages", "press showLanguages\nsettle"},
    {"board", "press four_player\nwait 0.3"},
};

TEST(TextFit, EveryScreenInEveryLanguageFitsEveryScreenSize) {
  const std::vector<app::Language> languages = app::availableLanguages(CROSSBOARD_ASSETS_DIR);
  ASSERT_GT(languages.size(), 1u);
  std::vector<std::string> faults;
  for (const app::Language& language : languages) {
    const plat::Fonts fonts = scenetest::fontsFor(language.code);
    const bool pseudo = language.code == "en-XA";
    for (const scenetest::FitSize& v : scenetest::kFitSizes)
      for (const auto& screen : kScreens) {
        plat::EngineConfig cfg;
        cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
        cfg.seed = 7;
        driver::GameEngine game(cfg);
        plat::Engine& e = game.engine();
        e.start();
        std::ostringstream out, err;
        driver::ScriptRunner runner(e, out, err, driver::ScriptHooks{});
        std::istringstream in("language " + language.code + "\nviewport " +
                              std::to_string(int(v.w)) + " " + std::to_string(int(v.h)) + "\n" +
                              screen.lines);
        for (std::string l; std::getline(in, l);) {
          std::string error;
          ASSERT_TRUE(l.empty() || runner.runLine(l, error)) << l << ": " << error;
        }
        e.refreshLayout();
        const plat::Scene& sc = *e.scene();
        plat::ShapeBatch batch(fonts);
        batch.begin(
            plat::Letterbox::fit(sc.screenSize, int(sc.screenSize.x), int(sc.screenSize.y)));
        const std::string where = language.code + ", " + screen.name + ", " + v.name + ": ";
        for (const auto& o : sc.objects()) {
          if (!o.drawn() || o.visual.text.empty() || !(o.visual.fontSize > 0)) continue;
          const plat::TextLayout t = batch.textLayout(e, sc, o);
          const int missingBefore = batch.missingGlyphs();
          batch.object(e, sc, o);
          const plat::Rect& b = t.box;
          const bool onScreen = b.x0 >= -0.5f && b.y0 >= -0.5f && b.x1 <= sc.screenSize.x + 0.5f &&
                                b.y1 <= sc.screenSize.y + 0.5f;
          const plat::Vec2 c = e.screenOf(o), size = e.drawnSize(o);
          const bool inBox = b.x0 >= c.x - size.x / 2 - 0.5f && b.x1 <= c.x + size.x / 2 + 0.5f;
          std::string why;
          if (!inBox) why += " runs out of its box";
          // Measured apart from the layout's own verdict: no smaller than its floor, unless it
          // was set smaller.
          const float css = batch.cssPixel(e, sc);
          const float floorCss = o.visual.fontFloor > 0 ? o.visual.fontFloor : 16;
          const float nominalCss = o.visual.fontSize * sc.mappingOf(o).ts / css;
          if (!pseudo && t.size / css < std::min(floorCss, nominalCss) - 0.01f)
            why += " is drawn at " + std::to_string(t.size / css) + " CSS px";
          // The pseudo-language runs a third longer than any language: it may go below the floor.
          if (!t.fits && !pseudo)
            why += " does not fit its box at its floor (" +
                   std::to_string(t.size / batch.cssPixel(e, sc)) + " CSS px)";
          if (!onScreen) why += " leaves the screen";
          if (batch.missingGlyphs() > missingBefore) why += " has glyphs no atlas holds";
          if (!why.empty()) faults.push_back(where + o.id() + " \"" + o.visual.text + "\"" + why);
        }
      }
  }
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " texts:\n" << all;
}

}  // namespace
