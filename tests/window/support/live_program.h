// Test support: the real crossboard program in a window, fed its script line by line on standard
// input, its dumps read back as they come, and keys sent to its window with xdotool.
#pragma once

#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "window/support/display.h"

namespace wtest {

class LiveProgram {
 public:
  // Starts `CROSSBOARD_BINARY --script - ARGS...` (without `scripted`: `CROSSBOARD_BINARY
  // ARGS...`, as a player starts it) with the given extra environment ("NAME=value" each; a
  // DISPLAY there is also the one keys go to, else the current one); standard error goes to
  // `errorFile`.
  LiveProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
              const std::string& errorFile, bool scripted = true);
  ~LiveProgram();
  LiveProgram(const LiveProgram&) = delete;
  LiveProgram& operator=(const LiveProgram&) = delete;

  bool started() const { return pid_ > 0; }
  const std::string& error() const { return error_; }

  // Script lines for the program; false once it no longer reads them.
  bool send(const std::string& lines);
  // Sends the lines and a `dump`, then waits for that dump: the state once they have run.
  // A JSON null when the program ends or stays silent for `timeoutSeconds`; error() says why.
  nlohmann::json runAndDump(const std::string& lines, double timeoutSeconds = 60);
  // Presses keys (xdotool names: "space", "Escape", "1") in the program's window.
  bool keys(const std::string& names);
  // A real left click at window coordinates; the pointer stays there afterwards.
  bool click(int x, int y);
  // Runs xdotool with these arguments ("%W" stands for the program's window id).
  bool xdotool(std::string args);
  // Sends inputs while the program is stopped (SIGSTOP), so that it reads them all in one go
  // when it goes on: inputs of one frame, as a player's fast fingers give them.
  bool inOneFrame(const std::string& xdotoolArgs);
  // The id of the program's visible window (waits for it to appear); empty when there is none.
  std::string windowId();
  // What the program's window shows now, read from the X server.
  Pixels grab();
  // Ends the script and waits for the exit status; -1 when it had to be killed.
  int finish(double timeoutSeconds = 60);
  // Everything the program wrote on standard error (after finish), and the non-dump lines of
  // standard output seen so far.
  std::string errorOutput() const;
  const std::string& otherOutput() const { return other_; }

 private:
  bool readLine(std::string& line, double timeoutSeconds);
  // Reads what is there within `seconds` into otherOutput().
  void pump(double seconds);

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffered_, other_, error_, errorFile_, window_;
  std::string display_;  // empty: the current one
  std::string xdotool_ = "xdotool ";
};

}  // namespace wtest
