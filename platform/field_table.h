// Every field of a scene's components and the class-wide fields, by name, as typed slots:
// what a dump prints and what a script may set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/name_table.h"

namespace plat {

class Scene;
class ComponentRegistry;

struct FieldSlot {
  std::string_view name;  // held by the FieldList the slot came from
  FieldPtr ptr;
  Component* owner = nullptr;  // nullptr for a class-wide field
};

// The slots of a field list and the names they show. A list is moved, never copied, so the
// names stay where the slots see them.
class FieldList {
 public:
  FieldList() = default;
  FieldList(FieldList&&) = default;
  FieldList& operator=(FieldList&&) = default;
  FieldList(const FieldList&) = delete;
  FieldList& operator=(const FieldList&) = delete;

  std::vector<FieldSlot> slots;
  auto begin() { return slots.begin(); }
  auto end() { return slots.end(); }
  auto begin() const { return slots.begin(); }
  auto end() const { return slots.end(); }

 private:
  friend FieldList collectFields(Scene* scene, const ComponentRegistry& registry);
  std::vector<char> names_;  // every name, end to end: one allocation, not one a name
};

// Scene fields in component order, then class-wide fields; a name seen twice keeps the first.
FieldList collectFields(Scene* scene, const ComponentRegistry& registry);

// Slots by name, for many lookups in one list. The list must outlive the index.
class FieldIndex {
 public:
  explicit FieldIndex(const std::vector<FieldSlot>& slots);
  // The first slot of that name in the list, or nullptr.
  const FieldSlot* find(std::string_view name) const;

 private:
  const std::vector<FieldSlot>& slots_;
  NameTable places_;
};

// The object a reference slot names, or nullptr (also for non-reference slots).
Object* referencedObject(const FieldPtr& p);
bool isReference(const FieldPtr& p);

}  // namespace plat
