// The simulator: the menu's count button, then per turn the dice button and a random highlighted
// token, each tapped where it is drawn, through the hit test (with the lone-move aid on, only
// where two or more may move). Every hand-over is checked.
#include "app/driver/simulate.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

#include "app/driver/board.h"
#include "app/driver/json_out.h"
#include "app/driver/run_settings.h"
#include "app/driver/toolkit.h"
#include "match/match_view.h"
#include "platform/engine.h"

namespace driver {

namespace {

using plat::Engine;
using plat::Object;

// Counts passes of the turn loop, one dice tap in each. Pass 20001 fails before its tap, so a
// match gets at most 20000 rolls.
constexpr int64_t kMaxTurns = 20000;

class Match {
 public:
  Match(Engine& e, std::ostringstream& script) : e_(e), script_(script) {}

  // The board's match, found once per load.
  bool bind(std::string& error) {
    if (load_ == e_.sceneLoads()) return true;
    game_ = e_.scene() ? cb::findMatch(*e_.scene()) : std::nullopt;
    if (!game_) {
      error = "expected the board scene, found \"" + (e_.scene() ? e_.scene()->name() : "") + "\"";
      return false;
    }
    bool bound = game_->dieButton() && game_->completedScreen();
    for (int t = 0; t < cb::kTokenNb; ++t) bound = bound && game_->tokenButton(t);
    if (!bound) {
      error = "the board scene lacks a reference the simulator taps or reads";
      return false;
    }
    load_ = e_.sceneLoads();
    return true;
  }
  const cb::MatchView& game() const { return *game_; }
  int64_t taps() const { return taps_; }

  // Taps o where it is drawn, through the hit test; false when no point of it takes the tap.
  bool tapObject(const Object& o) {
    const std::optional<plat::Vec2> p = pointOn(e_, o);
    if (!p) return false;
    ++taps_;
    script_ << "tap " << formatReal(p->x) << ' ' << formatReal(p->y) << '\n';
    e_.tapAt(p->x, p->y);
    e_.step();
    return true;
  }

  // Runs until nothing is pending, or until the hand-over that ends the match has run.
  void settle(bool stopAtEnd = true) {
    script_ << "settle\n";
    for (int64_t guard = 0; e_.busy() && guard < 300 * plat::kStepsPerSecond; ++guard) {
      if (stopAtEnd && game_ && game_->over()) return;
      e_.advance(e_.framesToNextEvent());
    }
  }

