// Field slots gathered through the components' own field lists.
#include "platform/field_table.h"

#include <unordered_set>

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
  if (scene)
    for (Component* c : scene->components()) {
      Gather g(all, c);
      c->fields(g);
    }
  Gather g(all, nullptr);
  registry.statics(g);
  std::vector<FieldSlot> out;
  std::unordered_set<std::string> seen;
  for (auto& s : all)
    if (seen.insert(s.name).second) out.push_back(std::move(s));
  return out;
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
