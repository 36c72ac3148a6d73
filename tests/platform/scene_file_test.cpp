// Scene files: bad data is refused at load with the file, the object and the field named.
#include <gtest/gtest.h>

#include <array>

#include "platform/scene_loader.h"
#include "platform/support/fixture.h"

using fixture::World;

namespace {

// Writes small scene files to a temporary assets folder, starts an engine on them and checks
// either the SceneError that comes out or the scene that was built. The bad-data tables run each
// row twice, with the scene first and then second in the index, because the start-up check covers
// scenes that are not loaded yet. Later tests share one parse cache between engines and edit files
// between loads, to show that what is kept never hides a changed file, another folder or another
// registry. The last ones read regions and layout back from the loaded scene.
struct BadCase {
  const char* what;
  std::string objects;  // contents of the objects array, or a whole file when raw
  // Pieces of text that must all occur in the error message, in no set order. "s0.json" stands for
  // the scene's own file and is swapped for "s1.json" when the scene comes second.
  std::vector<std::string> mentions;
  bool raw = false;
};

// A complete, valid region. The repeated-region row lists it twice, so the second name,
// regions[1].name, is the only thing wrong there.
const std::string kPads = R"({"name": "pads", "area": [0, 0, 1, 1],
    "portrait": {"x": ["left", 0], "y": ["top", 0]}, "landscape": {"x": ["left", 0], "y": ["top", 0]}})";

