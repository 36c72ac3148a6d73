// Trigger contacts during a move, and timed routines: order, independence, end with the scene.
#include <gtest/gtest.h>

#include "platform/support/fixture.h"

using fixture::World;

namespace {

// Sends a runner through a row of trigger areas, or starts timed waits, and checks the log lines
// that result. Pressing a button by its operation starts the work, and stepping or advancing the
// engine carries it on. Each test builds its own World and engine, so its frames count from 0 and
// its log starts empty.
const std::string kTrack = fixture::scene("Track", R"(
  {"id": "a1", "name": "A1", "tag": "area", "position": [-100, 0], "trigger": {"size": [20, 20]}},
  {"id": "a2", "name": "A2", "tag": "area", "position": [-50, 0], "trigger": {"size": [20, 20]}},
  {"id": "other", "name": "Other", "tag": "Area", "position": [-25, 0], "trigger": {"size": [20, 20]}},
  {"id": "a3", "name": "A3", "tag": "area", "position": [0, 0], "trigger": {"size": [20, 20]}},
  {"id": "runner", "position": [-150, 0], "trigger": {"size": [6, 6]},
   "components": [{"type": "Probe", "fields": {"target": "runner", "path": ["a1", "a2", "a3", "a1"],
                   "seconds": 0.8, "text": "Other"}}]},
  {"id": "go", "size": [40, 40], "button": {"operation": "Probe.Go"}},
  {"id": "wait", "size": [40, 40], "position": [100, 0], "button": {"operation": "Probe.Wait"}},
  {"id": "load", "size": [40, 40], "position": [-100, 100], "button": {"operation": "Probe.Load"}})");

std::vector<std::string> contacts(plat::Engine& e) {
  std::vector<std::string> out;
  for (auto& l : fixture::logLines(e))
    if (l.rfind("contact ", 0) == 0) out.push_back(l.substr(8));
  return out;
}

// Two areas touch when their centres are closer than 10 + 3 = 13 units, so the runner enters A1
// just past x = -113. The way back from A3 to A1 crosses A2 again, and Other's span, -38 to -12,
// is crossed both ways, so only its tag keeps it out of the list.
TEST(Contacts, BeganOncePerEntryInTheOrderCrossed) {
  World w({{"Track", kTrack}});
  auto e = w.engine();
  e->press("Go");
  while (e->busy()) e->step();
  // There and back: A1 is entered twice; the tag "Area" is not "area".
  EXPECT_EQ(contacts(*e), (std::vector<std::string>{"A1", "A2", "A3", "A2", "A1"}));
  EXPECT_EQ(fixture::probe(*e, "runner").done, 1);
}

TEST(Contacts, CompletionComesAfterTheLastContact) {
  World w({{"Track", kTrack}});
  auto e = w.engine();
  e->press("Go");
  // The completion runs after the contacts of its last step.
  while (e->busy()) e->step();
  auto log = fixture::logLines(*e);
  // A shorter log would make size() - 2 wrap round to a huge index, so this stops the test first.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.back(), "done");
  EXPECT_EQ(log[log.size() - 2], "contact A1");
}

TEST(Contacts, APlacedObjectCountsAsTouchingWithoutAContact) {
  World w({{"Track", kTrack}});
  auto e = w.engine();  // no step yet: the first contact pass is still to come
  plat::Object* runner = e->scene()->findById("runner");
  runner->setPosition({-50, 0, 0});
  // Takes the overlap with A2 as already standing; otherwise the first pass would find it new and
  // report it.
  e->scene()->settleContacts(*runner);
  e->step();
  EXPECT_TRUE(contacts(*e).empty());
  EXPECT_TRUE(e->scene()->touching(*runner, *e->scene()->findById("a2")));
  // Leaving and coming back is an entry like any other.
  runner->setPosition({-150, 0, 0});
  // A pass has to see the two apart, or the return would not count as a new entry.
  e->step();
  runner->setPosition({-50, 0, 0});
  e->step();
  EXPECT_EQ(contacts(*e), std::vector<std::string>{"A2"});
}

TEST(Routines, EachStartIsIndependentAndResumesAfterItsOwnWait) {
  World w({{"Track", kTrack}});
  auto e = w.engine();
  e->press("Wait");  // due 24 frames after frame 0
  e->step();
  e->advance(9);
  e->press("Wait");  // due 24 frames after frame 10
  e->step();
  e->advance(13);  // frame 24 comes next
  EXPECT_TRUE(fixture::logLines(*e).empty());
  e->step();
  EXPECT_EQ(fixture::logLines(*e), std::vector<std::string>{"later 1"});
  // Runs frames 25 to 33, so the next step is frame 34 = 10 + 24, where the second wait ends.
  e->advance(9);
  EXPECT_EQ(fixture::logLines(*e), std::vector<std::string>{"later 1"});
  e->step();
  EXPECT_EQ(fixture::logLines(*e), (std::vector<std::string>{"later 1", "later 2"}));
  EXPECT_FALSE(e->busy());
}

TEST(Routines, IdleSkippingGivesTheSameFramesAsSteppingEach) {
  World w({{"Track", kTrack}});
  auto stepped = w.engine();
  auto skipped = w.engine();
  for (auto* e : {stepped.get(), skipped.get()}) e->press("Wait");
  for (int i = 0; i < 40; ++i) stepped->step();
  // Covers the resume at frame 24 with idle frames on both sides of it.
  skipped->advance(40);
  EXPECT_EQ(stepped->frame(), skipped->frame());
  EXPECT_EQ(fixture::logLines(*stepped), fixture::logLines(*skipped));
}

TEST(Routines, EndWithTheirScene) {
  World w({{"Track", kTrack}, {"Other", fixture::scene("Other", "")}});
  auto e = w.engine();
  e->press("Wait");
  e->step();
  e->press("Load");
  e->step();
  ASSERT_EQ(e->scene()->name(), "Other");
  EXPECT_FALSE(e->busy());
  // Frames 2 to 61 include frame 24, when the wait would have ended.
  e->advance(60);
  // Load logs a line of its own, so the check is for the prefix and not for an empty log.
  for (auto& l : fixture::logLines(*e)) EXPECT_EQ(l.rfind("later", 0), std::string::npos);
}

}  // namespace
