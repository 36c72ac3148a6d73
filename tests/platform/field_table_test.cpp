// The field list a dump prints and a script sets: each name once, the first declaration's slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/field_table.h"
#include "platform/support/fixture.h"

using fixture::World;

TEST(FieldTable, EachNameOnceWithItsFirstSlotAndFoundByName) {
  World w({{"Two", fixture::scene("Two", R"(
      {"id": "a", "components": [{"type": "Probe", "fields": {"count": 1}}]},
      {"id": "b", "components": [{"type": "Probe", "fields": {"count": 2}}]})")}});
  auto e = w.engine();
  const auto fields = plat::collectFields(e->scene(), w.registry);
  const plat::Component* first = e->scene()->components()[0];

  std::vector<std::string> names;
  for (const auto& s : fields) names.emplace_back(s.name);
  std::vector<std::string> once = names;
  std::sort(once.begin(), once.end());
  EXPECT_EQ(std::unique(once.begin(), once.end()), once.end()) << "a name is listed twice";
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "count");
  EXPECT_EQ(names.back(), "shared");  // the class-wide field, after the scene's

  const plat::FieldIndex index(fields.slots);
  for (const auto& s : fields) EXPECT_EQ(index.find(s.name), &s) << s.name;
  const plat::FieldSlot* count = index.find("count");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->owner, first);
  EXPECT_EQ(*std::get<int32_t*>(count->ptr), 1);
  EXPECT_EQ(index.find("coun"), nullptr);
  EXPECT_EQ(index.find(""), nullptr);
}