// A row carries one fault, so the message can only be about that. Rows that are not raw give just
// the objects and get a valid scene round them; raw rows are whole files, for faults outside the
// objects or in the JSON itself, and name the scene "S" as the index does unless the name is the
// fault. The "#0" in the duplicate row is the index of the first object with that id.
const std::vector<BadCase> kBad = {
    {"syntax", R"({"scene": "S", "objects": [)", {"s0.json", "JSON syntax error"}, true},
    {"unknown top-level field",
     R"({"scene": "S", "objects": [], "colour": 1})",
     {"s0.json", "field \"colour\"", "unknown field"},
     true},
    {"scene name differs from the index",
     R"({"scene": "Elsewhere", "objects": []})",
     {"s0.json", "\"scene\"", "expected \"S\""},
     true},
    {"unknown object field",
     R"({"id": "a", "colour": "#ff0000"})",
     {"object \"a\"", "field \"colour\"", "unknown field"}},
    {"unknown component",
     R"({"id": "a", "components": [{"type": "Nope"}]})",
     {"object \"a\"", "components[0].type", "unknown component type \"Nope\""}},
    {"unknown component field",
     R"({"id": "a", "components": [{"type": "Probe", "fields": {"cnt": 1}}]})",
     {"object \"a\"", "Probe.cnt", "unknown field"}},
    {"missing object",
     R"({"id": "a", "components": [{"type": "Probe", "fields": {"target": "ghost"}}]})",
     {"object \"a\"", "field \"target\"", "no object with id \"ghost\""}},
    {"list with a missing item",
     R"({"id": "a", "components": [{"type": "Probe", "fields": {"path": ["a", "b"]}}]})",
     {"object \"a\"", "path[1]", "\"b\""}},
    {"wrong kind: button",
     R"({"id": "a", "components": [{"type": "Probe", "fields": {"button": "a"}}]})",
     {"object \"a\"", "field \"button\"", "has no button"}},
    {"wrong kind: text",
     R"({"id": "a", "components": [{"type": "Probe", "fields": {"label": "a"}}]})",
     {"object \"a\"", "field \"label\"", "text label was expected"}},
    {"wrong value kind",
     R"({"id": "a", "components": [{"type": "Probe", "fields": {"count": "three"}}]})",
     {"object \"a\"", "field \"count\"", "expected an integer, got a string"}},
    {"game-set field",
     R"({"id": "a", "components": [{"type": "Probe", "fields": {"player": 1}}]})",
     {"object \"a\"", "field \"player\"", "cannot bind"}},
    {"duplicate ids",
     R"({"id": "a"}, {"id": "b"}, {"id": "a"})",
     {"object \"a\"", "field \"id\"", "duplicate object id", "#0"}},
    {"absolute asset path",
     R"({"id": "a", "components": [{"type": "Probe", "fields": {"clip": "/etc/passwd"}}]})",
     {"object \"a\"", "field \"clip\"", "\"/etc/passwd\""}},
    {"climbing asset path",
     R"({"id": "a", "components": [{"type": "Probe", "fields": {"clip": "sounds/../../x.wav"}}]})",
     {"object \"a\"", "field \"clip\"", "\"..\""}},
    {"bad colour",
     R"({"id": "a", "visual": {"shape": "rect", "colour": "red"}})",
     {"object \"a\"", "visual.colour", "\"red\""}},
    {"unknown shape",
     R"({"id": "a", "visual": {"shape": "hexagon"}})",
     {"object \"a\"", "visual.shape", "\"hexagon\""}},
    {"parent cycle",
     R"({"id": "a", "parent": "b"}, {"id": "b", "parent": "a"})",
     {"field \"parent\"", "contain itself"}},
    {"button without its component",
     R"({"id": "a", "button": {"operation": "Menu.start"}})",
     {"object \"a\"", "button.operation", "no component \"Menu\""}},
    {"button with an unknown operation",
     R"({"id": "a", "button": {"operation": "Probe.Fly"}, "components": [{"type": "Probe"}]})",
     {"object \"a\"", "button.operation", "no operation \"Fly\""}},
    {"unknown region",
     R"({"scene": "S", "regions": [{"name": "pads", "area": [0, 0, 1, 1],
         "portrait": {"x": ["left", 0], "y": ["top", 0]},
         "landscape": {"x": ["left", 0], "y": ["top", 0]}}],
         "objects": [{"id": "a", "region": "pads"}, {"id": "b", "region": "pad"}]})",
     {"s0.json", "object \"b\"", "field \"region\"", "no region named \"pad\""},
     true},
    {"repeated region",
     R"({"scene": "S", "regions": [)" + kPads + ", " + kPads + R"(], "objects": []})",
     {"s0.json", "field \"regions[1].name\"", "duplicate region \"pads\""},
     true},
    {"region scale of 0",
     R"({"scene": "S", "regions": [{"name": "pads", "area": [0, 0, 1, 1],
         "portrait": {"x": ["left", 0], "y": ["top", 0], "scale": 0},
         "landscape": {"x": ["left", 0], "y": ["top", 0]}}], "objects": []})",
     {"s0.json", "field \"regions[0].portrait.scale\"", "above 0"},
     true},
    {"board fill above 1",
     R"({"scene": "S", "layout": {"board": [0, 0, 1, 1], "fill": 1.5}, "objects": []})",
     {"s0.json", "field \"layout.fill\"", "at most 1"},
     true},
    {"region area upside down",
     R"({"scene": "S", "regions": [{"name": "pads", "area": [0, 1, 1, 0],
         "portrait": {"x": ["left", 0], "y": ["top", 0]},
         "landscape": {"x": ["left", 0], "y": ["top", 0]}}], "objects": []})",
     {"s0.json", "field \"regions[0].area\"", "y0 <= y1"},
     true},
    {"region without its landscape placement",
     R"({"scene": "S", "regions": [{"name": "pads", "area": [0, 0, 1, 1],
         "portrait": {"x": ["left", 0], "y": ["top", 0]}}], "objects": []})",
     {"s0.json", "field \"regions[0].landscape\"", "a placement"},
     true},
    {"region in a scene without regions",
     R"({"id": "a", "region": "pads"})",
     {"object \"a\"", "field \"region\"", "no region named \"pads\""}},
    {"position of the wrong shape",
     R"({"id": "a", "position": [1]})",
     {"object \"a\"", "field \"position\"", "2 or 3 numbers"}},
};

