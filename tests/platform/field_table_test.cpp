// The field list a dump prints and a script sets: each name once, the first declaration's slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/field_table.h"
#include "platform/support/fixture.h"

using fixture::World;

// Collects the fields of a scene with two components of one type, where each component field is
// offered twice, and checks that the list keeps one entry per name, tied to the first component.
// The expected names come from asking that component for its fields directly.
TEST(FieldTable, EachNameOnceWithItsFirstSlotInDeclarationOrder) {
  World w({{"Two", fixture::scene("Two", R"(
      {"id": "a", "components": [{"type": "Probe", "fields": {"count": 1}}]},
      {"id": "b", "components": [{"type": "Probe", "fields": {"count": 2}}]})")}});
  auto e = w.engine();
  const auto fields = plat::collectFields(e->scene(), w.registry);
  const plat::Component* first = e->scene()->components()[0];

  std::vector<std::string> names;
  for (const auto& s : fields) names.push_back(s.name);
  // A sorted copy, because unique compares only neighbours; names itself keeps its order for the
  // check below.
  std::vector<std::string> once = names;
  std::sort(once.begin(), once.end());
  EXPECT_EQ(std::unique(once.begin(), once.end()), once.end()) << "a name is listed twice";
  // One Probe's fields, in its declaration order, then the class-wide field.
  std::vector<std::string> declared;
  // Writes the names straight into declared through a reference and ignores the pointers.
  struct Names final : plat::Fields {
    std::vector<std::string>& out;
    explicit Names(std::vector<std::string>& o) : out(o) {}
    void slot(const std::string& n, const plat::FieldPtr&) override { out.push_back(n); }
  } collect(declared);
  e->scene()->components()[0]->fields(collect);
  declared.push_back("shared");
  EXPECT_EQ(names, declared);

  const auto count = std::find_if(fields.begin(), fields.end(),
                                  [](const plat::FieldSlot& s) { return s.name == "count"; });
  ASSERT_NE(count, fields.end());
  EXPECT_EQ(count->owner, first);
  // The two components hold 1 and 2, so the value shows whose slot was kept.
  EXPECT_EQ(*std::get<int32_t*>(count->ptr), 1);
  EXPECT_EQ(fields.back().owner, nullptr);  // class-wide
}
