// The browser entry: the game on the page's canvas, the screen in words for the page's
// accessible controls, and the calls the browser test makes from JS (the driver's dump, a die
// value to queue).
#include <emscripten.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/driver/board.h"
#include "app/driver/dump.h"
#include "app/driver/key_bindings.h"
#include "app/driver/screen_text.h"
#include "app/driver/toolkit.h"
#include "app/languages.h"
#include "app/sound_recipe.h"
#include "app/web/embedded_files.h"
#include "match/match_view.h"
#include "platform/backend/font_atlas.h"
#include "platform/backend/web_audio.h"
#include "platform/backend/web_page.h"
#include "platform/engine.h"
#include "platform/field_table.h"
#include "platform/file_read.h"
#include "tokens/names.h"

namespace {

// The page's own JS (index.html) shows the board or a message a player can read.
EM_JS(void, pageShown, (), {
  if (Module.onFirstFrame) Module.onFirstFrame();
});
EM_JS(void, pageFailed, (const char* why), {
  if (Module.onFatal) Module.onFatal(UTF8ToString(why));
});

// The page's controls and live region (index.html) follow the screen.
EM_JS(void, pageScreen, (const char* json, double scale, double offsetX, double offsetY), {
  if (Module.onScreen) Module.onScreen(JSON.parse(UTF8ToString(json)), scale, offsetX, offsetY);
});
EM_JS(void, pageBuzz, (const char* what), {
  if (Module.onBuzz) Module.onBuzz(UTF8ToString(what));
});
// The page keeps the screen awake while a match is on: from the board's start to its end.
EM_JS(void, pageMatch, (int on),
      { window.dispatchEvent(new CustomEvent('crossboard:match', {detail : {on : !!on}})); });

// The languages the page asks for, best first: ?lang=CODE, then the browser's
// navigator.languages (index.html hands them over through crossboard_wanted).
EM_JS(void, pageAskLanguages, (), {
  if (Module.wantedLanguages)
    Module.ccall("crossboard_wanted", null, ["string"], [Module.wantedLanguages()]);
});
// A language's catalogue, fetched from the page's folder (lang/CODE.mo) only when it is chosen;
// the page reads its own words from it too. Arrives through crossboard_words_arrived.
EM_JS(void, pageFetchWords, (const char* code), {
  fetch("lang/" + encodeURIComponent(UTF8ToString(code)) + ".mo")
      .then(function(r) { return r.ok ? r.arrayBuffer() : Promise.reject(r.status); })
      .then(
          function(buffer) {
            if (Module.onWords) Module.onWords(buffer);
            var bytes = new Uint8Array(buffer);
            var at = _malloc(bytes.length);
            HEAPU8.set(bytes, at);
            _crossboard_words_arrived(at, bytes.length);
            _free(at);
          },
          function() { _crossboard_words_arrived(0, -1); });
});
// <html lang> and dir follow the language, so screen readers speak with its voice.
// The files it came from travel too, so that the service worker keeps them for offline play.
EM_JS(void, pageLanguage, (const char* code, const char* atlas), {
  var files = [];
  if (UTF8ToString(code) != "en") files.push("lang/" + UTF8ToString(code) + ".mo");
  if (UTF8ToString(atlas)) files.push(UTF8ToString(atlas));
  if (Module.onLanguage) Module.onLanguage(UTF8ToString(code), files);
});

// The game's log lines reach the console only when the address asks for them (?log, ?log=1;
// not ?log=0, false, off or no).
EM_JS(int, pageWantsLog, (), {
  try {
    var query = new URLSearchParams(location.search);
    if (!query.has("log")) return 0;
    return [ "0", "false", "off", "no" ].indexOf(query.get("log").toLowerCase()) < 0 ? 1 : 0;
  } catch (e) {
    return 0;
  }
});

void fail(const std::string& why) {
  std::fprintf(stderr, "crossboard: %s\n", why.c_str());
  pageFailed(why.c_str());
}

// The page lives until the tab closes; main returns long before that.
struct Game {
  plat::WebAudio audio;
  std::vector<std::string> wanted;  // the languages the page asked for
  std::string fetching;             // the language whose catalogue is on its way
  bool started = false;             // the page runs
  std::unique_ptr<driver::GameEngine> owner;
  plat::Engine* engine = nullptr;  // the owner's, once it is made
  plat::PageOptions page;
  std::string dump;
  std::string screen;  // what the page was last told
  plat::PageView view;
  app::BuzzWatch buzz;
  int matchOn = -1;  // what the page was last told
};
Game* game = nullptr;

void tellMatch() {
  const plat::Scene* scene = game->engine->scene();
  const cb::GameScript* match = scene ? driver::findGameScript(*scene) : nullptr;
  const int on = match && !cb::MatchView(*match).over();
  if (on == game->matchOn) return;
  game->matchOn = on;
  pageMatch(on);
}

void screenChanged(const plat::PageView& view) {
  tellMatch();
  switch (game->buzz.update(*game->engine)) {
    case app::BuzzWatch::Buzz::Capture:
      pageBuzz("capture");
      break;
    case app::BuzzWatch::Buzz::Win:
      pageBuzz("win");
      break;
    case app::BuzzWatch::Buzz::None:
      break;
  }
  std::string json = app::screenTextJson(app::describeScreen(*game->engine));
  if (json == game->screen && view.scale == game->view.scale &&
      view.offsetX == game->view.offsetX && view.offsetY == game->view.offsetY)
    return;
  game->screen = std::move(json);
  game->view = view;
  pageScreen(game->screen.c_str(), view.scale, view.offsetX, view.offsetY);
}

// Buttons a page cannot honour: a tab is closed by its browser, not by the game. Hidden, so the
// menu never offers a choice that looks dead.
constexpr const char* kNotOnThePage[] = {"quit"};

void hideWhatThePageCannotDo(plat::Engine& engine) {
  for (auto& o : engine.scene()->objects())
    for (const char* op : kNotOnThePage)
      if (o.button && o.button->operation == op) o.setActive(false);
}

}  // namespace

