// Registration: one factory per type name; the sixteen token types share one class.
#include "app/register_game.h"

#include <memory>

#include "frontend/board_look_script.h"
#include "frontend/how_to_play_script.h"
#include "frontend/language_script.h"
#include "frontend/main_menu_script.h"
#include "frontend/sound_manager_script.h"
#include "frontend/sound_switch_script.h"
#include "match/game_script.h"
#include "presentation/presenter_script.h"
#include "tokens/token_script.h"

namespace app {

// Fills the registry with a factory for each script type, then with the class-wide fields scenes
// can reach by name. Most factories build a plain new object. The lone-move and rule-hint
// factories hold a shared pointer, so every component they make during the run works on the same
// setting or memory, even after a scene is loaded again.
void registerGame(plat::ComponentRegistry& registry, std::shared_ptr<cb::AutoMoveSetting> autoMove,
                  std::shared_ptr<cb::RuleHintMemory> hints) {
  // Defaults are made before the lambdas below copy the pointers; a null pointer copied there
  // would reach each component made later.
  if (!autoMove) autoMove = std::make_shared<cb::AutoMoveSetting>();
  if (!hints) hints = std::make_shared<cb::RuleHintMemory>();
  registry.add("GameScript", [] { return std::make_unique<cb::GameScript>(); });
  registry.add("MainMenuScript", [] { return std::make_unique<cb::MainMenuScript>(); });
  registry.add("SoundManagerScript", [] { return std::make_unique<cb::SoundManagerScript>(); });
  registry.add("SoundSwitchScript", [] { return std::make_unique<cb::SoundSwitchScript>(); });
  registry.add("PresenterScript", [] { return std::make_unique<cb::PresenterScript>(); });
  registry.add("AutoMoveScript",
               [autoMove] { return std::make_unique<cb::AutoMoveScript>(autoMove); });
  registry.add("RuleHintScript", [hints] { return std::make_unique<cb::RuleHintScript>(hints); });
  registry.add("HowToPlayScript", [] { return std::make_unique<cb::HowToPlayScript>(); });
  registry.add("LanguageScript", [] { return std::make_unique<cb::LanguageScript>(); });
  registry.add("BoardLookScript", [] { return std::make_unique<cb::BoardLookScript>(); });
  // The index is captured by value because the factory runs long after this loop has ended; it
  // tells the shared class which token it is.
  for (int t = 0; t < cb::kTokenNb; ++t)
    registry.add(cb::tokenNames()[t].script, [t] { return std::make_unique<cb::TokenScript>(t); });

  registry.addStatics([](plat::Fields& f) {
    static const std::string kPlayers = "howManyPlayers";
    f.field(kPlayers, cb::MainMenuScript::howManyPlayers);
    // Name and storage are paired by index, so both arrays must keep the same order; the landing
    // names below follow the same rule.
    for (int s = 0; s < cb::SFX_NB; ++s)
      f.field(cb::SoundPlayers::sourceFieldNames()[s], cb::SoundPlayers::sources[s]);
    for (int t = 0; t < cb::kTokenNb; ++t)
      f.field(cb::tokenNames()[t].colName, cb::TokenScript::landing[size_t(t)]);
  });
}

}  // namespace app
