// The simulator: the menu's count button, then per turn the dice button and a random highlighted
// token, each tapped where it is drawn, through the hit test. Every hand-over is checked.
#include "app/driver/simulate.h"

#include <array>
#include <chrono>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <vector>

#include "app/driver/board.h"
#include "app/driver/json_out.h"
#include "app/register_game.h"
#include "platform/engine.h"
#include "platform/field_table.h"

namespace driver {

namespace {

using plat::Engine;
using plat::Object;

constexpr std::array<const char*, 4> kColours = {"RED", "GREEN", "BLUE", "YELLOW"};
constexpr std::array<const char*, 4> kColourWords = {"Red", "Green", "Blue", "Yellow"};
constexpr std::array<const char*, 4> kNumerals = {"I", "II", "III", "IV"};
constexpr int64_t kMaxTurns = 20000;

// Named fields of the board scene, resolved once per load.
struct Board {
  std::string* playerTurn = nullptr;
  int32_t* rolled = nullptr;  // selectDiceNumAnimation
  std::array<int32_t*, 4> house{};
  Object* dice = nullptr;
  Object* completed = nullptr;
  std::array<std::array<Object*, 4>, 4> tokenButtons{};
  int load = -1;
};

class Match {
 public:
  Match(Engine& e, std::ostringstream& script, plat::Random& rng)
      : e_(e), script_(script), rng_(rng) {}

  bool bind(std::string& error) {
    if (board_.load == e_.sceneLoads()) return true;
    if (!e_.scene() || e_.scene()->name() != "Crossboard") {
      error = "expected the board scene, found \"" + (e_.scene() ? e_.scene()->name() : "") + "\"";
      return false;
    }
    std::map<std::string, plat::FieldPtr> by;
    for (auto& s : plat::collectFields(e_.scene(), e_.registry())) by.emplace(s.name, s.ptr);
    auto str = [&](const std::string& n) { return std::get<std::string*>(by.at(n)); };
    auto num = [&](const std::string& n) { return std::get<int32_t*>(by.at(n)); };
    auto obj = [&](const std::string& n) { return plat::referencedObject(by.at(n)); };
    try {
      board_.playerTurn = str("playerTurn");
      board_.rolled = num("selectDiceNumAnimation");
      for (size_t c = 0; c < 4; ++c) {
        board_.house[c] = num(std::string("total") + kColourWords[c] + "InHouse");
        for (size_t k = 0; k < 4; ++k)
          board_.tokenButtons[c][k] =
              obj(std::string(kColourWords[c]) + "Player" + kNumerals[k] + "_Button");
      }
      board_.dice = obj("DiceRollButton");
      board_.completed = obj("gameCompletedScreen");
    } catch (const std::exception&) {
      error = "the board scene lacks a field the simulator reads";
      return false;
    }
    board_.load = e_.sceneLoads();
    return true;
  }

  // Taps a point inside o's drawn rectangle where the hit test gives o itself.
  bool tapObject(Object& o) {
    e_.refreshLayout();
    plat::Rect r = e_.hitRect(o);
    for (int gy = 0; gy < 5; ++gy)
      for (int gx = 0; gx < 5; ++gx) {
        static constexpr float f[5] = {0.5f, 0.3f, 0.7f, 0.15f, 0.85f};
        float x = r.x0 + r.width() * f[gx], y = r.y0 + r.height() * f[gy];
        if (e_.hitTest(x, y) == &o) {
          tap(x, y);
          return true;
        }
      }
    return false;
  }

  void tap(float x, float y) {
    script_ << "tap " << formatReal(x) << ' ' << formatReal(y) << '\n';
    e_.tapAt(x, y);
    e_.step();
  }

  // Runs until nothing is pending, or until the hand-over that ends the match has run.
  void settle(bool stopAtEnd = true) {
    script_ << "settle\n";
    for (int64_t guard = 0; e_.busy() && guard < 300 * plat::kStepsPerSecond; ++guard) {
      if (stopAtEnd && board_.playerTurn && *board_.playerTurn == "NONE") return;
      e_.advance(e_.framesToNextEvent());
    }
  }

