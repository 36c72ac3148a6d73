// Tap storms: a player who rolls, picks highlighted tokens and answers the exit dialog, and around
// them random presses and taps at random moments. After every input and every frame: the rules'
// invariants, at most one move per roll, at most one tween, and no board left without a way on;
// at the end, its own script (same-frame inputs joined by ';') replays to the same state.
#include "app/driver/storm.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/driver/board.h"
#include "app/driver/dump.h"
#include "app/driver/json_out.h"
#include "app/driver/run_settings.h"
#include "app/driver/script.h"
#include "app/driver/toolkit.h"
#include "frontend/how_to_play_script.h"
#include "frontend/language_script.h"
#include "match/match_view.h"
#include "platform/engine.h"

namespace driver {

namespace {

using plat::Engine;
using plat::Object;

constexpr int kColourNb = cb::COLOUR_NB;
constexpr int kTokenNb = cb::kTokenNb;

// Game time a storm may take before it counts as a match that never ends.
constexpr int64_t kMaxFrames = int64_t(4) * 60 * 60 * plat::kStepsPerSecond;
constexpr int kMaxTrips = 2;     // menu round trips per storm; after that the player stays
constexpr int kStuckFrames = 3;  // frames a board may sit with nothing to tap and nothing pending
constexpr int kFinaleFrames = 20;

// The storm's own choices: a generator apart from the die's, drawn the same by every library.
class Choices {
 public:
  explicit Choices(uint32_t seed) : g_(seed * 2654435761u + 0x5bd1e995u) {}
  uint32_t below(size_t n) { return n ? uint32_t(g_() % n) : 0; }
  bool chance(double p) { return double(g_()) < p * 4294967296.0; }
  float between(float lo, float hi) { return lo + (hi - lo) * float(g_() % 10001) / 10000.0f; }

 private:
  std::mt19937 g_;
};

// The board's fields, bound once per load.
struct Board {
  std::optional<cb::MatchView> match;
  std::array<const Object*, kTokenNb> tokens{};  // each token's button
  const Object* dice = nullptr;
  const Object* confirm = nullptr;
  const Object* completed = nullptr;
};

bool takesTaps(const Object* o) { return o && o->shown() && o->button && o->button->takesTaps(); }

class Storm {
 public:
  Storm(const SimulateOptions& opt, uint32_t seed, StormResult& res,
        std::shared_ptr<plat::SceneParseCache> parsed)
      : game_(config(opt, seed, std::move(parsed)), {}, opt.autoMove),
        e_(*game_),
        choose_(seed),
        opt_(opt),
        res_(res) {}

  // Empty when the storm ended well, else its first problem.
  std::string run() {
    e_.inputObserver = [this](const Engine::InputRecord& r) { observed(r); };
    e_.start();
    // The seed and the aid's switch come from the script, so it replays on its own.
    script_ << settingLines(settingsOf(e_));
    noteLoad();
    while (problem_.empty()) {
      if (e_.frame() >= kMaxFrames) {
        fail("no match completed in " + std::to_string(kMaxFrames / plat::kStepsPerSecond) +
             " s of game time");
        break;
      }
      if (e_.quitRequested()) {
        fail("the game quit, yet the storm never taps Quit");
        break;
      }
      if (onBoard() && board_.completed->shown()) {
        ++res_.completed;
        finale();
        break;
      }
      act();
      if (problem_.empty()) frame();
    }
    flushFrameLine();
    flushWait();
    return problem_;
  }

  // Checks the board as each hand-over leaves it (its scene may be gone by the frame's end).
  void handOver(const std::vector<std::string>& broken) {
    handOverSeen_ = true;
    for (const std::string& p : broken) fail("at a hand-over: " + p);
  }

  std::string script() const { return script_.str(); }
  // Where the storm ended, as a dump shows it less what happened since the last dump.
  std::string end() {
    e_.events().clear();
    return dumpState(e_);
  }

 private:
  static plat::EngineConfig config(const SimulateOptions& opt, uint32_t seed,
                                   std::shared_ptr<plat::SceneParseCache> parsed) {
    plat::EngineConfig c;
    c.assetsDir = opt.assetsDir;
    c.seed = seed;
    c.parseCache = parsed;
    return c;
  }

