// BoardLookScript: colours not in play faded, and the turn's controls put away at the end, by
// drawing only.
#include "frontend/board_look_script.h"

#include <algorithm>
#include <string>

#include "platform/engine.h"

namespace cb {

// Field names are built from the lower-case colour name, such as that name followed by "Tokens",
// so the scene's keys must follow kColourLower.
void BoardLookScript::fields(plat::Fields& f) {
  for (int c = 0; c < kColours; ++c) {
    const std::string colour(kColourLower[size_t(c)]);
    f.field(colour + "Tokens", tokens[size_t(c)]);
    f.field(colour + "OutOfPlay", outOfPlay[size_t(c)]);
  }
  f.field("resultScreen", resultScreen);
  f.field("turnControls", turnControls);
}

void BoardLookScript::awake() {
  // noticed reads resultScreen without a null check, so notices are asked for only when the scene
  // sets it.
  if (resultScreen) engine().watch(*this);
}

void BoardLookScript::sceneStart() {
  for (int c = 0; c < kColours; ++c) {
    const auto& mine = tokens[size_t(c)];
    // An empty token list counts as in play, so a colour with no tokens listed is never faded.
    const bool inPlay =
        mine.empty() || std::any_of(mine.begin(), mine.end(),
                                    [](const plat::Object* o) { return o && o->shown(); });
    for (plat::Object* o : outOfPlay[size_t(c)])
      if (o) o->dimmed = !inPlay;
  }
}

void BoardLookScript::noticed(const plat::Notice&) {
  const bool over = resultScreen->shown();
  // Only a changed flag marks the frame dirty; hiding the result screen brings the controls back.
  for (plat::Object* o : turnControls)
    if (o && o->undrawn != over) {
      o->undrawn = over;
      engine().markDirty();
    }
}

}  // namespace cb