void wordsArrived(const uint8_t* data, int size);

extern "C" {

// The page's wish list of languages, comma-separated.
EMSCRIPTEN_KEEPALIVE void crossboard_wanted(const char* list) {
  if (!game || !list) return;
  const std::string l = list;
  for (size_t at = 0; at < l.size();) {
    const size_t comma = std::min(l.find(',', at), l.size());
    if (comma > at) game->wanted.push_back(l.substr(at, comma - at));
    at = comma + 1;
  }
}

EMSCRIPTEN_KEEPALIVE void crossboard_words_arrived(const uint8_t* data, int size) {
  wordsArrived(data, size);
}

// The driver's dump (events since the previous dump), as a JSON string the page may read.
EMSCRIPTEN_KEEPALIVE const char* crossboard_dump() {
  if (!game || !game->engine) return "{}";
  // As of now: with no frame running while the board is still, game time catches up here.
  plat::callFromPage([] { game->dump = driver::dumpState(*game->engine); });
  return game->dump.c_str();
}

// Queues a die value, drawn before the generator; false for a value outside 1 to 6.
EMSCRIPTEN_KEEPALIVE int crossboard_force_dice(int value) {
  if (!game || !game->engine || !cb::isDieValue(value)) return 0;
  plat::callFromPage([value] { game->engine->forcedDraws().values.push_back(value); });
  return 1;
}

// Puts a token where a step counter leaves it, as the driver's `place` does (the browser test
// starts from a late position with it); false, the reason on the console, when it cannot.
EMSCRIPTEN_KEEPALIVE int crossboard_place(const char* token, int steps) {
  if (!game || !game->engine || !game->engine->scene() || !token) return 0;
  std::string error;
  bool placed = false;
  plat::callFromPage(
      [&] { placed = driver::placeToken(*game->engine->scene(), token, steps, error); });
  if (!placed) std::fprintf(stderr, "crossboard: %s\n", error.c_str());
  return placed ? 1 : 0;
}

// Sets a whole-number field by its name, as the driver's `set` does; false, the reason on the
// console, for an unknown field or one of another kind.
EMSCRIPTEN_KEEPALIVE int crossboard_set_whole(const char* field, int value) {
  if (!game || !game->engine || !game->engine->scene() || !field) return 0;
  bool set = false;
  plat::callFromPage([&] {
    for (plat::FieldSlot& slot :
         plat::collectFields(game->engine->scene(), game->engine->registry()))
      if (slot.name == field) {
        if (int32_t* const* p = std::get_if<int32_t*>(&slot.ptr)) {
          **p = value;
          game->engine->markDirty();
          set = true;
        }
        break;
      }
  });
  if (!set) std::fprintf(stderr, "crossboard: no whole-number field %s on this screen\n", field);
  return set ? 1 : 0;
}

// A press of the page's control for this object: a tap where it reaches the object, through the
// same hit test and gate as a finger's. False when nothing there takes it now.
EMSCRIPTEN_KEEPALIVE int crossboard_activate(const char* id) {
  if (!game || !game->engine || !game->engine->scene() || !id) return 0;
  const plat::Object* o = game->engine->scene()->findById(id);
  if (!o) return 0;
  const auto at = app::reachPoint(*game->engine, *o);
  if (!at) return 0;
  const auto result = plat::tapPage(at->x, at->y);
  return result && *result == plat::Engine::TapResult::Delivered;
}

// "locked" until the first tap, "resting" while quiet or muted, else the Web Audio context's state
// ("running" once it plays).
EMSCRIPTEN_KEEPALIVE const char* crossboard_audio_state() {
  static std::string state;
  state = game ? game->audio.state() : "locked";
  return state.c_str();
}

// The browser's Back during a match (the page keeps a history entry for it): what the Back key
// reaches, as Esc would, but leaving where a dialog asks. 1 when it reached a button.
EMSCRIPTEN_KEEPALIVE int crossboard_back() {
  if (!game || !game->engine) return 0;
  bool reached = false;
  plat::callFromPage([&] { reached = !app::pressKey(*game->engine, app::kKeyBack).empty(); });
  return reached ? 1 : 0;
}

// The gain of the page's audio output node (0 while the sound switch is off); -1 before audio.
EMSCRIPTEN_KEEPALIVE double crossboard_audio_gain() { return game ? game->audio.gain() : -1; }

// The top of the game's heap: how much of the WebAssembly memory it has taken so far (static data,
// stack and every allocation; bench/page_memory.mjs reads it over a match).
EMSCRIPTEN_KEEPALIVE double crossboard_memory_used() { return double(uintptr_t(sbrk(0))); }
}

