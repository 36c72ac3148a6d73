// Script commands, one table of them (ScriptRunner::commands); several joined by ';' share one
// frame.
#include "app/driver/script.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>
#include <vector>

#include "app/driver/board.h"
#include "app/driver/dump.h"
#include "app/driver/run_settings.h"
#include "platform/engine.h"
#include "platform/field_table.h"
#include "platform/file_read.h"
#include "platform/quote.h"
#include "tokens/names.h"

namespace driver {

// Reads a script a line at a time and drives the engine with it: readLine bounds the line,
// tokenize cuts it into Tokens, runLine splits off commands joined by ';', and runCommand finds
// each in one table and calls its member function. Time passes at once through hooks_.advance or,
// with hooks_.realTime, is only noted in waitUntil_ and settling_, which poll() checks through
// ready() before it reads another line. A command that fails returns false with a reason, which
// runLines prints with the line number before it ends the run with kBadScript. When the engine
// asks to quit, finished_ stops the reading and the dump is written.
struct Token {
  std::string text;
  bool quoted = false;
  bool separator = false;  // a ';' between commands of one frame
};

namespace {

// 300 seconds of engine time counted in steps, so that a scene that stays busy cannot hold a
// script forever.
constexpr int64_t kSettleLimit = 300 * plat::kStepsPerSecond;

// End means nothing was left to read: a last line without a newline still comes back as Line, and
// End follows on the next call.
enum class LineRead { Line, End, TooLong };

// getline with a bound: a line longer than kMaxScriptLine is refused, not read into memory whole.
LineRead readLine(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf* buf = in.rdbuf();
  if (!buf || !in.good()) return LineRead::End;
  for (;;) {
    const int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      // Reading from the buffer directly bypasses the stream's own state, so the end is marked by
      // hand. Later calls then return End at once until the caller clears the stream.
      in.setstate(std::ios::eofbit);
      return line.empty() ? LineRead::End : LineRead::Line;
    }
    if (c == '\n') return LineRead::Line;
    // Tested after the newline check and before the byte is added, so a line of exactly
    // kMaxScriptLine bytes passes and one byte more is refused. The rest of that line stays
    // unread.
    if (line.size() == kMaxScriptLine) return LineRead::TooLong;
    line += char(c);
  }
}

// Splits on blanks; "double quotes" keep blanks and mark a string; # outside quotes ends the line;
// ';' outside quotes separates commands.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == ';') {
      // The separator flag is what tells this token from a quoted ";", which has the same text.
      out.push_back({";", false, true});
      ++i;
    } else if (c == '"') {
      size_t end = line.find('"', i + 1);
      if (end == std::string::npos) {
        error = "a string opened with \" is not closed";
        return false;
      }
      // There are no escapes: the string runs to the next quote and cannot hold one, which lets
      // commandLine restore it by adding quotes alone. "" gives an empty quoted token.
      out.push_back({line.substr(i + 1, end - i - 1), true});
      i = end + 1;
    } else {
      // A word also ends at a quote, '#' or ';', with no blank needed: press A;tap 1 2 gives
      // press, A, the separator, tap, 1 and 2.
      size_t end = line.find_first_of(" \t\r#\";", i);
      if (end == std::string::npos) end = line.size();
      out.push_back({line.substr(i, end - i), false});
      i = end;
    }
  }
  return true;
}

