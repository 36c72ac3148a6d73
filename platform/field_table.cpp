// Field slots gathered through the components' own field lists.
#include "platform/field_table.h"

#include <algorithm>
#include <cstdint>

#include "platform/registry.h"
#include "platform/scene.h"

namespace plat {

namespace {
class Gather final : public Fields {
 public:
  Gather(std::vector<FieldSlot>& out, Component* owner) : out_(out), owner_(owner) {}
  void slot(const std::string& n, const FieldPtr& p) override { out_.push_back({n, p, owner_}); }

 private:
  std::vector<FieldSlot>& out_;
  Component* owner_;
};
}  // namespace

std::vector<FieldSlot> collectFields(Scene* scene, const ComponentRegistry& registry) {
  std::vector<FieldSlot> all;
  all.reserve(256);
  if (scene)
    for (Component* c : scene->components()) {
      Gather g(all, c);
      c->fields(g);
    }
  Gather g(all, nullptr);
  registry.statics(g);
  // Equal names sort together, the earliest first; every later one is dropped. (A sort, not a
  // set: the set's nodes cost an allocation a name.)
  std::vector<uint32_t> order(all.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const int c = all[a].name.compare(all[b].name);
    return c != 0 ? c < 0 : a < b;
  });
  std::vector<uint8_t> first(all.size(), 1);
  for (size_t k = 1; k < order.size(); ++k)
    if (all[order[k]].name == all[order[k - 1]].name) first[order[k]] = 0;
  size_t kept = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (first[i]) {
      if (kept != i) all[kept] = std::move(all[i]);
      ++kept;
    }
  all.resize(kept);
  return all;
}

Object* referencedObject(const FieldPtr& p) {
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
