// The shipped scenes, loaded through the engine with the game's components: the board data that
// the rules rely on (lists, names, tags, trigger areas, initial states), and that every move's
// last contact is the square it ends on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/driver/toolkit.h"
#include "frontend/sound_manager_script.h"
#include "match/game_script.h"
#include "platform/engine.h"
#include "tokens/names.h"
#include "tokens/token_script.h"

namespace {

using cb::Colour;
using cb::COLOUR_NB;
using cb::GameScript;
using cb::kTokenNb;
using plat::Object;

constexpr float kSquare = 40;  // world units a square
constexpr float kTweenSpeed = 125;

// Owns an engine and leaves the named scene loaded in it. `engine` is a plain pointer into the
// object `game_` holds, so neither it nor an object taken from the scene may outlive this struct.
struct Loaded {
  std::unique_ptr<driver::GameEngine> game_;
  plat::Engine* engine = nullptr;
  explicit Loaded(const std::string& scene) {
    plat::EngineConfig cfg;
    cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
    cfg.seed = 1;
    cfg.recordEvents = false;
    game_ = std::make_unique<driver::GameEngine>(cfg);
    engine = &game_->engine();
    engine->start();
    // start() already leaves a scene loaded, so a second load happens only when that is not the
    // one asked for. scene() dereferences the current scene with no check, which is why the
    // constructor must finish with one in place.
    if (engine->scene()->name() != scene) engine->loadNow(scene);
  }
  plat::Scene& scene() const { return *engine->scene(); }
  template <class T>
  T* find(const std::string& type) const {
    // The first component whose type name matches decides the result: if it is not a T, the cast
    // gives null and the search goes no further. Callers therefore check for null, which covers
    // both a missing component and one of another class.
    for (plat::Component* c : scene().components())
      if (c->typeName() == type) return dynamic_cast<T*>(c);
    return nullptr;
  }
};

// The sound clips a component binds, by field name.
class ClipFields final : public plat::Fields {
 public:
  std::map<std::string, plat::ClipRef> clips;
  void slot(const std::string& n, const plat::FieldPtr& p) override {
    // A field arrives as a variant of pointers, and those that are not clips are passed over.
    // `clip` points at the variant's ClipRef*, so the first star gives the address of the
    // component's field and the second the reference itself, which is copied into the map.
    if (auto* clip = std::get_if<plat::ClipRef*>(&p)) clips[n] = **clip;
  }
};

// Distance counted in the larger of the two axes, z left out: points 40 apart in both x and y are
// 40 apart here, not 56.6. That makes a diagonal neighbour as near as a straight one.
float chebyshev(const Object& a, const Object& b) {
  plat::Vec3 d = a.position() - b.position();
  return std::max(std::fabs(d.x), std::fabs(d.y));
}

// The whole hit rectangle must lie within the screen, not just its centre; one that ends exactly
// on the screen's edge still passes.
bool onScreen(const plat::Engine& e, const Object& o) {
  plat::Rect r = e.hitRect(o);
  plat::Vec2 s = e.scene()->screenSize;
  return r.x0 >= 0 && r.y0 >= 0 && r.x1 <= s.x && r.y1 <= s.y;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: x from 0 to 10
// and x from 10 to 20 are apart.
bool overlap(const plat::Rect& a, const plat::Rect& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// The walk up the parents starts at the object itself, so a root counts as inside itself. A null
// root gives false, because the loop ends before `a` is ever compared as null.
bool inside(const Object& o, const Object* root) {
  for (const Object* a = &o; a; a = a->parent())
    if (a == root) return true;
  return false;
}

// Shared by the board and menu tests. An ASSERT here returns from this helper only and not from
// the test that called it, so both callers make it their last step.
void checkSoundClips(const Loaded& l) {
  auto* sound = l.find<cb::SoundManagerScript>("SoundManagerScript");
  ASSERT_NE(sound, nullptr) << l.scene().name() << " has no SoundManagerScript";
  ClipFields f;
  sound->fields(f);
  std::set<std::string> paths;
  for (const std::string& name : cb::SoundManagerScript::clipFieldNames()) {
    // Looked up with count() first, because operator[] would quietly add an empty clip for a name
    // the component never offered.
    ASSERT_TRUE(f.clips.count(name)) << name;
    const plat::ClipRef& clip = f.clips[name];
    ASSERT_TRUE(clip) << l.scene().name() << ": " << name << " is not bound";
    EXPECT_FALSE(clip->empty()) << name << ": " << clip->path << " did not decode";
    EXPECT_EQ(clip->sampleRate, 22050) << clip->path;
    EXPECT_EQ(clip->channels, 1) << clip->path;
    paths.insert(clip->path);
  }
  // The set folds equal paths together, so two names bound to the same file leave it smaller than
  // the list of names.
  EXPECT_EQ(paths.size(), cb::SoundManagerScript::clipFieldNames().size())
      << "every sound has a clip of its own";
}

// Each test gets its own engine and scene, so a test may move tokens or open a dialog without
// putting things back. The pointers in `game` and `blocks` belong to the scene that `board` holds.
class Board : public ::testing::Test {
 protected:
  void SetUp() override {
    board = std::make_unique<Loaded>("Crossboard");
    game = board->find<GameScript>("GameScript");
    // A fatal failure in SetUp makes googletest skip the test body, so the tests use `game`
    // without checking it again.
    ASSERT_NE(game, nullptr);
    for (auto& o : board->scene().objects())
      if (o.tag == "blocks") blocks.push_back(&o);
  }
  // A colour's squares in walking order: item 0 is the entry, 51 to 55 the home squares and 56 the
  // house.
  const plat::ObjectList& list(int c) const { return game->colours[size_t(c)].blocks; }
  // The 51 squares of the loop that a colour walks before its home column.
  std::vector<Object*> track(int c) const {
    const plat::ObjectList& l = list(c);
    // The min keeps the end iterator inside a list that is too short, so bad data shows up as a
    // failed count and not as a read past the end.
    return std::vector<Object*>(l.begin(), l.begin() + std::min<std::ptrdiff_t>(51, std::ssize(l)));
  }

  std::unique_ptr<Loaded> board;
  GameScript* game = nullptr;
  std::vector<Object*> blocks;
};

TEST_F(Board, EachColourWalksFiftyOneTrackSquaresFiveHomeSquaresAndItsHouse) {
  for (int c = 0; c < COLOUR_NB; ++c) {
    SCOPED_TRACE(std::string(cb::kColourTitle[size_t(c)]));
    const plat::ObjectList& l = list(c);
    // 51 track squares, 5 home squares and the house make 57. This is an ASSERT because the lines
    // below index as far as item 55.
    ASSERT_EQ(l.size(), 57u);
    EXPECT_EQ(l.front()->name, "Star") << "the entry square";
    EXPECT_EQ(l[8]->name, "Star") << "the star eight squares ahead of the entry";
    const std::string title(cb::kColourTitle[size_t(c)]);
    EXPECT_EQ(l.back()->name, title + " House");
    for (size_t k = 0; k < 5; ++k)
      EXPECT_EQ(l[51 + k]->name, title + " Safe House " + std::to_string(k + 1));
    for (size_t i = 0; i < 51; ++i)
      EXPECT_EQ(l[i]->name.find("Safe House"), std::string::npos) << "item " << i;
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](Object* o) { return o->name == "Star"; }), 8)
        << "every track passes all eight stars";
    std::set<Object*> distinct(l.begin(), l.end());
    EXPECT_EQ(distinct.size(), l.size()) << "a list visits no square twice";
    // Neighbours: one square apart, or diagonal where the track turns round the centre.
    int diagonal = 0;
    // Steps are compared exactly, with no tolerance. A step of (40, 0) passes, (40, 40) passes and
    // counts as a diagonal, while (80, 0) or a repeated position (0, 0) fails.
    for (size_t i = 1; i < l.size(); ++i) {
      plat::Vec3 d = l[i]->position() - l[i - 1]->position();
      float dx = std::fabs(d.x), dy = std::fabs(d.y);
      EXPECT_EQ(std::max(dx, dy), kSquare) << l[i - 1]->id() << " -> " << l[i]->id();
      if (dx == kSquare && dy == kSquare) ++diagonal;
    }
    EXPECT_EQ(diagonal, 4) << "the four inner corners of the loop";
  }
}

