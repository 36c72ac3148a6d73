// Command-line parsing: every option checked, every mistake named.
#include "app/options.h"

#include <charconv>
#include <set>

#include "platform/language.h"
#include "platform/quote.h"
#include "tokens/names.h"

namespace app {

namespace {
// The whole text must be one number within lo to hi: "", " 6", "+6" and "6x" are refused, since
// from_chars skips no blanks and takes no plus sign, and the end pointer must reach the end. v may
// stay unset on failure, so callers read it only after true.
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

namespace {

// One option: its name, what its value is (none for a switch), and how it sets the options.
struct OptionRow {
  std::string_view name;
  std::string_view alias;  // a short name, or empty
  const char* needs;       // the value's description; nullptr for a switch
  // A plain function pointer, so the lambdas in the table can capture nothing. False means that
  // error is filled and parsing stops.
  bool (*apply)(Options& o, const std::string& value, std::string& error);
};

// Returns false so that a check can set the message and leave in one statement.
bool fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// Every part between commas counts: "6," and "6,,3" hold an empty value.
bool diceValues(Options& o, const std::string& v, std::string& error) {
  // For "6,3" the first part is "6" and at becomes 2; the next search finds no comma, so "3" is
  // the last part. For "6," at becomes 2, the text's size, where substr gives an empty part that
  // toInt refuses.
  for (size_t at = 0;;) {
    const size_t comma = v.find(',', at);
    const std::string part = v.substr(at, comma == std::string::npos ? comma : comma - at);
    // toInt gets the full range because isDieValue does the real check; both failures share one
    // message.
    long long n;
    if (!toInt(part, INT64_MIN, INT64_MAX, n) || !cb::isDieValue(n))
      return fail(error,
                  "--dice values must be whole numbers from 1 to 6, got " + plat::quoted(part));
    o.dice.push_back(int(n));
    if (comma == std::string::npos) return true;
    at = comma + 1;
  }
}

// "540x960" splits at the first x into 540 and 960. A second x, as in "540x960x2", stays in the
// height and fails there. Form and outer limits are checked first, so that the message about the
// smallest window is given only for two valid numbers.
bool windowSize(Options& o, const std::string& v, std::string& error) {
  const auto x = v.find('x');
  long long w, h;
  if (x == std::string::npos || !toInt(v.substr(0, x), 100, 16384, w) ||
      !toInt(v.substr(x + 1), 100, 16384, h))
    return fail(error, "--window expects WIDTHxHEIGHT, each 100 to 16384, got " + plat::quoted(v));
  if (w < kMinWindowWidth || h < kMinWindowHeight)
    return fail(error, "--window " + v +
                           " is smaller than the board, its pads and the status line need; " +
                           "the smallest window is " + std::to_string(kMinWindowWidth) + "x" +
                           std::to_string(kMinWindowHeight));
  o.windowWidth = int(w);
  o.windowHeight = int(h);
  return true;
}

// parseOptions looks each argument up here, so a new option is one new row, plus a check after the
// loop if some modes cannot use it. A switch returns the value of its own assignment, true, which
// both sets it and reports success.
const OptionRow kOptions[] = {
    {"--help", "-h", nullptr,
     [](Options& o, const std::string&, std::string&) { return o.help = true; }},
    {"--version", "", nullptr,
     [](Options& o, const std::string&, std::string&) { return o.version = true; }},
    {"--headless", "", nullptr,
     [](Options& o, const std::string&, std::string&) { return o.headless = true; }},
    {"--script", "", "a file name or -",
     [](Options& o, const std::string& v, std::string&) {
       o.script = v;
       return true;
     }},
    {"--seed", "", "a number",
     [](Options& o, const std::string& v, std::string& error) {
       long long n;
       if (!toInt(v, 0, 4294967295LL, n))
         return fail(error,
                     "--seed expects a whole number from 0 to 4294967295, got " + plat::quoted(v));
       // The upper limit above is the largest uint32_t, so the cast loses nothing.
       o.seed = uint32_t(n);
       return true;
     }},
    {"--dice", "", "values like 6,3,5", diceValues},
    {"--simulate", "", "a number of matches",
     [](Options& o, const std::string& v, std::string& error) {
       long long n;
       if (!toInt(v, 1, 100000000, n))
         return fail(
             error, "--simulate expects a number of matches of at least 1, got " + plat::quoted(v));
       o.simulate = int(n);
       return true;
     }},
    {"--storm", "", nullptr,
     [](Options& o, const std::string&, std::string&) { return o.storm = true; }},
    {"--players", "", "2, 3 or 4",
     [](Options& o, const std::string& v, std::string& error) {
       long long n;
       if (!toInt(v, 2, 4, n))
         return fail(error, "--players expects 2, 3 or 4, got " + plat::quoted(v));
       o.players = int(n);
       return true;
     }},
    {"--assets", "", "a folder",
     [](Options& o, const std::string& v, std::string&) {
       o.assetsDir = v;
       return true;
     }},
    {"--log", "", nullptr,
     [](Options& o, const std::string&, std::string&) { return o.log = true; }},
    {"--lang", "", "a language code like de or pt-BR",
     [](Options& o, const std::string& v, std::string& error) {
       // Only the form is judged here, an empty result meaning no usable tag. Whether the assets
       // hold the language is found out later by startLanguage, once their folder is known.
       if (plat::normaliseTag(v).empty())
         return fail(error, "--lang expects a language code like de, pt-BR or zh-Hans, got " +
                                plat::quoted(v));
       o.lang = plat::normaliseTag(v);
       return true;
     }},
    {"--auto-move", "", nullptr,
     [](Options& o, const std::string&, std::string&) { return o.autoMove = true; }},
    {"--fullscreen", "", nullptr,
     [](Options& o, const std::string&, std::string&) { return o.fullscreen = true; }},
    {"--mute", "", nullptr,
     [](Options& o, const std::string&, std::string&) { return o.mute = true; }},
    {"--window", "", "a size like 540x960", windowSize},
    {"--record", "", "a file name",
     [](Options& o, const std::string& v, std::string& error) {
       if (v.empty()) return fail(error, "--record needs a file name, got an empty one");
       o.record = v;
       return true;
     }},
};

}  // namespace

// Works in two steps: the loop applies each argument in turn, then the checks after it compare the
// options with one another. Those wait for the whole command line, so "--storm --simulate 5" and
// "--simulate 5 --storm" mean the same. On false, o may already hold the options read before the
// mistake.
bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
  std::set<std::string> given;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // The insert also records the name for the checks below. Values never get here, since the loop
    // steps over them, so a file name may repeat an option's text.
    if (a.rfind("--", 0) == 0 && !given.insert(a).second)
      // The first would do nothing: say so rather than pick one.
      return fail(error, a + " is given twice");
    const OptionRow* row = nullptr;
    // Without the test for an empty alias, an empty argument would match every row that has none.
    for (const OptionRow& r : kOptions)
      if (a == r.name || (!r.alias.empty() && a == r.alias)) row = &r;
    if (!row) return fail(error, "unknown option " + plat::quoted(a));
    std::string value;
    if (row->needs) {
      if (i + 1 >= argc) return fail(error, a + " needs " + row->needs);
      // The next argument is taken as the value whatever it looks like, which is how "--script -"
      // works.
      value = argv[++i];
    }
    if (!row->apply(o, value, error)) return false;
  }
  if (o.headless && !o.script) {
    error = "--headless needs --script FILE or --script -";
    return false;
  }
  // From here on at most one of simulate and headless is set; the message about window options
  // further down relies on it.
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
    // The typed names are asked, not the stored count, so "--players 2" is refused like any other
    // count.
    error = "--players is for --simulate N; in play the menu chooses the player count";
    return false;
  }
  if (o.simulate || o.headless) {
    // These are looked up by typed name too, and the first one found in this order is the one
    // reported.
    for (const char* w : {"--window", "--fullscreen", "--mute", "--log"})
      if (given.count(w)) {
        error = std::string(w) + " is for a window; " +
                (o.simulate ? "--simulate N" : "--headless") + " opens none";
        return false;
      }
  }
  // Headless runs pass this check through their script, which was required above.
  if (o.autoMove && !o.simulate && !o.script) {
    error =
        "--auto-move is for scripted and simulated runs; in play the aid is on, and its switch "
        "on the menu and the board turns it off";
    return false;
  }
  return true;
}

}  // namespace app
