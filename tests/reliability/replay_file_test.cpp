// Replay files under faults, through the real program: a replay never replaces its own script or
// any file before the run started well; a full disk or a signal leaves the previous file or a
// prefix of whole lines that replays; a headless recording replays to where its run ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "reliability/support/program.h"

extern char** environ;

namespace {

using namespace program;

const std::string kPrevious = "# the previous replay\npress four_player\n";
const std::string kHeader = "# crossboard replay: run with crossboard --headless --script FILE\n";

// A script of many turns: its recording is several kilobytes.
std::string longMatch() {
  std::string s = "press four_player\n";
  for (int i = 0; i < 300; ++i) s += "press DiceRoll\nwait 1\npress redPlayerI_UI\nsettle\n";
  return s;
}

// Turns of inputs that share their frames: their recording is several kilobytes too.
std::string oneFrameGroups() {
  std::string s = "press four_player\n";
  for (int i = 0; i < 300; ++i) s += "press DiceRoll; tap 3 3; press DiceRoll\nwait 1\n";
  return s;
}

// The state a dump shows, less what a replay cannot repeat: what happened since the last dump
// and the clock-seeded generator.
json state(json d) {
  for (const char* k : {"events", "log", "sounds"}) d.erase(k);
  d["fields"].erase("randomNo");
  return d;
}

// A prefix of whole lines that the driver runs from start to end.
void expectReplayablePrefix(const Assets& a, const fs::path& replay) {
  const std::string text = readFile(replay);
  ASSERT_EQ(text.rfind(kHeader, 0), 0u) << text.substr(0, 200);
  EXPECT_EQ(text.back(), '\n');
  const Result r = run(a, "--headless --script '" + replay.string() + "' --assets {assets}", "");
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(ReplayFile, EachFaultLeavesThePreviousFileOrAPrefixThatReplays) {
  struct Row {
    const char* name;
    std::string args;  // {replay} is the replay file
    std::string script;
    std::string shell;
    int status;
    std::string said;
    bool previousStays;        // else a new prefix of whole lines
    bool corruptMenu = false;  // the first scene
  };
  const std::string headless = "--headless --assets {assets} --record {replay}";
  const std::vector<Row> rows = {
      {"the script file as the replay",
       "--headless --assets {assets} --script {replay} --record {replay}", "", "", 2,
       "is the --script file; recording would replace it", true},
      {"the script file as the replay by another path",
       "--headless --assets {assets} --script {replay} --record {root}/./replay.txt", "", "", 2,
       "is the --script file", true},
      {"bad scene data: the run never started well", headless + " --script -", "dump\n", "", 3,
       "bad scene data", true, true},
      {"no display for the window", "--assets {assets} --record {replay}", "", "env -u DISPLAY", 1,
       "", true},
      {"a file size limit of 4 KB", headless + " --script - --seed 5", longMatch(), "ulimit -f 4;",
       1, "cannot write the replay file", false},
      // Inputs of one frame join their line as they come: a write cut short there also leaves
      // whole lines.
      {"a file size limit of 4 KB, inputs of one frame", headless + " --script - --seed 5",
       oneFrameGroups(), "ulimit -f 4;", 1, "cannot write the replay file", false},
      // Standard error is a file too, so it says nothing here.
      {"a file size limit of nothing", headless + " --script - --seed 5", longMatch(),
       "ulimit -f 0;", 1, "", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Assets a;
    const fs::path replay = a.root() / "replay.txt";
    writeFile(replay, kPrevious);
    if (row.corruptMenu) writeFile(a.file("scenes/main-menu.json"), "{");
    std::string args = row.args;
    for (size_t at; (at = args.find("{replay}")) != std::string::npos;)
      args.replace(at, 8, "'" + replay.string() + "'");
    const Result r = run(a, args, row.script, row.shell);
    EXPECT_EQ(r.status, row.status) << r.err;
    EXPECT_NE(r.err.find(row.said), std::string::npos) << r.err;
    if (row.previousStays) {
      EXPECT_EQ(readFile(replay), kPrevious);
    } else {
      EXPECT_NE(r.err.find("it holds the match up to the failed write"), std::string::npos)
          << r.err;
      expectReplayablePrefix(a, replay);
    }
    // No temporary file is left beside it.
    for (auto& e : fs::directory_iterator(a.root()))
      EXPECT_EQ(e.path().filename().string().find(".recording-"), std::string::npos) << e.path();
  }
}

// Only a regular file is replaced (or made): as root, renaming over a device or the link to one
// would replace a system file; a FIFO or a socket is not a replay. Nor is the script on standard
// input replaced by its own recording.
TEST(ReplayFile, OnlyARegularFileThatIsNotTheScriptIsReplaced) {
  struct Row {
    const char* name;
    std::function<fs::path(const Assets&)> target;
    std::string said;
  };
  const auto fifoAt = [](const fs::path& p) {
    if (mkfifo(p.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    return p;
  };
  const auto socketAt = [](const fs::path& p) {
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", p.c_str());
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
      throw std::runtime_error("cannot make a socket at " + p.string());
    close(s);
    return p;
  };
  const std::vector<Row> rows = {
      {"a FIFO", [&](const Assets& a) { return fifoAt(a.root() / "replay"); }, "names a FIFO"},
      {"a socket", [&](const Assets& a) { return socketAt(a.root() / "replay"); },
       "names a socket"},
      // A device node of the test's own (/dev/null's numbers), never the system's: without
      // the fix a root run would replace it. Skipped where nodes cannot be made.
      {"a device",
       [](const Assets& a) {
         const fs::path p = a.root() / "replay";
         return mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0 ? p : fs::path();
       },
       "names a device"},
      {"a link to a device",
       [](const Assets& a) {
         fs::create_symlink("/dev/null", a.root() / "replay");
         return a.root() / "replay";
       },
       "names a device"},
      {"a link to a FIFO",
       [&](const Assets& a) {
         fs::create_symlink(fifoAt(a.root() / "fifo"), a.root() / "replay");
         return a.root() / "replay";
       },
       "names a FIFO"},
      {"the script read on standard input",
       [](const Assets& a) {
         writeFile(a.root() / "script.txt", "");  // run() puts the script there
         return a.root() / "script.txt";
       },
       "is the --script file (read on standard input)"},
  };
  const std::string script = "# the author's notes\npress four_player\nsettle\n";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Assets a;
    const fs::path target = row.target(a);
    if (target.empty()) continue;
    const auto kind = fs::symlink_status(target).type();
    const Result r = run(
        a, "--headless --script - --assets {assets} --record '" + target.string() + "'", script);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(row.said), std::string::npos) << r.err;
    EXPECT_EQ(fs::symlink_status(target).type(), kind) << "it is still what it was";
    if (kind == fs::file_type::regular) {
      EXPECT_EQ(readFile(target), script);
    }
    for (auto& e : fs::directory_iterator(a.root()))
      EXPECT_EQ(e.path().filename().string().find(".recording-"), std::string::npos) << e.path();
  }
}

// What shapes a run besides its inputs comes from the recording, not the replay's command line:
// a landscape screen (a tap that hits nothing there lands on a button upright), the aid asked
// for, the seed of the die.
TEST(ReplayFile, ARecordingReplaysAloneWhateverShapedItsRun) {
  struct Row {
    const char* name;
    std::string args;
    std::string script;
  };
  const std::string lone =
      "press two_player\ndice 6\npress DiceRoll\nwait 1\npress redPlayerI_UI\nsettle\n"
      "dice 3\npress DiceRoll\nwait 2\nsettle\n";
  const std::vector<Row> rows = {
      {"landscape", "", "viewport 1200 540\ntap 266.667 533.333\nwait 0.5\npress two_player\n"},
      {"resized in the middle", "",
       "press two_player\nwait 0.5\nviewport 1200 540\npress DiceRoll; viewport 540 960\nwait 1\n"},
      {"the aid asked for", "--auto-move", lone},
      {"the aid switched off", "--auto-move", "press toggleAutoMove\n" + lone},
      {"the die's seed alone", "--seed 12", "press four_player\npress DiceRoll\nwait 1\nsettle\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Assets a;
    const fs::path replay = a.root() / "replay.txt";
    const Result played = run(a,
                              "--headless --script - --assets {assets} " + row.args +
                                  " --record '" + replay.string() + "'",
                              row.script + "dump\n");
    ASSERT_EQ(played.status, 0) << played.err;
    const std::string text = readFile(replay);
    const Result replayed = run(a, "--headless --script - --assets {assets}", text + "dump\n");
    ASSERT_EQ(replayed.status, 0) << replayed.err << "\n" << text;
    json want = lastDump(played), got = lastDump(replayed);
    for (json* d : {&want, &got})
      for (const char* k : {"frame", "time", "events", "log", "sounds"}) d->erase(k);
    EXPECT_EQ(got, want) << text;
  }
}

TEST(ReplayFile, AHeadlessRecordingReplaysToWhereTheRunEnded) {
  Assets a;
  const fs::path replay = a.root() / "replay.txt";
  const std::string script =
      "press four_player\nwait 0.5\ndice 6 6 3\npress DiceRoll\nwait 1\npress redPlayerI_UI\n"
      "settle\nset playerTurn \"GREEN\" # a comment\nset redPlayerII_Pos 1 2.5 0\n"
      "place bluePlayerII 5\ntap 3 3\nwait 2\nload Crossboard\nplace greenPlayerI 9\n"
      "wait 1\ndice 6\npress DiceRoll; tap 3 3; set playerTurn \"RED\"; press DiceRoll\n"
      "wait 1.5\ndump\n";
  const Result played =
      run(a, "--headless --script - --seed 3 --assets {assets} --record '" + replay.string() + "'",
          script);
  ASSERT_EQ(played.status, 0) << played.err;
  const std::string text = readFile(replay);
  for (const char* line :
       {"set playerTurn \"GREEN\"\n", "set redPlayerII_Pos 1 2.5 0\n", "place bluePlayerII 5\n",
        "load Crossboard\n", "place greenPlayerI 9\n",
        "\npress DiceRoll; tap 3.0 3.0; set playerTurn \"RED\"; press DiceRoll\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  const Result replayed = run(a, "--headless --script - --assets {assets}", text + "dump\n");
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(state(lastDump(replayed)), state(lastDump(played)));
}

// The program reading its script from a pipe that stays open, so a signal meets it mid-run.
class Running {
 public:
  Running(const Assets& a, const std::vector<std::string>& args) : out_(a.root() / "out.txt") {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> all = {CROSSBOARD_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : all) argv.push_back(s.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, CROSSBOARD_BINARY, &actions, nullptr, argv.data(), environ) != 0)
      throw std::runtime_error("spawn failed");
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    in_ = fds[1];
  }
  ~Running() {
    if (in_ >= 0) close(in_);
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  void send(const std::string& lines) {
    if (write(in_, lines.data(), lines.size()) != ssize_t(lines.size()))
      throw std::runtime_error("write failed");
  }
  // Waits (10 s at most) for the first dump on standard output.
  json firstDump() {
    for (int i = 0; i < 1000; ++i) {
      const std::string out = readFile(out_);
      const size_t end = out.find('\n');
      if (!out.empty() && out[0] == '{' && end != std::string::npos)
        return json::parse(out.substr(0, end));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return json();
  }
  // Signals it and returns how it ended: 128 + the signal, or its exit status.
  int stop(int sig) {
    kill(pid_, sig);
    int st = 0;
    waitpid(pid_, &st, 0);
    pid_ = -1;
    return WIFSIGNALED(st) ? 128 + WTERMSIG(st) : WEXITSTATUS(st);
  }

 private:
  fs::path out_;
  pid_t pid_ = -1;
  int in_ = -1;
};

// Every signal that ends the program: a kill, a crash, a CPU or timer limit.
TEST(ReplayFile, ASignalMidRunLeavesTheRecordingSoFar) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGSEGV,
                  SIGABRT, SIGBUS, SIGXCPU, SIGVTALRM, SIGPROF, SIGTRAP, SIGSYS, SIGILL, SIGFPE}) {
    const rlimit noCore{0, 0};  // the crashes leave no core files behind
    setrlimit(RLIMIT_CORE, &noCore);
    SCOPED_TRACE(strsignal(sig));
    Assets a;
    const fs::path replay = a.root() / "replay.txt";
    writeFile(replay, kPrevious);
    Running p(a, {"--headless", "--script", "-", "--seed", "4", "--assets", a.dir().string(),
                  "--record", replay.string()});
    p.send("press four_player\nwait 1\npress DiceRoll\nwait 1\nset playerTurn \"BLUE\"\ndump\n");
    const json seen = p.firstDump();
    ASSERT_FALSE(seen.is_null()) << "no dump within 10 s";
    const int ended = p.stop(sig);
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's own crash handler, which ours hands a crash on to, ends it with status 1.
    if (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE) {
      EXPECT_EQ(ended, 1);
    } else {
      EXPECT_EQ(ended, 128 + sig);
    }
#else
    EXPECT_EQ(ended, 128 + sig);
#endif
    const std::string text = readFile(replay);
    ASSERT_NE(text, kPrevious);
    expectReplayablePrefix(a, replay);
    const Result replayed = run(a, "--headless --script - --assets {assets}", text + "dump\n");
    EXPECT_EQ(state(lastDump(replayed))["fields"], state(seen)["fields"]);
  }
}

}  // namespace

namespace {

// Each file a run writes besides its replay, and a replay target that is the run's own script
// read through a pipe: what already sits there is never followed, blocked on or replaced, and
// the file the run names replays with no option but --assets.
TEST(ReplayFile, WhatARunWritesNeverGoesThroughAFifoALinkOrTheScriptItself) {
  const auto lockTheWrongButton = [](json& board) {
    board["objects"].push_back(
        {{"id", "decoy"},
         {"position", {0, -1000}},
         {"size", {10, 10}},
         {"button", {{"operation", "GameScript.redPlayerI_UI"}, {"interactable", false}}}});
    object(board, "redPlayerI")["button"]["interactable"] = true;
    gameFields(board)["RedPlayerI_Button"] = "decoy";
  };
  const auto completedAtOnce = [](json& board) {
    gameFields(board)["gameCompletedScreen"] = gameFields(board)["DiceRollButton"];
  };
  struct Row {
    const char* name;
    std::function<void(json&)> board;
    std::string planted;  // the old fixed name of the file, in TMPDIR
    bool fifo;            // a FIFO there, else a link to a file of the test's
    std::string command;  // {bin}, {assets}, {root}
    int status;
    std::string said;
    std::string named;  // what comes before the path of the file it wrote
  };
  const std::string storm =
      "TMPDIR={root} timeout 60 {bin} --simulate 1 --storm --players 4 --seed 1 --assets {assets}";
  const std::string simulate =
      "TMPDIR={root} timeout 60 {bin} --simulate 1 --players 2 --seed 1 "
      "--auto-move --assets {assets}";
  const std::string record = " --headless --assets {assets} --record {root}/s.txt";
  const std::vector<Row> rows = {
      {"a storm's failure, a FIFO at its old name", lockTheWrongButton,
       "crossboard-storm-failure-1.txt", true, storm, 1, "storm 1 (seed 1) failed",
       "script: crossboard --headless --script "},
      {"a storm's failure, a link at its old name", lockTheWrongButton,
       "crossboard-storm-failure-1.txt", false, storm, 1, "storm 1 (seed 1) failed",
       "script: crossboard --headless --script "},
      {"a match's failure, a FIFO at its old name", completedAtOnce, "crossboard-failure-1.txt",
       true, simulate, 1, "match 1 (seed 1) failed", "replay: crossboard --headless --script "},
      {"a match's failure, a link at its old name", completedAtOnce, "crossboard-failure-1.txt",
       false, simulate, 1, "match 1 (seed 1) failed", "replay: crossboard --headless --script "},
      {"the script through a pipe as the replay", nullptr, "", false,
       "cat {root}/s.txt | timeout 60 {bin} --script -" + record, 2,
       "is not replaced: it is the script read through the pipe", "kept beside it in \""},
      {"the script through a FIFO as the replay", nullptr, "", false,
       "mkfifo {root}/in && (cat {root}/s.txt > {root}/in &) && timeout 60 {bin} --script "
       "{root}/in" +
           record,
       2, "is not replaced: it is the script read through the pipe", "kept beside it in \""},
  };
  const std::string script = "# the author's notes\npress four_player\nwait 1\n";
  // A row at a time, so that one which fails leaves the others to run.
  const auto check = [&](const Row& row) {
    Assets a;
    if (row.board) a.editBoard(row.board);
    writeFile(a.root() / "s.txt", script);
    writeFile(a.root() / "victim.txt", "victim");
    const fs::path planted = a.root() / row.planted;
    if (!row.planted.empty()) {
      if (row.fifo)
        ASSERT_EQ(mkfifo(planted.c_str(), 0600), 0);
      else
        fs::create_symlink(a.root() / "victim.txt", planted);
    }
    std::string cmd = row.command;
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"{bin}", CROSSBOARD_BINARY},
          {"{assets}", a.dir()},
          {"{root}", a.root()}})
      for (size_t at; (at = cmd.find(key)) != std::string::npos;)
        cmd.replace(at, key.size(), value);
    cmd +=
        " > '" + (a.root() / "out.txt").string() + "' 2> '" + (a.root() / "err.txt").string() + "'";
    const int rc = std::system(("bash -c \"" + cmd + "\"").c_str());
    const std::string err = readFile(a.root() / "err.txt");
    EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, row.status) << err;
    EXPECT_NE(err.find(row.said), std::string::npos) << err;
    EXPECT_EQ(readFile(a.root() / "s.txt"), script);
    EXPECT_EQ(readFile(a.root() / "victim.txt"), "victim");
    if (!row.planted.empty()) {
      EXPECT_EQ(fs::symlink_status(planted).type(),
                row.fifo ? fs::file_type::fifo : fs::file_type::symlink);
    }
    // The file it names: a new regular file that replays on its own.
    const size_t at = err.find(row.named);
    ASSERT_NE(at, std::string::npos) << err;
    const size_t from = at + row.named.size();
    const fs::path written = err.substr(from, err.find_first_of("\"\n", from) - from);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(written))) << written;
    EXPECT_NE(written, planted);
    const Result replayed =
        run(a, "--headless --script - --assets {assets}", readFile(written) + "dump\n");
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    if (row.command == simulate) {
      EXPECT_EQ(lastDump(replayed)["fields"]["playerTurn"], "NONE") << "the match ends again";
    }
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    check(row);
  }
}

}  // namespace