// The whole text must be the number: "12x" fails on the end pointer, "" and "+5" on the error
// code. After a failure v may still hold a parsed prefix, so callers use it only on true.
bool parseInt(const std::string& s, int64_t& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parseNumber(const std::string& s, double& v) {
  // Without this check an empty text would pass as 0, since strtod converts nothing and its end
  // pointer equals the end of the text.
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  // strtod also reads "inf" and "nan" and turns an overflow into infinity; isfinite refuses all
  // three.
  return end == s.c_str() + s.size() && std::isfinite(v);
}

std::string joined(const std::vector<Token>& t, size_t from) {
  std::string s;
  for (size_t i = from; i < t.size(); ++i) s += (i > from ? " " : "") + t[i].text;
  return s;
}

// The command again as a line that gives the same tokens: strings quoted, comment dropped.
std::string commandLine(const std::vector<Token>& t) {
  std::string s;
  for (const Token& k : t) s += (s.empty() ? "" : " ") + (k.quoted ? "\"" + k.text + "\"" : k.text);
  return s;
}

// Sets one field from the line's remaining tokens, by the field's kind.
bool setField(const plat::FieldSlot& slot, const std::vector<Token>& t, std::string& error) {
  auto kindError = [&](const char* expected) {
    error = "field " + std::string(slot.name) + " expects " + expected;
    return false;
  };
  // The values after the command and the field name. The table demands two words after `set`, so t
  // holds at least three tokens and the subtraction cannot wrap.
  size_t n = t.size() - 2;
  const Token* v = n > 0 ? &t[2] : nullptr;
  return std::visit(
      [&](auto* p) -> bool {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, int32_t>) {
          int64_t x;
          // Parsed in 64 bits and then checked, so 3000000000 is refused instead of wrapping. The
          // count is tested first because v is null when there is no value.
          if (n != 1 || v->quoted || !parseInt(v->text, x) || x < INT32_MIN || x > INT32_MAX)
            return kindError("a 32-bit integer");
          *p = int32_t(x);
          return true;
        } else if constexpr (std::is_same_v<T, float>) {
          double x;
          if (n != 1 || v->quoted || !parseNumber(v->text, x)) return kindError("a number");
          *p = float(x);
          return true;
        } else if constexpr (std::is_same_v<T, std::string>) {
          if (n != 1 || !v->quoted) return kindError("a string in double quotes");
          *p = v->text;
          return true;
        } else if constexpr (std::is_same_v<T, plat::Vec3>) {
          double c[3];
          if (n != 3) return kindError("a point: three numbers");
          // All three numbers are read into c before the field is written, so a bad third one
          // leaves the field as it was.
          for (int i = 0; i < 3; ++i)
            if (t[2 + i].quoted || !parseNumber(t[2 + i].text, c[i]))
              return kindError("a point: three numbers");
          *p = {float(c[0]), float(c[1]), float(c[2])};
          return true;
        } else {
          return kindError("nothing a script can give: it is bound by the scene data");
        }
      },
      slot.ptr);
}

}  // namespace

// The kind is checked before opening, as opening a folder for reading can succeed and fail only at
// the first read. stat follows symbolic links, so a link to a regular file is accepted.
bool openScript(const std::string& path, std::ifstream& in, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
    error = std::string("not a script file but ") + plat::fileKind(st.st_mode);
    return false;
  }
  // The stream's open need not set errno; cleared here, an older error cannot be reported as the
  // reason.
  errno = 0;
  in.open(path, std::ios::binary);
  if (!in) {
    error = errno ? std::strerror(errno) : "cannot be read";
    return false;
  }
  return true;
}

int ScriptRunner::tooLong() {
  err_ << "crossboard: script line " << lineNumber_ << ": longer than " << kMaxScriptLine
       << " bytes\n";
  return kBadScript;
}

// Rounds to the nearest step, halves up, but gives any positive time at least one: 2.5 steps
// become 3, and 0.4 of a step, which would round to 0, becomes 1.
int64_t framesFor(double seconds) {
  if (seconds <= 0) return 0;
  auto f = int64_t(std::floor(seconds * plat::kStepsPerSecond + 0.5));
  return f < 1 ? 1 : f;
}

ScriptRunner::ScriptRunner(plat::Engine& engine, std::ostream& out, std::ostream& err,
                           ScriptHooks hooks)
    : engine_(engine), out_(out), err_(err), hooks_(std::move(hooks)) {
  // The default hook captures this runner's address, so the runner must stay where it was built
  // for as long as the hook is used.
  if (!hooks_.advance) hooks_.advance = [this](int64_t n) { engine_.advance(n); };
}

// Within a group joined by ';' the frame is only noted as owed, and runLine takes one for the
// whole group after its last command.
void ScriptRunner::frame() {
  if (inGroup_)
    frameOwed_ = true;
  else
    wait(1);
}

void ScriptRunner::wait(int64_t frames) {
  if (frames <= 0) return;
  // In real time nothing is advanced here: at frame 100 a wait of 30 sets the mark to 130, and
  // ready() holds the next line until the engine gets there.
  if (hooks_.realTime)
    waitUntil_ = engine_.frame() + frames;
  else
    hooks_.advance(frames);
}

