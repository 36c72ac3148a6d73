// Repeated names found through sorted hashes.
#include "platform/repeats.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace plat {

std::vector<uint32_t> firstOccurrences(std::span<const std::string_view> names) {
  std::vector<std::pair<size_t, uint32_t>> byHash(names.size());
  for (size_t i = 0; i < names.size(); ++i)
    byHash[i] = {std::hash<std::string_view>{}(names[i]), uint32_t(i)};
  // Equal hashes end up side by side, in the order of their places.
  std::sort(byHash.begin(), byHash.end());
  std::vector<uint32_t> first(names.size());
  for (size_t from = 0; from < byHash.size();) {
    size_t to = from + 1;
    while (to < byHash.size() && byHash[to].first == byHash[from].first) ++to;
    for (size_t i = from; i < to; ++i) {
      const uint32_t at = byHash[i].second;
      first[at] = at;
      // Names of one hash are nearly always one name, so the run is short.
      for (size_t j = from; j < i; ++j)
        if (names[byHash[j].second] == names[at]) {
          first[at] = first[byHash[j].second];
          break;
        }
    }
    from = to;
  }
  return first;
}

}  // namespace plat