  Engine& e_;
  std::ostringstream& script_;
  plat::Random& rng_;
  Board board_;
};

int colourIndex(const std::string& s) {
  for (size_t i = 0; i < 4; ++i)
    if (s == kColours[i]) return int(i);
  return -1;
}

std::vector<int> coloursInPlay(int players) {
  if (players == 2) return {0, 1};
  if (players == 3) return {0, 2, 3};
  return {0, 1, 2, 3};
}

}  // namespace

SimulateResult simulate(const SimulateOptions& opt, std::ostream& out, std::ostream& err) {
  SimulateResult res;
  auto t0 = std::chrono::steady_clock::now();
  plat::ComponentRegistry registry;
  app::registerGame(registry);
  plat::EngineConfig cfg;
  cfg.assetsDir = opt.assetsDir;
  cfg.seed = opt.seed;
  std::ostringstream script;
  // Our own draw, not a standard distribution, so native and browser builds pick alike.
  plat::Random rng(opt.seed, nullptr);
  std::vector<int> inPlay = coloursInPlay(opt.players);
  std::string countTap;  // the menu tap that starts a replay of any one match
  try {
    Engine e(registry, cfg);
    Match match(e, script, rng);
    e.start();
    static const char* ops[] = {"two_player", "three_player", "four_player"};
    Object* countButton = nullptr;
    for (auto& o : e.scene()->objects())
      if (o->button && o->button->operation == ops[std::clamp(opt.players, 2, 4) - 2])
        countButton = o.get();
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
        Object* again = nullptr;
        for (auto& o : e.scene()->objects())
          if (o->button && o->button->operation == "yesGameCompleted") again = o.get();
        if (!again || !match.tapObject(*again))
          throw std::runtime_error("play again cannot be tapped");
        script.str(countTap);
        script.seekp(0, std::ios::end);
      }
      std::string error;
      if (!match.bind(error)) throw std::runtime_error(error);
      Board& b = match.board_;
      std::array<int32_t, 4> lastHouse{};
      int64_t turns = 0;
      HandOverWatch watch([&](const plat::Scene&, const std::vector<std::string>& broken) {
        for (const auto& p : broken) fail(p);
      });
      auto checkTurn = [&] {
        for (size_t c = 0; c < 4; ++c) {
          if (*b.house[c] < lastHouse[c]) fail(std::string(kColours[c]) + " house count fell");
          lastHouse[c] = *b.house[c];
        }
        int finished = 0;
        for (int c : inPlay) finished += *b.house[size_t(c)] > 3;
        const std::string& turn = *b.playerTurn;
        if (turn == "NONE") {
          if (finished != int(inPlay.size()) - 1)
            fail("the match ended with " + std::to_string(finished) + " of " +
                 std::to_string(inPlay.size()) + " colours finished");
        } else {
          int c = colourIndex(turn);
          if (c < 0 || std::find(inPlay.begin(), inPlay.end(), c) == inPlay.end())
            fail("playerTurn \"" + turn + "\" is not a colour in play");
          else if (*b.house[size_t(c)] > 3)
            fail("finished colour " + turn + " was presented");
          if (finished >= int(inPlay.size()) - 1) fail("the match goes on with one colour left");
        }
      };
      while (*b.playerTurn != "NONE" && problems.empty()) {
        if (++turns > kMaxTurns) {
          fail("no end after " + std::to_string(kMaxTurns) + " rolls");
          break;
        }
        if (!b.dice->button->takesTaps() || !match.tapObject(*b.dice)) {
          fail("the dice button takes no tap at the start of a turn");
          break;
        }
        if (*b.rolled >= 1 && *b.rolled <= 6) ++res.faces[size_t(*b.rolled - 1)];
        match.settle();
        int c = colourIndex(*b.playerTurn);
        std::vector<Object*> offered;
        if (c >= 0)
          for (Object* t : b.tokenButtons[size_t(c)])
            if (t->shown() && t->button->takesTaps()) offered.push_back(t);
        if (!offered.empty()) {
          Object* pick = offered[size_t(rng.range(0, int(offered.size())))];
          if (!match.tapObject(*pick)) {
            fail("highlighted token " + pick->id() + " cannot be tapped where it is drawn");
            break;
          }
          match.settle();
          ++res.moves;
        }
        for (auto& ev : e.events())
          if (ev.kind == plat::Event::Kind::Sound && ev.text == "dismissalAudioSource")
            ++res.captures;
        e.events().clear();
        checkTurn();
      }
      if (problems.empty()) {
        // The game-completed screen comes 1.5 s after the end, not before.
        int64_t end = e.frame();
        if (b.completed->shown()) fail("the game-completed screen showed at once");
        match.settle(false);
        if (!b.completed->shown())
          fail("the game-completed screen never showed");
        else if (e.frame() - end != 45)
          fail("the game-completed screen showed after " + std::to_string(e.frame() - end) +
               " frames, not 45");
      }
      ++res.matches;
      if (!problems.empty()) {
        ++res.failures;
        std::string file = opt.failureDir + "/crossboard-failure-" + std::to_string(seed) + ".txt";
        std::ofstream(file) << script.str();
        err << "crossboard: match " << m + 1 << " (seed " << seed
            << ") failed: " << problems.front() << "\n  replay: crossboard --headless --seed "
            << seed << " --script " << file << '\n';
        if (*b.playerTurn != "NONE") break;  // the board is in an unknown state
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
      << res.moves << ", captures " << res.captures << ", matches a second "
      << formatReal(res.seconds > 0 ? res.matches / res.seconds : 0) << ", invariant failures "
      << res.failures << '\n';
  return res;
}

}  // namespace driver
