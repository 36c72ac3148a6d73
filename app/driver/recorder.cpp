// Replay recording: taps as `press OP` (or `tap X Y` when no button took them), each roll's
// value as `dice V` before its press, script commands that change the state as they were given,
// and the time between them as `wait`; what came in one frame on one line, joined by ';'.
#include "app/driver/recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/driver/json_out.h"
#include "app/driver/run_settings.h"
#include "platform/engine.h"
#include "platform/file_read.h"
#include "platform/quote.h"

namespace app {

namespace {

// What a signal handler may touch: the paths of the recording under way.
char gTemp[4096];
char gTarget[4096];
volatile sig_atomic_t gActive = 0;
// Every signal whose default ends the program (SIGXFSZ is ignored: a write fails instead).
constexpr int kSignals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT,
                            SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE,
                            SIGALRM,   SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
                            SIGSTKFLT,
#endif
#ifdef SIGPWR
                            SIGPWR,
#endif
                            SIGIO};
struct sigaction gPrevious[NSIG];

// The program is ending: put what was recorded in place (whole lines: each is one write), then
// end as the signal would have, or as the handler before ours (a sanitizer's) has it end.
extern "C" void onSignal(int sig) {
  if (gActive) ::rename(gTemp, gTarget);
  ::sigaction(sig, &gPrevious[sig], nullptr);
  std::raise(sig);
}

// A crash from a stack overflow still reaches the handler.
void ensureSignalStack() {
#ifndef __EMSCRIPTEN__  // node's WebAssembly has no signal stacks (nor overflows to catch)
  static char stack[1 << 16];
  stack_t now{};
  if (::sigaltstack(nullptr, &now) != 0 || !(now.ss_flags & SS_DISABLE)) return;
  stack_t ours{};
  ours.ss_sp = stack;
  ours.ss_size = sizeof stack;
  ::sigaltstack(&ours, nullptr);
#endif
}

void catchSignals() {
  ensureSignalStack();
  for (int sig : kSignals) {
    struct sigaction was {};
    if (::sigaction(sig, nullptr, &was) != 0) continue;
    if (was.sa_handler == SIG_IGN && !(was.sa_flags & SA_SIGINFO)) continue;  // nohup's choice
    if (!(was.sa_flags & SA_SIGINFO) && was.sa_handler == onSignal) continue;
    gPrevious[sig] = was;
    struct sigaction ours {};
    ours.sa_handler = onSignal;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = SA_ONSTACK;
    ::sigaction(sig, &ours, nullptr);
  }
}

bool copyPath(char (&to)[4096], const std::string& from) {
  if (from.size() >= sizeof to) return false;
  std::memcpy(to, from.c_str(), from.size() + 1);
  return true;
}

}  // namespace

bool checkRecordTarget(const std::string& record, const std::string* script, std::string& error) {
  struct stat target {};
  if (::stat(record.c_str(), &target) != 0) return true;  // created by the run
  // The replay replaces the file: a device, a FIFO or a socket (or a link to one) is not a
  // replay, and as root the rename would replace a system file.
  if (!S_ISREG(target.st_mode)) {
    error = "--record " + plat::quoted(record) + " names " + plat::fileKind(target.st_mode) +
            ", not a regular file";
    return false;
  }
  struct stat in {};
  const bool stdinScript = script && *script == "-";
  if (script && (stdinScript ? ::fstat(0, &in) : ::stat(script->c_str(), &in)) == 0 &&
      in.st_dev == target.st_dev && in.st_ino == target.st_ino) {
    error = "--record " + plat::quoted(record) + " is the --script file" +
            (stdinScript ? " (read on standard input)" : "") + "; recording would replace it";
    return false;
  }
  return true;
}

bool scriptIsPiped(const std::string& script) {
  struct stat in {};
  const int got = script == "-" ? ::fstat(0, &in) : ::stat(script.c_str(), &in);
  return got == 0 && !S_ISREG(in.st_mode);
}

void Recorder::guardPipedScript() {
  struct stat st {};
  constexpr off_t kLongest = off_t(64) << 20;  // a script is far smaller
  const int fd = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kLongest) {
    targetText_.resize(size_t(st.st_size));
    size_t got = 0;
    for (ssize_t n; got < targetText_.size() &&
                    (n = ::read(fd, targetText_.data() + got, targetText_.size() - got)) > 0;)
      got += size_t(n);
    targetText_.resize(got);
    mayBeScript_ = got > 0;
  }
  ::close(fd);
  // A signal then leaves the replay beside the target.
  if (mayBeScript_) gActive = 0;
}

void Recorder::scriptRead(char c) {
  if (!mayBeScript_) return;
  if (matched_ < targetText_.size() && targetText_[matched_] == c) {
    ++matched_;
    return;
  }
  mayBeScript_ = false;
  targetText_.clear();
  targetText_.shrink_to_fit();
  if (armed_ && fd_ >= 0) gActive = 1;
}