// As the first scene, and as a later one: every scene is checked when the engine starts.
TEST(SceneFiles, BadDataIsRefusedWithFileObjectAndField) {
  // The same fault has to be reported in the same way whether the scene is the one being loaded or
  // one that is only checked.
  for (const auto& c : kBad)
    for (bool later : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (later ? ", a later scene" : ", the first scene"));
      // The wrapper names the scene "S" to match the index; another name would be refused first
      // and hide the fault under test.
      const std::string text = c.raw ? c.objects : fixture::scene("S", c.objects);
      std::vector<std::pair<std::string, std::string>> scenes = {{"S", text}};
      // World numbers its files by position, so putting First in front moves S from s0.json to
      // s1.json.
      if (later) scenes.insert(scenes.begin(), {"First", fixture::scene("First", "")});
      World w(scenes);
      // Starting is expected to throw. ADD_FAILURE marks the case where it does not, and an
      // exception of another type passes the catch and fails the test as well.
      try {
        w.engine();
        ADD_FAILURE() << "started without complaint";
      } catch (const plat::SceneError& e) {
        std::string msg = e.what();
        const std::string file = later ? "s1.json" : "s0.json";
        // Taken by value because the next line may replace it; the table is shared by both rounds
        // and has to keep its "s0.json".
        for (std::string m : c.mentions) {
          if (m == "s0.json") m = file;
          EXPECT_NE(msg.find(m), std::string::npos) << msg;
        }
      }
    }
}

// The start-up check leaves no trace: no log line, no load; a line said at awake is said when
// its scene loads, and the clip the check read is the one the scene gets.
TEST(SceneFiles, TheStartUpCheckOfLaterScenesLeavesNothingBehind) {
  // Only Second has a Probe. A log line or a live Probe seen before Second is loaded could
  // therefore only come from the check.
  World w({{"First", fixture::scene("First", "")},
           {"Second", fixture::scene("Second", R"({"id": "p", "components": [{"type": "Probe",
               "fields": {"clip": "sounds/c.wav", "greeting": "awake in Second"}}]})")}});
  // Has to be on disk before the engine starts, since the check reads the clips of scenes that are
  // not loaded yet.
  w.write("sounds/c.wav", fixture::wav());
  // The counter is static and shared by the tests in the process, so it is compared with its value
  // before the start and not with 0.
  const int alive = fixture::Probe::alive;
  auto e = w.engine();
  // The one event is the load of First; checking Second adds neither a load nor its greeting.
  ASSERT_EQ(e->events().size(), 1u);
  EXPECT_EQ(e->events()[0].kind, plat::Event::Kind::Load);
  EXPECT_EQ(e->sceneLoads(), 1);
  EXPECT_EQ(fixture::Probe::alive, alive);  // the checked copy is gone, never started
  e->loadNow("Second");
  EXPECT_EQ(fixture::logLines(*e), std::vector<std::string>{"awake in Second"});
  // One start, for the copy that was loaded. The copy made for the check had its fields read but
  // did not get as far as sceneStart().
  EXPECT_EQ(fixture::probe(*e, "p").starts, 1);
  ASSERT_TRUE(fixture::probe(*e, "p").clip);
  // The default clip has 4410 bytes of 16-bit mono data, two bytes a sample: 2205 samples.
  EXPECT_EQ(fixture::probe(*e, "p").clip->samples.size(), 2205u);
}

// An engine told its assets were checked (fuzzing makes thousands on the same files) reads only
// the scenes it loads; the check itself still refuses the bad one.
TEST(SceneFiles, AnEngineOnCheckedAssetsSkipsOnlyTheStartUpCheck) {
  // Bad stands second, so starting on First succeeds unless the engine also looks at the scenes it
  // is not loading.
  World w({{"First", fixture::scene("First", "")},
           {"Bad", fixture::scene("Bad", R"({"id": "a", "position": [1]})")}});
  plat::EngineConfig cfg;
  // Turns off the check done at start, not the checks a scene gets when it is loaded or when
  // checkScenes() is called.
  cfg.scenesChecked = true;
  auto e = w.engine(cfg);
  ASSERT_TRUE(e->scene());
  EXPECT_EQ(e->scene()->name(), "First");
  // Asking for the check by hand finds the bad scene and throws, and the scene already running
  // stays in place, as the next line shows.
  EXPECT_THROW(e->checkScenes(), plat::SceneError);
  EXPECT_EQ(e->scene()->name(), "First");
  // The same files with the default config are refused at start, which shows that the flag alone
  // let the first engine through.
  EXPECT_THROW(w.engine(), plat::SceneError);
}

