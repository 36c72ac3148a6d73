// Names to places, for many lookups among a few hundred names: a small open-addressing table keyed
// by the names' hashes. It keeps views: the names must outlive the table.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

class NameTable {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;
  void reserve(size_t names);
  // Adds a name at a place; a name already in keeps its first place, and false is returned.
  bool add(std::string_view name, uint32_t place);
  // The place of a name, or kNone.
  uint32_t find(std::string_view name) const;
  bool empty() const { return names_.empty(); }

 private:
  size_t slotOf(std::string_view name) const;  // where the name is, or the empty slot it would take
  void rebuild(size_t slots);
  std::vector<std::pair<std::string_view, uint32_t>> names_;
  std::vector<uint32_t> slots_;  // 1 + an index into names_, 0 where empty; at most half full
};

}  // namespace plat
