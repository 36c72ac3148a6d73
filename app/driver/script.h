// The driver's script language: one command a line, run against an engine.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/driver/dump.h"

namespace plat {
class Engine;
}

namespace driver {

struct Token;  // a word of a script line

struct ScriptHooks {
  // Moves game time on by n frames; headless steps virtual time, a window real time.
  std::function<void(int64_t frames)> advance;
  // Writes what the window shows; empty in headless runs, which refuse `screenshot`.
  std::function<bool(const std::string& file, std::string& error)> screenshot;
  // Told of every command that changes the state without a tap (set, place, load), as a line
  // that replays it, before its frame when it takes one (ownFrame): the replay recorder.
  std::function<void(const std::string& line, bool ownFrame)> record;
  // A window moves time itself: commands that take time only set what to wait for, and the
  // caller runs the next line once ready() says so.
  bool realTime = false;
  // Real time: the stream has no line now but more may come (a pipe): poll() waits for them.
  std::function<bool()> moreToCome;
};

// Exit statuses of a run.
enum Status : int { kOk = 0, kEnvironment = 1, kBadScript = 2, kBadScene = 3 };

// The longest script line; a longer one is a script error, never read whole into memory.
inline constexpr size_t kMaxScriptLine = 4096;

// Opens a script file: a regular file or a pipe (a FIFO, "<(...)"); a folder, a device or a file
// that cannot be read is refused with the reason, the system's own where it gave one.
bool openScript(const std::string& path, std::ifstream& in, std::string& error);

class ScriptRunner {
 public:
  ScriptRunner(plat::Engine& engine, std::ostream& out, std::ostream& err, ScriptHooks hooks);
  // Runs every line; returns the exit status. Errors name the line and the reason on err.
  int run(std::istream& in);
  // One line, for callers that feed lines themselves (fuzzing, replays). Returns false and
  // sets error on a script error; quit is reported through finished().
  bool runLine(const std::string& line, std::string& error);
  bool finished() const { return finished_; }
  // Real time: true once the last command's time has passed.
  bool ready();
  // Real time: the frame at which ready() turns true; INT64_MAX while it waits for the engine
  // to settle (the engine's own pending work wakes the caller then).
  int64_t readyAt() const;
  // Real time: runs lines while ready; returns -1 to go on, else the exit status.
  int poll(std::istream& in);

 private:
  struct Command {
    std::string_view name;
    size_t minWords, maxWords;  // the words after the name
    const char* usage;
    bool sharesFrame;  // may be joined with others by ';' in one frame
    bool (ScriptRunner::*run)(const std::vector<Token>& tokens, std::string& error);
  };
  static const std::vector<Command>& commands();
  static const Command* find(const Token& name);
  static std::string names(bool sharedOnly);
  int runLines(std::istream& in, bool paced);  // paced: only while ready()
  bool runCommand(const std::vector<Token>& tokens, std::string& error);
  bool press(const std::vector<Token>& t, std::string& error);
  bool tap(const std::vector<Token>& t, std::string& error);
  bool viewport(const std::vector<Token>& t, std::string& error);
  bool waitCommand(const std::vector<Token>& t, std::string& error);
  bool settleCommand(const std::vector<Token>& t, std::string& error);
  bool dice(const std::vector<Token>& t, std::string& error);
  bool set(const std::vector<Token>& t, std::string& error);
  bool place(const std::vector<Token>& t, std::string& error);
  bool load(const std::vector<Token>& t, std::string& error);
  bool setting(const std::vector<Token>& t, std::string& error);
  bool dumpCommand(const std::vector<Token>& t, std::string& error);
  bool screenshot(const std::vector<Token>& t, std::string& error);
  void frame();
  void wait(int64_t frames);
  void settle();
  int tooLong();
  int lineNumber_ = 0;
  int64_t waitUntil_ = 0;
  bool settling_ = false;
  int64_t settleStart_ = 0;
  plat::Engine& engine_;
  std::ostream& out_;
  std::ostream& err_;
  ScriptHooks hooks_;
  Dumper dumper_;
  std::string dumpText_;  // the last dump, handed back to the next for its room
  void writeDump() {
    dumpText_ = dumper_.dump(engine_, std::move(dumpText_));
    out_ << dumpText_ << '\n';
  }
  bool finished_ = false;
  bool inGroup_ = false;    // running one of several commands that share a frame
  bool frameOwed_ = false;  // that command took the frame the group takes at its end
};

// Frames for `wait SECONDS`: round(SECONDS x 30), halves up, at least one for any positive value.
int64_t framesFor(double seconds);

}  // namespace driver