// References go by id, not by name: both stars are called "Star" and still resolve to two objects.
// p stands before s1 and s2 in the file, so its fields can only be resolved once the whole list of
// objects is known.
TEST(SceneFiles, NamesMayRepeatAndReferencesMayPointForward) {
  World w({{"S", fixture::scene("S", R"(
      {"id": "p", "components": [{"type": "Probe", "fields": {"path": ["s1", "s2"], "target": "s2"}}]},
      {"id": "s1", "name": "Star"}, {"id": "s2", "name": "Star"})")}});
  auto e = w.engine();
  auto& p = fixture::probe(*e, "p");
  ASSERT_EQ(p.path.size(), 2u);
  EXPECT_NE(p.path[0], p.path[1]);
  EXPECT_EQ(p.target, p.path[1]);
}

// A clip that cannot be read or decoded is refused like any other bad field, in the first scene
// or a later one, with the system's reason or what is wrong with the file.
TEST(SceneFiles, AClipThatCannotBeReadOrDecodedIsRefused) {
  struct Row {
    const char* what;
    std::string contents;  // of sounds/x.wav; none: not there
    std::vector<std::string> mentions;
  };
  // A whole, playable clip; the "cut short" row is made from it by dropping one byte.
  const std::string good = fixture::wav();
  // The 4446 is what the header of the good clip says: 36 bytes of header after the size field
  // plus 4410 of data. With its last byte gone the file no longer holds that many. The last row
  // gives its length, 20, because the text contains zero bytes and would otherwise end at the
  // first of them; its size field, 12, covers WAVE, junk and a chunk length of 0, so the header is
  // consistent and just the format chunk is absent.
  const std::vector<Row> rows = {
      {"missing", "", {"cannot read the sound clip \"sounds/x.wav\": No such file or directory"}},
      {"empty",
       "-",
       {"\"sounds/x.wav\" cannot be played: not a RIFF WAVE file", "expected a RIFF"}},
      {"cut short", good.substr(0, good.size() - 1), {"the RIFF header gives 4446 bytes"}},
      {"no format chunk",
       std::string("RIFF\x0c\0\0\0WAVEjunk\0\0\0\0", 20),
       {"no 'fmt ' chunk", "expected a RIFF WAVE file of PCM samples"}},
  };
  for (const Row& r : rows)
    for (bool later : {false, true}) {
      SCOPED_TRACE(std::string(r.what) + (later ? ", a later scene" : ", the first scene"));
      std::vector<std::pair<std::string, std::string>> scenes = {
          {"S", fixture::scene("S", R"({"id": "p", "components": [{"type": "Probe",
              "fields": {"clip": "sounds/x.wav"}}]})")}};
      if (later) scenes.insert(scenes.begin(), {"First", fixture::scene("First", "")});
      World w(scenes);
      // Two kinds of nothing: an empty string in the row leaves the file out altogether, while "-"
      // writes a file of 0 bytes.
      if (!r.contents.empty()) w.write("sounds/x.wav", r.contents == "-" ? "" : r.contents);
      try {
        w.engine();
        ADD_FAILURE() << "started without complaint";
      } catch (const plat::SceneError& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find(later ? "s1.json" : "s0.json"), std::string::npos) << msg;
        // Object and field are looked for as one piece, so the message has to tie the clip to the
        // object that uses it and not just mention both.
        EXPECT_NE(msg.find("object \"p\": field \"clip\""), std::string::npos) << msg;
        for (const std::string& m : r.mentions) EXPECT_NE(msg.find(m), std::string::npos) << msg;
      }
    }
}

// Calls the path rule directly, without files. Two dots are refused as a whole folder name, not
// inside one, so "a..b.wav" passes while "sounds/../x.wav" fails even though it would end up
// inside the folder. Backslashes and drive letters are refused on each platform alike.
TEST(SceneFiles, AssetPathsStayInsideTheAssetsFolder) {
  struct Row {
    const char* path;
    bool safe;
  };
  for (auto r : std::initializer_list<Row>{{"sounds/a.wav", true},
                                           {"a..b.wav", true},
                                           {"", false},
                                           {"/abs.wav", false},
                                           {"../x.wav", false},
                                           {"sounds/../x.wav", false},
                                           {"C:/x.wav", false},
                                           {"sounds\\x.wav", false}})
    EXPECT_EQ(plat::assetPathIsSafe(r.path), r.safe) << r.path;
}

}  // namespace

