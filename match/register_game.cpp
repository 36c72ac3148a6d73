// Registration: one factory per type name; the sixteen token types share one class.
#include "match/register_game.h"

#include <memory>

#include "frontend/main_menu_script.h"
#include "frontend/sound_manager_script.h"
#include "match/game_script.h"
#include "tokens/token_script.h"

namespace cb {

// Gives the registry a factory for each script type by name, with every token name leading to
// TokenScript and its own index. It also hands over a callback that exposes the scripts' static
// state by field name: the player count, the sound sources and each token's landing entry.
void registerGame(plat::ComponentRegistry& registry) {
  registry.add("GameScript", [] { return std::make_unique<GameScript>(); });
  registry.add("MainMenuScript", [] { return std::make_unique<MainMenuScript>(); });
  registry.add("SoundManagerScript", [] { return std::make_unique<SoundManagerScript>(); });
  // The factory captures t by value because it can run after this loop has ended.
  for (int t = 0; t < kTokenNb; ++t)
    registry.add(tokenNames()[t].script, [t] { return std::make_unique<TokenScript>(t); });

  registry.addStatics([](plat::Fields& f) {
    static const std::string kPlayers = "howManyPlayers";
    f.field(kPlayers, MainMenuScript::howManyPlayers);
    for (int s = 0; s < SFX_NB; ++s)
      f.field(SoundManagerScript::sourceFieldNames()[s], SoundManagerScript::sources[s]);
    for (int t = 0; t < kTokenNb; ++t)
      f.field(tokenNames()[t].colName, TokenScript::landing[size_t(t)]);
  });
}

}  // namespace cb
