// The configuration list: splitting lines into trimmed items, joining them, and archetype paths.
#include "util/ConfigList.h"

#include <gtest/gtest.h>

#include <vector>

namespace halyard {
namespace {

std::vector<std::string> Items(const TStringList& list) {
  return {list.begin(), list.end()};
}

TEST(TConfigList, ReadLineSplitsAtAnySeparatorAndTrims) {
  struct Case {
    const char* input;
    const char* separators;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"a, b;;c;", ",;", {"a", "b", "", "c"}},
      {"a;", ";", {"a"}},
      {";a", ";", {"", "a"}},
      {" a , b ", ",", {"a", "b"}},
      {"", ",", {}},
      {"abc", ",", {"abc"}},
      {",", ",", {""}},
      {"a|b,c", "|", {"a", "b,c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    TConfigList list;
    list.Add("stale");
    list.ReadLine(c.input, c.separators);
    EXPECT_EQ(Items(list), c.items);
  }
}

TEST(TConfigList, WriteLineJoinsTrimmedItems) {
  TConfigList list;
  list.Add(" a ");
  list.Add("b");
  EXPECT_EQ(list.WriteLine(','), "a,b");
  list.Add("");
  EXPECT_EQ(list.WriteLine(';'), "a;b;");
  EXPECT_EQ(TConfigList().WriteLine(','), "");
}

TEST(TConfigList, ReadArchetypePathGivesNameAndQualifierSteps) {
  struct Case {
    const char* path;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"/data[at0001]/events[at0006]/data[at0003]/items[at0004]",
       {"Name:data", "Qualifier:at0001", "Name:events", "Qualifier:at0006", "Name:data",
        "Qualifier:at0003", "Name:items", "Qualifier:at0004"}},
      {"items[openEHR-EHR-CLUSTER.x/y.v1]/value",
       {"Name:items", "Qualifier:openEHR-EHR-CLUSTER.x/y.v1", "Name:value"}},
      {"/ data [ at0001 ] / value ", {"Name:data", "Qualifier:at0001", "Name:value"}},
      {"", {}},
      {"//", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TConfigList list;
    list.Add("stale");
    list.ReadArchetypePath(c.path);
    EXPECT_EQ(Items(list), c.steps);
  }
}

}  // namespace
}  // namespace halyard