  bool onBoard() const { return loaded_ == e_.sceneLoads() && boardBound_; }

  void fail(const std::string& what) {
    if (problem_.empty()) problem_ = "frame " + std::to_string(e_.frame()) + ": " + what;
  }

  // ---- scene changes ----

  void noteLoad() {
    if (loaded_ == e_.sceneLoads()) return;
    const bool wasBoard = boardBound_;
    loaded_ = e_.sceneLoads();
    justLoaded_ = true;
    boardBound_ = false;
    const std::string& name = e_.scene()->name();
    if (name == "Main Menu") {
      if (wasBoard) ++res_.menuTrips;
      return;
    }
    // Left by their Back, tapped in time.
    if (name == cb::HowToPlayScript::kScene || name == cb::LanguageScript::kScene) return;
    if (name != "Crossboard") {
      fail("scene \"" + name + "\" is neither the menu, the rules, the languages nor the board");
      return;
    }
    board_.match = cb::findMatch(*e_.scene());
    if (!board_.match) {
      fail("the board scene has no GameScript");
      return;
    }
    const cb::MatchView& g = *board_.match;
    for (int t = 0; t < kTokenNb; ++t) board_.tokens[size_t(t)] = g.tokenButton(t);
    board_.dice = g.dieButton();
    board_.confirm = g.confirmScreen();
    board_.completed = g.completedScreen();
    for (const Object* o : board_.tokens)
      if (!o || !o->button) fail("a token button is not bound to an object with a button");
    if (!board_.dice || !board_.dice->button || !board_.confirm || !board_.completed)
      fail("the dice button or a dialog is not bound");
    if (!problem_.empty()) return;
    boardBound_ = true;
    for (int t = 0; t < kTokenNb; ++t) steps_[size_t(t)] = g.steps(t);
    for (int c = 0; c < kColourNb; ++c) house_[size_t(c)] = g.houseCount(cb::Colour(c));
    grant_ = 0;
    handOverSeen_ = false;
    stuck_ = 0;
  }

  // ---- inputs ----

  void observed(const Engine::InputRecord& r) {
    if (r.result == Engine::TapResult::Ignored) ++res_.ignored;
    if (r.result != Engine::TapResult::Delivered) return;
    if (onBoard() && r.operation == board_.dice->button->operation) {
      grant_ = 1;
      rolled_ = board_.match->rolled();
      const std::optional<cb::Colour> turn = board_.match->turn();
      rollTurn_ = turn ? cb::kColourIds[*turn] : cb::kNoTurn;
    } else if (r.operation == "ExitMethod") {
      ++res_.dialogs;
    } else if (r.operation == "yesMethod" || r.operation == "noGameCompleted") {
      ++trips_;
    }
  }

  // The frame's inputs go on one line, joined by ';', written when the frame is stepped.
  void line(const std::string& command) {
    if (inputsThisFrame_ > 0) {
      ++res_.sameFrame;
      frameLine_ += "; " + command;
    } else {
      flushWait();
      frameLine_ = command;
    }
    ++inputsThisFrame_;
    ++res_.inputs;
    if (freshScene_) ++res_.atLoad;
    if (!onBoard()) return;
    const plat::Scene& s = *e_.scene();
    if (board_.confirm->shown() || board_.completed->shown()) ++res_.atDialog;
    if (s.tweens().busy())
      ++res_.atMove;
    else if (!s.routines().empty())
      ++res_.atPause;
  }

  void flushFrameLine() {
    if (frameLine_.empty()) return;
    script_ << frameLine_ << '\n';
    frameLine_.clear();
  }

  void flushWait() {
    if (idle_ == 0) return;
    script_ << "wait " << formatReal(std::round(double(idle_) / plat::kStepsPerSecond * 1e4) / 1e4)
            << '\n';
    idle_ = 0;
  }

  void tap(float x, float y) {
    x = scripted(x);
    y = scripted(y);
    line("tap " + formatReal(x) + " " + formatReal(y));
    e_.tapAt(x, y);
    check();
  }

