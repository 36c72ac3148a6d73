// Refuses a board whose squares share a name, before the match trusts those names.
#include "match/board_check.h"

#include <map>
#include <string>

#include "platform/engine.h"
#include "tokens/names.h"

namespace cb {

namespace {
constexpr std::string_view kBlockTag = "blocks";
}  // namespace

void checkBlockNames(const plat::Scene& scene) {
  std::map<std::string, const plat::Object*> first;
  for (const auto& o : scene.objects()) {
    if (o->tag != kBlockTag || o->name == kStar) continue;
    auto [it, fresh] = first.emplace(o->name, o.get());
    if (fresh) continue;
    throw plat::SceneError(scene.file() + ": object \"" + o->id() + "\": field \"name\": \"" +
                           o->name + "\" is already the name of block \"" + it->second->id() +
                           "\"; tokens meet by block name, so only \"Star\" squares may share one");
  }
}

}  // namespace cb