TEST_F(Board, TheFourTracksAreOneLoopWalkedTheSameWayRound) {
  std::set<Object*> loop;
  for (int c = 0; c < COLOUR_NB; ++c)
    for (Object* o : track(c)) loop.insert(o);
  // Each colour walks 51 of these 52 squares and leaves out the one just behind its entry, where
  // it would otherwise close the circle.
  EXPECT_EQ(loop.size(), 52u);
  for (int a = 0; a < COLOUR_NB; ++a) {
    std::vector<Object*> ta = track(a);
    for (int b = 0; b < COLOUR_NB; ++b) {
      if (a == b) continue;
      std::vector<Object*> tb = track(b);
      std::map<Object*, size_t> at;
      for (size_t i = 0; i < tb.size(); ++i) at[tb[i]] = i;
      size_t shared = 0;
      for (size_t i = 0; i < ta.size(); ++i) {
        if (!at.count(ta[i])) continue;
        ++shared;
        // The successor is compared only where both colours have one on their tracks. Where b
        // turns off for home its track ends, and the bound on b's index keeps the lookup below
        // inside `tb`.
        if (i + 1 < ta.size() && at.count(ta[i + 1]) && at[ta[i]] + 1 < tb.size()) {
          EXPECT_EQ(tb[at[ta[i]] + 1], ta[i + 1])
              << "colours " << a << " and " << b << " walk " << ta[i]->id() << " differently";
        }
      }
      // Each of the two tracks misses a different square of the 52, which leaves 52 - 2 = 50 in
      // common.
      EXPECT_EQ(shared, 50u) << "colours " << a << " and " << b;
    }
    // Home squares and houses belong to one colour only.
    for (size_t i = 51; i < list(a).size(); ++i)
      for (int b = 0; b < COLOUR_NB; ++b)
        if (b != a) {
          EXPECT_EQ(std::count(list(b).begin(), list(b).end(), list(a)[i]), 0) << list(a)[i]->id();
        }
  }
  // Turn order RED, BLUE, GREEN, YELLOW goes round the board: each entry lies 13 squares on.
  const Colour order[] = {cb::RED, cb::BLUE, cb::GREEN, cb::YELLOW};
  // The modulo brings the last colour back to the first, so YELLOW's item 13 must be RED's entry;
  // four steps of 13 make the full 52.
  for (size_t k = 0; k < 4; ++k) {
    std::vector<Object*> from = track(order[k]);
    Object* next = list(order[(k + 1) % 4]).front();
    EXPECT_EQ(from[13], next) << "entry of colour " << order[(k + 1) % 4];
  }
}

