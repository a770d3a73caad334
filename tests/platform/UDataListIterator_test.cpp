// The forward iterator over data-list rows.
#include "platform/UDataListIterator.h"

#include <gtest/gtest.h>

namespace halyard {
namespace {

// Checks an iterator that starts before the first row of a data list and moves forward one
// accepted row at a time. Next has to succeed before Current can give a row, and a Next that fails
// at the end leaves the index on the last row visited. Visit drains an iterator into the row
// names, so a whole pass can be compared at once.
TRef<IDataList> NamedRows(int count) {
  TRef<IDataList> list = NewDataList();
  for (int row = 0; row < count; ++row) list->New("row" + std::to_string(row));
  return list;
}

std::vector<std::string> Visit(IDataListIterator& iterator) {
  std::vector<std::string> names;
  while (iterator.Next()) names.push_back(iterator.Current()->GetName());
  return names;
}

TEST(TDataListIterator, OverAnEmptyListNeverMoves) {
  TRef<IDataListIterator> iterator = NewDataList()->NewIterator();
  EXPECT_FALSE(iterator->HasNext());
  EXPECT_FALSE(iterator->Next());
  EXPECT_EQ(iterator->GetCurrentIndex(), -1);
  // The index is still -1, so there is no current row to give.
  EXPECT_THROW(iterator->Current(), EListError);
}

TEST(TDataListIterator, VisitsEveryRowInOrderAndStartsAgainAfterReset) {
  TRef<IDataListIterator> iterator = NewDataListIterator(NamedRows(3));
  EXPECT_EQ(Visit(*iterator), (std::vector<std::string>{"row0", "row1", "row2"}));
  EXPECT_EQ(iterator->GetCurrentIndex(), 2);
  EXPECT_FALSE(iterator->HasNext());
  EXPECT_FALSE(iterator->Next());
  EXPECT_EQ(iterator->GetCurrentIndex(), 2);

  EXPECT_EQ(iterator->Reset()->GetCurrentIndex(), -1);
  ASSERT_TRUE(iterator->Next());
  TRef<IData> row;
  EXPECT_TRUE(iterator->Current(row));
  EXPECT_EQ(row->GetName(), "row0");
}

TEST(TDataListIterator, KeepsItsListAlive) {
  // The test's own reference to the list is a temporary that ends with this statement, so the
  // iterator must hold one itself.
  TRef<IDataListIterator> iterator = NamedRows(2)->NewIterator();
  EXPECT_EQ(Visit(*iterator), (std::vector<std::string>{"row0", "row1"}));
}

// Visits only the rows at even indexes.
class TEvenRowIterator : public TDataListIterator {
 public:
  using TDataListIterator::TDataListIterator;

 protected:
  // Next passes over the rows refused here: of five rows, those at indexes 1 and 3 are skipped.
  bool AcceptIndex(std::int32_t index) override { return index % 2 == 0; }
};

TEST(TDataListIterator, DerivedIteratorsChooseTheRowsTheyVisit) {
  TRef<IDataListIterator> iterator = MakeRef<TEvenRowIterator>(NamedRows(5));
  EXPECT_EQ(Visit(*iterator), (std::vector<std::string>{"row0", "row2", "row4"}));
}

}  // namespace
}  // namespace halyard
