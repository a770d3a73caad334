// The matrix iterators: an empty matrix, graph codes first after the leading header rows,
// groups of one test's rows, the end of the walk and Reset without a rebuild.
#include "html/matrix/UOBXMatrixIterator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/ObservationTestSupport.h"
#include "html/matrix/UOBXMatrix.h"

namespace halyard {
namespace {

using OBXMatrixIteratorTest = ObservationTest;

// The keys of every row the iterator gives.
std::vector<std::string> WalkedKeys(IMatrixIterator& iterator) {
  // Starts from wherever the iterator stands and leaves it at the end, so a second walk needs
  // Reset or SetupList first. A new iterator needs neither, since its first NextRow builds the
  // list.
  std::vector<std::string> keys;
  TDisplayRow* row = nullptr;
  while (iterator.NextRow(row)) keys.push_back(row->GetLOINCID());
  return keys;
}

// Appends rows with only a test name; `first` says which begin a group.
void AddNamedRows(TOBXMatrix& matrix, const std::vector<std::pair<std::string, bool>>& rows) {
  // The key serves as both code and test name. The rows go straight into the list without a column
  // being opened, so no header rows appear and Items(0) is the first row added here.
  for (const auto& [key, first] : rows)
    matrix.OBXList().LOINCList().push_back(
        TDisplayRow::CreateForTestName(&matrix.OBXList(), key, key, first, false));
}

TEST_F(OBXMatrixIteratorTest, EmptyMatrix) {
  TOBXMatrix matrix;
  TRef<IMatrixIterator> iterator = MakeRef<TOBXMatrixGraphIterator>(matrix, nullptr, false);
  TDisplayRow* row = nullptr;
  EXPECT_FALSE(iterator->NextRow(row));
  // GetCount gives the index of the last row, not the number of rows: -1 for an empty matrix, and
  // 1 for two rows in the test of the walk's end.
  EXPECT_EQ(iterator->GetCount(), -1);
  EXPECT_TRUE(iterator->GetEOF());
  EXPECT_EQ(iterator->GetCurrentRow(), nullptr);
  // The array starts with one null entry, so the check for empty below shows that a failed call
  // clears what the caller passed in.
  TDisplayRowArray rows{nullptr};
  EXPECT_FALSE(iterator->NextLOINCGroup(rows));
  EXPECT_TRUE(rows.empty());
}

TEST_F(OBXMatrixIteratorTest, GraphCodesFirst) {
  struct Case {
    const char* name;
    TDateLineFormat format;
    std::vector<std::string> codes;
    // When true, the graph codes are ignored and the rows keep the matrix's own order.
    bool dontSort;
    std::vector<std::string> keys;
  };
  const std::vector<std::string> single = {"DATE", "TIME", "LABNUM", "TESTNAME", "TITLES"};
  // Takes the head by value, so that each call extends a copy and the shared header keys stay as
  // they are.
  const auto with = [](std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // Graph rows follow the order of the code list, not of the matrix: with NA, GLU the matrix order
  // GLU, K, NA becomes NA, GLU, K. Rows without a graph code keep their order behind them.
  const Case cases[] = {
      {"five header rows", TDateLineFormat::dlfSingleLine, {"NA", "GLU"}, false,
       with(single, {"NA", "GLU", "K"})},
      {"codes in any case", TDateLineFormat::dlfSingleLine, {"na"}, false,
       with(single, {"NA", "GLU", "K"})},
      {"no codes", TDateLineFormat::dlfSingleLine, {}, false, with(single, {"GLU", "K", "NA"})},
      {"not sorted", TDateLineFormat::dlfSingleLine, {"NA"}, true,
       with(single, {"GLU", "K", "NA"})},
      // The sixth row of the two-row layout, the titles, follows the graph rows.
      {"six header rows", TDateLineFormat::dlfDoubleLine, {"NA"}, false,
       {"YEAR", "DATE", "TIME", "LABNUM", "TESTNAME", "NA", "TITLES", "GLU", "K"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOBXMatrix matrix;
    matrix.SetDateLineFormat(c.format);
    for (const char* fields : {"1|NM|GLU^Glucose^LN||5||||||F|||20260301",
                               "2|NM|K^Potassium^LN||4||||||F|||20260301",
                               "3|NM|NA^Sodium^LN||140||||||F|||20260301"})
      matrix.AddDatedOBX(Observation(fields));
    // The iterator is given the address of this list. Declared before the iterator, the list is
    // destroyed after it.
    TStringList codes;
    for (const std::string& code : c.codes) codes.Add(code);
    TRef<IMatrixIterator> iterator =
        MakeRef<TOBXMatrixGraphIterator>(matrix, &codes, c.dontSort);
    EXPECT_EQ(WalkedKeys(*iterator), c.keys);
  }
}

TEST_F(OBXMatrixIteratorTest, GroupsOfOneTest) {
  TOBXMatrix matrix;
  AddNamedRows(matrix, {{"A", true}, {"A", false}, {"B", true}});
  TRef<IMatrixIterator> iterator = MakeRef<TOBXMatrixGraphIterator>(matrix, nullptr, false);
  // The same array is used for all three calls. Its size goes 2, 1, 0, so each call replaces the
  // earlier contents instead of appending to them.
  TDisplayRowArray rows;
  ASSERT_TRUE(iterator->NextLOINCGroup(rows));
  ASSERT_EQ(rows.size(), 2u);
  // The pointers are those of the matrix's own rows, not of copies, so the matrix has to outlive
  // their use.
  EXPECT_EQ(rows[0], &matrix.Items(0));
  EXPECT_EQ(rows[1], &matrix.Items(1));
  ASSERT_TRUE(iterator->NextLOINCGroup(rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], &matrix.Items(2));
  EXPECT_FALSE(iterator->NextLOINCGroup(rows));
  EXPECT_TRUE(rows.empty());
}

TEST_F(OBXMatrixIteratorTest, EndOfTheWalkAndReset) {
  TOBXMatrix matrix;
  AddNamedRows(matrix, {{"A", true}, {"B", true}});
  TRef<IMatrixIterator> iterator = MakeRef<TOBXMatrixGraphIterator>(matrix, nullptr, false);
  TDisplayRow* row = nullptr;
  ASSERT_TRUE(iterator->NextRow(row));
  // The current row is the one the next call will give, not the one just returned: after the first
  // NextRow it is already row 1.
  EXPECT_EQ(iterator->GetCurrentRow(), &matrix.Items(1));
  EXPECT_FALSE(iterator->GetIsLastRow());
  ASSERT_TRUE(iterator->NextRow(row));
  EXPECT_TRUE(iterator->GetIsLastRow());
  EXPECT_TRUE(iterator->GetEOF());
  EXPECT_EQ(iterator->GetCount(), 1);
  // Once the last row has been given there is no next one, so the current row is null while
  // GetIsLastRow and GetEOF are both true.
  EXPECT_EQ(iterator->GetCurrentRow(), nullptr);
  // With two rows the valid indexes are 0 and 1. An index on either side gives null and does not
  // raise, unlike the row access of TOBXList.
  EXPECT_EQ(iterator->GetRow(2), nullptr);
  EXPECT_EQ(iterator->GetRow(-1), nullptr);

  // A row added now is seen only after the list is built again.
  AddNamedRows(matrix, {{"C", true}});
  iterator->Reset();
  EXPECT_EQ(WalkedKeys(*iterator), (std::vector<std::string>{"A", "B"}));
  // SetupList also rewinds: the walk above had reached the end, yet this one starts again at A.
  iterator->SetupList();
  EXPECT_EQ(WalkedKeys(*iterator), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(OBXMatrixIteratorTest, ResetBeforeTheListIsBuilt) {
  TOBXMatrix matrix;
  AddNamedRows(matrix, {{"A", true}});
  TRef<IMatrixIterator> iterator = MakeRef<TOBXMatrixGraphIterator>(matrix, nullptr, false);
  // Reset on an iterator that has no list yet counts as a start on an empty list. NextRow then no
  // longer builds the list itself and reports the end, although the matrix has a row; SetupList
  // has to be called.
  iterator->Reset();
  TDisplayRow* row = nullptr;
  EXPECT_FALSE(iterator->NextRow(row));
  iterator->SetupList();
  EXPECT_TRUE(iterator->NextRow(row));
}

}  // namespace
}  // namespace halyard