// A landing is recorded as a block's name, so a repeated name would make two squares look the same
// to the move test. The stars do share one, which is why that test also checks contact with the
// very object.
TEST_F(Board, BlocksHaveUniqueNamesExceptTheEightStarsAndAreAllOnSomeList) {
  std::map<std::string, int> names;
  for (Object* b : blocks) ++names[b->name];
  EXPECT_EQ(names["Star"], 8);
  for (auto& [name, n] : names)
    if (name != "Star") {
      EXPECT_EQ(n, 1) << "block name \"" << name << "\" repeats";
    }

  // Squares shared by several colours fold into one entry: 52 on the loop and 6 of each colour's
  // own make 76. Equal sizes, with the tag check and the lookup in both directions, show that the
  // lists and the tagged blocks are the same set.
  std::set<Object*> listed;
  for (int c = 0; c < COLOUR_NB; ++c) listed.insert(list(c).begin(), list(c).end());
  for (Object* o : listed) {
    EXPECT_EQ(o->tag, "blocks") << o->id();
    EXPECT_TRUE(o->trigger.has_value()) << o->id();
  }
  EXPECT_EQ(listed.size(), blocks.size());
  for (Object* b : blocks) EXPECT_TRUE(listed.count(b)) << b->id() << " is on no list";
}

TEST_F(Board, NoTokenCanTouchTwoBlocksAtOnce) {
  // Takes the largest width and the largest height over all tokens, even if they come from
  // different ones, so the check below holds for every token.
  plat::Vec2 tokenArea{0, 0};
  for (auto& t : game->tokens) {
    ASSERT_TRUE(t.object->trigger.has_value()) << t.object->id();
    tokenArea.x = std::max(tokenArea.x, t.object->trigger->size.x);
    tokenArea.y = std::max(tokenArea.y, t.object->trigger->size.y);
  }
  for (size_t i = 0; i < blocks.size(); ++i)
    for (size_t j = i + 1; j < blocks.size(); ++j) {
      const Object& a = *blocks[i];
      const Object& b = *blocks[j];
      plat::Vec3 d = a.position() - b.position();
      // The gap between two areas is the centre distance less half of each size, and a token no
      // wider than the gap cannot reach both. With block areas 10 wide and centres 40 apart, the
      // gap is 30. Being far enough apart on one axis is enough.
      bool apartX = std::fabs(d.x) >= (a.trigger->size.x + b.trigger->size.x) / 2 + tokenArea.x;
      bool apartY = std::fabs(d.y) >= (a.trigger->size.y + b.trigger->size.y) / 2 + tokenArea.y;
      EXPECT_TRUE(apartX || apartY) << a.id() << " and " << b.id() << " are too close";
    }
}

