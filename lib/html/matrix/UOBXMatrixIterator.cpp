// The cumulative matrix's row iterators.
#include "html/matrix/UOBXMatrixIterator.h"

#include <algorithm>
#include <numeric>

#include "html/matrix/UOBXMatrix.h"

namespace halyard {
namespace {

// Rows that keep their places ahead of the graph rows.
constexpr std::int32_t kMatrixLeadingRows = 5;
// Must exceed the number of rows, or the bands of two neighbouring graph codes would overlap.
constexpr std::int64_t kMatrixGraphRankStep = 10000;

}  // namespace

TOBXMatrixGraphIterator::TOBXMatrixGraphIterator(TOBXMatrix& matrix,
                                                 const TStringList* graphLoincs,
                                                 bool dontSortList)
    : FOBXMatrix(matrix), FSortList(!dontSortList) {
  if (graphLoincs) FGraphLoincs = *graphLoincs;
}

// Before the list is built the index is -1 and there are no rows, so the answer is false even for
// an empty matrix; the first NextRow settles it.
bool TOBXMatrixGraphIterator::GetEOF() { return FListIndex > RowCount() - 1; }

bool TOBXMatrixGraphIterator::GetIsLastRow() { return FListIndex == RowCount(); }

std::int32_t TOBXMatrixGraphIterator::GetCount() { return RowCount() - 1; }

TDisplayRow* TOBXMatrixGraphIterator::GetRow(std::int32_t index) {
  if (index < 0 || index >= RowCount()) return nullptr;
  return FSortedList[index];
}

// The list holds pointers to rows the matrix owns. After the matrix's Clear they dangle, so this
// must run again before the next step.
void TOBXMatrixGraphIterator::SetupList() {
  Reset();
  FSortedList.clear();
  const std::int32_t count = FOBXMatrix.LOINC_Count();
  FSortedList.reserve(count);
  for (std::int32_t index = 0; index < count; ++index)
    FSortedList.push_back(&FOBXMatrix.Items(index));
  if (FSortList) SortByGraphCodes();
}

void TOBXMatrixGraphIterator::SortByGraphCodes() {
  // With fewer rows the start of the sorted range would lie past the end; with exactly five the
  // range is empty.
  if (RowCount() < kMatrixLeadingRows) return;
  const std::int64_t codeCount = FGraphLoincs.Count();
  std::vector<std::int64_t> ranks(FSortedList.size());
  for (std::size_t k = 0; k < FSortedList.size(); ++k) {
    const std::int64_t code = FGraphLoincs.IndexOf(FSortedList[k]->GetLOINCID());
    // With two codes, a row at place 7 with the first code ranks 7 - 20000 = -19993, one at place
    // 6 with the second code 6 - 10000 = -9994, and an unlisted row at place 5 stays 5. The order
    // becomes 7, 6, 5.
    ranks[k] = static_cast<std::int64_t>(k) +
               (code < 0 ? 0 : (code - codeCount) * kMatrixGraphRankStep);
  }
  std::vector<std::size_t> order(FSortedList.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin() + kMatrixLeadingRows, order.end(),
                   [&ranks](std::size_t a, std::size_t b) { return ranks[a] < ranks[b]; });
  TDisplayRowArray sorted;
  sorted.reserve(order.size());
  for (std::size_t k : order) sorted.push_back(FSortedList[k]);
  FSortedList = std::move(sorted);
}

// At the end the caller's pointer is left as it was, so the answer has to be tested before the row
// is used.
bool TOBXMatrixGraphIterator::NextRow(TDisplayRow*& row) {
  if (FListIndex < 0) SetupList();
  if (FListIndex > RowCount() - 1) return false;
  row = FSortedList[FListIndex++];
  return true;
}

bool TOBXMatrixGraphIterator::NextLOINCGroup(TDisplayRowArray& rows) {
  rows.clear();
  if (FListIndex < 0) SetupList();
  if (FListIndex > RowCount() - 1) return false;
  // Taken whatever its flag, so a group has at least one row and the walk moves on. First-flags
  // yes, no, no, yes give a group of three and then one.
  rows.push_back(FSortedList[FListIndex++]);
  while (FListIndex < RowCount() && !FSortedList[FListIndex]->GetIsFirstInLOINCGroup())
    rows.push_back(FSortedList[FListIndex++]);
  return true;
}

}  // namespace halyard
