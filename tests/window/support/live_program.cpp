// Test support: the real program in a window, driven through its standard input and output.
#include "window/support/live_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "window/support/screen_grab.h"

// Runs the program as a child process and drives it from a test. Script lines go down a pipe to
// its standard input, its output comes back through another and is split into lines, and its
// errors go to a file. Keys and clicks are sent by xdotool to the window found by the child's pid.
// A call that fails generally leaves its reason in error_. finish closes the script and collects
// the exit status; the destructor kills a program still running.
extern char** environ;

namespace wtest {

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time cannot stretch or cut a deadline.
Clock::time_point after(double seconds) {
  return Clock::now() + std::chrono::milliseconds(int64_t(seconds * 1000));
}

// Runs a command and returns its standard output.
std::string capture(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

}  // namespace

// Builds the arguments and environment, then spawns the program with both pipes in place. On
// failure error_ is set and no process is owned.
LiveProgram::LiveProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                         const std::string& errorFile, bool scripted)
    : errorFile_(errorFile) {
  // A program that has gone must not take the test with it through a broken pipe.
  signal(SIGPIPE, SIG_IGN);
  int inPipe[2], outPipe[2];
  if (pipe(inPipe) != 0) {
    error_ = "cannot make a pipe";
    return;
  }
  if (pipe(outPipe) != 0) {
    close(inPipe[0]);
    close(inPipe[1]);
    error_ = "cannot make a pipe";
    return;
  }
  std::vector<std::string> argStore{CROSSBOARD_BINARY};
  if (scripted) argStore.insert(argStore.end(), {"--script", "-"});
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  // xdotool must reach the same display as the program: "DISPLAY=:99" gives display_ ":99" and a
  // command prefix that sets it.
  for (const std::string& e : env)
    if (e.rfind("DISPLAY=", 0) == 0) {
      display_ = e.substr(8);
      xdotool_ = "DISPLAY='" + display_ + "' xdotool ";
    }
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    // Compares names up to and including the "=", so an added DISPLAY replaces the inherited one
    // but not a variable whose name merely starts that way.
    for (const std::string& add : env)
      if (entry.compare(0, add.find('=') + 1, add, 0, add.find('=') + 1) == 0) replaced = true;
    if (!replaced) envStore.push_back(entry);
  }
  envStore.insert(envStore.end(), env.begin(), env.end());
  // The pointers lead into envStore's strings, so they are taken only once that vector has stopped
  // growing.
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // Closed after the copies onto 0 and 1 are made. A child still holding the write end of its own
  // input would never see that input end.
  for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1]})
    posix_spawn_file_actions_addclose(&actions, fd);
  const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the child's ends; with outPipe[1] still open here, reading would never report
  // the end of the output.
  close(inPipe[0]);
  close(outPipe[1]);
  in_ = inPipe[1];
  out_ = outPipe[0];
  if (rc != 0) {
    // Marks that there is no process, which the pid_ checks elsewhere rely on before signalling or
    // waiting.
    pid_ = -1;
    error_ = std::string("cannot start ") + CROSSBOARD_BINARY + ": " + std::strerror(rc);
  }
}

LiveProgram::~LiveProgram() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
}

bool LiveProgram::send(const std::string& lines) {
  if (in_ < 0) return false;
  // A pipe may take only part of the data, so the loop goes on from what was written. With SIGPIPE
  // ignored, a program that has gone shows up as a failed write.
  for (size_t done = 0; done < lines.size();) {
    const ssize_t n = write(in_, lines.data() + done, lines.size() - done);
    if (n <= 0) {
      error_ = "the program stopped reading its script";
      return false;
    }
    done += size_t(n);
  }
  return true;
}

// Waits once, reads at most once, and moves complete lines to other_. An unfinished last line
// stays buffered until its newline comes.
void LiveProgram::pump(double seconds) {
  if (out_ < 0) {
    // Sleeps for the same time when the output is closed, so the loop in finish does not spin.
    std::this_thread::sleep_for(std::chrono::milliseconds(int64_t(seconds * 1000)));
    return;
  }
  pollfd p{out_, POLLIN, 0};
  if (poll(&p, 1, int(seconds * 1000)) <= 0) return;
  char buf[65536];
  const ssize_t n = read(out_, buf, sizeof buf);
  if (n <= 0) {
    close(out_);
    out_ = -1;
    return;
  }
  buffered_.append(buf, size_t(n));
  for (size_t nl; (nl = buffered_.find('\n')) != std::string::npos; buffered_.erase(0, nl + 1))
    other_ += buffered_.substr(0, nl + 1);
}

// Serves buffered lines before looking at the deadline or the pipe, so lines already received can
// still be read after the output closes.
bool LiveProgram::readLine(std::string& line, double timeoutSeconds) {
  const auto until = after(timeoutSeconds);
  for (;;) {
    const size_t nl = buffered_.find('\n');
    if (nl != std::string::npos) {
      line = buffered_.substr(0, nl);
      buffered_.erase(0, nl + 1);
      return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0 || out_ < 0) {
      error_ = out_ < 0 ? "the program's output is closed" : "the program said nothing in time";
      return false;
    }
    pollfd p{out_, POLLIN, 0};
    // Nothing came or the wait was interrupted; the deadline check at the top of the loop decides
    // whether to go on.
    if (poll(&p, 1, int(left)) <= 0) continue;
    char buf[65536];
    const ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) {
      close(out_);
      out_ = -1;
      error_ = "the program ended its output";
      return false;
    }
    buffered_.append(buf, size_t(n));
  }
}

