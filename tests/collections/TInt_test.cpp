// The integer list, its reference-counted owner and the integer-list utilities.
#include "collections/TInt.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "collections/UIntegerListUtilities.h"
#include "core/Exception.h"
#include "core/StringList.h"

namespace halyard {
namespace {

// Puts the bare integer list, its reference-counted owner and the utilities that work on that
// owner through tables of small inputs. MakeList appends the values to the list inside the owner,
// and ValuesOf reads them back through the owner's interface, so a comparison also shows that both
// views reach the same storage. The utilities change the list they are given, which is why the
// tests inspect the same object after each call. The loops over cases print the input as a trace,
// so a failure names its row.
TRef<TIntList> MakeList(const std::vector<std::int32_t>& values) {
  TRef<TIntList> list = MakeRef<TIntList>();
  for (std::int32_t value : values) list->List().Add(value);
  return list;
}

// Takes the interface, so it reads lists from NewIntegerList as well as a TIntList. An empty list
// gives an empty vector, which lets the empty cases share the same comparison.
std::vector<std::int32_t> ValuesOf(IIntegerList& list) {
  std::vector<std::int32_t> values;
  for (int index = 0; index < list.GetCount(); ++index) values.push_back(list.GetItem(index));
  return values;
}

TEST(IntegerList, SortsNumericallyEvenForValuesFarApart) {
  struct Case {
    std::vector<std::int32_t> input;
    bool ascending;
    std::vector<std::int32_t> expected;
  };
  const Case cases[] = {
      {{1, 3, 2}, false, {3, 2, 1}},
      {{1, 3, 2}, true, {1, 2, 3}},
      // A comparison by 32-bit subtraction would wrap here and put INT_MIN last.
      {{INT_MAX, INT_MIN, 0, -1}, true, {INT_MIN, -1, 0, INT_MAX}},
      {{INT_MIN, INT_MAX, 5}, false, {INT_MAX, 5, INT_MIN}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::PrintToString(test.input));
    TRef<TIntList> list = MakeList(test.input);
    if (test.ascending)
      list->List().SortAscending();
    else
      list->List().SortDescending();
    EXPECT_EQ(ValuesOf(*list), test.expected);
  }
}

TEST(IntegerList, FindsAddsAndWritesAsText) {
  TIntegerList list;
  list.Add(4);
  list.Add(-7);
  list.Add(4);
  EXPECT_EQ(list.Indexof(4), 0);
  EXPECT_EQ(list.Indexof(-7), 1);
  EXPECT_EQ(list.Indexof(99), -1);

  // The source grows while it is being read, so the number of values to copy must be settled
  // before the first append. Three values become six, and index 5 is the copy of index 2, which is
  // 4.
  list.AddList(list);
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list[5], 4);

  TStringList strings;
  strings.Add("first");
  // Appends behind what the string list already holds: "first" must survive in front of the six
  // numbers.
  list.AddToTStrings(strings);
  EXPECT_EQ(strings.CommaText(), "first,4,-7,4,4,-7,4");
}

// Valid indexes run from 0 to the count less one. For a list of two, both -1 and 2 are outside,
// for reading as well as writing.
TEST(IntegerList, IndexOutsideTheListRaisesListError) {
  TRef<TIntList> list = MakeList({1, 2});
  EXPECT_THROW(list->List().GetInteger(2), EListError);
  EXPECT_THROW(list->List().SetInteger(-1, 0), EListError);
  try {
    list->GetItem(5);
    FAIL() << "no exception";
  } catch (const EListError& error) {
    EXPECT_STREQ(error.what(), "List index out of bounds (5)");
  }
  // Exchange gets one good and one bad index here. The unchanged values checked afterwards mean
  // that neither call may alter the list before it raises.
  EXPECT_THROW(list->Delete(2), EListError);
  EXPECT_THROW(list->Exchange(0, 2), EListError);
  EXPECT_EQ(ValuesOf(*list), (std::vector<std::int32_t>{1, 2}));
}

TEST(IntList, ChangesReturnTheSameListForChaining) {
  TRef<TIntList> list = MakeList({1, 2, 3});
  // Exchange turns 1, 2, 3 into 3, 2, 1 and Delete then removes the 2, leaving 3, 1. Had a step
  // returned a copy, the pointer comparison below would fail.
  TRef<IIntegerList> chained = list->Exchange(0, 2)->Delete(1);
  EXPECT_EQ(chained.get(), static_cast<IIntegerList*>(list.get()));
  EXPECT_EQ(ValuesOf(*list), (std::vector<std::int32_t>{3, 1}));
}

TEST(IntegerListUtilities, AsStringJoinsWithTheSeparatorBetweenValuesOnly) {
  EXPECT_EQ(TIntegerListUtilities::AsString(MakeList({3, 1, 2}), ", "), "3, 1, 2");
  EXPECT_EQ(TIntegerListUtilities::AsString(MakeList({-5}), ", "), "-5");
  EXPECT_EQ(TIntegerListUtilities::AsString(MakeList({}), ", "), "");
}

// The result is the number of values taken out, so the old count less the result is the new count.
// In 5, 3, 5, 5, 3, 1 the values at positions 0, 1 and 5 stay and three go. Runs such as 7, 7, 7,
// 7 matter because a deletion moves the next value into the place just examined.
TEST(IntegerListUtilities, RemoveDuplicatesKeepsFirstOccurrences) {
  struct Case {
    std::vector<std::int32_t> input;
    std::vector<std::int32_t> expected;
    std::int32_t removed;
  };
  const Case cases[] = {
      {{5, 3, 5, 5, 3, 1}, {5, 3, 1}, 3},
      {{7, 7, 7, 7}, {7}, 3},
      {{1, 2, 3}, {1, 2, 3}, 0},
      {{}, {}, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::PrintToString(test.input));
    TRef<TIntList> list = MakeList(test.input);
    EXPECT_EQ(TIntegerListUtilities::RemoveDuplicates(list), test.removed);
    EXPECT_EQ(ValuesOf(*list), test.expected);
  }
}

// The exact exchange counts depend on how the sort picks its pivot and partitions, so a change of
// algorithm can break them while the order stays right. Exchanges of a value with itself count
// too: the sorted 1, 2, 3 reports one, just as 2, 1 does.
TEST(IntegerListUtilities, SortsInPlaceAndCountsExchanges) {
  struct Case {
    std::vector<std::int32_t> input;
    bool ascending;
    std::vector<std::int32_t> expected;
    std::int32_t exchanges;
  };
  const Case cases[] = {
      {{42}, true, {42}, 0},
      {{}, false, {}, 0},
      {{2, 1}, true, {1, 2}, 1},
      // The middle value meets itself as pivot and is exchanged with itself once.
      {{1, 2, 3}, true, {1, 2, 3}, 1},
      {{3, 1, 2}, false, {3, 2, 1}, 2},
      {{INT_MAX, INT_MIN, 0}, true, {INT_MIN, 0, INT_MAX}, 2},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::PrintToString(test.input));
    TRef<TIntList> list = MakeList(test.input);
    const std::int32_t exchanges = test.ascending ? TIntegerListUtilities::SortAscending(list)
                                                  : TIntegerListUtilities::SortDescending(list);
    EXPECT_EQ(ValuesOf(*list), test.expected);
    EXPECT_EQ(exchanges, test.exchanges);
  }
}

