// Component types by name.
#include "platform/registry.h"

namespace plat {

void ComponentRegistry::add(const std::string& type, Factory make) {
  // A type added again gets its factory replaced in place, so each name keeps a single entry.
  for (auto& e : types_)
    if (e.type == type) {
      e.make = std::move(make);
      return;
    }
  types_.push_back({type, std::move(make)});
}

void ComponentRegistry::addStatics(std::function<void(Fields&)> describe) {
  statics_.push_back(std::move(describe));
}

bool ComponentRegistry::has(const std::string& type) const {
  for (auto& e : types_)
    if (e.type == type) return true;
  return false;
}

// Null for an unknown type; readParts turns that into a scene error naming it.
std::unique_ptr<Component> ComponentRegistry::create(const std::string& type) const {
  for (auto& e : types_)
    if (e.type == type) return e.make();
  return nullptr;
}

void ComponentRegistry::statics(Fields& f) const {
  // In the order added; a describer added twice runs twice.
  for (auto& s : statics_) s(f);
}

}  // namespace plat
