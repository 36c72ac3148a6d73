// Every field of a scene's components and the class-wide fields, by name, as typed slots:
// what a dump prints and what a script may set.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"

namespace plat {

class Scene;
class ComponentRegistry;

struct FieldSlot {
  std::string name;
  FieldPtr ptr;
  Component* owner = nullptr;  // nullptr for a class-wide field
};

using FieldList = std::vector<FieldSlot>;

// Scene fields in component order, then class-wide fields; a name seen twice keeps the first.
FieldList collectFields(Scene* scene, const ComponentRegistry& registry);

// The object a reference slot names, or nullptr (also for non-reference slots).
Object* referencedObject(const FieldPtr& p);
bool isReference(const FieldPtr& p);

}  // namespace plat
