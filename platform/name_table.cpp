// Open addressing with linear probing; the table doubles before it is half full.
#include "platform/name_table.h"

#include <functional>

namespace plat {

// Stores the names in insertion order and finds them through a separate array of hashed slots
// holding indices. Adding and finding share one probe, which needs a non-empty slot array.
void NameTable::reserve(size_t names) {
  names_.reserve(names);
  size_t slots = 16;
  while (slots < names * 2) slots *= 2;
  if (slots > slots_.size()) rebuild(slots);
}

bool NameTable::add(std::string_view name, uint32_t place) {
  // Grows before probing, because a slot number is valid for one table size only: with 16 slots,
  // the ninth name makes 18 > 16 and doubles to 32.
  if ((names_.size() + 1) * 2 > slots_.size()) rebuild(slots_.empty() ? 16 : slots_.size() * 2);
  const size_t at = slotOf(name);
  if (slots_[at] != 0) return false;
  names_.emplace_back(name, place);
  slots_[at] = uint32_t(names_.size());
  return true;
}

uint32_t NameTable::find(std::string_view name) const {
  if (slots_.empty()) return kNone;
  const size_t at = slotOf(name);
  return slots_[at] == 0 ? kNone : names_[slots_[at] - 1].second;
}

size_t NameTable::slotOf(std::string_view name) const {
  const size_t mask = slots_.size() - 1;
  const size_t hash = std::hash<std::string_view>{}(name);
  // The mask works as a modulo because slot counts are powers of two; free slots guarantee the
  // probe ends.
  size_t at = hash & mask;
  while (slots_[at] != 0 && names_[slots_[at] - 1].first != name) at = (at + 1) & mask;
  return at;
}

void NameTable::rebuild(size_t slots) {
  slots_.assign(slots, 0);
  for (uint32_t i = 0; i < names_.size(); ++i) slots_[slotOf(names_[i].first)] = i + 1;
}

}  // namespace plat
