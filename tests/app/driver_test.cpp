// The headless driver: script errors, exit statuses, dumps of a fixture run, determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/driver/dump.h"
#include "app/driver/script.h"
#include "platform/support/fixture.h"

using fixture::World;

namespace {

// The runner is 6 wide and starts at x -150, so its right edge is at -147 while A1 begins at -110.
// It touches no area at first, and each contact has to come from the movement. The ease name
// "elastic" is there to raise the warning the first test looks for.
const std::string kTrack = fixture::scene("Track", R"(
  {"id": "a1", "name": "A1", "tag": "area", "position": [-100, 0], "trigger": {"size": [20, 20]}},
  {"id": "a2", "name": "A2", "tag": "area", "position": [-50, 0], "trigger": {"size": [20, 20]}},
  {"id": "a3", "name": "A3", "tag": "area", "position": [0, 0], "trigger": {"size": [20, 20]}},
  {"id": "runner", "position": [-150, 0], "trigger": {"size": [6, 6]},
   "components": [{"type": "Probe", "fields": {"target": "runner", "text": "elastic",
                   "path": ["a1", "a2", "a3"]}}]},
  {"id": "go", "size": [40, 40], "button": {"operation": "Probe.Go"}})");

struct Out {
  int status;
  std::string out, err;
};

// Runs a script held in memory and keeps the two streams apart, so that `out` can be parsed as
// JSON while `err` explains a failed status.
Out runScript(World& w, const std::string& script) {
  auto e = w.engine();
  std::istringstream in(script);
  std::ostringstream out, err;
  driver::ScriptRunner r(*e, out, err, {});
  int s = r.run(in);
  return {s, out.str(), err.str()};
}

TEST(Driver, ATweenAcrossTaggedAreasShowsContactsWarningAndOneCompletion) {
  World w({{"Track", kTrack}});
  // The first dump catches the tween still pending, just after the press; the second comes once
  // `settle` has let it finish.
  Out o = runScript(w, "press Go\ndump\nsettle\ndump\n");
  // An assertion that stops the test: after a failed script there may be no dump, and parsing an
  // empty line would throw and hide the message in `err`.
  ASSERT_EQ(o.status, 0) << o.err;
  std::istringstream lines(o.out);
  // Each dump takes one line of output, so two reads separate them.
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  auto d1 = nlohmann::json::parse(first);
  auto d2 = nlohmann::json::parse(second);
  EXPECT_EQ(d1["pending"]["tweens"][0]["target"], "runner");
  EXPECT_EQ(d1["pending"]["tweens"][0]["form"], "path");
  EXPECT_EQ(d1["pending"]["tweens"][0]["points"], 3);
  EXPECT_EQ(d1["pending"]["tweens"][0]["complete"], "Done");
  EXPECT_EQ(d1["log"][0].get<std::string>().find("unknown ease \"elastic\"") != std::string::npos,
            true);
  std::vector<std::string> log = d2["log"];
  // The whole log is compared, which checks the order, that "done" comes once and last, and that
  // the warning of the first dump is not repeated in the second.
  EXPECT_EQ(log, (std::vector<std::string>{"contact A1", "contact A2", "contact A3", "done"}));
  EXPECT_TRUE(d2["pending"]["tweens"].empty());
  EXPECT_EQ(d2["fields"]["count"], 0);
  EXPECT_EQ(d2["objects"]["target"]["id"], "runner");
}

TEST(Driver, BadScriptLinesStopWithTheLineAndTheReason) {
  struct Row {
    const char* script;
    int line;
    const char* reason;
  };
  const Row rows[] = {
      {"fly away\n", 1, "unknown command \"fly\""},
      {"# fine\n\npress Nope\n", 3, "no button of scene \"Track\" is bound to operation \"Nope\""},
      {"dice 7\n", 1, "from 1 to 6"},
      {"dice 0\n", 1, "from 1 to 6, got \"0\""},
      {"dice -1\n", 1, "from 1 to 6"},
      {"dice\n", 1, "usage: dice V ..."},
      {"settle now\n", 1, "usage: settle"},
      {"press Go; settle\n", 1, "\"settle\" cannot share a frame"},
      {"dice 6 x\n", 1, "from 1 to 6"},
      {"wait soon\n", 1, "wait expects seconds"},
      {"set nothing 1\n", 1, "unknown field \"nothing\""},
      {"set count \"three\"\n", 1, "expects a 32-bit integer"},
      {"set text three\n", 1, "a string in double quotes"},
      {"set point 1 2\n", 1, "three numbers"},
      {"set target \"a1\"\n", 1, "bound by the scene data"},
      {"load Elsewhere\n", 1, "no scene named \"Elsewhere\""},
      {"load ../../etc/passwd\n", 1, "no scene named"},
      {"screenshot a.png\n", 1, "needs a real window"},
      {"tap 1\n", 1, "usage: tap X Y"},
      {"place redPlayerI 1 2\n", 1, "usage: place TOKEN STEPS"},
      {"viewport 16385 100\n", 1, "viewport expects a width and a height from 1 to 16384"},
      {"viewport 100 0\n", 1, "viewport expects a width and a height from 1 to 16384"},
      {"viewport 16384 16384\nviewport 1 1\nfly\n", 3, "unknown command"},
      {"press \"Go\n", 1, "not closed"},
      {"press Go;; press Go\n", 1, "an empty command between the ';' of a line"},
      {"; press Go\n", 1, "an empty command between the ';' of a line"},
      {"press Go; wait 1\n", 1, "\"wait\" cannot share a frame"},
      {"press Go; dump\n", 1, "\"dump\" cannot share a frame"},
      {"press Go\npress Go; press Nope\n", 2, "bound to operation \"Nope\""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.script);
    // A world for each row, so nothing a failed script did carries over to the next.
    World w({{"Track", kTrack}});
    Out o = runScript(w, r.script);
    EXPECT_EQ(o.status, driver::kBadScript);
    EXPECT_NE(o.err.find("script line " + std::to_string(r.line) + ": "), std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find(r.reason), std::string::npos) << o.err;
  }
}

// The commands a mistyped one is told of are exactly those the driver runs: each, given alone,
// is run or asks for its words, and is never unknown.
TEST(Driver, TheCommandListNamesEveryCommandItRuns) {
  World w({{"Track", kTrack}});
  const std::string said = runScript(w, "fly\n").err;
  const size_t from = said.find("(commands: ");
  ASSERT_NE(from, std::string::npos) << said;
  // 11 is the length of "(commands: ", so the text taken starts at the first name and stops before
  // the closing bracket.
  const std::string list = said.substr(from + 11, said.find(')', from) - from - 11);
  std::vector<std::string> names;
  // Splits at ", ". After the last name `find` gives npos, which is cut to the list's size, and
  // adding 2 ends the loop. For "a, b", of size 4, `at` goes 0, 3, 6 and the names are "a" and
  // "b".
  for (size_t at = 0; at <= list.size();) {
    const size_t comma = std::min(list.find(", ", at), list.size());
    names.push_back(list.substr(at, comma - at));
    at = comma + 2;
  }
  // This loop checks that the expected names are listed, in whatever order; the next one checks
  // that each listed name is recognised. A newly listed command passes here without being added,
  // but still meets the second check.
  for (const char* known : {"press", "tap", "viewport", "wait", "settle", "dice", "set", "place",
                            "load", "seed", "automove", "sound", "language", "dump", "screenshot"})
    EXPECT_NE(std::find(names.begin(), names.end(), known), names.end()) << known << " in " << list;
  for (const std::string& n : names) {
    World fresh({{"Track", kTrack}});
    // The status is not looked at, because a command given without its words may rightly fail with
    // its usage.
    EXPECT_EQ(runScript(fresh, n + "\n").err.find("unknown command"), std::string::npos) << n;
  }
}

// Commands joined by ';' run in one frame, as inputs that come together in a window; each
// command alone keeps its frame of its own.
TEST(Driver, CommandsJoinedBySemicolonsShareOneFrame) {
  struct Row {
    const char* script;
    int frame, taps;
  };
  // Frames and taps are counted apart: two presses on two lines take 2 frames, joined they take 1,
  // and both give 2 taps. Setting fields takes no frame, so a line of two `set` commands leaves
  // the count at 0.
  const Row rows[] = {
      {"press Go\npress Go\n", 2, 2},
      {"press Go; press Go\n", 1, 2},
      {"press Go ;tap 0 0;press Go # a tap that misses between, one frame\n", 1, 2},
      {"set count 2; press Go\n", 1, 1},
      {"set count 2; set count 3\n", 0, 0},
      {"press Go; load Track; press Go\n", 1, 2},
      // A ';' at the end of a line, before a comment or not, joins nothing more.
      {"press Go ; # and a comment\n", 1, 1},
      {"press Go; press Go;\n", 1, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.script);
    World w({{"Track", kTrack}});
    // The added dump takes no frame itself, so the number it reports belongs to the row's script
    // alone.
    Out o = runScript(w, std::string(r.script) + "dump\n");
    ASSERT_EQ(o.status, 0) << o.err;
    auto d = nlohmann::json::parse(o.out);
    EXPECT_EQ(d["frame"], r.frame);
    int taps = 0;
    // The first element of an event is its kind; events of other kinds are passed over.
    for (auto& e : d["events"]) taps += e[0] == "tap" ? 1 : 0;
    EXPECT_EQ(taps, r.taps) << d["events"];
  }
  World w({{"Track", kTrack}});
  Out o = runScript(w, "set text \"a; b\"\ndump\n");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(nlohmann::json::parse(o.out)["fields"]["text"], "a; b") << "a string keeps its ';'";
}

TEST(Driver, SetChangesFieldsByName) {
  World w({{"Track", kTrack}});
  // 2.5 and 0.25 are exact in binary, so they can be compared for equality after the trip through
  // the field and the dump.
  Out o =
      runScript(w, "set count 5\nset text \"a b\"\nset point 1 2.5 -3\nset seconds 0.25\ndump\n");
  ASSERT_EQ(o.status, 0) << o.err;
  auto d = nlohmann::json::parse(o.out);
  EXPECT_EQ(d["fields"]["count"], 5);
  EXPECT_EQ(d["fields"]["text"], "a b");
  EXPECT_EQ(d["fields"]["point"], nlohmann::json::parse("[1.0, 2.5, -3.0]"));
  EXPECT_EQ(d["fields"]["seconds"], 0.25);
}

TEST(Driver, WaitRoundsHalvesUpAndAnyPositiveTimeIsAFrame) {
  struct Row {
    double seconds;
    int64_t frames;
  };
  // One second is 30 frames. 0.05 s is 1.5 frames and rounds up to 2; 1/60 s is half a frame and
  // gives 1. 0.001 s is 0.03 of a frame, which would round to 0 but is raised to 1, while 0 stays
  // 0.
  for (auto r : std::initializer_list<Row>{
           {0, 0}, {0.001, 1}, {1.0 / 60, 1}, {0.05, 2}, {0.8, 24}, {1, 30}, {12.3, 369}})
    EXPECT_EQ(driver::framesFor(r.seconds), r.frames) << r.seconds;
}

TEST(Driver, QuitEndsTheScriptAfterOneLastDump) {
  World w({{"Track", fixture::scene("Track", R"({"id": "p", "components": [{"type": "Probe"}]},
      {"id": "q", "size": [10, 10], "button": {"operation": "Probe.Quit"}})")}});
  Out o = runScript(w, "press Quit\nwait 5\ndump\n");
  EXPECT_EQ(o.status, 0);
  // Parsing the whole output also proves there is a single dump, since a second JSON value after
  // the first would make the parse throw. The script's own `dump` therefore did not run after the
  // quit.
  auto d = nlohmann::json::parse(o.out);
  EXPECT_EQ(d["frame"], 1) << "the wait after the quit never ran";
  EXPECT_EQ(d["events"].back(), nlohmann::json::parse("[\"quit\"]"));
}

TEST(Driver, TheSameScriptGivesTheSameDumps) {
  World w({{"Track", kTrack}});
  // The first dump falls 0.3 s after the press, so that states on the way are compared as well as
  // the settled one.
  const std::string script = "press Go\nwait 0.3\ndump\nsettle\ndump\n";
  EXPECT_EQ(runScript(w, script).out, runScript(w, script).out);
}

}  // namespace

namespace {

// A dump lists buttons by operation, operations in the order of their first button, each with
// its buttons in draw order, however the scene interleaves them.
TEST(Driver, ADumpGroupsButtonsByOperationInTheOrderTheyFirstCome) {
  World w({{"Buttons", fixture::scene("Buttons", R"(
    {"id": "probe", "components": [{"type": "Probe"}]},
    {"id": "wait1", "position": [-200, 0], "size": [40, 40], "button": {"operation": "Probe.Wait"}},
    {"id": "go1", "position": [-100, 0], "size": [40, 40], "button": {"operation": "Probe.Go"}},
    {"id": "wait2", "position": [0, 0], "size": [40, 40], "button": {"operation": "Probe.Wait"}},
    {"id": "done1", "position": [100, 0], "size": [40, 40], "button": {"operation": "Probe.Done"}},
    {"id": "go2", "position": [200, 0], "size": [40, 40], "button": {"operation": "Probe.Go"}})")}});
  Out o = runScript(w, "dump\n");
  ASSERT_EQ(o.status, 0) << o.err;
  // The ordered type matters: plain nlohmann::json sorts its keys, which would give Done, Go, Wait
  // whatever order the driver wrote.
  const auto d = nlohmann::ordered_json::parse(o.out);
  // A vector of pairs rather than a map, so the comparison covers the order of the operations as
  // well as that of the buttons in each.
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;
  for (const auto& [op, list] : d["buttons"].items()) {
    groups.push_back({op, {}});
    for (const auto& b : list) groups.back().second.push_back(b["object"]);
  }
  // The dump names an operation without its component, so "Probe.Wait" is expected as "Wait".
  const std::vector<std::pair<std::string, std::vector<std::string>>> want = {
      {"Wait", {"wait1", "wait2"}}, {"Go", {"go1", "go2"}}, {"Done", {"done1"}}};
  EXPECT_EQ(groups, want);
}

}  // namespace
