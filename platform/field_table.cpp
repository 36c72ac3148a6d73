// Field slots gathered through the components' own field lists.
#include "platform/field_table.h"

#include <algorithm>
#include <cstdint>
#include <functional>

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
  // Of equal names only the first stays. Names are hashed, not compared, to find them: a dump or
  // a load gathers a couple of hundred.
  std::vector<uint8_t> first(all.size(), 1);
  {
    const FieldIndex index(all);
    for (size_t i = 0; i < all.size(); ++i) first[i] = index.find(all[i].name) == &all[i];
  }
  size_t kept = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (first[i]) {
      if (kept != i) all[kept] = std::move(all[i]);
      ++kept;
    }
  all.resize(kept);
  return all;
}

FieldIndex::FieldIndex(const std::vector<FieldSlot>& slots) : slots_(slots) {
  byHash_.reserve(slots.size());
  for (uint32_t i = 0; i < slots.size(); ++i)
    byHash_.emplace_back(std::hash<std::string_view>{}(slots[i].name), i);
  std::sort(byHash_.begin(), byHash_.end());
}

const FieldSlot* FieldIndex::find(std::string_view name) const {
  const size_t h = std::hash<std::string_view>{}(name);
  for (auto it = std::lower_bound(byHash_.begin(), byHash_.end(), std::make_pair(h, uint32_t(0)));
       it != byHash_.end() && it->first == h; ++it)
    if (slots_[it->second].name == name) return &slots_[it->second];
  return nullptr;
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
