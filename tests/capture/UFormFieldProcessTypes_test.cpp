// Form-field value types: the sub-ID order, the top-left and line orders of page pieces, and
// atomic observations' equality and sorting.
#include "capture/UFormFieldProcessTypes.h"

#include <gtest/gtest.h>

#include "capture/UOBXItems.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

TEST(FormFieldValueTypes, DottedNumbersCompareByComponent) {
  struct Case {
    const char* A;
    const char* B;
    int Expected;
  };
  const Case cases[] = {
      {"1.10", "1.9", 1}, {"2", "10", -1},   {"1", "1.0", -1},  {"", "1", -1},
      {"01", "1", 0},     {"abc", "abc", 0}, {"1.2", "1.2", 0}, {"3.1.10", "3.1.2", 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.A) + " vs " + test.B);
    EXPECT_EQ(CompareDottedSubIDs(test.A, test.B), test.Expected);
    EXPECT_EQ(CompareDottedSubIDs(test.B, test.A), -test.Expected);
  }
  ExpectRaises<EConvertError>([] { CompareDottedSubIDs("abc", "abd"); },
                              "'abc' is not a valid integer value");
}

TEST(FormFieldValueTypes, PiecesSortTopLeftAndInReadingOrder) {
  const TImageText a("a", {100, 100, 200, 140}, -40, 10);
  const TImageText sameCorner("b", {100, 100, 300, 150}, -40, 10);
  EXPECT_EQ(CompareTopLeft(a, sameCorner), 0);

  // Overlapping strictly: one line, by left even though the right piece stands higher.
  const TImageText right("right", {300, 95, 400, 135}, -40, 10);
  EXPECT_GT(CompareLine(right, a), 0);
  EXPECT_LT(CompareTopLeft(right, a), 0);
  // Touching edges only: two lines, by top.
  const TImageText below("below", {0, 140, 50, 180}, -40, 10);
  EXPECT_FALSE(OverlapsVertically(a.Rect(), below.Rect()));
  EXPECT_LT(CompareLine(a, below), 0);

  TImageTextList list = {below, right, a};
  SortLines(list);
  EXPECT_EQ(list[0].Text(), "a");
  EXPECT_EQ(list[1].Text(), "right");
  EXPECT_EQ(list[2].Text(), "below");
}

TEST(FormFieldValueTypes, OBXItemsCompareByTextAndSortBySubID) {
  const TOBXItem item("ST", "1^A^LN", "1", "value", false);
  EXPECT_TRUE(item.SameAs(TOBXItem("ST", "1^A^LN", "1", "value", true)));
  EXPECT_FALSE(item.SameAs(TOBXItem("ST", "1^A^LN", "1", "Value", false)));

  TOBXItemList list;
  for (const char* subID : {"2", "1.10", "1.9", "1"}) list.Add(TOBXItem("ST", "x", subID, "", 0));
  list.Sort();
  std::string order;
  for (const TOBXItem& sorted : list.Items()) order += sorted.OBX4 + " ";
  EXPECT_EQ(order, "1 1.9 1.10 2 ");

  list.Add(TOBXItem("ST", "x", "a", "", false));
  ExpectRaises<EConvertError>([&] { list.Sort(); }, "'a' is not a valid integer value");
  ASSERT_EQ(list.Count(), 5u);
  EXPECT_EQ(list[4].OBX4, "a");  // a failed sort leaves the list as it was
}

}  // namespace
}  // namespace halyard
