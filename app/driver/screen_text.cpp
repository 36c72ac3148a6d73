// The current screen in words: status line, tappable controls with their names, and buzzes.
#include "app/driver/screen_text.h"

#include <algorithm>
#include <iterator>

#include "app/driver/board.h"
#include "app/driver/json_out.h"
#include "app/driver/toolkit.h"
#include "frontend/how_to_play_script.h"
#include "match/match_view.h"
#include "match/refs.h"
#include "platform/engine.h"
#include "presentation/auto_move_script.h"
#include "presentation/board_facts.h"
#include "presentation/presenter_script.h"
#include "presentation/words.h"
#include "tokens/names.h"

namespace app {

namespace {

std::optional<int> tokenOfObject(const cb::MatchView& match, const plat::Object& o) {
  for (int t = 0; t < cb::kTokenNb; ++t)
    if (match.tokenButton(t) == &o) return t;
  return std::nullopt;
}

std::string dieLabel(const plat::Catalogue& w, const cb::MatchView& match, bool pressable) {
  if (pressable) return w.tr("Roll the die").text;
  if (match.rolled() > 0) return w.tr("Die, showing {count}", {{"count", match.rolled()}}).text;
  return w.tr("Die").text;
}

bool inside(const plat::Object& o, const plat::Object* dialog) {
  for (const plat::Object* a = o.parent(); a; a = a->parent())
    if (a == dialog) return true;
  return false;
}

// A sentence ends in its language's own full stop: an ASCII one where the text has none.
void endSentence(std::string& t) {
  static constexpr std::string_view kStops[] = {
      ".", "?", "!", "\xe3\x80\x82", "\xef\xbc\x81", "\xef\xbc\x9f", "\xd8\x9f", "\xe0\xa5\xa4"};
  if (t.empty()) return;
  for (std::string_view stop : kStops)
    if (t.size() >= stop.size() && t.compare(t.size() - stop.size(), stop.size(), stop) == 0)
      return;
  t += ".";
}

bool number(const std::string& s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// The texts drawn inside the open dialog (the backdrop's parent) but its buttons, one sentence
// each. What the presenter draws there is said in its own words: the places in their order
// after the title, and a count under a die face with its face ("Die faces: 3 fives, ..."); a
// bare number of anything else says nothing read alone.
std::string dialogText(const plat::Catalogue& w, const plat::Scene& scene,
                       const plat::Object& backdrop, const std::optional<cb::MatchView>& match) {
  const plat::Object* dialog = backdrop.parent();
  if (!dialog) return "";
  const cb::PresenterScript* presenter = nullptr;
  for (plat::Component* c : scene.components())
    if (auto* p = dynamic_cast<cb::PresenterScript*>(c)) presenter = p;
  const auto ofPresenter = [&](const auto& refs, const plat::Object* o) -> std::optional<int> {
    for (size_t i = 0; presenter && i < refs.size(); ++i)
      if (refs[i].object == o) return int(i);
    return std::nullopt;
  };
  std::string said;
  bool placesSaid = false, lastWasCount = false;
  for (const auto& o : scene.objects()) {
    if (&o == &backdrop || o.button || !o.shown() || o.visual.text.empty()) continue;
    if (!inside(o, dialog)) continue;
    if (presenter && ofPresenter(presenter->placeBadges, &o)) continue;
    const std::optional<int> face =
        presenter ? ofPresenter(presenter->faceCountTexts, &o) : std::nullopt;
    if (!face && number(o.visual.text)) continue;
    if (face) {
      said += lastWasCount ? ", " : ": ";
      said += cb::faceCountWords(w, *face + 1, presenter->faceCounts()[size_t(*face)]);
    } else {
      endSentence(said);
      if (!said.empty()) said += " ";
      std::string text = o.visual.text;
      std::replace(text.begin(), text.end(), '\n', ' ');
      said += text;
    }
    lastWasCount = face.has_value();
    if (!placesSaid && presenter && match && !match->places().empty()) {
      endSentence(said);
      said += " " + cb::placesWords(w, match->places()).text;
      placesSaid = true;
    }
  }
  endSentence(said);
  return said;
}

const cb::PresenterScript* presenterOf(const plat::Scene& scene) {
  for (plat::Component* c : scene.components())
    if (auto* p = dynamic_cast<cb::PresenterScript*>(c); p && p->statusText.object) return p;
  return nullptr;
}

// The presenter's status line, where the scene has one and it says something; a tip on a line of
// its own is a sentence of its own.
std::string statusLine(const plat::Scene& scene) {
  const cb::PresenterScript* p = presenterOf(scene);
  if (!p) return "";
  std::string said;
  const std::string& text = p->statusText.object->visual.text;
  for (size_t at = 0; at <= text.size();) {
    const size_t nl = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, nl - at);
    if (!said.empty()) said += " ";
    said += line;
    if (nl < text.size()) endSentence(said);
    at = nl + 1;
  }
  return said;
}

bool autoMoveDue(const plat::Scene& scene) {
  for (plat::Component* c : scene.components())
    if (auto* a = dynamic_cast<cb::AutoMoveScript*>(c); a && a->on() && a->loneToken()) return true;
  return false;
}

// The rules screen's text, where the scene shows the rules.
std::string rulesText(const plat::Scene& scene) {
  for (plat::Component* c : scene.components())
    if (auto* h = dynamic_cast<cb::HowToPlayScript*>(c); h && !h->ruleLines.empty())
      return h->spoken();
  return "";
}

// Without a presenter: the colour to move and the value rolled.
std::string boardStatus(const plat::Catalogue& w, const cb::MatchView& match, bool anyToken) {
  const std::optional<cb::Colour> turn = match.turn();
  if (!turn) return w.tr("The match is over.").text;
  const plat::Words who = cb::colourName(w, *turn);
  if (match.rolled() <= 0) return w.tr("{colour} to roll.", {{"colour", who}}).text;
  const std::initializer_list<plat::Arg> args = {{"colour", who}, {"count", match.rolled()}};
  return anyToken ? w.tr("{colour} rolled {count}. Choose a token.", args).text
                  : w.tr("{colour} rolled {count}.", args).text;
}

}  // namespace

std::optional<plat::Vec2> reachPoint(plat::Engine& engine, const plat::Object& object) {
  if (!object.button || !object.button->takesTaps() || !object.shown()) return std::nullopt;
  // On the screen only: an enlarged area that reaches past its edge, where no dialog's backdrop
  // covers it, is no way past the dialog.
  return driver::pointOn(engine, object, true);
}

ScreenText describeScreen(plat::Engine& engine) {
  ScreenText out;
  const plat::Scene* scene = engine.scene();
  if (!scene) return out;
  const plat::Catalogue& w = engine.words();
  engine.refreshLayout();
  const std::optional<cb::MatchView> game = cb::findMatch(*scene);
  const std::optional<cb::BoardFacts> board = cb::readBoard(*scene);

  // A shown plain hit area is an open dialog: a closed room that offers its own answers alone.
  const plat::Object* backdrop = nullptr;
  for (const auto& o : scene->objects())
    if (o.hitArea && o.shown()) backdrop = &o;
  out.dialog = backdrop != nullptr;

  const auto mover = game ? game->turn() : std::nullopt;
  bool anyToken = false;
  // In the order of a turn: the die, the tokens that may move, the mover's others, the
  // standings, then the rest in scene order.
  std::vector<Control> die, movable, others, rest;
  for (const auto& o : scene->objects()) {
    if (!o.button || !o.shown()) continue;
    if (backdrop && !inside(o, backdrop->parent())) continue;
    const bool pressable = reachPoint(engine, o).has_value();
    const auto token = game ? tokenOfObject(*game, o) : std::nullopt;
    const bool isDie = game && &o == game->dieButton();
    // The mover's tokens and the die are listed even when they cannot be pressed: where they
    // are is what the player asks about.
    const bool listed =
        pressable || (!backdrop && ((token && mover && cb::colourOf(*token) == *mover) || isDie));
    if (!listed) continue;
    Control c;
    c.id = o.id();
    c.rect = engine.hitRect(o);
    c.pressable = pressable;
    c.turn = isDie || token;
    c.start = backdrop && o.button->operation == "noMethod";
    if (token && board) {
      c.label = cb::tokenButtonWords(w, *board, *token);
      anyToken = anyToken || pressable;
    } else if (isDie && game) {
      c.label = dieLabel(w, *game, pressable);
    } else {
      c.label = o.visual.text.empty() ? o.name : o.visual.text;
    }
    if (c.label.empty()) c.label = o.id();
    (isDie ? die : token ? (pressable ? movable : others) : rest).push_back(std::move(c));
  }
  for (auto* group : {&die, &movable, &others})
    std::move(group->begin(), group->end(), std::back_inserter(out.controls));
  if (board && !backdrop) {
    Control standings;
    standings.id = "standings";
    standings.label = cb::standingsLabel(w);
    standings.says = cb::standingsWords(w, *board);
    standings.pressable = true;
    out.controls.push_back(std::move(standings));
  }
  std::move(rest.begin(), rest.end(), std::back_inserter(out.controls));

  if (backdrop)
    out.status = dialogText(w, *scene, *backdrop, game);
  else if (std::string line = statusLine(*scene); !line.empty())
    out.status = std::move(line);
  else if (game)
    out.status = boardStatus(w, *game, anyToken);
  else if (std::string rules = rulesText(*scene); !rules.empty())
    out.status = w.tr("How to play. {rules}", {{"rules", rules}}).text;
  else
    out.status = w.tr("Choose the number of players.").text;
  out.speech = out.status;
  if (const cb::PresenterScript* p = presenterOf(*scene); p && !backdrop) {
    out.speech = p->announcement();
    out.told = p->announcements();
    out.autoMove = autoMoveDue(*scene);
  }
  return out;
}

BuzzWatch::Buzz BuzzWatch::update(const plat::Engine& engine) {
  const plat::Scene* scene = engine.scene();
  const std::optional<cb::MatchView> match = scene ? cb::findMatch(*scene) : std::nullopt;
  if (!match) {
    loads_ = -1;
    return Buzz::None;
  }
  // The hand-over's own record: who finished in it, whom it sent home.
  const cb::HandOver& h = match->lastHandOver();
  Buzz buzz = Buzz::None;
  if (loads_ == engine.sceneLoads() && h.count != handOvers_)
    buzz = !h.finished.empty() ? Buzz::Win : !h.sentHome.empty() ? Buzz::Capture : Buzz::None;
  loads_ = engine.sceneLoads();
  handOvers_ = h.count;
  return buzz;
}

std::string screenTextJson(const ScreenText& text) {
  driver::JsonOut j;
  j.beginObject().key("status").str(text.status).key("speech").str(text.speech);
  j.key("told").integer(text.told).key("dialog").boolean(text.dialog);
  j.key("autoMove").boolean(text.autoMove);
  j.key("controls").beginArray();
  for (const Control& c : text.controls) {
    j.beginObject()
        .key("id")
        .str(c.id)
        .key("label")
        .str(c.label)
        .key("x")
        .real(c.rect.x0)
        .key("y")
        .real(c.rect.y0)
        .key("w")
        .real(c.rect.width())
        .key("h")
        .real(c.rect.height())
        .key("pressable")
        .boolean(c.pressable)
        .key("turn")
        .boolean(c.turn);
    if (c.says) j.key("says").str(*c.says);
    if (c.start) j.key("start").boolean(true);
    j.endObject();
  }
  j.endArray().endObject();
  return j.text();
}

}  // namespace app
