// Repeated names found through sorted hashes.
#include "platform/repeats.h"

#include <algorithm>
#include <functional>

namespace plat {

std::vector<uint32_t> firstOccurrences(std::span<const std::string_view> names) {
  // A name's hash above its place: sorted, equal hashes end up side by side in place order. A
  // hash cut to 32 bits may bring two names together; they are compared.
  std::vector<uint64_t> keys(names.size());
  for (size_t i = 0; i < names.size(); ++i)
    keys[i] = uint64_t(uint32_t(std::hash<std::string_view>{}(names[i]))) << 32 | i;
  std::sort(keys.begin(), keys.end());
  std::vector<uint32_t> first(names.size());
  for (size_t from = 0; from < keys.size();) {
    size_t to = from + 1;
    while (to < keys.size() && keys[to] >> 32 == keys[from] >> 32) ++to;
    for (size_t i = from; i < to; ++i) {
      const uint32_t at = uint32_t(keys[i]);
      first[at] = at;
      for (size_t j = from; j < i; ++j)
        if (names[uint32_t(keys[j])] == names[at]) {
          first[at] = first[uint32_t(keys[j])];
          break;
        }
    }
    from = to;
  }
  return first;
}

}  // namespace plat