 private:
  Engine& e_;
  std::ostringstream& script_;
  std::optional<cb::MatchView> game_;
  int load_ = -1;
  int64_t taps_ = 0;
};

}  // namespace

SimulateResult simulate(const SimulateOptions& opt, std::ostream& out, std::ostream& err) {
  SimulateResult res;
  auto t0 = std::chrono::steady_clock::now();
  plat::EngineConfig cfg;
  cfg.assetsDir = opt.assetsDir;
  cfg.seed = opt.seed;
  std::ostringstream script;
  // Our own draw, not a standard distribution, so native and browser builds pick alike.
  plat::Random rng(opt.seed, nullptr);
  const std::vector<cb::Colour> inPlay = coloursInPlay(opt.players);
  std::string countTap;  // the menu tap that starts a replay of any one match
  try {
    GameEngine game(cfg, {}, opt.autoMove);
    Engine& e = *game;
    Match match(e, script);
    e.start();
    const RunSettings start = settingsOf(e);
    Object* countButton = buttonFor(*e.scene(), countOperation(opt.players));
    if (!countButton || !match.tapObject(*countButton))
      throw std::runtime_error("the menu has no count button to tap");
    countTap = script.str();
    for (int m = 0; m < opt.matches; ++m) {
      // Board k of the run draws from seed + k - 1: match m replays alone with that seed.
      uint32_t seed = opt.seed + uint32_t(m);
      std::vector<std::string> problems;
      auto fail = [&](const std::string& what) {
        problems.push_back("frame " + std::to_string(e.frame()) + ": " + what);
      };
      if (m > 0) {
        script.str("");
        Object* again = buttonFor(*e.scene(), "yesGameCompleted");
        if (!again || !match.tapObject(*again))
          throw std::runtime_error("play again cannot be tapped");
        script.str(countTap);
        script.seekp(0, std::ios::end);
      }
      std::string error;
      if (!match.bind(error)) throw std::runtime_error(error);
      const cb::MatchView& g = match.game();
      std::array<int32_t, cb::COLOUR_NB> lastHouse{};
      int64_t turns = 0;
      HandOverWatch watch([&](const plat::Scene&, const std::vector<std::string>& broken) {
        for (const auto& p : broken) fail(p);
      });
      auto checkTurn = [&] {
        for (int c = 0; c < cb::COLOUR_NB; ++c) {
          const int32_t house = g.houseCount(cb::Colour(c));
          if (house < lastHouse[size_t(c)])
            fail(std::string(cb::kColourIds[c]) + " house count fell");
          lastHouse[size_t(c)] = house;
        }
        int finished = 0;
        for (cb::Colour c : inPlay) finished += g.finished(c);
        const std::optional<cb::Colour> c = g.turn();
        if (g.over()) {
          if (finished != int(inPlay.size()) - 1)
            fail("the match ended with " + std::to_string(finished) + " of " +
                 std::to_string(inPlay.size()) + " colours finished");
        } else {
          if (!c || std::find(inPlay.begin(), inPlay.end(), *c) == inPlay.end())
            fail("the turn is not a colour in play");
          else if (g.finished(*c))
            fail("finished colour " + std::string(cb::kColourIds[*c]) + " was presented");
          if (finished >= int(inPlay.size()) - 1) fail("the match goes on with one colour left");
        }
      };
      const Object& dice = *g.dieButton();
      const int64_t tapsBefore = match.taps();
      while (!g.over() && problems.empty()) {
        if (++turns > kMaxTurns) {
          fail("no end after " + std::to_string(kMaxTurns) + " rolls");
          break;
        }
        if (!dice.button->takesTaps() || !match.tapObject(dice)) {
          fail("the dice button takes no tap at the start of a turn");
          break;
        }
        const int32_t rolled = g.rolled();
        if (rolled >= 1 && rolled <= cb::kDieFaces) ++res.faces[size_t(rolled - 1)];
        match.settle();
        std::vector<const Object*> offered;
        if (const std::optional<cb::Colour> c = g.turn())
          for (int t : cb::tokensOf(*c)) {
            const Object* button = g.tokenButton(t);
            if (button->shown() && button->button->takesTaps()) offered.push_back(button);
          }
        if (!offered.empty()) {
          if (offered.size() == 1) ++res.loneTaps;
          const Object* pick = offered[size_t(rng.range(0, int(offered.size())))];
          if (!match.tapObject(*pick)) {
            fail("highlighted token " + pick->id() + " cannot be tapped where it is drawn");
            break;
          }
          match.settle();
        }
        // A move is a token's tap, the simulator's or the aid's.
        for (auto& ev : e.events())
          if (ev.kind == plat::Event::Kind::Sound && ev.text == "dismissalAudioSource")
            ++res.captures;
          else if (ev.kind == plat::Event::Kind::Tap && ev.text != dice.button->operation)
            ++res.moves;
        e.events().clear();
        checkTurn();
      }
      res.taps += match.taps() - tapsBefore;
      if (problems.empty()) {
        // The game-completed screen comes 1.5 s after the end, not before.
        int64_t end = e.frame();
        if (g.completedScreen()->shown()) fail("the game-completed screen showed at once");
        match.settle(false);
        if (!g.completedScreen()->shown())
          fail("the game-completed screen never showed");
        else if (e.frame() - end != 45)
          fail("the game-completed screen showed after " + std::to_string(e.frame() - end) +
               " frames, not 45");
      }
      ++res.matches;
      if (!problems.empty()) {
        ++res.failures;
        // The match replays alone: its board's seed and the aid's switch lead its script.
        RunSettings settings = start;
        settings.seed = seed;
        std::string why;
        const std::string file =
            writeFailureScript(opt.failureDir, "crossboard-failure-" + std::to_string(seed),
                               settingLines(settings) + script.str(), why);
        err << "crossboard: match " << m + 1 << " (seed " << seed
            << ") failed: " << problems.front()
            << "\n  replay: " << (file.empty() ? why : "crossboard --headless --script " + file)
            << '\n';
        if (!g.over()) break;  // the board is in an unknown state
      }
    }
  } catch (const plat::SceneError& ex) {
    ++res.failures;
    res.badScene = true;
    err << "crossboard: bad scene data: " << ex.what() << '\n';
  } catch (const std::exception& ex) {
    ++res.failures;
    err << "crossboard: simulation stopped: " << ex.what() << '\n';
  }
  res.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  out << "simulate: matches " << res.matches << ", players " << opt.players << ", moves "
      << res.moves << ", captures " << res.captures << ", taps " << res.taps << ", lone taps "
      << res.loneTaps << ", matches a second "
      << formatReal(res.seconds > 0 ? res.matches / res.seconds : 0) << ", invariant failures "
      << res.failures << '\n';
  return res;
}

}  // namespace driver
