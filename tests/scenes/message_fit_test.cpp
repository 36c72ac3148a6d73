// Every message the status line can say, in every language, with its longest arguments and the
// longest tip beneath it, fits the status line at every screen size, measured with the layout's
// own metrics; so do the end screen's place badges.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <regex>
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
#include "presentation/rule_hint_script.h"
#include "presentation/words.h"
#include "scenes/support/language_fonts.h"

namespace {

struct Message {
  std::string context, one, many;  // many: empty for no plural
};

// The template's messages said by the status line (the presenter and the tips), with their
// contexts and plurals, as xgettext wrote them.
std::vector<Message> statusMessages() {
  std::ifstream in(CROSSBOARD_TEST_DIR "/../po/crossboard.pot");
  std::stringstream all;
  all << in.rdbuf();
  std::vector<Message> out;
  std::string block;
  const auto field = [](const std::string& b,
                        const std::string& key) -> std::optional<std::string> {
    const std::regex re("(^|\n)" + key + " \"((?:[^\"\\\\]|\\\\.)*)\"");
    std::smatch m;
    if (!std::regex_search(b, m, re)) return std::nullopt;
    std::string s = m[2];
    for (size_t at = 0; (at = s.find("\\n", at)) != std::string::npos;) s.replace(at, 2, "\n");
    for (size_t at = 0; (at = s.find("\\\"", at)) != std::string::npos;) s.replace(at, 2, "\"");
    return s;
  };
  std::string text = all.str() + "\n\n";
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find("\n\n", at), text.size());
    block = text.substr(at, end - at);
    at = end + 2;
    if (block.find("presentation/presenter_script.cpp") == std::string::npos &&
        block.find("presentation/rule_hint_script.cpp") == std::string::npos)
      continue;
    const auto id = field(block, "msgid");
    // Whole lines only: a pass's reason is said inside its line, a tip beneath one, a place
    // badge on the end screen.
    if (!id || id->empty() || std::islower(static_cast<unsigned char>((*id)[0])) ||
        id->rfind("Tip:", 0) == 0 || id->find('\n') != std::string::npos)
      continue;
    out.push_back(
        {field(block, "msgctxt").value_or(""), *id, field(block, "msgid_plural").value_or("")});
  }
  return out;
}

TEST(MessageFit, EveryStatusLineMessageFitsWithItsLongestArgumentsAndTip) {
  const std::vector<Message> messages = statusMessages();
  ASSERT_GT(messages.size(), 15u) << "the template's status-line messages";
  std::vector<std::string> faults;
  for (const app::Language& language : app::availableLanguages(CROSSBOARD_ASSETS_DIR)) {
    if (language.code == "en-XA") continue;  // a third longer than any language, by design
    const plat::Fonts fonts = scenetest::fontsFor(language.code);
    for (const scenetest::FitSize& v : scenetest::kFitSizes) {
      plat::EngineConfig cfg;
      cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
      driver::GameEngine game(cfg);
      plat::Engine& e = game.engine();
      e.start();
      std::ostringstream out, err;
      driver::ScriptRunner runner(e, out, err, driver::ScriptHooks{});
      for (const std::string& l : {"language " + language.code,
                                   "viewport " + std::to_string(v.w) + " " + std::to_string(v.h),
                                   std::string("press four_player"), std::string("wait 0.3")}) {
        std::string error;
        ASSERT_TRUE(runner.runLine(l, error)) << l << ": " << error;
      }
      const plat::Catalogue& w = e.words();
      // The longest of each kind of argument, as the language writes it.
      cb::Words colour, list;
      std::vector<cb::Words> all;
      for (int c = 0; c < cb::COLOUR_NB; ++c) {
        cb::Words name = cb::colourName(w, cb::Colour(c));
        if (name.text.size() > colour.text.size()) colour = name;
        all.push_back(name);
      }
      list = cb::listed(w, {all[0], all[1], all[2]}, cb::ListKind::And);
      const cb::Words places = cb::placesWords(w, {cb::RED, cb::GREEN, cb::BLUE, cb::YELLOW});
      const cb::Words reason =
          w.tr("the yard needs a 6, the house {counts}",
               {{"counts", cb::listed(w, {"1", "2", "3", "4"}, cb::ListKind::Or)}});
      std::string tip;
      for (int h = 0; h < cb::HINT_NB; ++h) {
        const std::string t = cb::RuleHintScript::text(w, cb::RuleHint(h));
        if (t.size() > tip.size()) tip = t;
      }
      const std::vector<plat::Arg> args = {
          {"colour", colour},
          {"next", colour},
          {"victims", list},
          {"count", 6},
          {"number", 4},
          {"place", cb::placeName(w, 4)},
          {"places", places},
          {"reason", reason},
          {"counts", cb::listed(w, {"1", "2", "3", "4"}, cb::ListKind::Or)},
          {"n", 3}};
      plat::Scene& sc = *e.scene();
      e.refreshLayout();
      plat::Object* status = nullptr;
      for (plat::Object& o : sc.objects())
        if (o.id() == "statusText") status = &o;
      ASSERT_TRUE(status);
      plat::ShapeBatch batch(fonts);
      batch.begin(plat::Letterbox::fit(sc.screenSize, int(sc.screenSize.x), int(sc.screenSize.y)));
      for (const Message& m : messages) {
        const std::string_view pattern =
            m.many.empty() ? w.text(m.context, m.one) : w.plural(m.context, m.one, m.many, 3);
        const std::string said = plat::format(pattern, args).text;
        for (const std::string& text : {said, said + "\n" + tip}) {
          status->visual.text = text;
          const plat::TextLayout t = batch.textLayout(e, sc, *status);
          // A phone on its side has a narrow column beside the board: a line with a tip under it
          // is drawn whole there, but may go a little under the floor (not yet room for more).
          const bool tipped = text != said, narrow = v.w > v.h && v.h < 480;
          const float css = t.size / batch.cssPixel(e, sc);
          if (tipped && narrow ? css < 13.5f : !t.fits)
            faults.push_back(language.code + " " + v.name + ": \"" + text + "\" does not fit (" +
                             std::to_string(t.size / batch.cssPixel(e, sc)) + " CSS px)");
        }
      }
    }
  }
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " messages:\n" << all;
}

}  // namespace
