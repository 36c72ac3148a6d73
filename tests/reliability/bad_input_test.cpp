// Bad input through the real program: each row corrupts a copy of the assets, or gives a bad
// command line or script, and expects its exit status and a message that names what is wrong.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "reliability/support/program.h"

namespace {

using namespace program;

// Runs the real program against broken assets, command lines and scripts, and checks its exit
// status and messages. A table of rows drives the main test: each row gets its own copy of the
// assets, an optional function damages that copy, and the program's standard error is then
// searched for the texts the row expects. The tests after the table cover what a row cannot hold:
// refusal in several modes, very long waits, and windows without fonts, sound or a display. Window
// tests skip themselves where none can open, and that check must come before their other
// expectations.
struct Row {
  const char* name;
  // Left null for rows whose fault lies in the command line or script; the assets copy then stays
  // intact.
  std::function<void(const Assets&)> corrupt;
  // The text {assets} stands for the folder of this row's copy, which has no fixed path to write
  // here.
  std::string args;
  std::string script;
  // In this table 3 stands for refused game data, 2 for a bad command line or script, 1 for an
  // assets folder that is missing, and 0 for a run that must succeed.
  int status;
  // Each text is searched for on its own, so their order is not checked and a long message can be
  // given in pieces.
  std::vector<std::string> said;  // all of these on standard error
  // It stays last so that rows can leave it out. Rows that feed in very long input lower it, as
  // with the option of 100002 bytes, where no line may pass 200 bytes.
  size_t longestLine = 400;       // no line on standard error is longer
};

// Replaces a file of the copy with something that is not a regular file.
void replaceWith(const fs::path& p, const std::function<void(const fs::path&)>& make) {
  // The old file has to go first: making a link, a FIFO or a folder fails where the name is
  // already taken.
  fs::remove(p);
  make(p);
}
// The target need not exist, which is how the dangling link is made. Note the order:
// create_symlink takes the target first and the new link second.
void linkTo(const fs::path& p, const fs::path& target) {
  replaceWith(p, [&](const fs::path& at) { fs::create_symlink(target, at); });
}
// A failed mkfifo throws, which fails the whole test at once; going on without the FIFO would
// blame the program for a missing file.
void fifo(const fs::path& p) {
  replaceWith(p, [](const fs::path& at) {
    if (mkfifo(at.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  });
}

// Where the first scene binds the die's clip, and what a clip must be.
const std::string kDiceField = "main-menu.json: object \"sound\": field \"diceAudioClip\": ";
// Ends the refusal of a clip that was read but cannot be played. The rows for clips that cannot be
// read at all, such as a missing file or a folder, do not expect it.
const std::string kWavExpected =
    "; expected a RIFF WAVE file of PCM samples, 8 or 16 bit, mono or stereo";

// Builds the table afresh on each call. The functions capture the two path strings by value
// because they run after this function has returned, when its locals are gone. Paths are relative
// to the assets folder and resolved with Assets::file.
std::vector<Row> rows() {
  const std::string board = "scenes/crossboard.json", dice = "sounds/dice.wav";
  return {
      {"malformed JSON in the board",
       [board](const Assets& a) {
         // Half of a JSON document leaves its outermost brace open, so the parse must fail
         // whatever the board holds.
         std::string t = readFile(a.file(board));
         writeFile(a.file(board), t.substr(0, t.size() / 2));
       },
       kHeadless,
       kBoard,
       3,
       {"crossboard.json", "JSON syntax error"}},
      {"malformed JSON in the first scene",
       [](const Assets& a) {
         // The doubled comma is the only fault; the scene name before it is well formed, so the
         // message has to come from the syntax check.
         writeFile(a.file("scenes/main-menu.json"), "{\"scene\": \"Main Menu\",,}");
       },
       kHeadless,
       "dump\n",
       3,
       {"main-menu.json", "JSON syntax error"}},
      {"unknown component type",
       [](const Assets& a) {
         a.editBoard([](json& b) {
           // The inner braces make one object with the key "type", the outer ones a list of one,
           // so this replaces every component the button had.
           object(b, "exitButton")["components"] = {{{"type", "NoSuchScript"}}};
         });
       },
       kHeadless,
       kBoard,
       3,
       {"crossboard.json", "\"exitButton\"", "unknown component type \"NoSuchScript\""}},
      {"unknown field of a component",
       [](const Assets& a) { a.editBoard([](json& b) { gameFields(b)["redPlayerV_Steps"] = 1; }); },
       kHeadless,
       kBoard,
       3,
       {"\"game\"", "GameScript.redPlayerV_Steps", "unknown field of GameScript"}},
      {"unknown field of an object",
       [](const Assets& a) {
         // The value is a well-formed colour, so only the key can be the cause of the refusal.
         a.editBoard([](json& b) { object(b, "exitButton")["colour"] = "#ffffff"; });
       },
       kHeadless,
       kBoard,
       3,
       {"\"exitButton\"", "field \"colour\"", "unknown field"}},
      {"a reference to a missing object",
       [](const Assets& a) {
         // The value is still a string, so its type is right and the failure comes from looking up
         // the id.
         a.editBoard([](json& b) { gameFields(b)["frameRed"] = "noSuchObject"; });
       },
       kHeadless,
       kBoard,
       3,
       {"field \"frameRed\"", "no object with id \"noSuchObject\""}},
      {"a button reference to an object without a button",
       [](const Assets& a) {
         // frameRed does exist, so the id lookup succeeds and the check for a button on the object
         // found is what must refuse it.
         a.editBoard([](json& b) { gameFields(b)["RedPlayerI_Button"] = "frameRed"; });
       },
       kHeadless,
       kBoard,
       3,
       {"field \"RedPlayerI_Button\"", "\"frameRed\" has no button"}},
      {"a text reference to an object without text",
       [](const Assets& a) {
         // The same idea as the button row: an existing object, but one that lacks the part this
         // field needs.
         a.editBoard([](json& b) { gameFields(b)["redRankText"] = "frameRed"; });
       },
       kHeadless,
       kBoard,
       3,
       {"field \"redRankText\"", "\"frameRed\" shows no text"}},
      {"a list with a missing item",
       [](const Assets& a) {
         // The lists hold 57 squares, so index 10 overwrites an item in place and the length stays
         // right. The message must give the index along with the field.
         a.editBoard([](json& b) { gameFields(b)["redMovementBlocks"][10] = "missingSquare"; });
       },
       kHeadless,
       kBoard,
       3,
       {"redMovementBlocks[10]", "no object with id \"missingSquare\""}},
      {"duplicate object ids",
       [](const Assets& a) {
         // Appends an exact copy, so the repeated id is the fault, not anything in the object's
         // content.
         a.editBoard([](json& b) { b["objects"].push_back(object(b, "track05")); });
       },
       kHeadless,
       kBoard,
       3,
       {"\"track05\"", "duplicate object id"}},
      {"two board blocks of one name other than Star",
       [](const Assets& a) {
         // The name of track03 is "Track 4", so track05 becomes the second block called that, and
         // the message must name both: the later one as the culprit, the earlier one as the owner.
         a.editBoard([](json& b) { object(b, "track05")["name"] = object(b, "track03")["name"]; });
       },
       kHeadless,
       kBoard,
       3,
       {"crossboard.json", "object \"track05\"", "field \"name\"",
        "\"Track 4\" is already the name of block \"track03\""}},
      {"several repeated block names: the first repeat on the board is named",
       [](const Assets& a) {
         a.editBoard([](json& b) {
           // Three blocks now repeat a name: track05 and track07 that of track03, and track12 that
           // of track09. One line is expected, and it must name track05, the first repeat in board
           // order.
           object(b, "track05")["name"] = object(b, "track03")["name"];
           object(b, "track07")["name"] = object(b, "track03")["name"];
           object(b, "track12")["name"] = object(b, "track09")["name"];  // sorts first
         });
       },
       kHeadless,
       kBoard,
       3,
       {"object \"track05\"", "\"Track 4\" is already the name of block \"track03\""}},
      {"a key given twice, the second hiding a bad first",
       [board](const Assets& a) {
         // Edited as text because a parsed JSON object holds a key once and could not express the
         // repeat.
         std::string t = readFile(a.file(board));
         const std::string key = "\"frameRed\": ";
         // Inserting before the existing key gives "frameRed": "noSuchObject", "frameRed": and
         // then the good value. A parser that keeps the last value would see nothing wrong, so the
         // repeat itself has to be noticed. The key must be found with exactly this spacing, or
         // insert throws.
         t.insert(t.find(key), key + "\"noSuchObject\", ");
         writeFile(a.file(board), t);
       },
       kHeadless,
       kBoard,
       3,
       {"crossboard.json", "object \"game\"", "field \"components[0].fields.frameRed\"",
        "duplicate key"}},
      {"a key given twice in the scene index",
       [](const Assets& a) {
         // The second, empty list would replace the good one if the last value won, so the message
         // must speak of the key and not of a missing scene.
         writeFile(
             a.file("scenes/index.json"),
             R"({"scenes": [{"name": "Main Menu", "file": "main-menu.json"}], "scenes": []})");
       },
       kHeadless,
       "dump\n",
       3,
       {"index.json", "field \"scenes\"", "duplicate key"}},
      {"a key given three times is named once, where it is first repeated",
       [](const Assets& a) {
         // The two adjacent literals join into one document with three "scenes" keys. That makes
         // two repeats, yet the single-line check for status 3 allows just one message.
         writeFile(a.file("scenes/index.json"),
                   R"({"scenes": [{"name": "Main Menu", "file": "main-menu.json"}], "scenes": [], )"
                   R"("scenes": []})");
       },
       kHeadless,
       "dump\n",
       3,
       {"index.json", "field \"scenes\": duplicate key"}},
      {"a scene listed twice in the index",
       [](const Assets& a) {
         // The line break inside the raw string is plain white space to JSON. The two entries
         // differ in their file, so the name alone makes them duplicates.
         writeFile(a.file("scenes/index.json"),
                   R"({"scenes": [{"name": "Main Menu", "file": "main-menu.json"},
                                  {"name": "Main Menu", "file": "crossboard.json"}]})");
       },
       kHeadless,
       "dump\n",
       3,
       {"index.json", "field \"scenes.name\"", "scene \"Main Menu\" is listed twice"}},
      {"an index name that is not the file's scene",
       [](const Assets& a) { a.editBoard([](json& b) { b["scene"] = "Board"; }); },
       kHeadless,
       kBoard,
       3,
       {"crossboard.json", "field \"scene\"", "expected \"Crossboard\", got \"Board\""}},
      {"a reference the rules need left out",
       [](const Assets& a) { a.editBoard([](json& b) { gameFields(b).erase("diceRoll"); }); },
       kHeadless,
       kBoard,
       3,
       {"crossboard.json", "object \"game\"", "field \"diceRoll\"", "not bound by the scene data"}},
      {"a sound clip left out",
       [](const Assets& a) {
         a.edit("main-menu.json", [](json& m) {
           // Removes the key altogether, unlike the rows that bind it to a bad path, so the check
           // for unbound fields must catch it.
           components(m, "SoundManagerScript")["fields"].erase("winAudioClip");
         });
       },
       kHeadless,
       "dump\n",
       3,
       {"main-menu.json", "field \"winAudioClip\"", "not bound by the scene data"}},
      {"an empty movement-block list",
       [](const Assets& a) {
         // An empty list is still a bound field, so the length check must refuse it, not the check
         // for fields left out.
         a.editBoard([](json& b) { gameFields(b)["blueMovementBlocks"] = json::array(); });
       },
       kHeadless,
       kBoard,
       3,
       {"object \"game\"", "field \"blueMovementBlocks\"", "holds 0 squares"}},
      {"a movement-block list shorter than the others",
       [](const Assets& a) {
         a.editBoard([](json& b) {
           // A reference is needed here: erasing from a copy would leave the board unchanged.
           json& list = gameFields(b)["greenMovementBlocks"];
           // Keeps items 0 to 9, so the list shrinks from 57 squares to the 10 that the message
           // reports.
           list.erase(list.begin() + 10, list.end());
         });
       },
       kHeadless,
       kBoard,
       3,
       {"field \"greenMovementBlocks\"", "holds 10 squares, but the other colours' lists 57"}},
      {"a list item that is not a block",
       [](const Assets& a) {
         // The object exists and its tag is empty, so the lookup passes and the tag check must
         // stop it.
         a.editBoard([](json& b) { gameFields(b)["redMovementBlocks"][3] = "frameRed"; });
       },
       kHeadless,
       kBoard,
       3,
       {"field \"redMovementBlocks[3]\"", "is tagged \"\", not \"blocks\""}},
      {"a square without a trigger area",
       [](const Assets& a) { a.editBoard([](json& b) { object(b, "track07").erase("trigger"); }); },
       kHeadless,
       kBoard,
       3,
       {"field \"redMovementBlocks[7]\"", "\"track07\" has no trigger area"}},
      {"a token without a trigger area",
       [](const Assets& a) {
         a.editBoard([](json& b) {
           // The field holds the id of the token, so it is read as a string and used to find the
           // object. The row thus does not depend on what the token's id is.
           object(b, gameFields(b)["bluePlayerII"].get<std::string>()).erase("trigger");
         });
       },
       kHeadless,
       kBoard,
       3,
       {"field \"bluePlayerII\"", "has no trigger area; the token would touch no square"}},
      {"a token without its token component",
       [](const Assets& a) {
         a.editBoard([](json& b) {
           // Found through the field as in the row above. The whole component list goes, and the
           // message must name the component that this particular field expects.
           object(b, gameFields(b)["redPlayerIII"].get<std::string>()).erase("components");
         });
       },
       kHeadless,
       kBoard,
       3,
       {"field \"redPlayerIII\"", "carries no RedPlayerIII_Script component"}},
      {"fifty thousand objects in one chain of parents load",
       [](const Assets& a) {
         // The first link has no parent and the loop adds 49999 more, each naming the one before
         // it, so the chain is 50000 deep. Loading that must not depend on one stack frame per
         // parent.
         a.edit("main-menu.json", [](json& m) {
           m["objects"].push_back({{"id", "link0"}});
           for (int i = 1; i < 50000; ++i)
             m["objects"].push_back(
                 {{"id", "link" + std::to_string(i)}, {"parent", "link" + std::to_string(i - 1)}});
         });
       },
       kHeadless,
       "dump\n",
       0,
       {}},
      {"an integer beyond 64 bits that would wrap into range",
       [](const Assets& a) {
         // This is 18446744073709551615, with all 64 bits set. Cut down to a signed integer it
         // would read as -1, which fits 32 bits, so the range has to be checked before any
         // conversion.
         a.editBoard([](json& b) { gameFields(b)["redPlayerI_Steps"] = UINT64_MAX; });
       },
       kHeadless,
       kBoard,
       3,
       {"field \"redPlayerI_Steps\"", "integer out of 32-bit range"}},
      {"an absolute asset path",
       [](const Assets& a) {
         a.editBoard([](json& b) {
           // This file exists on Linux, so a check that merely looked for the file would not
           // refuse it; the form of the path has to.
           components(b, "SoundManagerScript")["fields"]["winAudioClip"] = "/etc/passwd";
         });
       },
       kHeadless,
       kBoard,
       3,
       {"field \"winAudioClip\"", "asset path \"/etc/passwd\""}},
      {"an asset path that climbs out with ..",
       [](const Assets& a) {
         a.edit("main-menu.json", [](json& m) {
           // Starting in the assets folder, "sounds" goes down one level and the two ".." go up
           // two, which ends one level above the assets.
           components(m, "SoundManagerScript")["fields"]["buttonAudioClip"] = "sounds/../../x.wav";
         });
       },
       kHeadless,
       "dump\n",
       3,
       {"main-menu.json", "field \"buttonAudioClip\"", "\"sounds/../../x.wav\""}},
      {"a scene index entry that climbs out with ..",
       [](const Assets& a) {
         // One ".." is enough here, since entries of the index are resolved from scenes/ and not
         // from the assets folder.
         writeFile(a.file("scenes/index.json"),
                   R"({"scenes": [{"name": "Main Menu", "file": "../main-menu.json"}]})");
       },
       kHeadless,
       "dump\n",
       3,
       {"index.json", "\"../main-menu.json\" must stay inside scenes/"}},
      {"an assets folder that is not there: the environment, named",
       [](const Assets& a) { fs::remove_all(a.dir()); },
       kHeadless,
       "dump\n",
       1,
       {"no game assets (scenes/index.json) in", "--assets DIR"}},
      {"a scene file that is a link to /dev/zero",
       [board](const Assets& a) { linkTo(a.file(board), "/dev/zero"); },
       kHeadless,
       kBoard,
       3,
       {"crossboard.json", "cannot open the scene file: not a regular file but a device"}},
      {"a scene file that is a FIFO, which nobody writes",
       [board](const Assets& a) { fifo(a.file(board)); },
       kHeadless,
       kBoard,
       3,
       {"crossboard.json", "not a regular file but a FIFO"}},
      {"a scene index that is a folder",
       [](const Assets& a) {
         // A folder can often be opened but not read as a file, so the kind of the path has to be
         // checked to give this reason.
         replaceWith(a.file("scenes/index.json"),
                     [](const fs::path& p) { fs::create_directory(p); });
       },
       kHeadless,
       "dump\n",
       3,
       {"index.json", "cannot open the scene index: not a regular file but a folder"}},
      {"a scene file that is a dangling link: the system's reason",
       [board](const Assets& a) { linkTo(a.file(board), a.root() / "gone.json"); },
       kHeadless,
       kBoard,
       3,
       {"crossboard.json", "cannot open the scene file: No such file or directory"}},
      {"a scene file beyond the size bound",
       [board](const Assets& a) { fs::resize_file(a.file(board), (16u << 20) + 1); },
       kHeadless,
       kBoard,
       3,
       {"crossboard.json", "larger than 16777216 bytes"}},
      {"a sound clip that is not there",
       [dice](const Assets& a) { fs::remove(a.file(dice)); },
       kHeadless,
       "dump\n",
       3,
       {kDiceField, "cannot read the sound clip \"sounds/dice.wav\": No such file or directory"}},
      {"a sound clip cut short",
       [dice](const Assets& a) { writeFile(a.file(dice), readFile(a.file(dice)).substr(0, 300)); },
       kHeadless,
       "dump\n",
       3,
       {kDiceField, "\"sounds/dice.wav\" cannot be played",
        "the RIFF header gives 17676 bytes, the file has 292 after it: cut short", kWavExpected}},
      {"a sound clip whose data length runs past the end",
       [dice](const Assets& a) {
         std::string t = readFile(a.file(dice));
         // The length field of a chunk follows its four-letter name directly, hence the 4.
         const size_t at = t.find("data") + 4;
         // Taking the field's own 4 bytes off as well leaves the 17640 bytes of samples; 1000 more
         // gives the 18640 that the message quotes.
         const uint32_t n = uint32_t(t.size() - at - 4) + 1000;
         // WAV lengths are stored low byte first: 18640 is 0x48D0, written as D0 48 00 00. Four
         // bytes replace four, so the file's size still agrees with its RIFF header and only the
         // chunk is wrong.
         t.replace(at, 4, {char(n), char(n >> 8), char(n >> 16), char(n >> 24)});
         writeFile(a.file(dice), t);
       },
       kHeadless,
       "dump\n",
       3,
       {kDiceField, "chunk 'data' gives 18640 bytes, only 17640 follow it", kWavExpected}},
      {"a sound clip that is not a WAV file",
       [dice](const Assets& a) { writeFile(a.file(dice), "ID3\x03 an MP3 after all"); },
       kHeadless,
       "dump\n",
       3,
       {kDiceField, "\"sounds/dice.wav\" cannot be played: not a RIFF WAVE file", kWavExpected}},
      {"a sound clip of float samples",
       [dice](const Assets& a) {
         std::string t = readFile(a.file(dice));
         // Four bytes of name and four of length come before the format code, so offset 8 is its
         // low byte. Code 3 means floating-point samples, where plain PCM is 1; the 16 bits, one
         // channel and 22050 Hz stay as they were.
         t[t.find("fmt ") + 8] = 3;
         writeFile(a.file(dice), t);
       },
       kHeadless,
       "dump\n",
       3,
       {kDiceField, "format 3, 16 bit, 1 channels at 22050 Hz is not one the game plays",
        kWavExpected}},
      {"a sound clip that is a link to /dev/zero",
       [dice](const Assets& a) { linkTo(a.file(dice), "/dev/zero"); },
       kHeadless,
       "dump\n",
       3,
       {kDiceField,
        "cannot read the sound clip \"sounds/dice.wav\": not a regular file but a device"}},
      {"a sound clip that is a FIFO, which nobody writes",
       [dice](const Assets& a) { fifo(a.file(dice)); },
       kHeadless,
       "dump\n",
       3,
       {kDiceField,
        "cannot read the sound clip \"sounds/dice.wav\": not a regular file but a FIFO"}},
      {"a sound clip that is a folder",
       [dice](const Assets& a) {
         // The folder takes the clip's own name, so the path exists and only its kind is wrong.
         replaceWith(a.file(dice), [](const fs::path& p) { fs::create_directory(p); });
       },
       kHeadless,
       "dump\n",
       3,
       {kDiceField, "not a regular file but a folder"}},
      {"a sound clip beyond the size bound",
       [dice](const Assets& a) { fs::resize_file(a.file(dice), (16u << 20) + 1); },
       kHeadless,
       "dump\n",
       3,
       {kDiceField, "larger than 16777216 bytes"}},
      {"a bad clip that only the board binds is refused at start-up",
       [](const Assets& a) {
         // The first scene keeps its good clip and the script never leaves that scene, so the
         // refusal shows that the board's clips are checked as well.
         a.editBoard([](json& b) {
           components(b, "SoundManagerScript")["fields"]["winAudioClip"] = "sounds/gone.wav";
         });
       },
       kHeadless,
       "dump\n",
       3,
       {"crossboard.json: object \"sound\": field \"winAudioClip\": cannot read the sound clip "
        "\"sounds/gone.wav\": No such file or directory"}},
      {"an unknown option", nullptr, "--bogus", "", 2, {"unknown option \"--bogus\"", "usage:"}},
      {"an unknown option of 100 000 bytes is quoted short",
       nullptr,
       "--" + std::string(100000, 'x'),
       "",
       2,
       {"unknown option \"--xxxx", "...\" (100002 bytes)"},
       200},
      {"an option given twice", nullptr, kHeadless + " --seed 8", "", 2, {"--seed is given twice"}},
      {"--record with the simulator",
       nullptr,
       "--simulate 1 --record x.txt",
       "",
       2,
       {"--record writes a replay of a played or scripted run; --simulate N makes none"}},
      {"--dice with the simulator",
       nullptr,
       "--simulate 1 --dice 6",
       "",
       2,
       {"--dice is for scripted runs"}},
      {"--players without the simulator",
       nullptr,
       kHeadless + " --players 3",
       "",
       2,
       {"--players is for --simulate N"}},
      {"a window option headless",
       nullptr,
       kHeadless + " --mute",
       "",
       2,
       {"--mute is for a window; --headless opens none"}},
      {"the window's log echo with the simulator",
       nullptr,
       "--simulate 1 --log",
       "",
       2,
       {"--log is for a window; --simulate N opens none"}},
      {"--auto-move in play, where the aid is on already",
       nullptr,
       "--window 540x960 --auto-move",
       "",
       2,
       {"--auto-move is for scripted and simulated runs"}},
      {"a window smaller than the board needs",
       nullptr,
       "--window 320x240",
       "",
       2,
       {"the smallest window is 360x360"}},
      {"a die list with an empty value at its end",
       nullptr,
       kHeadless + " --dice 6,",
       "",
       2,
       {"--dice values must be whole numbers from 1 to 6, got \"\""}},
      {"a folder as the script",
       nullptr,
       "--headless --script {assets} --assets {assets}",
       "",
       2,
       {"cannot open script", "not a script file but a folder"}},
      {"a device as the script",
       nullptr,
       "--headless --script /dev/zero --assets {assets}",
       "",
       2,
       {"cannot open script \"/dev/zero\": not a script file but a device"}},
      {"a player count out of range",
       nullptr,
       "--simulate 1 --players 5",
       "",
       2,
       {"--players expects 2, 3 or 4, got \"5\""}},
      {"a seed that is not a number",
       nullptr,
       "--headless --script - --assets {assets} --seed -1",
       "",
       2,
       {"--seed expects a whole number"}},
      {"a die value out of range",
       nullptr,
       kHeadless + " --dice 6,7",
       "",
       2,
       {"--dice values must be whole numbers from 1 to 6, got \"7\""}},
      {"an option without its value",
       nullptr,
       "--headless --script",
       "",
       2,
       {"--script needs a file name or -"}},
      {"storms without the simulator",
       nullptr,
       "--storm",
       "",
       2,
       {"--storm is a mode of --simulate N"}},
      {"a script file that is not there",
       nullptr,
       "--headless --script /nonexistent/x.txt --assets {assets}",
       "",
       2,
       {"cannot open script \"/nonexistent/x.txt\""}},
      {"a script line with an unknown operation",
       nullptr,
       kHeadless,
       "dump\n\npress NoSuchOperation\ndump\n",
       2,
       {"script line 3",
        "no button of scene \"Main Menu\" is bound to operation \"NoSuchOperation\""}},
      {"a script line of a megabyte",
       nullptr,
       kHeadless,
       "dump\npress " + std::string(1 << 20, 'x') + "\n",
       2,
       {"script line 2: longer than 4096 bytes"}},
      {"a long unknown command is quoted short, control bytes escaped",
       nullptr,
       kHeadless,
       "\x1b[31m" + std::string(3000, 'y') + "\n",
       2,
       {"script line 1: unknown command \"\\x1b[31myyy", "...\" (3005 bytes)"},
       300},
      {"a wait beyond a day",
       nullptr,
       kHeadless,
       "wait 86401\n",
       2,
       {"script line 1", "wait expects seconds from 0 to 86400"}},
      {"a screenshot headless",
       nullptr,
       kHeadless,
       "screenshot x.png\n",
       2,
       {"script line 1", "headless runs cannot take one"}},
  };
}

// Uses EXPECT throughout, so one failing row does not keep the later ones from running.
TEST(BadInput, EachCaseGivesItsStatusAndSaysWhatIsWrong) {
  for (const Row& row : rows()) {
    // All rows share the same lines of code, so a failure message would not tell which row it came
    // from without this.
    SCOPED_TRACE(row.name);
    // A fresh copy for each row keeps one row's damage from reaching the next.
    Assets a;
    // Calling an empty std::function throws, so the rows that give nullptr need this test.
    if (row.corrupt) row.corrupt(a);
    const Result r = run(a, row.args, row.script);
    EXPECT_EQ(r.status, row.status) << r.err;
    // A row with no expected texts passes this loop untouched and is judged by its status and line
    // lengths.
    for (const std::string& s : row.said)
      EXPECT_NE(r.err.find(s), std::string::npos) << r.err.substr(0, 2000);
    // Split into lines because the limit holds for each line and not for the whole output, which
    // may include the usage text.
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);)
      EXPECT_LE(line.size(), row.longestLine) << line.substr(0, 2000);
    if (row.status != 0) {
      // Searching backwards from position 0 can match only at the very start, so this asks whether
      // the output begins with the program's name. A successful run is exempt, since it may print
      // nothing.
      EXPECT_EQ(r.err.rfind("crossboard: ", 0), 0u) << r.err;
    }
    // A refusal is one line (the usage text follows only a bad command line).
    if (row.status == 3) {
      // Counting line ends also requires the single message to finish with one.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
}

// Every scene is checked at start-up: a bad board is refused before anyone reaches it, with the
// message of its load and status 3, whichever way the program runs.
TEST(BadInput, ABadBoardIsRefusedAtStartUpInEveryMode) {
  Assets a;
  a.editBoard([](json& b) { gameFields(b)["redPlayerV_Steps"] = 1; });
  // This run's message serves as the reference for every mode below, so the exact wording is not
  // repeated here.
  const Result reached = run(a, kHeadless, kBoard);
  // An ASSERT, because comparing the modes with a wrong reference would tell nothing.
  ASSERT_EQ(reached.status, 3) << reached.err;
  // A braced list in a range-for needs a single element type, hence the explicit std::string
  // around the literals. The last entry runs without --headless and still expects status 3, not
  // the 1 of a missing display, so the scenes must be checked before a window is opened.
  for (const std::string& args : {kHeadless, std::string("--simulate 1 --seed 3 --assets {assets}"),
                                  std::string("--simulate 1 --storm --seed 3 --assets {assets}"),
                                  std::string("--script - --mute --assets {assets}")}) {
    SCOPED_TRACE(args);
    // The script asks for a dump and no more, so it does not go to the board itself.
    const Result r = run(a, args, "dump\n");
    EXPECT_EQ(r.status, 3) << r.err;
    // Compares the end only, so a mode may print lines of its own before the refusal.
    EXPECT_TRUE(r.err.ends_with(reached.err)) << r.err;
    EXPECT_EQ(r.out.find("{"), std::string::npos) << r.out;  // no dump: nothing started
  }
}

// A roll and the pause after it: the die's sound plays.
const std::string kRoll = "press four_player\ndump\npress DiceRoll\nwait 1\ndump\n";

// A move whose route runs to a square 9 million units away never ends within a settle.
TEST(BadInput, ASettleWithAMoveThatNeverEndsStopsAfterThreeHundredSeconds) {
  Assets a;
  // The move begins on the forced 6 and heads for this square, so its tween stays active far
  // longer than the settle's limit.
  a.editBoard([](json& b) { object(b, "track00")["position"] = {9e6, 9e6, 0}; });
  const Result r = run(a, kHeadless,
                       "press four_player\ndice 6\npress DiceRoll\nwait 1\ndump\n"
                       "press redPlayerI_UI\nsettle\ndump\n");
  // Reaching the limit is reported on standard error but is not an error of the script: the run
  // goes on to the second dump and ends with status 0.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("crossboard: settle stopped after 300 s with work still pending"),
            std::string::npos)
      << r.err;
  const auto d = dumps(r);
  // Must hold before the dumps are indexed below.
  ASSERT_EQ(d.size(), 2u) << r.out;
  // The first dump comes just before the tap and the second after the settle. At 30 frames a
  // second that is 1 + 9000, so their frame numbers differ by 9001.
  const json &d0 = d[0], &d1 = d[1];
  // The tap's own frame, then the settle's 300 s.
  EXPECT_EQ(d1["frame"].get<int64_t>() - d0["frame"].get<int64_t>(), 1 + 300 * 30);
  // The move is still there after the limit: the settle gives up waiting but neither finishes nor
  // drops it.
  EXPECT_EQ(d1["pending"]["tweens"].size(), 1u);
}

