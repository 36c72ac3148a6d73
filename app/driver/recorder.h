// Writes the match being played as a driver script. Lines go to a temporary file beside the
// target as they happen; the target is replaced by it at the end, on a failed write (what was
// written, whole lines only) and when a signal ends the program, so the previous replay stays
// until a new one exists and a full disk leaves a valid prefix.
#pragma once

#include <cstdint>
#include <streambuf>
#include <string>

namespace plat {
class Engine;
}

namespace app {

class Recorder {
 public:
  // Start it once the run has started well: it creates the temporary file at once.
  Recorder(plat::Engine& engine, const std::string& file);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // False once a write failed (or the file could not be created); error() says why.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // The line to show: the file, the reason, and what was kept.
  std::string failure() const;
  // A script command that changes the state without a tap (set, place, load); ownFrame: it
  // takes a frame of its own, as `load` does.
  void command(const std::string& line, bool ownFrame);
  // Writes the time since the last line, so a replay ends where the run ended, and puts the
  // file in place. False with error() when that failed.
  bool finish();
  // The script comes through a pipe, so its file cannot be told from the target by name: while
  // all the run has read is the start of the target's text, the target may be that script, and
  // the replay stays beside it instead of replacing it.
  void guardPipedScript();
  void scriptRead(char c);
  // The target was taken for the script read through the pipe: the replay is in its temporary
  // file, which failure() names.
  bool keptBeside() const { return keptBeside_; }

 private:
  void entry(const std::string& text, bool takesFrame);
  void line(const std::string& text);
  void append(const std::string& text);
  bool writeAt(uint64_t at, const std::string& bytes, std::string& why);
  void waitUntilNow();
  void fail(const std::string& what);
  void publish();
  plat::Engine& engine_;
  std::string target_, temp_;
  int fd_ = -1;
  uint64_t written_ = 0;    // bytes of whole lines in the temporary file
  uint64_t lineStart_ = 0;  // where the last of them starts
  int64_t openFrame_ = -1;  // the frame of the last line's press, tap or load, before its step
  int64_t nextFrame_ = 0;   // the frame a replay stands at after the last line written
  std::string error_;
  std::string targetText_;  // the target's text while it may be the piped script
  size_t matched_ = 0;
  bool mayBeScript_ = false;
  bool keptBeside_ = false;
  bool armed_ = false;  // a signal puts the replay in place
};

// A script's stream as read, each byte also told to the recorder.
class ScriptTee : public std::streambuf {
 public:
  ScriptTee(std::streambuf* from, Recorder& to) : from_(from), to_(to) {}

 protected:
  int_type underflow() override { return from_->sgetc(); }
  int_type uflow() override {
    const int_type c = from_->sbumpc();
    if (!traits_type::eq_int_type(c, traits_type::eof()))
      to_.scriptRead(traits_type::to_char_type(c));
    return c;
  }

 private:
  std::streambuf* from_;
  Recorder& to_;
};

// Whether a script given as "-" or a path arrives through a pipe, a FIFO or a socket, where no
// name tells which file it comes from.
bool scriptIsPiped(const std::string& script);

// Refuses a replay target that cannot be one before anything is written: a folder, or the
// script file the run reads (recording over it would destroy the script).
bool checkRecordTarget(const std::string& record, const std::string* script, std::string& error);

}  // namespace app
