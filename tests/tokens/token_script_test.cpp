// Landing-block tracking: what a token's contacts store and when the safe-house sound plays.
#include "match/support/board_fixture.h"

namespace {

using fixture::Game;

// Moves the token onto the spot and lets the engine report the contact.
void touch(Game& g, const std::string& stem, const plat::Vec3& spot) {
  g.token(stem).object->setPosition(spot);
  g.engine().step();
}
plat::Vec3 away() { return fixture::cell(-1, -1); }  // empty ground

struct ContactCase {
  const char* target;  // object id the token is moved onto
  const char* stored;  // landing name afterwards
  int sounds;          // safe-house sounds
};

class Contacts : public ::testing::TestWithParam<ContactCase> {};

TEST_P(Contacts, StoreOnlyBlocksAndSoundOnlySafeHouses) {
  const ContactCase& k = GetParam();
  Game g(4);
  g.landing("redPlayerI") = "before";
  g.clearEvents();
  touch(g, "redPlayerI", g.obj(k.target).position());
  EXPECT_EQ(g.landing("redPlayerI"), k.stored);
  EXPECT_EQ(g.count(plat::Event::Kind::Sound, "safeHouseAudioSource"), k.sounds);
  // Leaving changes nothing; touching the same block again stores and sounds again.
  touch(g, "redPlayerI", away());
  EXPECT_EQ(g.landing("redPlayerI"), k.stored);
  touch(g, "redPlayerI", g.obj(k.target).position());
  EXPECT_EQ(g.count(plat::Event::Kind::Sound, "safeHouseAudioSource"), 2 * k.sounds);
}

INSTANTIATE_TEST_SUITE_P(
    Objects, Contacts,
    ::testing::Values(ContactCase{"ring5", "Ring 5", 0}, ContactCase{"ring0", "Star", 0},
                      ContactCase{"ring6", "Ring Safe House 6", 1},
                      ContactCase{"redHome0", "Red Safe House 1", 1},
                      ContactCase{"ring10", "Ring safe house 10", 0},
                      // Tagged "Blocks": not a block, though its name says "Safe House".
                      ContactCase{"decoy", "before", 0},
                      // Another token is no block either.
                      ContactCase{"greenPlayerII", "before", 0}),
    [](const auto& row) { return std::string(row.param.target); });

TEST(Tokens, AMoveAcrossSeveralBlocksEndsWithTheLastOne) {
  Game g(4);
  g.place("redPlayerIII", 4);  // ring 3
  g.roll(5);
  g.clearEvents();
  g.press("redPlayerIII_UI");
  g.settle();
  EXPECT_EQ(g.landing("redPlayerIII"), "Star");                             // ring 8
  EXPECT_EQ(g.count(plat::Event::Kind::Sound, "safeHouseAudioSource"), 1);  // ring 6 on the way
}

TEST(Tokens, EachSceneStartResetsAllSixteenToNone) {
  Game g(2);
  for (auto& name : cb::TokenScript::landing) name = "left over";
  g.gs().gameCompletedScreen->setActive(true);
  g.press("yesGameCompleted");
  for (int t = 0; t < cb::kTokenNb; ++t)
    EXPECT_EQ(cb::TokenScript::landing[size_t(t)], "none") << t;
}

TEST(Tokens, SixteenTypeNamesOneClassEachWritingItsOwnName) {
  Game g(4);
  for (int t = 0; t < cb::kTokenNb; ++t) {
    plat::Object& o = *g.gs().tokens[t].object;
    auto* script = o.component<cb::TokenScript>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->token(), t);
    EXPECT_EQ(script->typeName(), cb::tokenNames()[t].script);
  }
  touch(g, "yellowPlayerIV", g.obj("ring13").position());
  EXPECT_EQ(g.landing("yellowPlayerIV"), "Ring 13");
  EXPECT_EQ(g.landing("yellowPlayerIII"), "none");
}

}  // namespace
