// Refuses a board whose data the rules could not play on, before the match trusts it.
#include "match/board_check.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "match/game_script.h"
#include "platform/engine.h"
#include "platform/field_table.h"
#include "platform/repeats.h"
#include "tokens/names.h"
#include "tokens/token_script.h"

namespace cb {

namespace {

constexpr std::string_view kBlockTag = "blocks";
// A token leaves its yard on a six; a list of six squares or fewer leaves no room to walk.
constexpr size_t kShortestWalk = 7;

// Always throws, so the code after a failed check never runs and later checks can rely on the
// earlier ones.
[[noreturn]] void refuse(const plat::Object& host, const std::string& field,
                         const std::string& what) {
  throw plat::SceneError(host.scene().file() + ": object \"" + host.id() + "\": field \"" + field +
                         "\": " + what);
}

// The reference fields and lists in declaration order, with the kind each is used as.
class References final : public plat::Fields {
 public:
  // Names are borrowed, not copied: the strings handed to slot must outlive this collector,
  // because the checks read them after fields() has returned.
  struct Ref {
    const std::string* name;
    const plat::Object* object;
    const char* kind;
  };
  std::vector<Ref> refs;
  std::vector<std::pair<const std::string*, const plat::ObjectList*>> lists;
  // Lists are kept apart because their lengths are compared later. Plain values such as numbers
  // are neither lists nor references and are passed over.
  void slot(const std::string& n, const plat::FieldPtr& p) override {
    if (auto* list = std::get_if<plat::ObjectList*>(&p))
      lists.push_back({&n, *list});
    else if (plat::isReference(p))
      refs.push_back({&n, plat::referencedObject(p), kind(p)});
  }

 private:
  static const char* kind(const plat::FieldPtr& p) {
    if (std::holds_alternative<plat::ButtonRef*>(p)) return "object with a button";
    if (std::holds_alternative<plat::TextRef*>(p)) return "text label";
    return "object";
  }
};

// Gathers every unbound reference before refusing, so one message can cover several. With seven
// unbound, the first becomes the field of the error, the next four are listed and the text ends
// "and 2 more".
void checkBound(const plat::Object& host, const References& r) {
  constexpr size_t kNamed = 4;  // more unbound fields are counted, not named
  std::vector<const std::string*> unbound;
  for (const auto& ref : r.refs)
    if (!ref.object) unbound.push_back(ref.name);
  if (unbound.empty()) return;
  std::string also;
  // Starts at 1 because entry 0 is already named as the refused field.
  for (size_t i = 1; i < unbound.size() && i <= kNamed; ++i)
    also += (i > 1 ? ", " : "") + *unbound[i];
  if (unbound.size() > kNamed + 1)
    also += " and " + std::to_string(unbound.size() - kNamed - 1) + " more";
  refuse(host, *unbound[0],
         "not bound by the scene data; the rules need every reference" +
             (also.empty() ? std::string() : " (also unbound: " + also + ")"));
}

// Must run after checkBound, since the token objects are dereferenced here without a null test.
void checkTokens(const GameScript& g) {
  const plat::Object& host = g.object();
  for (int t = 0; t < kTokenNb; ++t) {
    const plat::Object& o = *g.tokens[size_t(t)].object;
    const std::string& field = tokenNames()[size_t(t)].object;
    const auto* script = o.component<TokenScript>();
    // A script that belongs to another token is refused just like a missing one, so two tokens
    // with swapped scripts don't pass.
    if (!script || script->token() != t)
      refuse(host, field,
             "object \"" + o.id() + "\" carries no " + tokenNames()[size_t(t)].script +
                 " component; it records where the token landed");
    if (!o.trigger)
      refuse(host, field,
             "object \"" + o.id() + "\" has no trigger area; the token would touch no square");
  }
}

// "list[i]", made only for a refusal.
std::string itemName(const std::string& list, size_t i) {
  return list + "[" + std::to_string(i) + "]";
}

// Finds the usual list length first, so that the refusal names the list that differs and not
// merely the second of a mismatched pair.
void checkLists(const GameScript& g, const References& r) {
  const plat::Object& host = g.object();
  // The length most lists have; a list of another length is the odd one out.
  // Of lengths as common, the shortest.
  size_t common = 0;
  size_t most = 0;
  for (const auto& entry : r.lists) {
    const size_t length = entry.second->size();
    size_t count = 0;
    for (const auto& other : r.lists) count += other.second->size() == length;
    // Lengths 57, 57, 50, 57 give 57 with a count of three, and the list of 50 is refused. For 57,
    // 57, 50, 50 the counts tie, the shorter 50 wins and the first list of 57 is refused.
    if (count > most || (count == most && length < common)) {
      common = length;
      most = count;
    }
  }
  for (const auto& [name, list] : r.lists) {
    // Tested before the comparison, so lists that are all equally short, or all empty, are still
    // refused.
    if (list->size() < kShortestWalk)
      refuse(host, *name,
             "holds " + std::to_string(list->size()) + " squares; a token needs at least " +
                 std::to_string(kShortestWalk) + " to leave its yard and reach its house");
    if (list->size() != common)
      refuse(host, *name,
             "holds " + std::to_string(list->size()) + " squares, but the other colours' lists " +
                 std::to_string(common) + "; every colour walks as far");
    // The index goes into the field name, so the error points at one square of the list.
    for (size_t i = 0; i < list->size(); ++i) {
      const plat::Object& b = *(*list)[i];
      if (b.tag != kBlockTag)
        refuse(host, itemName(*name, i),
               "object \"" + b.id() + "\" is tagged \"" + b.tag +
                   "\", not \"blocks\"; tokens only record blocks they touch");
      if (!b.trigger)
        refuse(host, itemName(*name, i),
               "object \"" + b.id() + "\" has no trigger area; no token would touch it");
    }
  }
}

// Looks at every tagged block in the scene, including those that no colour's list holds.
void checkBlockNames(const plat::Scene& scene) {
  std::vector<const plat::Object*> blocks;
  std::vector<std::string_view> names;
  blocks.reserve(scene.objects().size());
  names.reserve(scene.objects().size());
  for (const plat::Object& o : scene.objects())
    if (o.tag == kBlockTag && o.name != kStar) {
      // Both vectors grow together, so an index into names also finds its block. The names are
      // views into the scene's own strings, which stay unchanged during the check.
      blocks.push_back(&o);
      names.push_back(o.name);
    }
  const std::vector<uint32_t> first = plat::firstOccurrences(names);
  for (size_t i = 0; i < blocks.size(); ++i) {
    // Each entry holds the index where that name first appeared. Names A, B, A give 0, 1, 0: the
    // third differs from its own index, so it is refused and block 0 is reported as the earlier
    // holder.
    if (first[i] == i) continue;
    const plat::Object& o = *blocks[i];
    const plat::Object& earlier = *blocks[first[i]];
    throw plat::SceneError(scene.file() + ": object \"" + o.id() + "\": field \"name\": \"" +
                           o.name + "\" is already the name of block \"" + earlier.id() +
                           "\"; tokens meet by block name, so only \"Star\" squares may share one");
  }
}

}  // namespace

// The first failure throws, so a board with several faults reports one at a time. Block names need
// only the scene; the other checks need the collector that fields() fills, and bound references
// come before anything that follows them.
void checkBoard(GameScript& game) {
  checkBlockNames(game.object().scene());
  References r;
  game.fields(r);
  checkBound(game.object(), r);
  checkTokens(game);
  checkLists(game, r);
}

}  // namespace cb
