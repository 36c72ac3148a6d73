// Repeated names: each name points at the first equal name, whatever lies between them.
#include "platform/repeats.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

// Runs firstOccurrences() over a table of lists and compares the index it gives for each name,
// which is the name's own index when no equal one came before: a, b, a, c, b, a gives 0, 1, 0, 3,
// 1, 0.
struct Case {
  const char* name;
  std::vector<std::string_view> names;
  std::vector<uint32_t> first;
};

TEST(Repeats, EachNamePointsAtItsFirstOccurrence) {
  const std::vector<Case> cases = {
      {"none", {}, {}},
      {"all_distinct", {"a", "b", "c"}, {0, 1, 2}},
      {"three_times", {"x", "x", "x"}, {0, 0, 0}},
      {"interleaved", {"a", "b", "a", "c", "b", "a"}, {0, 1, 0, 3, 1, 0}},
      {"a_shared_start_is_not_a_repeat",
       {"redPlayerI_Pos", "redPlayerI_PosX", "redPlayerI_Pos"},
       {0, 1, 0}},
      {"empty_names", {"", "a", ""}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plat::firstOccurrences(c.names), c.first);
  }
}

}  // namespace
