// The sparse string list: reads past the end, growth on writes, and the abnormal flag sharing the
// object slot.
#include "util/ebSparseText.h"

#include <gtest/gtest.h>

#include "core/Exception.h"

namespace halyard {
namespace {

TEST(TSparseStringList, ReadingPastTheEndGivesEmptyAndDoesNotGrow) {
  TSparseStringList list;
  EXPECT_EQ(list.GetStrings(10), "");
  EXPECT_EQ(list.GetObjects(10), nullptr);
  EXPECT_FALSE(list.GetAbnormal(10));
  EXPECT_EQ(list.Count(), 0);
}

TEST(TSparseStringList, WritingPastTheEndGrowsWithEmptyItems) {
  TSparseStringList list;
  list.SetStrings(3, "x");
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.GetStrings(0), "");
  EXPECT_EQ(list.GetStrings(2), "");
  EXPECT_EQ(list.GetStrings(3), "x");

  int object = 0;
  list.SetObjects(5, &object);
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list.GetObjects(5), &object);
  list.SetAbnormal(7, true);
  EXPECT_EQ(list.Count(), 8);
  EXPECT_TRUE(list.GetAbnormal(7));
}

TEST(TSparseStringList, AbnormalFlagAndObjectShareTheSlot) {
  TSparseStringList list;
  int object = 0;
  list.SetObjects(0, &object);
  EXPECT_FALSE(list.GetAbnormal(0));
  list.SetObjects(0, reinterpret_cast<void*>(std::uintptr_t{1}));
  EXPECT_TRUE(list.GetAbnormal(0));
  list.SetAbnormal(0, false);
  EXPECT_EQ(list.GetObjects(0), nullptr);
  list.SetAbnormal(0, true);
  list.SetObjects(0, &object);
  EXPECT_FALSE(list.GetAbnormal(0));
}

TEST(TSparseStringList, NegativeIndexRaisesTheListIndexError) {
  TSparseStringList list;
  list.Add("a");
  EXPECT_THROW(list.GetStrings(-1), EListError);
  EXPECT_THROW(list.SetStrings(-1, "x"), EListError);
  EXPECT_THROW(list.SetAbnormal(-1, true), EListError);
  EXPECT_EQ(list.Count(), 1);
}

TEST(TSparseStringList, AsStringsIsTheInnerListAndAssignmentCopies) {
  TSparseStringList list;
  list.Add("a");
  list.Insert(0, "b");
  EXPECT_EQ(list.asStrings().CommaText(), "b,a");
  TStringList other;
  other.Add("x");
  other.Add("y");
  list.SetAsStrings(other);
  other.Clear();
  EXPECT_EQ(list.asStrings().CommaText(), "x,y");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace halyard
