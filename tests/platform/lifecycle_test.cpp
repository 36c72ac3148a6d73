// Scene changes asked inside a handler, sound players outliving their scene, tap gating.
#include <gtest/gtest.h>

#include "platform/backend/headless.h"
#include "platform/support/fixture.h"

using fixture::World;

namespace {

// Presses buttons by operation, or taps screen points, and reads back the log, the event list and
// a counting audio backend. Scene A puts several objects on the same spot, so a tap has to pick
// between them, and its probe's text names scene B, which Load asks for. A load takes effect in
// the step after the press, so that step comes before any check of B.
const std::string kA = fixture::scene("A", R"(
  {"id": "p", "components": [{"type": "Probe", "fields": {"text": "B", "clip": "sounds/c.wav"}}]},
  {"id": "load", "size": [40, 40], "button": {"operation": "Probe.Load"}},
  {"id": "play", "size": [40, 40], "position": [100, 0], "button": {"operation": "Probe.Play"}},
  {"id": "off", "size": [40, 40], "position": [0, 100], "button": {"operation": "Probe.Quit", "interactable": false}},
  {"id": "under", "size": [40, 40], "position": [-100, 0], "button": {"operation": "Probe.Wait"}},
  {"id": "blocked", "size": [40, 40], "position": [-100, 0], "button": {"operation": "Probe.Go", "enabled": false}},
  {"id": "cover", "size": [40, 40], "position": [0, -100], "hitArea": true},
  {"id": "hidden", "size": [40, 40], "position": [0, -100], "active": false, "button": {"operation": "Probe.Quit"}})");
const std::string kB = fixture::scene("B", R"({"id": "q"})");

TEST(Lifecycle, ASceneLoadAskedInAHandlerWaitsForTheEndOfTheFrame) {
  World w({{"A", kA}, {"B", kB}});
  w.write("sounds/c.wav", fixture::wav());
  auto e = w.engine();
  // The probe belongs to scene A, so this reference is good only until the step that brings in B.
  auto& p = fixture::probe(*e, "p");
  e->press("Load");
  // The handler ran to its end on a live scene.
  EXPECT_EQ(p.seen.back(), "after load request");
  EXPECT_EQ(e->scene()->name(), "A");
  EXPECT_EQ(fixture::logLines(*e).back(), "still here");
  e->step();
  EXPECT_EQ(e->scene()->name(), "B");
  std::vector<std::string> loads;
  for (auto& ev : e->events())
    if (ev.kind == plat::Event::Kind::Load) loads.push_back(ev.text);
  EXPECT_EQ(loads, (std::vector<std::string>{"A", "B"}));
}

TEST(Lifecycle, ASoundPlayerWhoseSceneIsGonePlaysNothingAndASoundStartedStillPlays) {
  World w({{"A", kA}, {"B", kB}});
  w.write("sounds/c.wav", fixture::wav());
  // The config holds a plain pointer, so the backend is declared before the engine and destroyed
  // after it.
  plat::HeadlessAudio audio;
  plat::EngineConfig cfg;
  cfg.audio = &audio;
  auto e = w.engine(cfg);
  EXPECT_EQ(audio.plays, 0) << "nothing plays by itself at scene start";
  e->press("Play");  // the scene's own player and the class-wide one: two plays
  EXPECT_EQ(audio.plays, 2);
  EXPECT_EQ(audio.lastClip, "c");
  e->press("Load");
  e->step();
  ASSERT_EQ(e->scene()->name(), "B");
  // The class-wide player outlives scene A: assigned() still tells that it was set, while alive()
  // tells that its scene is gone.
  EXPECT_TRUE(fixture::Probe::shared.assigned());
  EXPECT_FALSE(fixture::Probe::shared.alive());
  // Drops the earlier load and tap events, so an empty list afterwards speaks for this play alone.
  e->events().clear();
  fixture::Probe::shared.play();
  EXPECT_EQ(audio.plays, 2);
  EXPECT_TRUE(e->events().empty()) << "a play on a dead player is no event";
}

TEST(Lifecycle, TapsAreGatedWhenDeliveredAndHitTestingSkipsWhatTakesNoTaps) {
  World w({{"A", kA}, {"B", kB}});
  w.write("sounds/c.wav", fixture::wav());
  auto e = w.engine();
  using R = plat::Engine::TapResult;
  EXPECT_EQ(e->press("Quit"), R::Ignored) << "first shown button bound to Quit is not interactable";
  EXPECT_EQ(e->press("Go"), R::Ignored) << "switched off";
  EXPECT_EQ(e->press("Nothing"), R::NoSuchOperation);
  // (0,100) world is screen (200,100): the button there takes no taps, nothing lies beneath.
  EXPECT_EQ(e->tapAt(200, 100), R::Missed);
  // At (-100,0): a switched-off button on top hides nothing; the one beneath gets the tap.
  EXPECT_EQ(e->tapAt(100, 200), R::Delivered);
  EXPECT_EQ(e->events().back().text, "Wait");
  // A plain hit area above a hidden button keeps the tap.
  EXPECT_EQ(e->tapAt(200, 300), R::Missed);
  // Both Quit buttons lie at points tapped above, one not interactable and one hidden, so a tap
  // let through to either would show here.
  EXPECT_FALSE(e->quitRequested());
  std::vector<std::string> kinds;
  for (auto& ev : e->events()) kinds.push_back(plat::eventKindName(ev.kind) + (":" + ev.text));
  // An unknown operation and a tap that misses leave no event, so the six tries above add only
  // three entries after the load.
  EXPECT_EQ(kinds, (std::vector<std::string>{"load:A", "ignored:Quit", "ignored:Go", "tap:Wait"}));
}

TEST(Lifecycle, TwoTapsInOneFrameAreTwoDeliveriesInOrder) {
  World w({{"A", kA}, {"B", kB}});
  w.write("sounds/c.wav", fixture::wav());
  auto e = w.engine();
  e->press("Wait");
  e->press("Wait");
  // No step lies between the presses, so both waits start in the same frame, and both end within
  // these 20.
  e->advance(20);
  EXPECT_EQ(fixture::logLines(*e), (std::vector<std::string>{"later 1", "later 2"}));
}

}  // namespace