// A scene loaded again is built afresh from what its first load checked: nothing done to the
// last copy carries over, an edited file is read again, and engines that share what was checked
// still get their own folder's clips and their own registry's component types.
TEST(SceneFiles, ALoadedSceneIsBuiltAfreshAndOnlyFromItsOwnFilesAndTypes) {
  // Scenes that differ in one number only. Equal counts give identical text, which a shared cache
  // can answer from what it kept; a new count makes the text differ under the same file name.
  const auto probeScene = [](int count) {
    return fixture::scene("First", R"({"id": "p", "position": [1, 2], "components": [
        {"type": "Probe", "fields": {"count": )" +
                                       std::to_string(count) +
                                       R"(, "clip": "sounds/c.wav", "path": ["p"]}}]})");
  };
  World a({{"First", probeScene(3)}});
  // The two folders hold clips of different lengths under the same path, so the sample count tells
  // whose file was read: 4410 bytes give 2205 samples, 882 give 441.
  a.write("sounds/c.wav", fixture::wav(4410));
  World b({{"First", probeScene(3)}});  // the same text as a's first
  b.write("sounds/c.wav", fixture::wav(882));
  plat::EngineConfig shared;
  // Copies of this config copy the pointer, so the engines made from them below use one and the
  // same cache.
  shared.parseCache = std::make_shared<plat::SceneParseCache>();

  auto e = a.engine(shared);
  // Changes a plain value, a list and the object's position on the live scene. If the load below
  // reused this copy, or if the copy shared its data with the cache, one of them would show up
  // again.
  fixture::probe(*e, "p").count = 99;
  fixture::probe(*e, "p").path.clear();
  e->scene()->findById("p")->setPosition({50, 50, 0});
  e->loadNow("First");
  plat::Object* p = e->scene()->findById("p");
  EXPECT_EQ(fixture::probe(*e, "p").count, 3);
  // The path names p itself, so the reference has to lead to the object just built and not to the
  // one from the scene before.
  EXPECT_EQ(fixture::probe(*e, "p").path, plat::ObjectList{p});
  EXPECT_EQ(p->position().x, 1);
  EXPECT_EQ(p->position().y, 2);

  // First is the only scene of this world and so lives in s0.json. The text kept from the earlier
  // loads must give way to the new one.
  a.write("scenes/s0.json", probeScene(4));
  e->loadNow("First");
  EXPECT_EQ(fixture::probe(*e, "p").count, 4);

  plat::EngineConfig other = shared;
  // World::engine() would put in its own folder, so this engine is built by hand: a's registry and
  // the shared cache, but b's files. That also means start() has to be called here.
  other.assetsDir = b.dir();
  plat::Engine f(a.registry, other);
  f.start();
  ASSERT_TRUE(fixture::probe(f, "p").clip);
  // The scene text is one that a's engine has already had parsed, yet the clip comes from b. The
  // line after checks that a's engine still holds its own.
  EXPECT_EQ(fixture::probe(f, "p").clip->samples.size(), 441u);
  EXPECT_EQ(fixture::probe(*e, "p").clip->samples.size(), 2205u);

  // The folder and cache are those of an engine that loaded this scene without trouble. What was
  // kept must not let the component type through when this registry does not know it.
  plat::ComponentRegistry withoutProbe;
  plat::EngineConfig same = shared;
  same.assetsDir = a.dir();
  plat::Engine g(withoutProbe, same);
  try {
    g.start();
    ADD_FAILURE() << "a registry without Probe loaded a scene that uses it";
  } catch (const plat::SceneError& err) {
    EXPECT_NE(std::string(err.what()).find("unknown component type \"Probe\""), std::string::npos)
        << err.what();
  }
}

// Engines that share a cache each read the scene index as their folder has it now: another
// folder's index, an edited one and a refused one are never answered from what was kept.
TEST(SceneFiles, EachEngineReadsTheSceneIndexAsItIsNow) {
  World a({{"First", fixture::scene("First", "")}, {"Second", fixture::scene("Second", "")}});
  World b({{"Other", fixture::scene("Other", "")}});
  plat::EngineConfig shared;
  shared.parseCache = std::make_shared<plat::SceneParseCache>();
  // Makes a new engine for each call, which can list its scenes without being started. The lambda
  // returns the list by value, so the result outlives the temporary engine.
  const auto names = [&](const World& w) {
    plat::EngineConfig c = shared;
    c.assetsDir = w.dir();
    return plat::Engine(a.registry, c).sceneNames();
  };
  using Names = std::vector<std::string>;
  // Going from a to b and back to a shows that neither folder's index takes the place of the
  // other's in the cache.
  EXPECT_EQ(names(a), (Names{"First", "Second"}));
  EXPECT_EQ(names(b), (Names{"Other"}));
  EXPECT_EQ(names(a), (Names{"First", "Second"}));

  // First drops out of the index while its file s0.json stays on disk: the list comes from the
  // index, not from the files in the folder.
  a.write("scenes/index.json", R"({"scenes": [{"name": "Second", "file": "s1.json"}]})");
  EXPECT_EQ(names(a), (Names{"Second"}));
  // An index with no scenes is refused. The second round writes the same text again, so a refusal
  // must not leave behind something that makes the next engine accept it.
  for (int round = 0; round < 2; ++round) {
    a.write("scenes/index.json", R"({"scenes": []})");
    EXPECT_THROW(names(a), plat::SceneError) << "round " << round;
  }
  // The same text as before the refusals, which must neither stick to the file nor spoil what was
  // kept for the good index.
  a.write("scenes/index.json", R"({"scenes": [{"name": "Second", "file": "s1.json"}]})");
  EXPECT_EQ(names(a), (Names{"Second"}));
}

// An object without a region of its own is placed with its nearest parent that has one, however
// the file orders them and however deep the chain.
TEST(SceneFiles, ObjectsTakeTheRegionOfTheirNearestPlacedParent) {
  const std::string place = R"({"x": ["left", 0], "y": ["top", 0]})";
  // Both regions get the same area and placements, since only the region an object ends up in
  // matters here.
  const std::string region =
      R"("area": [0, 0, 10, 10], "portrait": )" + place + R"(, "landscape": )" + place;
  // The chain runs from a at the top through b, c and d to e, but the file lists e, c, d, b, a, so
  // some children come before their parents. One pass in file order would reach e before d has its
  // region. f and g form a second chain in which no object names a region.
  World w(
      {{"Regions", R"({"scene": "Regions", "screen": [400, 400], "regions": [{"name": "one", )" +
                       region + R"(}, {"name": "two", )" + region + R"(}], "objects": [
      {"id": "e", "parent": "d"}, {"id": "c", "parent": "b"}, {"id": "d", "parent": "c",
       "region": "two"}, {"id": "b", "parent": "a"}, {"id": "a", "region": "one"},
      {"id": "f"}, {"id": "g", "parent": "f"}]})"}});
  auto e = w.engine();
  // The number is the region's position in the scene's list: 0 for "one", 1 for "two", -1 for
  // none. e gets 1 because its parent d names "two", which is nearer than the "one" that a names.
  const std::vector<std::pair<std::string, int>> want = {{"a", 0}, {"b", 0},  {"c", 0}, {"d", 1},
                                                         {"e", 1}, {"f", -1}, {"g", -1}};
  for (const auto& [id, index] : want) {
    const plat::Object* o = e->scene()->findById(id);
    ASSERT_NE(o, nullptr) << id;
    EXPECT_EQ(o->region, index) << id;
  }
}

// What a layout says is what the scene keeps: a band below 0 counts as none, an anchor of one
// line puts both edges on it, a number is a share of the screen; colours in either case, points
// in three coordinates.
TEST(SceneFiles, ALayoutIsReadAsWritten) {
  // Numbers are chosen so that mixed-up fields show: the bands differ, the offsets have both
  // signs, and portrait leaves out the scale that landscape gives.
  const std::string text = R"({"scene": "S", "screen": [400, 400],
      "layout": {"board": [-100, -100, 100, 100], "fill": 0.5,
                 "portrait": {"above": -40, "below": 30}, "landscape": {"left": 20, "right": -1}},
      "regions": [{"name": "pads", "area": [0, 0, 10, 10],
                   "portrait": {"x": ["left", 10], "y": [0.25, 0, "bottom", -5]},
                   "landscape": {"x": ["right", -10], "y": ["top", 0], "scale": 2}}],
      "objects": [{"id": "a", "region": "pads", "position": [1, 2, 3],
                   "visual": {"shape": "rect", "colour": "#FF80a0"}}]})";
  World w({{"S", text}});
  auto e = w.engine();
  const plat::SceneLayout& l = e->scene()->layoutSpec;
  EXPECT_TRUE(l.adaptive);
  EXPECT_EQ(l.design, (plat::Vec2{400, 400}));  // the scene's own screen, not a default
  EXPECT_EQ(l.fill, 0.5f);
  EXPECT_EQ(l.above, 0);
  EXPECT_EQ(l.below, 30);
  EXPECT_EQ(l.left, 20);
  EXPECT_EQ(l.right, 0);
  ASSERT_EQ(l.regions.size(), 1u);
  const plat::RegionPlace& p = l.regions[0].portrait;
  for (const plat::Anchor* x : {&p.x0, &p.x1}) {
    EXPECT_EQ(x->line, plat::Line::Left);
    EXPECT_EQ(x->offset, 10);
  }
  // Four entries are two pairs, first the line and offset of y0, then those of y1. The number 0.25
  // in place of a line name makes y0 a share, while y1 sits at -5 from the bottom.
  EXPECT_EQ(p.y0.line, plat::Line::Share);
  EXPECT_EQ(p.y0.share, 0.25f);
  EXPECT_EQ(p.y1.line, plat::Line::Bottom);
  EXPECT_EQ(p.y1.offset, -5);
  EXPECT_EQ(l.regions[0].landscape.x1.line, plat::Line::Right);
  EXPECT_EQ(l.regions[0].landscape.scale, 2);
  e->setViewport({800, 400});  // turned: twice as wide as the scene's short side
  EXPECT_EQ(e->scene()->screenSize, (plat::Vec2{800, 400}));
  const plat::Object& a = *e->scene()->findById("a");
  EXPECT_EQ(a.region, 0);
  EXPECT_EQ(a.position(), (plat::Vec3{1, 2, 3}));
  // Two hex digits a channel: FF is 255, 80 is 128, a0 is 160. The text gives no alpha, which is
  // filled in as 255.
  const plat::Colour c = a.visual.colour;
  EXPECT_EQ((std::array<int, 4>{c.r, c.g, c.b, c.a}), (std::array<int, 4>{255, 128, 160, 255}));
}
