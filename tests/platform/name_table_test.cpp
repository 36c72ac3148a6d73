// Names to places: the first place of a name stays, every name is found however full the table
// grew, and a name never added is not found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/name_table.h"

TEST(NameTable, KeepsTheFirstPlaceAndFindsEveryNameAsItGrows) {
  plat::NameTable t;
  EXPECT_EQ(t.find("anything"), plat::NameTable::kNone);  // nothing added yet
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) names.push_back("field" + std::to_string(i));
  for (uint32_t i = 0; i < names.size(); ++i) EXPECT_TRUE(t.add(names[i], i)) << names[i];
  EXPECT_FALSE(t.add(names[7], 99));  // a repeat keeps its first place
  EXPECT_FALSE(t.add(std::string("field7"), 98));
  for (uint32_t i = 0; i < names.size(); ++i) EXPECT_EQ(t.find(names[i]), i) << names[i];
  for (const char* absent : {"", "field", "field1000", "Field7", "field7 "})
    EXPECT_EQ(t.find(absent), plat::NameTable::kNone) << absent;

  plat::NameTable reserved;
  reserved.reserve(3);
  EXPECT_TRUE(reserved.add("", 5));  // the empty name is a name like any other
  EXPECT_EQ(reserved.find(""), 5u);
}