// 86400 seconds is the largest wait accepted; the table above has 86401 refused.
TEST(BadInput, TheLongestWaitRunsToItsEndAndTheScriptGoesOn) {
  Assets a;
  const Result r = run(a, kHeadless, "press four_player\nwait 86400\ndump\npress DiceRoll\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto d = dumps(r);
  ASSERT_EQ(d.size(), 2u) << r.out;
  // One frame for the press and 2592000 for the wait make 2592001.
  EXPECT_EQ(d[0]["frame"], 1 + 86400 * 30);
  // The tap in the last dump shows that the command after the wait was carried out.
  EXPECT_TRUE(contains(lastDump(r)["events"], json::array({"tap", "DiceRoll"})));
}

// Window rows need a display and a build with a window; either missing skips them. Mesa's GL
// driver keeps allocations past exit, so a sanitizer build's leak report would fail them.
const std::string kWindowEnv = "env ASAN_OPTIONS=detect_leaks=0";
// Muted, so that a machine without sound adds no line about it to the output.
Result runWindow(const Assets& a, const std::string& script) {
  return run(a, "--script - --mute --window 360x640 --assets {assets}", script, kWindowEnv);
}
// Needs both status 1 and one of the two known messages, so that any other failure of a window run
// still counts as a failure and is not skipped.
bool noWindow(const Result& r) {
  return r.status == 1 && (r.err.find("this build has no window") != std::string::npos ||
                           r.err.find("no display available") != std::string::npos);
}

TEST(BadInput, AMissingOrCorruptFontStillDrawsTheGame) {
  // Saves starting the program where no window could open; a display that is set but unusable is
  // caught after the run.
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  {
    Assets a;
    // Overwrites only the atlases, so the font files are present but unreadable as fonts; the
    // second half of the test covers a missing folder.
    for (auto& f : fs::directory_iterator(a.file("fonts")))
      if (f.path().extension() == ".atlas") writeFile(f.path(), "not a font");
    const Result r = runWindow(a, "press four_player\nwait 0.2\ndump\n");
    // Has to precede the expectations, which a run without a window cannot meet. Skipping leaves
    // the whole test, the second half included.
    if (noWindow(r)) GTEST_SKIP() << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("not a baked atlas"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("using the built-in font"), std::string::npos) << r.err;
    // Shows that the run got past the font fault and on to the board.
    EXPECT_EQ(lastDump(r)["scene"], "Crossboard");
  }
  {
    Assets a;
    fs::remove_all(a.file("fonts"));
    // Needs no check for a missing window: the first half has just opened one on this machine.
    const Result r = runWindow(a, "press four_player\nwait 0.2\ndump\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lastDump(r)["scene"], "Crossboard");
  }
}

TEST(BadInput, WithoutAnAudioDeviceTheWindowSaysSoOnceAndPlaysOn) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  // No driver at all, and ALSA with no such device: the audio libraries' own error lines
  // (OpenAL Soft's, alsa-lib's) stay quiet; only the game's one line is printed.
  for (const char* conf : {"[general]\ndrivers=no-such-driver\n",
                           "[general]\ndrivers=alsa\n[alsa]\ndevice=no-such-pcm\n"}) {
    Assets a;
    // Placed beside the assets copy and not in it, so the game data stays as shipped.
    const fs::path file = a.root() / "alsoft.conf";
    writeFile(file, conf);
    // Not muted, unlike runWindow, because the search for an audio device is what is tested.
    // ALSOFT_LOGLEVEL is cleared so that a setting of the caller's cannot make the library print
    // more.
    const Result r = run(
        a, "--script - --window 360x640 --assets {assets}", kRoll,
        "env -u ALSOFT_LOGLEVEL ASAN_OPTIONS=detect_leaks=0 ALSOFT_CONF='" + file.string() + "'");
    if (noWindow(r)) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string line = "crossboard: no audio device; playing silent";
    // Both streams are joined so that a second copy of the line is found whichever one it went to.
    const std::string both = r.out + r.err;
    size_t first = both.find(line);
    EXPECT_NE(first, std::string::npos) << both;
    // The search resumes one character after the first hit. If there was none, first + 1 wraps to
    // 0 and the search simply finds nothing again.
    EXPECT_EQ(both.find(line, first + 1), std::string::npos) << "said once";
    // An exact match: any extra line from an audio library fails here, even though the game's own
    // line is right.
    EXPECT_EQ(r.err, line + "\n") << conf;
    // The sound event is still recorded, so the game's logic runs the same with no device to play
    // it.
    EXPECT_TRUE(contains(lastDump(r)["events"], json::array({"sound", "diceAudioSource"})));
  }
}

}  // namespace

namespace {

// Neither a display nor an audio device: the one line is the display's, the one that ends it.
TEST(BadInput, WithNoDisplayAndNoAudioDeviceTheDisplaysLineIsTheOnlyOne) {
  Assets a;
  const fs::path file = a.root() / "alsoft.conf";
  writeFile(file, "[general]\ndrivers=no-such-driver\n");
  // Both display variables are cleared, so the result is the same on a desktop and no DISPLAY
  // check is needed. The audio setup is made to fail as well, to show which of the two faults is
  // reported.
  const Result r = run(
      a, "--assets {assets}", "",
      "env -u DISPLAY -u WAYLAND_DISPLAY -u ALSOFT_LOGLEVEL ALSOFT_CONF='" + file.string() + "'");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err.rfind("crossboard: no display available", 0), 0u) << r.err;
  // Looks for the bare word so that any message about sound is caught, however it is worded.
  EXPECT_EQ(r.err.find("audio"), std::string::npos) << r.err;
}

}  // namespace
