// The sorted, duplicate-free string list and its nearest-match search.
#include "ui/eblist.h"

#include <gtest/gtest.h>

namespace halyard {
namespace {

TEST(EbStringListTest, KeepsLinesSortedWithoutRegardToCaseAndDropsDuplicates) {
  TebStringList list;
  // ALPHA arrives after Alpha and is dropped, so the spelling added first stays.
  for (const char* line : {"delta", "Alpha", "charlie", "ALPHA", "bravo"}) list.Add(line);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Text(), "Alpha\r\nbravo\r\ncharlie\r\ndelta\r\n");
}

TEST(EbStringListTest, FindNearestGivesTheFirstLineBeginningWithTheText) {
  struct Case {
    std::vector<const char*> lines;
    const char* text;
    bool ignoreCase;
    int expected;
  };
  const Case cases[] = {
      {{"Abc", "abd", "B"}, "ab", true, 0},
      {{"Aa", "B"}, "ab", true, -1},
      {{"Aa", "B"}, "", false, 0},
      {{}, "a", true, -1},
      {{}, "", true, -1},
      {{"ab1", "ab2", "ab3", "ab4", "ab5", "b"}, "AB", true, 0},
      {{"a", "ab1", "ab2", "ab3", "b", "c", "d"}, "ab", false, 1},
      {{"Abc", "abd", "B"}, "ab", false, 1},
      {{"apple", "banana", "cherry"}, "ch", false, 2},
      {{"apple", "banana", "cherry"}, "zz", true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.lines) + " / '" + c.text + "'");
    TebStringList list;
    // The lines are given already in sorted order, so the expected index fits both the table and
    // the list.
    for (const char* line : c.lines) list.Add(line);
    EXPECT_EQ(list.FindNearest(c.text, c.ignoreCase), c.expected);
  }
}

}  // namespace
}  // namespace halyard