void ScriptRunner::settle() {
  if (hooks_.realTime) {
    // Only starts the settling; ready() decides on later polls when it is over.
    settling_ = true;
    settleStart_ = engine_.frame();
    return;
  }
  int64_t start = engine_.frame();
  while (engine_.busy() && engine_.frame() - start < kSettleLimit && !engine_.quitRequested()) {
    // Jumps from event to event, capped by the time left: with 299 s gone and the next event 5 s
    // away, it waits 1 s. The loop relies on framesToNextEvent() being positive while the engine
    // is busy, as wait() ignores zero and the frame would not move.
    const int64_t left = kSettleLimit - (engine_.frame() - start);
    wait(std::min(left, engine_.framesToNextEvent()));
  }
  if (engine_.busy() && !engine_.quitRequested())
    err_ << "crossboard: settle stopped after 300 s with work still pending\n";
}

// Ends a settle when the engine is idle or the limit is reached, so a call can change state and
// print the warning. The waitUntil_ mark must be passed as well.
bool ScriptRunner::ready() {
  if (settling_) {
    if (engine_.busy() && engine_.frame() - settleStart_ < kSettleLimit) return false;
    if (engine_.busy()) err_ << "crossboard: settle stopped after 300 s with work still pending\n";
    settling_ = false;
  }
  return engine_.frame() >= waitUntil_;
}

int64_t ScriptRunner::readyAt() const {
  // The frame on which a settle ends cannot be known ahead, so the largest value stands for it.
  return settling_ ? std::numeric_limits<int64_t>::max() : waitUntil_;
}

// Runs the lines that are due now. -1 means call again later, because a wait, a settle or more
// input is pending; any other value is the final exit code.
int ScriptRunner::poll(std::istream& in) { return runLines(in, true); }

int ScriptRunner::run(std::istream& in) { return runLines(in, false); }

int ScriptRunner::runLines(std::istream& in, bool paced) {
  std::string line;
  while (!finished_ && (!paced || ready())) {
    const LineRead got = readLine(in, line);
    if (got == LineRead::End) {
      // The end of the input ends the script, unless a paced run is told that more will come.
      if (!paced || !hooks_.moreToCome || !hooks_.moreToCome()) return kOk;
      // The end-of-file mark must go, or readLine would return End on the next poll without
      // looking for new input.
      in.clear();
      return -1;
    }
    ++lineNumber_;
    if (got == LineRead::TooLong) return tooLong();
    std::string error;
    try {
      if (!runLine(line, error)) {
        err_ << "crossboard: script line " << lineNumber_ << ": " << error << '\n';
        return kBadScript;
      }
    } catch (const plat::SceneError& e) {
      err_ << "crossboard: bad scene data: " << e.what() << '\n';
      return kBadScene;
    }
  }
  // The loop also ends when a paced script is not ready, so the two cases are told apart here. A
  // script that merely runs out of lines returned above, without this dump.
  if (finished_) {
    writeDump();
    return kOk;
  }
  return -1;
}

bool ScriptRunner::runLine(const std::string& line, std::string& error) {
  std::vector<Token> all;
  if (!tokenize(line, all, error)) return false;
  if (all.empty()) return true;
  const bool group =
      std::any_of(all.begin(), all.end(), [](const Token& k) { return k.separator; });
  // A line without ';' takes this way, so commands that may not share a frame are still allowed on
  // their own.
  if (!group) return runCommand(all, error);
  // Commands joined by ';' share one frame, as inputs that came together in a window do: each
  // runs in turn and the frame that press, tap and load take is taken once, after the last.
  std::vector<Token> t;
  bool owed = false;
  // Goes one past the last token, so the end of the line closes a command just as a ';' does: in
  // "tap 1 2; press A", tap runs at the ';' and press at i == all.size().
  for (size_t i = 0; i <= all.size(); ++i) {
    if (i < all.size() && !all[i].separator) {
      t.push_back(all[i]);
      continue;
    }
    // A ';' that ends the line (before blanks or a comment) joins nothing more.
    if (t.empty() && i == all.size() && i > 0) break;
    if (t.empty()) {
      error = "an empty command between the ';' of a line";
      return false;
    }
    // Checked as each command is reached, so those before it on the line have already run when a
    // later one is refused.
    const Command* shared = find(t[0]);
    if (!shared || !shared->sharesFrame) {
      error = plat::quoted(t[0].text) +
              " cannot share a frame (commands joined by ';': " + names(true) + ")";
      return false;
    }
    inGroup_ = true;
    frameOwed_ = false;
    const bool ran = runCommand(t, error);
    inGroup_ = false;
    // The flag is reset for each command and gathered here: three taps in a group take one frame,
    // while a group of `dice` and `set` takes none.
    owed = owed || frameOwed_;
    if (!ran) return false;
    t.clear();
  }
  if (owed) frame();
  // The shared frame is taken after runCommand made its own check, so a quit during that frame is
  // caught here.
  if (engine_.quitRequested()) finished_ = true;
  return true;
}