// Every move the rules allow, through the engine's own tweens and contacts: from the yard to the
// entry square (point form), and from every square by every value that fits (point form for 1,
// path form otherwise). The last contact that begins is the block the move ends on.
TEST_F(Board, EveryMoveEndsTouchingItsDestinationLast) {
  plat::Engine& engine = *board->engine;
  plat::Scene& scene = board->scene();
  // Plays one move: puts the token on its start, tweens it through the points and steps the engine
  // until it is idle. An ASSERT inside ends this one move only, and the loops below go on to the
  // next.
  auto run = [&](int t, plat::Vec3 from, std::vector<plat::Vec3> points, const Object& dest,
                 const std::string& what) {
    Object& token = *game->tokens[size_t(t)].object;
    token.setPosition(from);
    scene.settleContacts(token);
    // `landing` is shared by every run, so it is reset after the token has been placed and its
    // contacts settled. If no contact begins during the move, "start" stays there and fails the
    // comparison, where an old name might have passed.
    cb::TokenScript::landing[size_t(t)] = "start";
    plat::TweenRequest r;
    r.target = &token;
    r.points = std::move(points);
    r.speed = kTweenSpeed;
    engine.tween(std::move(r));
    // The guard turns a tween that never finishes into a failure after 600 steps instead of a test
    // that hangs.
    for (int guard = 0; engine.busy() && guard < 600; ++guard) engine.step();
    ASSERT_FALSE(engine.busy()) << what;
    EXPECT_EQ(cb::TokenScript::landing[size_t(t)], dest.name) << what;
    EXPECT_TRUE(scene.touching(token, dest)) << what;
    for (Object* b : blocks)
      if (b != &dest) {
        EXPECT_FALSE(scene.touching(token, *b)) << what << " also touches " << b->id();
      }
  };
  // Every token is run here, since each has its own yard spot. In the loops after this one a
  // single token per colour is enough, because the colour's tokens share one list.
  for (int t = 0; t < kTokenNb; ++t) {
    const plat::ObjectList& l = list(cb::colourOf(t));
    run(t, game->tokens[size_t(t)].yardPos, {l.front()->position()}, *l.front(),
        game->tokens[size_t(t)].object->id() + " leaving its yard");
  }
  for (int c = 0; c < COLOUR_NB; ++c) {
    const plat::ObjectList& l = list(c);
    const int t = cb::tokenOf(Colour(c), 0);
    for (size_t s = 1; s < l.size(); ++s)
      for (size_t d = 1; d <= 6 && s + d <= l.size(); ++d) {
        std::vector<plat::Vec3> pts;
        for (size_t k = s; k < s + d; ++k) pts.push_back(l[k]->position());
        run(t, l[s - 1]->position(), pts, *l[s + d - 1],
            l[s - 1]->id() + " + " + std::to_string(d));
      }
  }
}

TEST_F(Board, TokensCarryTheirComponentButtonAndBorder) {
  for (int t = 0; t < kTokenNb; ++t) {
    const GameScript::TokenSlot& slot = game->tokens[size_t(t)];
    // The same number t indexes the game's slots and the table of names, and is what the component
    // reports as its token. The checks tie all three together, so that a tap on a token runs that
    // token's own handler.
    const cb::TokenNames& n = cb::tokenNames()[size_t(t)];
    SCOPED_TRACE(n.object);
    ASSERT_NE(slot.object, nullptr);
    auto* comp = slot.object->component<cb::TokenScript>();
    ASSERT_NE(comp, nullptr);
    EXPECT_EQ(comp->typeName(), n.script);
    EXPECT_EQ(comp->token(), t);
    EXPECT_TRUE(slot.object->stacks);
    EXPECT_NE(slot.object->tag, "blocks");
    // The button sits on the token itself, so a tap lands where the token is drawn.
    ASSERT_EQ(slot.button.object, slot.object);
    const plat::Button& b = *slot.object->button;
    EXPECT_EQ(b.operation, n.handler);
    EXPECT_FALSE(b.interactable) << "only a roll makes a token tappable";
    EXPECT_TRUE(b.enabled);
    ASSERT_NE(slot.border, nullptr);
    EXPECT_EQ(slot.border->parent(), slot.object);
    EXPECT_EQ(slot.border->position(), slot.object->position());
    EXPECT_TRUE(onScreen(*board->engine, *slot.object));
    // Yard spots lie off the track.
    for (Object* blk : blocks) EXPECT_GE(chebyshev(*slot.object, *blk), kSquare) << blk->id();
  }
}

