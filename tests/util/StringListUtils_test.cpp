// FindPrefixRange: the run of items with a prefix in a sorted list, and the assertion on an
// unsorted one.
#include "util/StringListUtils.h"

#include <gtest/gtest.h>

#include "core/Exception.h"
#include "core/StringList.h"

namespace halyard {
namespace {

// The list is case-sensitive and sorted, so the items added out of order end up as ab, abc, abd,
// b, and the expected positions refer to that order. "ab" covers 0 to 2, the empty prefix covers
// all four items, and "AB" matches nothing because case counts.
TEST(FindPrefixRange, FindsTheRunOfMatchingItems) {
  struct Case {
    const char* prefix;
    int first;
    int last;
  };
  const Case cases[] = {
      {"ab", 0, 2}, {"abc", 1, 1}, {"c", -1, -1}, {"b", 3, 3}, {"", 0, 3}, {"AB", -1, -1},
  };
  TStringList list;
  list.SetCaseSensitive(true);
  list.SetSorted(true);
  for (const char* item : {"b", "abd", "ab", "abc"}) list.Add(item);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    // Starting both at 99 shows that a prefix without a match sets both positions to -1.
    int first = 99, last = 99;
    FindPrefixRange(list, c.prefix, first, last);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
}

TEST(FindPrefixRange, UnsortedListFailsItsAssertion) {
  TStringList list;
  list.Add("b");
  list.Add("a");
  int first = 0, last = 0;
  try {
    FindPrefixRange(list, "a", first, last);
    ADD_FAILURE() << "no exception";
  } catch (const EAssertionFailed& e) {
    // rfind with position 0 tests only the start of the message, since the source path follows it.
    EXPECT_EQ(e.Message().rfind("Stringlist must be sorted!", 0), 0u) << e.Message();
    EXPECT_NE(e.Message().find("lib/util/StringListUtils"), std::string::npos) << e.Message();
  }
}

}  // namespace
}  // namespace halyard
