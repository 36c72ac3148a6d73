// runWindow in a real (virtual) X window: screenshots show the scene, quit and the per-frame
// hook end the loop, and without a display it says so and returns 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/backend/letterbox.h"
#include "platform/backend/window_glfw.h"
#include "platform/engine.h"
#include "window/support/display.h"

namespace {

namespace fs = std::filesystem;

// A scene of two shapes and a started engine, ready for runWindow. Members are destroyed in
// reverse order, so the engine goes before the registry and the assets it was built from. The log
// hook captures this, so a Rig must stay where it was constructed.
struct Rig {
  wtest::FixtureAssets assets{R"([
    {"id": "red", "position": [-50, 100], "size": [40, 40], "visual": {"shape": "rect", "colour": "#ff0000"}},
    {"id": "blue", "position": [50, -100], "size": [40, 40], "visual": {"shape": "circle", "colour": "#0000ff"}}
  ])"};
  plat::ComponentRegistry registry;
  std::unique_ptr<plat::Engine> engine;
  std::vector<std::string> logged;
  plat::WindowOptions options;
  std::string shot;
  Rig() {
    plat::EngineConfig cfg;
    cfg.assetsDir = assets.dir();
    engine = std::make_unique<plat::Engine>(registry, cfg);
    engine->start();
    options.width = 300;
    options.height = 400;
    options.log = [this](const std::string& l) { logged.push_back(l); };
    shot = assets.dir() + "/shot.png";
  }
};

TEST(Window, ScreenshotShowsTheSceneFittedToTheWindow) {
  ASSERT_EQ(wtest::ensureDisplay(), "");
  Rig rig;
  int frames = 0;
  std::string error;
  bool saved = false;
  // Returning true keeps the loop going and false ends it. The shot is taken on the third call,
  // from inside the hook, because saving needs the window to be open.
  rig.options.perFrame = [&] {
    if (++frames < 3) return true;
    saved = plat::saveScreenshot(rig.shot, error);
    return false;
  };
  EXPECT_EQ(plat::runWindow(*rig.engine, rig.options), 0);
  ASSERT_TRUE(saved) << error;
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty log.
  EXPECT_TRUE(rig.logged.empty()) << rig.logged.front();
  const wtest::Pixels png = wtest::readPng(rig.shot);
  ASSERT_GE(png.width(), 300);  // the framebuffer; larger on a high-density screen
  const plat::Letterbox box = plat::Letterbox::fit({200, 400}, png.width(), png.height());
  const auto pixel = [&](float lx, float ly) {
    const plat::Vec2 p = box.toPixels({lx, ly});
    return png.at(int(p.x), int(p.y));
  };
  // Logical coordinates start at the top left with y down, while the scene's start at the centre
  // of the 200 x 400 area with y up. Red at (-50, 100) is therefore looked up at (100 - 50, 200 -
  // 100) = (50, 100), and blue at (150, 300). The point (100, 200) lies between them and shows the
  // background.
  EXPECT_TRUE(wtest::near(pixel(50, 100), {255, 0, 0, 255})) << wtest::describe(pixel(50, 100));
  EXPECT_TRUE(wtest::near(pixel(150, 300), {0, 0, 255, 255}));
  EXPECT_TRUE(wtest::near(pixel(100, 200), {0x10, 0x20, 0x30, 255}));
  EXPECT_EQ(png.at(0, 0).a, 255);
}

TEST(Window, TheGamesQuitEndsTheLoop) {
  ASSERT_EQ(wtest::ensureDisplay(), "");
  Rig rig;
  int calls = 0;
  rig.options.visible = false;
  rig.options.perFrame = [&] {
    // On this call the hook still returns true, so only quit() can end the loop; the exact count
    // of 2 shows that the hook is not called again afterwards. The limit of 100 keeps a failing
    // run from going on forever.
    if (++calls == 2) rig.engine->quit();
    return calls < 100;
  };
  EXPECT_EQ(plat::runWindow(*rig.engine, rig.options), 0);
  EXPECT_EQ(calls, 2);
}

TEST(Window, GameTimeFollowsRealTime) {
  ASSERT_EQ(wtest::ensureDisplay(), "");
  Rig rig;
  rig.options.visible = false;
  // With nothing to do the loop still wakes for the hook, and game time moves on.
  int calls = 0;
  rig.options.perFrame = [&] {
    ++calls;
    // Ends only once the engine has reached frame 15, so the loop would not finish if game time
    // stood still.
    return rig.engine->frame() < 15;
  };
  EXPECT_EQ(plat::runWindow(*rig.engine, rig.options), 0);
  EXPECT_GE(rig.engine->frame(), 15);
  EXPECT_GT(calls, 1);
}

TEST(Window, ScreenshotWithoutAWindowIsRefused) {
  std::string error;
  EXPECT_FALSE(plat::saveScreenshot("/tmp/never.png", error));
  EXPECT_NE(error.find("open window"), std::string::npos) << error;
}

TEST(Window, ScreenshotToAnUnwritablePathNamesIt) {
  ASSERT_EQ(wtest::ensureDisplay(), "");
  Rig rig;
  std::string error;
  // Starts as true, so that false afterwards proves the call was made and refused.
  bool saved = true;
  rig.options.visible = false;
  rig.options.perFrame = [&] {
    saved = plat::saveScreenshot("/nonexistent-dir/shot.png", error);
    return false;
  };
  // A failed screenshot does not change the loop's own exit status.
  EXPECT_EQ(plat::runWindow(*rig.engine, rig.options), 0);
  EXPECT_FALSE(saved);
  EXPECT_NE(error.find("/nonexistent-dir/shot.png"), std::string::npos) << error;
}

TEST(Window, WithoutADisplayItSaysSoAndReturnsOne) {
  const char* display = std::getenv("DISPLAY");
  // Copied into strings before the variables are removed, since getenv's pointers may not survive
  // changes to the environment. An empty variable is treated like an unset one.
  const std::string saved = display ? display : "";
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string savedWayland = wayland ? wayland : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  Rig rig;
  const int status = plat::runWindow(*rig.engine, rig.options);
  // Restored before any check, so that a failing assertion cannot leave later tests in this
  // process without a display.
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
  if (!savedWayland.empty()) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
  EXPECT_EQ(status, 1);
  ASSERT_EQ(rig.logged.size(), 1u);
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(rig.logged[0].rfind("crossboard: no display available (", 0), 0u) << rig.logged[0];
}

}  // namespace