TEST_F(Board, DieStartsAtRedsDicePositionAndAcceptsTheFirstRoll) {
  ASSERT_NE(game->diceRoll.object, nullptr);
  Object& die = *game->diceRoll.object;
  EXPECT_EQ(die.position(), game->colours[cb::RED].dicePos.object->position())
      << "a two-player match never moves the die before red's first roll";
  ASSERT_EQ(game->DiceRollButton.object, &die);
  EXPECT_EQ(die.button->operation, "DiceRoll");
  EXPECT_TRUE(die.button->takesTaps());
  EXPECT_TRUE(die.shown());
  for (int f = 0; f < cb::kDieFaces; ++f) {
    Object* face = game->dieFaces[size_t(f)];
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->parent(), &die);
    EXPECT_EQ(face->position(), die.position());
    EXPECT_EQ(face->visual.shape, plat::Shape::Die);
    // Faces are stored from zero: item 0 shows one pip, and the face for a roll of n is item n -
    // 1.
    EXPECT_EQ(face->visual.pips, f + 1);
    EXPECT_FALSE(face->button.has_value()) << "a face must not take the die's taps";
  }
  // Pairs of coordinates, so two colours whose die would lie on the same spot fold into one and
  // the count at the end falls below four.
  std::set<std::pair<float, float>> spots;
  for (auto& c : game->colours) {
    ASSERT_NE(c.dicePos.object, nullptr);
    spots.insert({c.dicePos.object->position().x, c.dicePos.object->position().y});
    // The die itself is moved to each spot, because its hit rectangle has to be measured where it
    // would be drawn.
    die.setPosition(c.dicePos.object->position());
    EXPECT_TRUE(onScreen(*board->engine, die)) << c.dicePos.object->id();
    for (Object* blk : blocks)
      EXPECT_FALSE(overlap(board->engine->hitRect(die), board->engine->hitRect(*blk)))
          << "the die at " << c.dicePos.object->id() << " covers " << blk->id();
  }
  EXPECT_EQ(spots.size(), 4u);
}

TEST_F(Board, DialogsStartHiddenOnTopAndKeepTapsOffTheBoard) {
  struct Row {
    Object* dialog;
    const char* yes;
    const char* no;
  } rows[] = {{game->confirmScreen, "yesMethod", "noMethod"},
              {game->gameCompletedScreen, "yesGameCompleted", "noGameCompleted"}};
  const auto& objs = board->scene().objects();
  int firstDialog = int(objs.size());
  for (auto& r : rows) {
    ASSERT_NE(r.dialog, nullptr);
    EXPECT_FALSE(r.dialog->shown()) << r.dialog->id();
    // Finds the lowest index of the two dialogs. Objects later in the list are drawn over earlier
    // ones, so everything from there on has to be accounted for below.
    firstDialog = std::min(firstDialog, r.dialog->index);
    bool backdrop = false;
    std::set<std::string> ops;
    for (auto& o : objs) {
      if (!inside(o, r.dialog)) continue;
      plat::Vec2 s = board->scene().screenSize;
      if (o.hitArea && o.size.x >= s.x && o.size.y >= s.y) backdrop = true;
      if (o.button) {
        ops.insert(o.button->operation);
        EXPECT_GE(o.size.x, 120) << o.id();
        EXPECT_GE(o.size.y, 64) << o.id();
      }
    }
    EXPECT_TRUE(backdrop) << r.dialog->id() << " needs a full-screen hit area";
    // Comparing whole sets also rejects a dialog with a button bound to some third operation.
    EXPECT_EQ(ops, (std::set<std::string>{r.yes, r.no})) << r.dialog->id();
  }
  // Over the game-completed screen's veil only the winner banners and the status line that
  // says the result, and the exit confirmation over everything.
  EXPECT_GT(rows[0].dialog->index, rows[1].dialog->index);
  // Walks everything drawn from the lower dialog upwards. An object passes if it belongs to either
  // dialog, or if it is a banner or the status line and comes before the exit confirmation.
  for (size_t i = size_t(firstDialog); i < objs.size(); ++i) {
    bool banner = objs[i].id() == "statusText";
    for (const auto& c : game->colours) banner = banner || inside(objs[i], c.screen);
    EXPECT_TRUE(inside(objs[i], rows[0].dialog) || inside(objs[i], rows[1].dialog) ||
                (banner && int(i) < rows[0].dialog->index))
        << objs[i].id() << " is drawn over the dialogs";
  }

  // Opened, a dialog takes every tap, the die's and the exit button's included.
  rows[0].dialog->setActive(true);
  plat::Engine& e = *board->engine;
  for (auto& o : objs) {
    // Passes over hidden buttons and the dialog's own, then taps the centre of each remaining one.
    // A button that cannot take taps at this moment is tried as well, since a roll may enable it
    // later.
    if (!o.button || !o.shown() || inside(o, rows[0].dialog)) continue;
    plat::Rect h = e.hitRect(o);
    Object* hit = e.hitTest((h.x0 + h.x1) / 2, (h.y0 + h.y1) / 2);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(inside(*hit, rows[0].dialog)) << o.id() << " is tappable through the dialog";
  }
}

