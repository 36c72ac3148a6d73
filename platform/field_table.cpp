// Field slots gathered through the components' own field lists.
#include "platform/field_table.h"

#include <cstdint>
#include <cstring>

#include "platform/registry.h"
#include "platform/scene.h"

namespace plat {

namespace {
class Gather final : public Fields {
 public:
  Gather(std::vector<FieldSlot>& out, std::vector<char>& names, std::vector<size_t>& starts,
         Component* owner)
      : out_(out), names_(names), starts_(starts), owner_(owner) {}
  void slot(const std::string& n, const FieldPtr& p) override {
    starts_.push_back(names_.size());
    const size_t at = names_.size();
    names_.resize(at + n.size());
    std::memcpy(names_.data() + at, n.data(), n.size());
    out_.push_back({{}, p, owner_});
  }

 private:
  std::vector<FieldSlot>& out_;
  std::vector<char>& names_;
  std::vector<size_t>& starts_;
  Component* owner_;
};
}  // namespace

FieldList collectFields(Scene* scene, const ComponentRegistry& registry) {
  FieldList list;
  std::vector<FieldSlot>& all = list.slots;
  std::vector<size_t> starts;
  all.reserve(256);
  starts.reserve(256);
  list.names_.reserve(4096);
  if (scene)
    for (Component* c : scene->components()) {
      Gather g(all, list.names_, starts, c);
      c->fields(g);
    }
  Gather g(all, list.names_, starts, nullptr);
  registry.statics(g);
  // The names have stopped moving: point each slot at its own.
  starts.push_back(list.names_.size());
  for (size_t i = 0; i < all.size(); ++i)
    all[i].name = std::string_view(list.names_.data() + starts[i], starts[i + 1] - starts[i]);
  // Of equal names only the first stays. Names are hashed, not compared, to find them: a dump or
  // a load gathers a couple of hundred.
  std::vector<uint8_t> first(all.size(), 1);
  {
    const FieldIndex index(all);
    for (size_t i = 0; i < all.size(); ++i) first[i] = index.find(all[i].name) == &all[i];
  }
  size_t kept = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (first[i]) all[kept++] = all[i];
  all.resize(kept);
  return list;
}

FieldIndex::FieldIndex(const std::vector<FieldSlot>& slots) : slots_(slots) {
  places_.reserve(slots.size());
  for (uint32_t i = 0; i < slots.size(); ++i) places_.add(slots[i].name, i);
}

const FieldSlot* FieldIndex::find(std::string_view name) const {
  const uint32_t at = places_.find(name);
  return at == NameTable::kNone ? nullptr : &slots_[at];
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