nlohmann::json LiveProgram::runAndDump(const std::string& lines, double timeoutSeconds) {
  // Adds a newline only where one is lacking: "wait 0.2" is sent as "wait 0.2", then "dump", each
  // on its own line, and empty input sends just "dump".
  if (!send(lines + (lines.empty() || lines.back() == '\n' ? "" : "\n") + "dump\n")) return {};
  // One deadline covers the whole answer; each readLine gets only the time left, so a chatty
  // program cannot extend it.
  const auto until = after(timeoutSeconds);
  for (std::string line;
       readLine(line, std::chrono::duration<double>(until - Clock::now()).count());) {
    if (!line.empty() && line[0] == '{') {
      try {
        return nlohmann::json::parse(line);
      } catch (const nlohmann::json::exception& e) {
        error_ = std::string("a dump that is not JSON: ") + e.what();
        return {};
      }
    }
    // Lines before the dump are kept rather than dropped.
    other_ += line + '\n';
  }
  // A null value, which callers can tell from a dump with is_object(); readLine has set the
  // reason.
  return {};
}

std::string LiveProgram::windowId() {
  // The id is looked up once and then reused.
  if (!window_.empty() || pid_ <= 0) return window_;
  // The window carries the program's pid (_NET_WM_PID), so parallel runs on one display never
  // reach each other's windows.
  const auto until = after(20);
  while (window_.empty() && Clock::now() < until) {
    const std::string ids =
        capture(xdotool_ + "search --onlyvisible --pid " + std::to_string(pid_) + " 2>/dev/null");
    // Takes the first id when several are listed; no output leaves it empty and the search
    // repeats, for up to 20 seconds.
    window_ = ids.substr(0, ids.find('\n'));
    if (window_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (window_.empty()) error_ = "no visible window of pid " + std::to_string(pid_);
  return window_;
}

bool LiveProgram::keys(const std::string& names) {
  const std::string id = windowId();
  if (id.empty()) return false;
  const int rc =
      std::system((xdotool_ + "key --window " + id + " " + names + " >/dev/null 2>&1").c_str());
  if (rc != 0) error_ = "xdotool key " + names + " failed";
  return rc == 0;
}

// Takes its arguments by value because each %W is replaced in place: with window id 42,
// "windowkill %W" becomes "windowkill 42".
bool LiveProgram::xdotool(std::string args) {
  const std::string id = windowId();
  if (id.empty()) return false;
  for (size_t at; (at = args.find("%W")) != std::string::npos;) args.replace(at, 2, id);
  const int rc = std::system((xdotool_ + args + " >/dev/null 2>&1").c_str());
  if (rc != 0) error_ = "xdotool " + args + " failed";
  return rc == 0;
}

// Stops the program, sends the input, then lets it run again, so it finds all the events waiting
// together. The window is looked up first, while the program can still run and show it.
bool LiveProgram::inOneFrame(const std::string& xdotoolArgs) {
  if (windowId().empty() || kill(pid_, SIGSTOP) != 0) return false;
  int status = 0;
  // SIGSTOP takes effect asynchronously; WUNTRACED makes this return once the child has really
  // stopped, before any input is sent.
  waitpid(pid_, &status, WUNTRACED);
  const bool sent = xdotool(xdotoolArgs);
  // The X server has queued them for the stopped program by the time xdotool returns.
  kill(pid_, SIGCONT);
  return sent;
}

// The coordinates are relative to the window's top left corner, in window pixels.
bool LiveProgram::click(int x, int y) {
  const std::string id = windowId();
  if (id.empty()) return false;
  const std::string args =
      "mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y) + " click 1";
  const int rc = std::system((xdotool_ + args + " >/dev/null 2>&1").c_str());
  if (rc != 0) error_ = "xdotool " + args + " failed";
  return rc == 0;
}

Pixels LiveProgram::grab() {
  const std::string id = windowId();
  if (id.empty()) return {0, 0, {}};
  const char* current = std::getenv("DISPLAY");
  // Uses the display given to the program, or this process's own DISPLAY when none was given.
  return grabWindow(display_.empty() && current ? current : display_, id);
}

// Closes the input first, so a scripted program sees the end of its script, then waits for the
// exit. Returns the exit code, or -1 when there is no process, it was ended by a signal, or time
// ran out.
int LiveProgram::finish(double timeoutSeconds) {
  if (in_ >= 0) {
    close(in_);
    in_ = -1;
  }
  if (pid_ <= 0) return -1;
  const auto until = after(timeoutSeconds);
  int status = 0;
  for (;;) {
    pump(0.05);  // its output keeps flowing, so it never blocks on a full pipe
    // WNOHANG returns at once if the program is still running, so the loop can keep draining
    // output and check the deadline.
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) break;
    if (Clock::now() > until) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      error_ = "the program did not end after its script";
      return -1;
    }
  }
  // The process has been reaped, so its pid must not be signalled again by the destructor.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the file afresh on each call, so it also works while the program is running and shows what
// has been written so far.
std::string LiveProgram::errorOutput() const {
  std::ifstream in(errorFile_);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace wtest