// Each command: its name, how many words follow it, its usage, whether it may share a frame
// with others (';'), and what runs it once the count is right. The lists in the errors are
// this table's.
const std::vector<ScriptRunner::Command>& ScriptRunner::commands() {
  // No upper bound on words. The settings also take a minimum of 0, so a wrong count reaches
  // applySetting and gets its more exact message.
  constexpr size_t kAny = SIZE_MAX;
  static const std::vector<Command> table = {
      {"press", 1, 1, "press OPERATION", true, &ScriptRunner::press},
      {"tap", 2, 2, "tap X Y", true, &ScriptRunner::tap},
      {"viewport", 2, 2, "viewport WIDTH HEIGHT", true, &ScriptRunner::viewport},
      {"wait", 1, 1, "wait SECONDS", false, &ScriptRunner::waitCommand},
      {"settle", 0, 0, "settle", false, &ScriptRunner::settleCommand},
      {"dice", 1, kAny, "dice V ...", true, &ScriptRunner::dice},
      {"set", 2, kAny, "set FIELD VALUE", true, &ScriptRunner::set},
      {"place", 2, 2, "place TOKEN STEPS", true, &ScriptRunner::place},
      {"load", 1, kAny, "load SCENE", true, &ScriptRunner::load},
      {"seed", 0, kAny, "seed N", false, &ScriptRunner::setting},
      {"automove", 0, kAny, "automove on|off", false, &ScriptRunner::setting},
      {"sound", 0, kAny, "sound on|off", false, &ScriptRunner::setting},
      {"language", 0, kAny, "language CODE", false, &ScriptRunner::setting},
      {"dump", 0, 0, "dump", false, &ScriptRunner::dumpCommand},
      {"screenshot", 1, 1, "screenshot FILE.png", false, &ScriptRunner::screenshot},
  };
  return table;
}

const ScriptRunner::Command* ScriptRunner::find(const Token& name) {
  // A quoted word is a string and never a command name, even when its text matches one.
  if (name.quoted) return nullptr;
  for (const Command& c : commands())
    if (c.name == name.text) return &c;
  return nullptr;
}

std::string ScriptRunner::names(bool sharedOnly) {
  std::string list;
  for (const Command& c : commands())
    if (!sharedOnly || c.sharesFrame) list += (list.empty() ? "" : ", ") + std::string(c.name);
  return list;
}

bool ScriptRunner::runCommand(const std::vector<Token>& t, std::string& error) {
  if (t[0].quoted) {
    error = "a command cannot be a quoted string";
    return false;
  }
  const Command* c = find(t[0]);
  if (!c) {
    error = "unknown command " + plat::quoted(t[0].text) + " (commands: " + names(false) + ")";
    return false;
  }
  const size_t words = t.size() - 1;
  if (words < c->minWords || words > c->maxWords) {
    error = std::string("usage: ") + c->usage;
    return false;
  }
  if (!(this->*c->run)(t, error)) return false;
  if (engine_.quitRequested()) finished_ = true;
  return true;
}

bool ScriptRunner::press(const std::vector<Token>& t, std::string& error) {
  auto r = engine_.press(t[1].text);
  if (r == plat::Engine::TapResult::NoSuchOperation) {
    error = "no button of scene " + plat::quoted(engine_.scene() ? engine_.scene()->name() : "") +
            " is bound to operation " + plat::quoted(t[1].text);
    return false;
  }
  frame();
  return true;
}

bool ScriptRunner::tap(const std::vector<Token>& t, std::string& error) {
  double x, y;
  if (!parseNumber(t[1].text, x) || !parseNumber(t[2].text, y)) {
    error = "tap expects two numbers, screen coordinates";
    return false;
  }
  engine_.tapAt(float(x), float(y));
  frame();
  return true;
}