// std::sort supplies the expected order. Equal integers cannot be told apart, so its reverse is
// the one correct descending order, repeats included.
TEST(IntegerListUtilities, SortOrdersLongerListsWithRepeats) {
  const std::vector<std::int32_t> input = {9, -4, 9, 0, 17, -4, 3, 3, 100, -100, 8, 1};
  std::vector<std::int32_t> ascending = input;
  std::sort(ascending.begin(), ascending.end());
  std::vector<std::int32_t> descending(ascending.rbegin(), ascending.rend());

  TRef<TIntList> list = MakeList(input);
  EXPECT_GT(TIntegerListUtilities::SortAscending(list), 0);
  EXPECT_EQ(ValuesOf(*list), ascending);
  // Starts from the ascending result, so this sort meets its input in fully reversed order.
  TIntegerListUtilities::SortDescending(list);
  EXPECT_EQ(ValuesOf(*list), descending);
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

// Covers what a caller holding just the interface can do. A range includes both ends and may be
// given backwards: 5, 3 yields 3, 4, 5, and 3, 3 yields a single value.
TEST(IntList, RangesSearchesAndEditsThroughTheInterface) {
  struct Case {
    std::int32_t start;
    std::int32_t end;
    std::vector<std::int32_t> values;
  };
  const Case cases[] = {{5, 3, {3, 4, 5}}, {3, 3, {3}}, {-1, 1, {-1, 0, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
    TRef<IIntegerList> list = NewIntegerList();
    EXPECT_EQ(list->AddRange(c.start, c.end).get(), list.get());
    EXPECT_EQ(ValuesOf(*list), c.values);
  }
  TRef<IIntegerList> list = MakeRef<TIntList>(std::vector<std::int32_t>{7, 8, 7});
  // Search cannot report -5 as a position, so the 0 expected below shows that it really wrote to
  // the variable.
  std::int32_t index = -5;
  EXPECT_TRUE(list->Search(7, index));
  EXPECT_EQ(index, 0) << "the first occurrence";
  EXPECT_FALSE(list->Search(9, index));
  EXPECT_EQ(list->Add(9), 3);
  list->SetItem(1, 6);
  // The list form of Add appends in order. By now 9 has been added and the 8 replaced by 6, so 7,
  // 6, 7, 9 gains 1 and 2. That makes six values, and index 6 below is the first one past the end.
  EXPECT_EQ(ValuesOf(*list->Add({1, 2})), (std::vector<std::int32_t>{7, 6, 7, 9, 1, 2}));
  EXPECT_THROW(list->SetItem(6, 0), EListError);
  EXPECT_EQ(list->Clear()->GetCount(), 0);
  // A single number passed to the constructor is the first value, not a size: the list holds one
  // 4.
  EXPECT_EQ(ValuesOf(*MakeRef<TIntList>(4)), (std::vector<std::int32_t>{4}));
}

}  // namespace
}  // namespace halyard
