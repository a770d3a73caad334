// The sort routines: sortable HL7 lists, interface lists of self-comparing items and string
// lists ordered by the integers kept as their objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7client/datasets/SortIntf.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// A sortable list of integers that records its swaps.
class TIntSortable : public TebInterfacedObject, public virtual IHL7SortableList {
 public:
  explicit TIntSortable(std::vector<int> values) : Values(std::move(values)) {}
  TRef<IInterface> GetListItem(std::int32_t) override { return nullptr; }
  void SetListItem(std::int32_t, const TRef<IInterface>&) override {}
  // The pair is kept in the order the sort passes it, so the test can check which positions moved
  // as well as the final order.
  void Swap(std::int32_t a, std::int32_t b) override {
    std::swap(Values[a], Values[b]);
    Swaps.push_back({a, b});
  }
  void Delete(std::int32_t index) override { Values.erase(Values.begin() + index); }
  std::int32_t GetCount() override { return static_cast<std::int32_t>(Values.size()); }
  // Order 0 ascending, order 1 descending.
  std::int32_t CompareWith(std::int32_t a, std::int32_t b, std::int32_t orderBy) override {
    // The sign carries the order: with 3 at a and 1 at b, order 0 gives 2 and order 1 gives -2.
    // The values must be close enough for their difference to fit an int.
    return orderBy == 0 ? Values[a] - Values[b] : Values[b] - Values[a];
  }
  std::vector<int> Values;
  std::vector<std::pair<int, int>> Swaps;
};

class TComparable : public TebInterfacedObject, public virtual IebCompare {
 public:
  explicit TComparable(int value) : Value(value) {}
  std::int32_t Compare(const TRef<IInterface>& other) override {
    TRef<TComparable> item = Supports<TComparable>(other);
    ++Comparisons;
    return Value - item->Value;
  }
  int Value;
  // One counter serves all items, so a test must set it to zero just before the sort it measures.
  static inline int Comparisons = 0;
};

// Has neither the sortable-list interface nor the comparison, so it serves both as a list to pass
// over and as an item that cannot be sorted.
class TNotComparable : public TebInterfacedObject {};

// Needs a TComparable in every slot, because each cast result is dereferenced at once.
std::vector<int> ValuesOf(const TInterfaceList& list) {
  std::vector<int> values;
  for (const TRef<IInterface>& item : list) values.push_back(Supports<TComparable>(item)->Value);
  return values;
}

TEST(SortIntfTest, SelectionSortOrdersByTheGivenKeyAndSkipsOtherObjects) {
  auto list = MakeRef<TIntSortable>(std::vector<int>{3, 1, 2, 1});
  SortHL7SortableList(TRef<IInterface>(list), 0);
  EXPECT_EQ(list->Values, (std::vector<int>{1, 1, 2, 3}));
  // The first of equal minima is taken: the 1 at index 1 goes to the front, then the other.
  EXPECT_EQ(list->Swaps, (std::vector<std::pair<int, int>>{{1, 0}, {3, 1}}));
  // Starts from {1, 1, 2, 3}, so order 1 has to turn an ascending list round.
  SortHL7SortableList(TRef<IInterface>(list), 1);
  EXPECT_EQ(list->Values, (std::vector<int>{3, 2, 1, 1}));
  auto single = MakeRef<TIntSortable>(std::vector<int>{5});
  SortHL7SortableList(TRef<IInterface>(single), 0);
  EXPECT_TRUE(single->Swaps.empty());
  // An object that is no sortable list and a null reference both come back without an exception.
  EXPECT_NO_THROW(SortHL7SortableList(MakeRef<TNotComparable>(), 0));
  EXPECT_NO_THROW(SortHL7SortableList(nullptr, 0));
}

TEST(SortIntfTest, InterfaceListsSortAscendingWhateverTheInput) {
  // The fixed seed gives the same lists on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int size : {0, 1, 2, 3, 10, 101}) {
    for (bool equal : {false, true}) {
      SCOPED_TRACE(std::to_string(size) + (equal ? " equal" : " random"));
      TInterfaceList list;
      for (int item = 0; item < size; ++item)
        list.push_back(MakeRef<TComparable>(equal ? 4 : static_cast<int>(random() % 50)));
      // Taken before the sort, which rearranges the list in place.
      std::vector<int> expected = ValuesOf(list);
      std::sort(expected.begin(), expected.end());
      TComparable::Comparisons = 0;
      SortInterfaceList(list);
      EXPECT_EQ(ValuesOf(list), expected);
      // All-equal lists end: every comparison stops both scans, so the work stays n log n.
      EXPECT_LT(TComparable::Comparisons, 20 * (size + 1) * 8);
    }
  }
}

TEST(SortIntfTest, AnItemWithoutTheComparisonRaisesTheCastError) {
  TInterfaceList list{MakeRef<TComparable>(2), MakeRef<TComparable>(1), MakeRef<TNotComparable>()};
  EXPECT_THROW(SortInterfaceList(list), EInvalidCast);
}

TEST(SortIntfTest, StringListsSortByTheIntegersOfTheirObjects) {
  TStringList list;
  const std::intptr_t counters[] = {30, -5, 7, 30, 0};
  // Each object slot holds the number itself in pointer form, so nothing may dereference it.
  for (std::intptr_t counter : counters)
    list.AddObject("hits" + std::to_string(counter), reinterpret_cast<void*>(counter));
  // Both bounds are inclusive: five strings give 0 and 4.
  QuickSortList(list, 0, list.Count() - 1, CompareStringListObjects);
  // Sorting by text would put hits30 before hits7; comparing signed numbers puts -5 first and 7
  // before 30.
  EXPECT_EQ(list.CommaText(), "hits-5,hits0,hits7,hits30,hits30");
  // The indices refer to the sorted list: 0 and 1 now hold -5 and 0, while 3 and 4 both hold 30.
  EXPECT_LT(CompareStringListObjects(list, 0, 1), 0);
  EXPECT_EQ(CompareStringListObjects(list, 3, 4), 0);
}

}  // namespace
}  // namespace halyard
