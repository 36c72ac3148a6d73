// Names that repeat within a list: field lists keep a name's first slot, and a board refuses two
// blocks of one name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace plat {

// For each name, the place of the first name equal to it (its own place when none comes before).
// Found by sorting the names' hashes: a list or two for the whole, where a set of names takes a
// node for each, which a scene load and a field list paid for hundreds of times.
std::vector<uint32_t> firstOccurrences(std::span<const std::string_view> names);

}  // namespace plat