  void press(const std::string& op) {
    line("press " + op);
    e_.press(op);
    check();
  }

  // Taps o where it is drawn, through the hit test; false when no point of it takes the tap.
  bool tapObject(const Object& o) {
    const std::optional<plat::Vec2> p = pointOn(e_, o);
    if (p) tap(p->x, p->y);
    return p.has_value();
  }

  bool tripsLeft() const { return trips_ < kMaxTrips; }
  // Quit ends the program, and after the last trip the player stays on the board.
  bool allowed(const std::string& op) const {
    if (op == "quit") return false;
    if (!tripsLeft() && !finale_ && (op == "yesMethod" || op == "noGameCompleted")) return false;
    return true;
  }

  // The player: rolls, picks a highlighted token, answers the dialog, enters from the menu.
  void play() {
    if (!onBoard()) {
      if (!choose_.chance(0.3)) return;
      Object* b = buttonFor(*e_.scene(), countOperation(opt_.players));
      // A stray tap on the menu opened the rules: the player goes back from them first.
      if (!b) b = buttonFor(*e_.scene(), "closeRules");
      if (!b) b = buttonFor(*e_.scene(), "closeLanguages");
      if (!b || !tapObject(*b)) fail("the menu's count button cannot be tapped");
      return;
    }
    const Board& b = board_;
    if (b.confirm->shown()) {
      if (!choose_.chance(0.2)) return;
      const bool leave = tripsLeft() && choose_.chance(0.1);
      Object* answer = buttonFor(*e_.scene(), leave ? "yesMethod" : "noMethod");
      if (!answer || !tapObject(*answer)) fail("the exit dialog's answer cannot be tapped");
      return;
    }
    std::vector<const Object*> offered;
    for (const Object* t : b.tokens)
      if (takesTaps(t)) offered.push_back(t);
    if (!offered.empty()) {
      if (!choose_.chance(0.35)) return;
      const Object* pick = offered[choose_.below(offered.size())];
      if (!tapObject(*pick))
        fail("highlighted token " + pick->id() + " cannot be tapped");
      else if (choose_.chance(0.12))
        tapObject(*pick);  // the same finger twice in one frame
      return;
    }
    if (takesTaps(b.dice) && !b.match->over()) {
      if (!choose_.chance(0.35)) return;
      if (!tapObject(*b.dice))
        fail("the dice button takes taps but cannot be tapped");
      else if (choose_.chance(0.12))
        tapObject(*b.dice);
    }
  }

  // Anything at all: a bound operation pressed, a random point, a token or the die tapped.
  void chaos() {
    const plat::Scene& s = *e_.scene();
    const uint32_t kind = choose_.below(100);
    if (kind < 35) {
      std::vector<std::string> ops;
      for (auto& o : s.objects())
        if (o.button && allowed(o.button->operation) &&
            std::find(ops.begin(), ops.end(), o.button->operation) == ops.end())
          ops.push_back(o.button->operation);
      if (!ops.empty()) press(ops[choose_.below(ops.size())]);
      return;
    }
    float x, y;
    if (kind < 70 || !onBoard()) {
      x = choose_.between(-20, s.screenSize.x + 20);
      y = choose_.between(-20, s.screenSize.y + 20);
    } else {
      const Object* o = kind < 85 ? board_.tokens[choose_.below(kTokenNb)] : board_.dice;
      e_.refreshLayout();
      plat::Rect r = e_.hitRect(*o);
      x = choose_.between(r.x0, r.x1);
      y = choose_.between(r.y0, r.y1);
    }
    x = scripted(x);
    y = scripted(y);
    Object* hit = e_.hitTest(x, y);
    if (hit && hit->button && !allowed(hit->button->operation)) return;
    tap(x, y);
  }

  void act() {
    const bool dialog = onBoard() && board_.confirm->shown();
    const double p = justLoaded_ ? 0.5 : dialog ? 0.3 : e_.busy() ? 0.12 : 0.04;
    freshScene_ = justLoaded_;
    justLoaded_ = false;
    play();
    if (!problem_.empty() || !choose_.chance(p)) return;
    chaos();
    for (int extra = 0; extra < 2 && problem_.empty() && choose_.chance(0.3); ++extra) chaos();
  }

