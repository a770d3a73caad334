// List reversal and enumeration names.
#include "util/VCLUtil.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/Exception.h"

namespace halyard {
namespace {

// Odd and even counts are both tried, since with an odd count the middle item stays where it is;
// one item and none must come back unchanged.
TEST(VCLUtil, ReverseStringsReversesLinesAndObjects) {
  struct Case {
    std::string lines;
    std::string expected;
  };
  const Case cases[] = {{"a,b,c", "c,b,a"}, {"a,b,c,d", "d,c,b,a"}, {"a", "a"}, {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    TStringList list;
    list.SetCommaText(c.lines);
    ReverseStrings(list);
    EXPECT_EQ(list.CommaText(), c.expected);
  }
  TStringList list;
  // The addresses serve only as identities, to show that each object moves with its line.
  int first = 1, second = 2;
  list.AddObject("one", &first);
  list.AddObject("two", &second);
  ReverseStrings(list);
  EXPECT_EQ(list.Objects(0), &second);
  EXPECT_EQ(list.Objects(1), &first);

  // A sorted list fixes its own order, so reversing it must raise an error.
  TStringList sorted;
  sorted.SetSorted(true);
  sorted.SetCommaText("a,b");
  EXPECT_THROW(ReverseStrings(sorted), EListError);
}

TEST(VCLUtil, EnumNamesToStringsReplacesTheListWithNamesAndOrdinals) {
  constexpr const char* kNames[] = {"etNone", "etPKI", "etGNUPG"};
  TStringList list;
  list.Add("old");
  EnumNamesToStrings(kNames, list);
  ASSERT_EQ(list.CommaText(), "etNone,etPKI,etGNUPG");
  // The object slot carries the ordinal itself, cast to a pointer, so it must be cast back and
  // never dereferenced.
  for (int i = 0; i < list.Count(); ++i)
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(list.Objects(i)), i);
}

}  // namespace
}  // namespace halyard
