// The menu's handlers and the six shared sound players.
#include "app/register_game.h"
#include "match/support/board_fixture.h"

namespace {

using fixture::Game;
using Kind = plat::Event::Kind;

// The op string is the handler name to press and, through the name generator below, also the name
// of the test case.
struct MenuCase {
  const char* op;
  int players;  // 0: quit
};

class MenuButtons : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuButtons, ClickFirstThenTheCountAndTheBoardOrTheQuit) {
  const MenuCase& k = GetParam();
  Game g;
  // None of the rows sets 9, so after a press the value shows whether the handler wrote the count:
  // the quit row must still find 9, the others their own number.
  cb::MainMenuScript::howManyPlayers = 9;
  g.clearEvents();
  // The engine is pressed directly so that the tap result can be checked; the step afterwards ends
  // the frame, which is when a requested scene load takes effect.
  ASSERT_EQ(g.engine().press(k.op), plat::Engine::TapResult::Delivered);
  g.engine().step();
  const auto& ev = g.engine().events();
  // This has to stop the test, because ev[1] and ev[2] are indexed next. Index 0 is the tap
  // itself.
  ASSERT_GE(ev.size(), 3u);
  EXPECT_EQ(ev[1].kind, Kind::Sound);
  EXPECT_EQ(ev[1].text, "buttonAudioSource");
  if (k.players == 0) {
    EXPECT_EQ(ev[2].kind, Kind::Quit);
    EXPECT_TRUE(g.engine().quitRequested());
    EXPECT_EQ(cb::MainMenuScript::howManyPlayers, 9);
    return;
  }
  EXPECT_EQ(ev[2].kind, Kind::Load);
  EXPECT_EQ(ev[2].text, "Crossboard");
  EXPECT_EQ(cb::MainMenuScript::howManyPlayers, k.players);
  EXPECT_EQ(g.scene().name(), "Crossboard");
}

INSTANTIATE_TEST_SUITE_P(Buttons, MenuButtons,
                         ::testing::Values(MenuCase{"two_player", 2}, MenuCase{"three_player", 3},
                                           MenuCase{"four_player", 4}, MenuCase{"quit", 0}),
                         [](const auto& row) { return std::string(row.param.op); });

TEST(Menu, TheLastChoiceDecidesTheNextMatch) {
  Game g(3);
  // A button inside a hidden dialog takes no taps, so the dialog must be shown before yesMethod
  // can be pressed.
  g.gs().confirmScreen->setActive(true);
  g.press("yesMethod");
  ASSERT_EQ(g.scene().name(), "Main Menu");
  EXPECT_EQ(cb::MainMenuScript::howManyPlayers, 3);  // the menu does not reset it
  g.press("two_player");
  // The starting colour depends on the count as well: a three-player board would open with YELLOW.
  EXPECT_EQ(g.gs().playerTurn, "RED");
  EXPECT_FALSE(g.gs().tokens[8].object->activeSelf());  // blue hidden: two players
  EXPECT_TRUE(g.gs().tokens[4].object->activeSelf());
}

TEST(Sounds, SixPlayersOnTheComponentsObjectSilentUntilAsked) {
  Game g;
  plat::Object& menu = g.obj("menu");
  const auto& players = menu.soundPlayers();
  ASSERT_EQ(players.size(), 6u);
  const char* clips[] = {"click", "dismissal", "dice", "win", "safehouse", "token"};
  // One index serves four parallel lists: the players on the object, the field names, the clip
  // names and the class-wide sources. Reordering any one of them makes a sound request reach the
  // wrong clip.
  for (int i = 0; i < cb::SFX_NB; ++i) {
    const auto& p = *players[size_t(i)];
    EXPECT_EQ(p.label(), cb::SoundManagerScript::sourceFieldNames()[size_t(i)]);
    ASSERT_NE(p.clip, nullptr);
    EXPECT_EQ(p.clip->name, clips[i]);
    EXPECT_FALSE(p.playOnStart);
    EXPECT_FALSE(p.loop);
    EXPECT_EQ(p.volume, 1.0f);
    // Comparing addresses shows that the field refers to the scene's own player and not to an
    // equal copy.
    EXPECT_EQ(cb::SoundManagerScript::sources[size_t(i)].lock().get(), players[size_t(i)].get());
  }
  EXPECT_TRUE(g.sounds().empty());  // nothing sounds by itself at scene start
  cb::SoundManagerScript::play(cb::SFX_WIN);
  EXPECT_EQ(g.sounds(), std::vector<std::string>{"winAudioSource"});
}

TEST(Sounds, AfterASceneChangeTheFieldsPointAtTheNewScenesPlayers) {
  Game g;
  // The reference is copied before the load, because the new scene overwrites the field. It
  // doesn't keep the old player alive.
  const plat::SoundPlayerRef old = cb::SoundManagerScript::sources[cb::SFX_DICE];
  g.press("four_player");
  EXPECT_FALSE(old.alive());
  g.clearEvents();
  old.play();  // a player whose scene is gone plays nothing
  EXPECT_TRUE(g.sounds().empty());
  const auto fresh = cb::SoundManagerScript::sources[cb::SFX_DICE].lock();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh.get(), g.obj("sound").soundPlayers()[cb::SFX_DICE].get());
}

TEST(Sounds, EmptyFieldsPlayNothingAndDoNoHarm) {
  Game g(2);
  for (auto& s : cb::SoundManagerScript::sources) s = plat::SoundPlayerRef();
  g.clearEvents();
  // A six lets a token leave the yard, so the tap below takes redPlayerI from 0 to step 1 and
  // passes through the sound calls of a normal move.
  g.roll(6);  // the die sound, on an empty field
  g.press("redPlayerI_UI");
  g.settle();
  EXPECT_TRUE(g.sounds().empty());
  EXPECT_EQ(g.token("redPlayerI").steps, 1);
}

TEST(Registry, ClassWideFieldsInTheirOrder) {
  // A visitor that keeps each field's name and ignores the pointer to its value, so the order of
  // registration can be compared.
  struct Names final : plat::Fields {
    std::vector<std::string> v;
    void slot(const std::string& n, const plat::FieldPtr&) override { v.push_back(n); }
  } names;
  plat::ComponentRegistry registry;
  app::registerGame(registry);
  registry.statics(names);
  // 1 player count + 6 sound sources + 16 token fields = 23: index 0, indices 1 to 6 and indices 7
  // to 22.
  ASSERT_EQ(names.v.size(), 23u);
  EXPECT_EQ(names.v[0], "howManyPlayers");
  EXPECT_EQ(names.v[1], "buttonAudioSource");
  EXPECT_EQ(names.v[6], "playerAudioSource");
  EXPECT_EQ(names.v[7], "redPlayerI_ColName");
  EXPECT_EQ(names.v[22], "yellowPlayerIV_ColName");
  for (const char* type : {"GameScript", "MainMenuScript", "SoundManagerScript",
                           "RedPlayerI_Script", "YellowPlayerIV_Script"})
    EXPECT_TRUE(registry.has(type)) << type;
}

}  // namespace