  // The game-completed screen is up: a last burst at its buttons and whatever follows.
  void finale() {
    finale_ = true;
    for (int f = 0; f < kFinaleFrames && problem_.empty() && !e_.quitRequested(); ++f) {
      if (choose_.chance(0.6)) chaos();
      if (problem_.empty() && choose_.chance(0.3)) chaos();
      if (problem_.empty()) frame();
    }
  }

  // ---- time and checks ----

  void frame() {
    e_.step();
    flushFrameLine();
    freshScene_ = false;
    ++res_.frames;
    if (inputsThisFrame_ == 0) ++idle_;
    inputsThisFrame_ = 0;
    e_.events().clear();
    check();
    if (!problem_.empty() || !onBoard()) return;
    const Board& b = board_;
    bool anything = e_.busy() || takesTaps(b.dice) || b.confirm->shown() || b.completed->shown() ||
                    b.match->over();
    for (const Object* t : b.tokens) anything = anything || takesTaps(t);
    stuck_ = anything ? 0 : stuck_ + 1;
    if (stuck_ > kStuckFrames)
      fail("the board is stuck: no roll, no token to tap, no dialog and nothing pending");
  }

  void check() {
    noteLoad();
    if (!onBoard()) return;
    const plat::Scene& s = *e_.scene();
    for (const std::string& p : checkInvariants(s)) fail(p);
    size_t tweens = 0;
    for (const plat::Tween& t : s.tweens().tweens()) tweens += !t.finished;
    if (tweens > 1) fail(std::to_string(tweens) + " tweens pending at once");
    checkMoves();
    for (int c = 0; c < kColourNb; ++c) {
      const int32_t house = board_.match->houseCount(cb::Colour(c));
      if (house < house_[size_t(c)])
        fail(std::string(cb::kColourIds[size_t(c)]) + " house count fell");
      house_[size_t(c)] = house;
    }
  }

  // Every rise of a step counter is the one move its colour's roll allows, by the value rolled;
  // every fall is a capture, back to the yard, in a hand-over.
  void checkMoves() {
    const bool handOver = handOverSeen_;
    handOverSeen_ = false;
    for (int t = 0; t < kTokenNb; ++t) {
      const int32_t now = board_.match->steps(t), before = steps_[size_t(t)];
      if (now == before) continue;
      steps_[size_t(t)] = now;
      const std::string who = cb::tokenNames()[size_t(t)].steps + " went from " +
                              std::to_string(before) + " to " + std::to_string(now);
      if (now < before) {
        if (now != 0)
          fail(who + ": a counter falls only back to the yard");
        else if (!handOver)
          fail(who + " outside a hand-over");
        continue;
      }
      ++res_.moves;
      const int32_t by = now - before;
      if (grant_ == 0)
        fail(who + " with no roll left to use: a second move in one turn");
      else if (rollTurn_ != cb::kColourIds[size_t(cb::colourOf(t))])
        fail(who + " on a roll of " + rollTurn_);
      else if (by != rolled_ && !(before == 0 && by == 1 && rolled_ == 6))
        fail(who + " on a roll of " + std::to_string(rolled_));
      if (grant_ > 0) --grant_;
    }
  }