namespace {

// The files compiled in (the list of languages) and the sound clips made from their recipe,
// where the engine reads them: the page has no file system (its scenes are compiled in as
// recipes, platform/backend/packed_scenes.h).
void provideAssets() {
  for (const app::EmbeddedFile& f : app::embeddedFiles())
    plat::provideFile(std::string("/assets/") + f.path,
                      std::string(reinterpret_cast<const char*>(f.data), f.size));
  for (app::RecipeClip& clip : app::synthesiseClips())
    plat::provideFile("/assets/sounds/" + clip.file,
                      std::string(clip.bytes.begin(), clip.bytes.end()));
}

void startPage() {
  game->started = true;
  try {
    game->engine->start();
  } catch (const plat::SceneError& e) {
    fail(std::string("bad scene data: ") + e.what());
    return;
  }
  game->page.audio = &game->audio;
  // The page shows its own focus on its controls.
  game->page.keyHandler = app::gameKeys(*game->engine, std::make_shared<app::DialogFocus>(false));
  game->page.shown = [] { pageShown(); };
  game->page.changed = screenChanged;
  game->page.onSceneStart = hideWhatThePageCannotDo;
  std::string error;
  if (!plat::runPage(*game->engine, game->page, error)) fail(error);
}

// Words and glyphs are both here: the language is the game's, the screen is built in it (or,
// before the page runs, the page starts in it).
void languageReady(const std::string& code) {
  std::string error;
  if (!app::useLanguage(*game->engine, code, error))
    std::fprintf(stderr, "crossboard: %s\n", error.c_str());
  const std::string& now = game->engine->language();
  pageLanguage(now.c_str(), plat::atlasFileFor(now).c_str());
  if (!game->started) {
    startPage();
    return;
  }
  plat::callFromPage([] {
    plat::Engine& e = *game->engine;
    if (e.scene() && e.scene()->name() == "Main Menu") e.loadScene("Main Menu");
  });
}

void chooseLanguage(const std::string& code) {
  if (code == "en") {
    languageReady(code);
    return;
  }
  game->fetching = code;
  pageFetchWords(code.c_str());
}

}  // namespace

void wordsArrived(const uint8_t* data, int size) {
  const std::string code = std::exchange(game->fetching, "");
  if (code.empty()) return;
  if (size < 0 || !data) {
    std::fprintf(stderr, "crossboard: lang/%s.mo did not arrive: the game stays in %s\n",
                 code.c_str(), game->engine->language().c_str());
    if (!game->started) startPage();
    return;
  }
  plat::provideFile("/assets/lang/" + code + ".mo",
                    std::string(reinterpret_cast<const char*>(data), size_t(size)));
  plat::addLanguageAtlas(code, [code](bool ok, const std::string& error) {
    if (!ok) std::fprintf(stderr, "crossboard: %s\n", error.c_str());
    languageReady(code);
  });
}

int main() {
  provideAssets();
  game = new Game();
  plat::EngineConfig cfg;
  cfg.assetsDir = "/assets";
  cfg.audio = &game->audio;
  if (pageWantsLog()) cfg.echo = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
  // A page cannot close its tab: a quit (from no button the page shows) goes back to the menu.
  cfg.quitInstead = [](plat::Engine& engine) { engine.loadScene("Main Menu"); };
  cfg.chooseLanguage = [](plat::Engine&, const std::string& code) { chooseLanguage(code); };
  game->owner = std::make_unique<driver::GameEngine>(cfg, std::vector<int>{}, true);
  game->engine = &game->owner->engine();
  // The page opens in the device's language: it waits for that language's words and glyphs.
  pageAskLanguages();
  chooseLanguage(app::pickLanguage(cfg.assetsDir, game->wanted));
  return 0;
}