TEST_F(Board, ControlsAreBoundOnScreenAndApart) {
  std::map<std::string, int> bound;
  std::vector<Object*> tappable;
  for (auto& o : board->scene().objects()) {
    if (!o.button) continue;
    ++bound[o.button->operation];
    // Counts bindings over all buttons but collects only those shown and taking taps at the start.
    // The buttons of the hidden dialogs stay out, so they may lie over the board's controls
    // without failing the overlap check.
    if (o.shown() && o.button->takesTaps()) tappable.push_back(&o);
  }
  EXPECT_EQ(bound["ExitMethod"], 1);
  for (Object* o : tappable) EXPECT_TRUE(onScreen(*board->engine, *o)) << o->id();
  for (size_t i = 0; i < tappable.size(); ++i)
    for (size_t j = i + 1; j < tappable.size(); ++j)
      EXPECT_FALSE(
          overlap(board->engine->hitRect(*tappable[i]), board->engine->hitRect(*tappable[j])))
          << tappable[i]->id() << " and " << tappable[j]->id();
  for (auto& c : game->colours) {
    ASSERT_NE(c.frame, nullptr);
    ASSERT_NE(c.screen, nullptr);
    ASSERT_NE(c.rankText.object, nullptr);
    EXPECT_FALSE(c.rankText.object->visual.text.empty()) << c.rankText.object->id();
  }
}

TEST_F(Board, SoundClipsAreBoundAndDecode) { checkSoundClips(*board); }

TEST(Menu, OffersTheThreePlayerCountsTheRulesQuitAndTheSwitches) {
  Loaded menu("Main Menu");
  EXPECT_EQ(menu.engine->sceneNames().front(), "Main Menu") << "the menu is the first scene";
  ASSERT_NE(menu.find<plat::Component>("MainMenuScript"), nullptr);
  std::map<std::string, Object*> ops;
  for (auto& o : menu.scene().objects())
    if (o.button) ops[o.button->operation] = &o;
  for (const char* op : {"two_player", "three_player", "four_player", "showRules", "quit",
                         "toggleSound", "toggleAutoMove", "showLanguages"}) {
    // Must come before the lookup below: operator[] on a missing name would add a null pointer,
    // which the next line would dereference.
    ASSERT_TRUE(ops.count(op)) << op;
    Object& b = *ops[op];
    EXPECT_TRUE(b.shown() && b.button->takesTaps()) << op;
    EXPECT_TRUE(onScreen(*menu.engine, b)) << op;
    EXPECT_GE(b.size.x, 120) << op;
    EXPECT_GE(b.size.y, 64) << op;
    EXPECT_FALSE(b.visual.text.empty()) << op;
  }
  // All eight names were found above, so a ninth entry could only be a button bound to an
  // operation the test does not know.
  EXPECT_EQ(ops.size(), 8u);
  checkSoundClips(menu);
}

}  // namespace