  GameEngine game_;
  Engine& e_;
  Choices choose_;
  const SimulateOptions& opt_;
  StormResult& res_;
  std::ostringstream script_;
  std::string frameLine_;
  std::string problem_;
  Board board_;
  int loaded_ = -1;
  bool boardBound_ = false;
  bool justLoaded_ = false;
  bool freshScene_ = false;  // this frame's inputs come right after a scene load
  bool finale_ = false;
  std::array<int32_t, kTokenNb> steps_{};
  std::array<int32_t, kColourNb> house_{};
  int grant_ = 0;
  int32_t rolled_ = 0;
  std::string rollTurn_;
  bool handOverSeen_ = false;
  int stuck_ = 0;
  int trips_ = 0;
  int inputsThisFrame_ = 0;
  int64_t idle_ = 0;
};

// The storm's script run by the driver from the start, as `--headless --script` alone runs it:
// empty when it ends where the storm did, same-frame inputs and all, else where the two part.
std::string replayDiffers(const SimulateOptions& opt, std::shared_ptr<plat::SceneParseCache> parsed,
                          const std::string& script, const std::string& end) {
  plat::EngineConfig c;
  c.assetsDir = opt.assetsDir;
  c.parseCache = std::move(parsed);
  GameEngine game(c);
  game->start();
  std::ostringstream out, err;
  ScriptRunner runner(*game, out, err, {});
  std::istringstream in(script);
  if (runner.run(in) != kOk) return "its script stops: " + err.str();
  game->events().clear();
  const std::string replayed = dumpState(*game);
  if (replayed == end) return {};
  size_t at = 0;
  while (at < end.size() && at < replayed.size() && end[at] == replayed[at]) ++at;
  const size_t from = at > 60 ? at - 60 : 0;
  return "its script replays to another end: the storm's \"" + end.substr(from, 120) +
         "\", the replay's \"" + replayed.substr(from, 120) + "\"";
}

}  // namespace

StormResult storm(const SimulateOptions& opt, std::ostream& out, std::ostream& err) {
  StormResult res;
  auto t0 = std::chrono::steady_clock::now();
  Storm* current = nullptr;
  // The storms of a run share one parse of the scene files.
  const auto parsed = std::make_shared<plat::SceneParseCache>();
  // The hand-over check is class-wide; it reaches whichever storm runs.
  HandOverWatch watch([&current](const plat::Scene&, const std::vector<std::string>& broken) {
    if (current) current->handOver(broken);
  });
  for (int m = 0; m < opt.matches; ++m) {
    const uint32_t seed = opt.seed + uint32_t(m);
    std::string problem, script;
    try {
      Storm s(opt, seed, res, parsed);
      current = &s;
      problem = s.run();
      current = nullptr;
      script = s.script();
      if (problem.empty()) {
        const std::string why = replayDiffers(opt, parsed, script, s.end());
        if (!why.empty()) problem = "at the end: " + why;
      }
    } catch (const plat::SceneError& ex) {
      ++res.failures;
      res.badScene = true;
      err << "crossboard: bad scene data: " << ex.what() << '\n';
      break;
    } catch (const std::exception& ex) {
      current = nullptr;
      problem = std::string("the storm stopped: ") + ex.what();
    }
    ++res.storms;
    if (problem.empty()) continue;
    ++res.failures;
    const std::string again = "crossboard --simulate 1 --storm --players " +
                              std::to_string(opt.players) + " --seed " + std::to_string(seed) +
                              (opt.autoMove ? " --auto-move" : "");
    std::string why;
    const std::string file = writeFailureScript(
        opt.failureDir, "crossboard-storm-failure-" + std::to_string(seed),
        "# storm seed " + std::to_string(seed) + "; exact replay: " + again +
            "\n# as a driver script: the same inputs in the same frames\n" + script,
        why);
    err << "crossboard: storm " << m + 1 << " (seed " << seed << ") failed: " << problem
        << "\n  replay: " << again
        << "\n  script: " << (file.empty() ? why : "crossboard --headless --script " + file)
        << '\n';
  }
  res.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  out << "storm: matches " << res.storms << ", completed " << res.completed << ", players "
      << opt.players << ", frames " << res.frames << ", inputs " << res.inputs
      << " (at the roll's pause " << res.atPause << ", in moves " << res.atMove
      << ", with a dialog up " << res.atDialog << ", right after a load " << res.atLoad
      << "), ignored " << res.ignored << ", same-frame inputs " << res.sameFrame << ", dialogs "
      << res.dialogs << ", menu trips " << res.menuTrips << ", moves " << res.moves
      << ", matches a second " << formatReal(res.seconds > 0 ? res.storms / res.seconds : 0)
      << ", invariant failures " << res.failures << '\n';
  return res;
}

}  // namespace driver