// The screen's shape in CSS pixels, as a resize or a rotation gives it; no time passes.
bool ScriptRunner::viewport(const std::vector<Token>& t, std::string& error) {
  double w, h;
  if (!parseNumber(t[1].text, w) || !parseNumber(t[2].text, h) || w < 1 || h < 1 || w > 16384 ||
      h > 16384) {
    error = "viewport expects a width and a height from 1 to 16384 (CSS pixels)";
    return false;
  }
  engine_.setViewport({float(w), float(h)});
  return true;
}

bool ScriptRunner::waitCommand(const std::vector<Token>& t, std::string& error) {
  double s;
  if (!parseNumber(t[1].text, s) || s < 0 || s > 86400) {
    error = "wait expects seconds from 0 to 86400";
    return false;
  }
  wait(framesFor(s));
  return true;
}

bool ScriptRunner::settleCommand(const std::vector<Token>&, std::string&) {
  settle();
  return true;
}

bool ScriptRunner::dice(const std::vector<Token>& t, std::string& error) {
  std::vector<int> values;
  for (size_t i = 1; i < t.size(); ++i) {
    int64_t v;
    if (t[i].quoted || !parseInt(t[i].text, v) || !cb::isDieValue(v)) {
      error = "dice values must be whole numbers from 1 to 6, got " + plat::quoted(t[i].text);
      return false;
    }
    values.push_back(int(v));
  }
  // Queued only after all values were checked, so `dice 3 7` fails without adding the 3.
  for (int v : values) engine_.forcedDraws().values.push_back(v);
  return true;
}

bool ScriptRunner::set(const std::vector<Token>& t, std::string& error) {
  for (const plat::FieldSlot& s : dumper_.fields(engine_))
    if (s.name == t[1].text) {
      if (!setField(s, t, error)) return false;
      // The value was written straight through the field's pointer, so the engine has to be told
      // that something changed.
      engine_.markDirty();
      if (hooks_.record) hooks_.record(commandLine(t), false);
      return true;
    }
  error = "unknown field " + plat::quoted(t[1].text);
  return false;
}

bool ScriptRunner::place(const std::vector<Token>& t, std::string& error) {
  int64_t steps;
  if (!parseInt(t[2].text, steps) || steps < INT32_MIN || steps > INT32_MAX) {
    error = "place expects a whole number of steps";
    return false;
  }
  if (!engine_.scene() || !driver::placeToken(*engine_.scene(), t[1].text, int(steps), error))
    return false;
  engine_.markDirty();
  if (hooks_.record) hooks_.record(commandLine(t), false);
  return true;
}

bool ScriptRunner::load(const std::vector<Token>& t, std::string& error) {
  // Scene names may contain blanks, so all remaining words form the name, joined by single blanks.
  std::string name = joined(t, 1);
  auto& names = engine_.sceneNames();
  if (std::find(names.begin(), names.end(), name) == names.end()) {
    std::string list;
    for (auto& n : names) list += (list.empty() ? "\"" : ", \"") + n + "\"";
    error = "no scene named " + plat::quoted(name) + " (scenes: " + list + ")";
    return false;
  }
  // Called before loadScene, so the hook sees the engine as it stood before the load; the name is
  // already known to exist. The true tells it that this command takes a frame of its own.
  if (hooks_.record) hooks_.record("load " + name, true);
  engine_.loadScene(name);
  frame();
  return true;
}

bool ScriptRunner::setting(const std::vector<Token>& t, std::string& error) {
  std::vector<std::string> words;
  for (size_t i = 1; i < t.size(); ++i) words.push_back(t[i].text);
  if (!applySetting(engine_, t[0].text, words, error)) return false;
  // Recorded only once the setting was accepted, so a refused value does not reach the recording.
  if (hooks_.record) hooks_.record(commandLine(t), false);
  return true;
}

bool ScriptRunner::dumpCommand(const std::vector<Token>&, std::string&) {
  writeDump();
  // Flushed so that whoever reads the output gets the dump while the script goes on.
  out_.flush();
  return true;
}

bool ScriptRunner::screenshot(const std::vector<Token>& t, std::string& error) {
  if (!hooks_.screenshot) {
    error = "screenshot needs a real window; headless runs cannot take one";
    return false;
  }
  return hooks_.screenshot(t[1].text, error);
}

}  // namespace driver
