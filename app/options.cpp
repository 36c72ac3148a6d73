// Command-line parsing: every option checked, every mistake named.
#include "app/options.h"

#include <charconv>
#include <set>

#include "platform/language.h"
#include "platform/quote.h"

namespace app {

namespace {
bool toInt(const std::string& s, long long lo, long long hi, long long& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && v >= lo && v <= hi;
}
}  // namespace

const char* usage() {
  return "usage: crossboard [--window WxH] [--fullscreen] [--mute] [--seed N] [--record FILE] "
         "[--log]\n"
         "       crossboard --script FILE [--seed N] [--dice 6,3,5] [--auto-move] [--log]\n"
         "                  (a script in a real window)\n"
         "       crossboard --headless --script FILE|- [--seed N] [--dice 6,3,5] [--auto-move]\n"
         "       crossboard --simulate N [--players 2|3|4] [--seed S] [--storm] [--auto-move]\n"
         "options: --lang CODE (de, pt-BR, zh-Hans...: the language, else the locale's in a\n"
         "         window and English headless), --assets DIR (where scenes/, sounds/ and fonts/\n"
         "         are), --version, --help\n";
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
  std::set<std::string> given;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--", 0) == 0 && !given.insert(a).second) {
      // The first would do nothing: say so rather than pick one.
      error = a + " is given twice";
      return false;
    }
    auto value = [&](const char* what) -> std::optional<std::string> {
      if (i + 1 >= argc) {
        error = a + " needs " + what;
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    long long n;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--script") {
      auto v = value("a file name or -");
      if (!v) return false;
      o.script = *v;
    } else if (a == "--seed") {
      auto v = value("a number");
      if (!v) return false;
      if (!toInt(*v, 0, 4294967295LL, n)) {
        error = "--seed expects a whole number from 0 to 4294967295, got " + plat::quoted(*v);
        return false;
      }
      o.seed = uint32_t(n);
    } else if (a == "--dice") {
      auto v = value("values like 6,3,5");
      if (!v) return false;
      // Every part between commas counts: "6," and "6,,3" hold an empty value.
      for (size_t at = 0;;) {
        const size_t comma = v->find(',', at);
        const std::string part = v->substr(at, comma == std::string::npos ? comma : comma - at);
        if (!toInt(part, 1, 6, n)) {
          error = "--dice values must be whole numbers from 1 to 6, got " + plat::quoted(part);
          return false;
        }
        o.dice.push_back(int(n));
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
    } else if (a == "--simulate") {
      auto v = value("a number of matches");
      if (!v) return false;
      if (!toInt(*v, 1, 100000000, n)) {
        error = "--simulate expects a number of matches of at least 1, got " + plat::quoted(*v);
        return false;
      }
      o.simulate = int(n);
    } else if (a == "--storm") {
      o.storm = true;
    } else if (a == "--players") {
      auto v = value("2, 3 or 4");
      if (!v) return false;
      if (!toInt(*v, 2, 4, n)) {
        error = "--players expects 2, 3 or 4, got " + plat::quoted(*v);
        return false;
      }
      o.players = int(n);
    } else if (a == "--assets") {
      auto v = value("a folder");
      if (!v) return false;
      o.assetsDir = *v;
    } else if (a == "--log") {
      o.log = true;
    } else if (a == "--lang") {
      auto v = value("a language code like de or pt-BR");
      if (!v) return false;
      if (plat::normaliseTag(*v).empty()) {
        error = "--lang expects a language code like de, pt-BR or zh-Hans, got " + plat::quoted(*v);
        return false;
      }
      o.lang = plat::normaliseTag(*v);
    } else if (a == "--auto-move") {
      o.autoMove = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--mute") {
      o.mute = true;
    } else if (a == "--window") {
      auto v = value("a size like 540x960");
      if (!v) return false;
      auto x = v->find('x');
      long long w, h;
      if (x == std::string::npos || !toInt(v->substr(0, x), 100, 16384, w) ||
          !toInt(v->substr(x + 1), 100, 16384, h)) {
        error = "--window expects WIDTHxHEIGHT, each 100 to 16384, got " + plat::quoted(*v);
        return false;
      }
      if (w < kMinWindowWidth || h < kMinWindowHeight) {
        error = "--window " + *v +
                " is smaller than the board, its pads and the status line need; " +
                "the smallest window is " + std::to_string(kMinWindowWidth) + "x" +
                std::to_string(kMinWindowHeight);
        return false;
      }
      o.windowWidth = int(w);
      o.windowHeight = int(h);
    } else if (a == "--record") {
      auto v = value("a file name");
      if (!v) return false;
      o.record = *v;
    } else {
      error = "unknown option " + plat::quoted(a);
      return false;
    }
  }
  if (o.headless && !o.script) {
    error = "--headless needs --script FILE or --script -";
    return false;
  }
  if (o.simulate && (o.script || o.headless)) {
    error = "--simulate runs on its own; it takes no --script or --headless";
    return false;
  }
  if (o.storm && !o.simulate) {
    error = "--storm is a mode of --simulate N";
    return false;
  }
  // Options that would do nothing in the mode given are refused, so that none is silently lost.
  if (o.simulate) {
    if (o.record) {
      error = "--record writes a replay of a played or scripted run; --simulate N makes none";
      return false;
    }
    if (!o.dice.empty()) {
      error = "--dice is for scripted runs; --simulate N rolls its own dice from --seed";
      return false;
    }
  } else if (given.count("--players")) {
    error = "--players is for --simulate N; in play the menu chooses the player count";
    return false;
  }
  if (o.simulate || o.headless) {
    for (const char* w : {"--window", "--fullscreen", "--mute", "--log"})
      if (given.count(w)) {
        error = std::string(w) + " is for a window; " +
                (o.simulate ? "--simulate N" : "--headless") + " opens none";
        return false;
      }
  }
  if (o.autoMove && !o.simulate && !o.script) {
    error =
        "--auto-move is for scripted and simulated runs; in play the aid is on, and its switch "
        "on the menu and the board turns it off";
    return false;
  }
  return true;
}

}  // namespace app
