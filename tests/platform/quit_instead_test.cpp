// A quit where the platform cannot end the application (a browser page) does what it is given.
#include <gtest/gtest.h>

#include "platform/support/fixture.h"

namespace {

// Presses a button bound to Probe's Quit, which calls the engine's quit(), once with quitInstead
// set and once without. With it, the callback asks for the Menu scene and the frames go on
// counting; without it, quitRequested() turns true and advance() stops early.
const std::string kMenu = fixture::scene("Menu", R"(
  {"id": "p", "components": [{"type": "Probe"}]},
  {"id": "quit", "size": [40, 40], "button": {"operation": "Probe.Quit"}})");
const std::string kBoard = fixture::scene("Board", R"(
  {"id": "p", "components": [{"type": "Probe"}]},
  {"id": "quit", "size": [40, 40], "button": {"operation": "Probe.Quit"}})");

// Flattens an event to its kind, a colon and its text, so order and content compare in one go: a
// load of Menu reads "load:Menu", a quit, which has no text, "quit:".
std::vector<std::string> kinds(plat::Engine& e) {
  std::vector<std::string> out;
  for (auto& ev : e.events()) out.push_back(plat::eventKindName(ev.kind) + (":" + ev.text));
  return out;
}

TEST(QuitInstead, TheReplacementRunsInPlaceOfEndingAndTheGameGoesOn) {
  fixture::World w({{"Menu", kMenu}, {"Board", kBoard}});
  plat::EngineConfig cfg;
  int calls = 0;
  cfg.quitInstead = [&calls](plat::Engine& e) {
    ++calls;
    e.loadScene("Menu");
  };
  auto e = w.engine(cfg);
  e->loadNow("Board");
  ASSERT_EQ(e->press("Quit"), plat::Engine::TapResult::Delivered);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(e->quitRequested());
  EXPECT_EQ(e->scene()->name(), "Board") << "the load waits for the end of the frame";
  e->advance(3);
  EXPECT_EQ(e->scene()->name(), "Menu");
  EXPECT_EQ(e->frame(), 3) << "a quit that did not end the run must not stop the clock";
  // Quitting again from the menu works the same: the request is not remembered.
  ASSERT_EQ(e->press("Quit"), plat::Engine::TapResult::Delivered);
  e->step();
  EXPECT_EQ(calls, 2);
  // The first load:Menu comes from starting the engine, before loadNow() brings in Board; the last
  // is the second quit's load, carried out by step().
  EXPECT_EQ(kinds(*e), (std::vector<std::string>{"load:Menu", "load:Board", "tap:Quit", "quit:",
                                                 "load:Menu", "tap:Quit", "quit:", "load:Menu"}));
}

TEST(QuitInstead, WithoutOneAQuitEndsTheRun) {
  fixture::World w({{"Menu", kMenu}});
  auto e = w.engine();
  e->press("Quit");
  EXPECT_TRUE(e->quitRequested());
  e->advance(5);
  EXPECT_EQ(e->frame(), 1) << "the frame that asked still ends, then nothing more runs";
}

}  // namespace
