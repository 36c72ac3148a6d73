// The current screen in words: status line, tappable controls with their names, and buzzes.
#include "app/driver/screen_text.h"

#include "app/driver/board.h"
#include "app/driver/json_out.h"
#include "app/driver/toolkit.h"
#include "frontend/how_to_play_script.h"
#include "match/game_script.h"
#include "match/refs.h"
#include "platform/engine.h"
#include "presentation/presenter_script.h"
#include "tokens/names.h"

namespace app {

namespace {

constexpr int kHomeColumn = 5;  // squares between the track and the house

std::string colourWord(std::string_view id) {
  if (auto c = cb::colourFromId(id)) return std::string(cb::kColourTitle[*c]);
  return std::string(id);
}

// "in the yard", "on square 14", "in the home column, square 2 of 5", "in the house".
std::string whereIs(const cb::GameScript& game, int token) {
  const int32_t steps = game.tokens[size_t(token)].steps;
  const int32_t length = game.length(cb::colourOf(token));
  if (steps <= 0) return "in the yard";
  if (steps >= length) return "in the house";
  const int32_t column = steps - (length - 1 - kHomeColumn);
  if (column >= 1)
    return "in the home column, square " + std::to_string(column) + " of " +
           std::to_string(kHomeColumn);
  return "on square " + std::to_string(steps);
}

std::string tokenLabel(const cb::GameScript& game, int token, bool pressable) {
  const cb::Colour c = cb::colourOf(token);
  std::string label = std::string(cb::kColourTitle[c]) + " token " +
                      std::to_string(token % cb::kTokensPerColour + 1) + ", " +
                      whereIs(game, token);
  if (pressable) label += ", can move";
  return label;
}

std::optional<int> tokenOfObject(const cb::GameScript& game, const plat::Object& o) {
  for (int t = 0; t < cb::kTokenNb; ++t)
    if (game.tokens[size_t(t)].button.object == &o) return t;
  return std::nullopt;
}

std::string dieLabel(const cb::GameScript& game, bool pressable) {
  if (pressable) return "Roll the die";
  if (game.selectDiceNumAnimation > 0)
    return "Die, showing " + std::to_string(game.selectDiceNumAnimation);
  return "Die";
}

// The texts drawn inside the open dialog: the children of the backdrop's parent, but buttons.
std::string dialogText(const plat::Scene& scene, const plat::Object& backdrop) {
  std::string said;
  const plat::Object* dialog = backdrop.parent();
  for (const auto& o : scene.objects()) {
    if (o.get() == &backdrop || o->button || !o->shown() || o->visual.text.empty()) continue;
    bool inside = false;
    for (const plat::Object* a = o->parent(); a && !inside; a = a->parent()) inside = a == dialog;
    if (!dialog || !inside) continue;
    if (!said.empty()) said += " ";
    said += o->visual.text;
    if (said.back() != '.' && said.back() != '?' && said.back() != '!') said += ".";
  }
  return said;
}

// The presenter's status line, where the scene has one and it says something.
std::string statusLine(const plat::Scene& scene) {
  for (plat::Component* c : scene.components())
    if (auto* p = dynamic_cast<cb::PresenterScript*>(c); p && p->statusText.object)
      return p->statusText.object->visual.text;
  return "";
}

// The rules screen's text, where the scene shows the rules.
std::string rulesText(const plat::Scene& scene) {
  for (plat::Component* c : scene.components())
    if (auto* h = dynamic_cast<cb::HowToPlayScript*>(c); h && !h->ruleLines.empty())
      return h->spoken();
  return "";
}

// Without a presenter: the colour to move and the value rolled.
std::string boardStatus(const cb::GameScript& game, bool anyToken) {
  if (!cb::colourFromId(game.playerTurn)) return "The match is over.";
  const std::string who = colourWord(game.playerTurn);
  if (game.selectDiceNumAnimation <= 0) return who + " to roll.";
  std::string s = who + " rolled " + std::to_string(game.selectDiceNumAnimation) + ".";
  if (anyToken) s += " Choose a token.";
  return s;
}

}  // namespace

std::optional<plat::Vec2> reachPoint(plat::Engine& engine, const plat::Object& object) {
  if (!object.button || !object.button->takesTaps() || !object.shown()) return std::nullopt;
  return driver::pointOn(engine, object);
}

ScreenText describeScreen(plat::Engine& engine) {
  ScreenText out;
  const plat::Scene* scene = engine.scene();
  if (!scene) return out;
  engine.refreshLayout();
  const cb::GameScript* game = driver::findGameScript(*scene);

  // A shown plain hit area is an open dialog: only what a tap reaches above it counts.
  const plat::Object* backdrop = nullptr;
  for (const auto& o : scene->objects())
    if (o->hitArea && o->shown()) backdrop = o.get();

  const auto mover = game ? cb::colourFromId(game->playerTurn) : std::nullopt;
  bool anyToken = false;
  size_t front = 0;  // the die, then the tokens, then the rest, in scene order
  for (const auto& o : scene->objects()) {
    if (!o->button || !o->shown()) continue;
    const bool pressable = reachPoint(engine, *o).has_value();
    const auto token = game ? tokenOfObject(*game, *o) : std::nullopt;
    const bool die = o->button->operation == "DiceRoll";
    // The mover's tokens and the die are listed even when they cannot be pressed: where they
    // are is what the player asks about. Beneath a dialog, nothing is.
    const bool listed =
        pressable || (!backdrop && ((token && mover && cb::colourOf(*token) == *mover) || die));
    if (!listed) continue;
    Control c;
    c.id = o->id();
    c.rect = engine.hitRect(*o);
    c.pressable = pressable;
    if (token && game) {
      c.label = tokenLabel(*game, *token, pressable);
      anyToken = anyToken || pressable;
    } else if (die && game) {
      c.label = dieLabel(*game, pressable);
    } else {
      c.label = o->visual.text.empty() ? o->name : o->visual.text;
    }
    if (c.label.empty()) c.label = o->id();
    // In the order of a turn: the die, then the tokens to choose from.
    if (die || token) {
      out.controls.insert(out.controls.begin() + long(die ? 0 : front), std::move(c));
      ++front;
    } else {
      out.controls.push_back(std::move(c));
    }
  }

  if (backdrop)
    out.status = dialogText(*scene, *backdrop);
  else if (std::string line = statusLine(*scene); !line.empty())
    out.status = std::move(line);
  else if (game)
    out.status = boardStatus(*game, anyToken);
  else if (std::string rules = rulesText(*scene); !rules.empty())
    out.status = "How to play. " + rules;
  else
    out.status = "Choose the number of players.";
  return out;
}

BuzzWatch::Buzz BuzzWatch::update(const plat::Engine& engine) {
  const plat::Scene* scene = engine.scene();
  const cb::GameScript* game = scene ? driver::findGameScript(*scene) : nullptr;
  if (!game) {
    loads_ = -1;
    return Buzz::None;
  }
  std::vector<int> steps(cb::kTokenNb);
  std::vector<bool> winners(cb::COLOUR_NB);
  for (int t = 0; t < cb::kTokenNb; ++t) steps[size_t(t)] = game->tokens[size_t(t)].steps;
  for (int c = 0; c < cb::COLOUR_NB; ++c) winners[size_t(c)] = cb::isShown(game->colours[c].screen);
  Buzz buzz = Buzz::None;
  if (loads_ == engine.sceneLoads()) {
    for (size_t c = 0; c < winners.size(); ++c)
      if (winners[c] && !winners_[c]) buzz = Buzz::Win;
    // Sent home: a token that was out on the track is back in its yard.
    for (size_t t = 0; t < steps.size() && buzz == Buzz::None; ++t)
      if (steps[t] == 0 && steps_[t] > 0) buzz = Buzz::Capture;
  }
  loads_ = engine.sceneLoads();
  steps_ = std::move(steps);
  winners_ = std::move(winners);
  return buzz;
}

std::string screenTextJson(const ScreenText& text) {
  driver::JsonOut j;
  j.beginObject().key("status").str(text.status).key("controls").beginArray();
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
        .endObject();
  }
  j.endArray().endObject();
  return j.text();
}

}  // namespace app