Recorder::Recorder(plat::Engine& engine, const std::string& file) : engine_(engine), target_(file) {
  // A write beyond the file size limit fails with EFBIG instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  temp_ = target_ + ".recording-XXXXXX";
  fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    temp_.clear();
    return;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
  if (copyPath(gTemp, temp_) && copyPath(gTarget, target_)) {
    gActive = 1;
    armed_ = true;
    catchSignals();
  }
  line("# crossboard replay: run with crossboard --headless --script FILE");
  // The boards to come draw from a seed the file names, whatever the command line gave.
  if (!engine_.nextSeed()) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    engine_.reseed(uint32_t(now.tv_sec ^ now.tv_nsec));
  }
  std::string settings = settingLines(driver::settingsOf(engine_));
  for (size_t at = 0, end; (end = settings.find('\n', at)) != std::string::npos; at = end + 1)
    line(settings.substr(at, end - at));
  if (!ok()) return;
  engine_.forcedDraws().keepDrawn = true;
  engine_.forcedDraws().drawn.clear();
  nextFrame_ = engine_.frame();
  // The layout follows the screen's shape: a tap lands where it did only in the same shape.
  engine_.viewportObserver = [this](plat::Vec2 css) { entry(driver::viewportLine(css), false); };
  engine_.inputObserver = [this](const plat::Engine::InputRecord& r) {
    if (r.result == plat::Engine::TapResult::Missed && !r.pointer) return;
    auto& drawn = engine_.forcedDraws().drawn;
    if (!drawn.empty()) {
      std::string d = "dice";
      for (int v : drawn) d += " " + std::to_string(v);
      entry(d, false);
      drawn.clear();
    }
    if (r.result == plat::Engine::TapResult::Missed || r.operation.empty())
      entry("tap " + driver::formatReal(r.x) + " " + driver::formatReal(r.y), true);
    else
      entry("press " + r.operation, true);
  };
}

Recorder::~Recorder() {
  engine_.inputObserver = nullptr;
  engine_.viewportObserver = nullptr;
  if (fd_ >= 0) publish();
}

void Recorder::waitUntilNow() {
  const int64_t gap = engine_.frame() - nextFrame_;
  if (gap > 0) line("wait " + driver::formatReal(double(gap) * plat::kStep));
  nextFrame_ = engine_.frame();
}

void Recorder::command(const std::string& text, bool ownFrame) { entry(text, ownFrame); }

void Recorder::entry(const std::string& text, bool takesFrame) {
  // Inputs (or commands) given in the frame of the last line's press, tap or load, before that
  // frame's step, join that line: its replay runs them all and then takes the one frame.
  if (openFrame_ == engine_.frame() && written_ > lineStart_) {
    append(text);
  } else {
    // Given before this frame's step; a replay reaches the same frame by waiting.
    waitUntilNow();
    line(text);
  }
  if (takesFrame) {
    openFrame_ = engine_.frame();
    nextFrame_ = engine_.frame() + 1;
  }
}

bool Recorder::writeAt(uint64_t at, const std::string& bytes, std::string& why) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why = n < 0 ? std::strerror(errno) : "nothing could be written";
      return false;
    }
    done += size_t(n);
  }
  return true;
}

void Recorder::line(const std::string& text) {
  if (fd_ < 0 || !ok()) return;
  std::string why;
  if (!writeAt(written_, text + '\n', why)) return fail(why);
  lineStart_ = written_;
  written_ += text.size() + 1;
}

void Recorder::append(const std::string& text) {
  if (fd_ < 0 || !ok()) return;
  // In one write over the line's end, so the file holds whole lines at every moment.
  const std::string more = "; " + text + '\n';
  std::string why;
  if (writeAt(written_ - 1, more, why)) {
    written_ += more.size() - 1;
    return;
  }
  // Give the line its end back; failing that, the frame's line goes.
  std::string ignored;
  if (!writeAt(written_ - 1, "\n", ignored)) written_ = lineStart_;
  fail(why);
}

void Recorder::fail(const std::string& what) {
  error_ = what;
  // Only whole lines stay: a replay of the prefix runs.
  if (::ftruncate(fd_, off_t(written_)) != 0)
    error_ += std::string(", and its last line could not be cut off: ") + std::strerror(errno);
  publish();
}

void Recorder::publish() {
  gActive = 0;
  ::close(fd_);
  fd_ = -1;
  // Not even the first line could be written: the previous file stays.
  if (written_ == 0) {
    ::unlink(temp_.c_str());
    return;
  }
  if (mayBeScript_ && matched_ > 0) {
    keptBeside_ = true;
    if (error_.empty()) error_ = "it is the script read through the pipe";
    return;
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    if (error_.empty()) error_ = std::strerror(errno);
    ::unlink(temp_.c_str());
  }
}

std::string Recorder::failure() const {
  if (keptBeside_)
    return "--record " + plat::quoted(target_) + " is not replaced: " + error_ +
           " (the run read the start of its text); the replay is kept beside it in " +
           plat::quoted(temp_);
  return "cannot write the replay file " + plat::quoted(target_) + ": " + error_ +
         (written_ > 0 ? "; it holds the match up to the failed write"
                       : "; the previous file, if any, is left as it was");
}

bool Recorder::finish() {
  if (fd_ >= 0 && ok()) waitUntilNow();
  if (fd_ >= 0) publish();
  return ok();
}

}  // namespace app
