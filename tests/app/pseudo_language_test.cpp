// A whole match in the pseudo-language: every text the screen draws, every control's name and
// every live-region sentence comes from the catalogue (each carries its brackets), so no word
// escapes translation.
#include <gtest/gtest.h>

#include <string>

#include "app/driver/screen_text.h"
#include "app/driver/toolkit.h"
#include "app/languages.h"
#include "platform/engine.h"

namespace {

// Each language is listed by its own name, in no one language.
bool languageName(const std::string& text) {
  for (const app::Language& l : app::availableLanguages(CROSSBOARD_ASSETS_DIR))
    if (l.name == text) return true;
  return false;
}

// True when every line of the text is a bracketed pseudo-text or holds no letter at all
// (numbers, the game's name); a sentence built of several messages keeps at least one bracket.
bool translated(const std::string& text) {
  bool letters = false;
  for (char ch : text) letters = letters || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
  if (!letters || text == "Crossboard" || languageName(text)) return true;
  return text.find('[') != std::string::npos && text.find(']') != std::string::npos;
}

void expectAllTranslated(plat::Engine& engine, const std::string& when) {
  for (const plat::Object& o : engine.scene()->objects())
    if (o.shown() && !o.visual.text.empty()) {
      EXPECT_TRUE(translated(o.visual.text))
          << when << ": " << o.id() << " draws " << o.visual.text;
    }
  const app::ScreenText s = app::describeScreen(engine);
  EXPECT_TRUE(translated(s.status)) << when << ": the live region says " << s.status;
  for (const app::Control& c : s.controls) {
    EXPECT_TRUE(translated(c.label)) << when << ": control " << c.id << " is named " << c.label;
    if (c.says) {
      EXPECT_TRUE(translated(*c.says)) << when << ": " << c.id << " says " << *c.says;
    }
  }
}

TEST(PseudoLanguage, AWholeFourPlayerMatchDrawsAndSaysOnlyCatalogueWords) {
  plat::EngineConfig cfg;
  cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
  cfg.seed = 11;
  app::answerLanguageRequests(cfg);
  driver::GameEngine game(cfg);
  plat::Engine& engine = *game;
  std::string error;
  ASSERT_TRUE(app::startLanguage(engine, "en-XA", false, error)) << error;
  engine.start();
  expectAllTranslated(engine, "the menu");
  for (const char* screen : {"showRules", "closeRules", "showLanguages", "closeLanguages"}) {
    ASSERT_EQ(engine.tapButton(screen), plat::Engine::TapResult::Delivered) << screen;
    engine.advance(2);
    expectAllTranslated(engine, screen);
  }
  ASSERT_EQ(engine.tapButton("four_player"), plat::Engine::TapResult::Delivered);
  engine.advance(2);
  // Each turn through the controls a screen reader offers, pressed where a tap lands.
  bool over = false;
  for (int turn = 0; turn < 3000 && !over; ++turn) {
    expectAllTranslated(engine, "turn " + std::to_string(turn));
    if (::testing::Test::HasFailure()) return;
    const app::ScreenText s = app::describeScreen(engine);
    over = s.dialog;
    const app::Control* press = nullptr;
    for (const app::Control& c : s.controls)
      if (c.pressable && c.turn && !press) press = &c;
    if (!press) {
      engine.advance(5);
      continue;
    }
    const plat::Object* o = nullptr;
    for (const plat::Object& obj : engine.scene()->objects())
      if (obj.id() == press->id) o = &obj;
    ASSERT_TRUE(o);
    const auto at = app::reachPoint(engine, *o);
    ASSERT_TRUE(at) << press->id;
    engine.tapAt(at->x, at->y);
    engine.advance(40);
  }
  EXPECT_TRUE(over) << "the match reached its end";
  expectAllTranslated(engine, "the game-completed screen");
}

}  // namespace
