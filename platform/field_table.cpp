// Field slots gathered through the components' own field lists.
#include "platform/field_table.h"

#include <string_view>
#include <utility>

#include "platform/registry.h"
#include "platform/repeats.h"
#include "platform/scene.h"

namespace plat {

namespace {
// Flattens fields into one list by handing a collecting visitor to each scene component and then
// to the registry, which is visited even without a scene. Gathering order decides which of two
// equal names survives the compaction. The two helpers then inspect a slot's pointer variant.
class Gather final : public Fields {
 public:
  Gather(FieldList& out, Component* owner) : out_(out), owner_(owner) {}
  void slot(const std::string& n, const FieldPtr& p) override { out_.push_back({n, p, owner_}); }

 private:
  FieldList& out_;
  Component* owner_;
};
}  // namespace

FieldList collectFields(Scene* scene, const ComponentRegistry& registry) {
  FieldList all;
  all.reserve(256);
  if (scene)
    for (Component* c : scene->components()) {
      Gather g(all, c);
      c->fields(g);
    }
  Gather g(all, nullptr);
  registry.statics(g);
  // Of equal names only the first stays.
  std::vector<std::string_view> names(all.size());
  // The views point into the strings of `all`, so no slot may move until firstOccurrences has
  // returned its indices.
  for (size_t i = 0; i < all.size(); ++i) names[i] = all[i].name;
  const std::vector<uint32_t> first = firstOccurrences(names);
  size_t kept = 0;
  // Compacts in place, keeping order: with first = {0, 1, 0, 3}, slots 0 and 1 stay, slot 3 moves
  // to 2, and the list shrinks to 3.
  for (size_t i = 0; i < all.size(); ++i)
    if (first[i] == i) {
      if (kept != i) all[kept] = std::move(all[i]);
      ++kept;
    }
  all.resize(kept);
  return all;
}

Object* referencedObject(const FieldPtr& p) {
  // get_if adds a pointer level of its own, hence two dereferences.
  if (auto* o = std::get_if<Object**>(&p)) return **o;
  if (auto* o = std::get_if<Placement*>(&p)) return (*o)->object;
  if (auto* o = std::get_if<ButtonRef*>(&p)) return (*o)->object;
  if (auto* o = std::get_if<TextRef*>(&p)) return (*o)->object;
  return nullptr;
}

bool isReference(const FieldPtr& p) {
  return std::holds_alternative<Object**>(p) || std::holds_alternative<Placement*>(p) ||
         std::holds_alternative<ButtonRef*>(p) || std::holds_alternative<TextRef*>(p);
}

}  // namespace plat
