// Walks the rows of a cumulative result matrix one at a time, or one test's group of rows at a
// time, in matrix order or with the rows of chosen tests (the graph codes) first after the
// leading header rows.
#pragma once

#include <cstdint>
#include <vector>

#include "core/StringList.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

class TDisplayRow;
class TOBXMatrix;

using TDisplayRowArray = std::vector<TDisplayRow*>;

class IMatrixIterator : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{221E5CFB-7170-45C0-9559-3BBFF3145499}";
  // The index is past the last row.
  virtual bool GetEOF() = 0;
  virtual std::int32_t GetIndex() = 0;
  // Right after NextRow gave the last row.
  virtual bool GetIsLastRow() = 0;
  // The index of the last row: -1 when there are none.
  virtual std::int32_t GetCount() = 0;
  // Null outside the built list.
  virtual TDisplayRow* GetRow(std::int32_t index) = 0;
  // The row the next NextRow gives; null past the end.
  virtual TDisplayRow* GetCurrentRow() = 0;
  // A row first in its group and the rows after it that are not; false, empty, at the end.
  virtual bool NextLOINCGroup(TDisplayRowArray& rows) = 0;
  virtual bool NextRow(TDisplayRow*& row) = 0;
  // Back to the first row of the list already built.
  virtual void Reset() = 0;
  // Builds the walking order from the matrix's rows as they are now.
  virtual void SetupList() = 0;
};

class TOBXMatrixIterator : public TebInterfacedObject, public virtual IMatrixIterator {};

// The matrix is not owned and must outlive the iterator. The first NextRow or NextLOINCGroup
// builds the list; rows added to the matrix later are seen after SetupList.
class TOBXMatrixGraphIterator : public TOBXMatrixIterator {
 public:
  // The codes are copied with their list's comparison; none gives an empty list.
  TOBXMatrixGraphIterator(TOBXMatrix& matrix, const TStringList* graphLoincs, bool dontSortList);

  bool GetEOF() override;
  std::int32_t GetIndex() override { return FListIndex; }
  bool GetIsLastRow() override;
  std::int32_t GetCount() override;
  TDisplayRow* GetRow(std::int32_t index) override;
  TDisplayRow* GetCurrentRow() override { return GetRow(FListIndex); }
  bool NextLOINCGroup(TDisplayRowArray& rows) override;
  bool NextRow(TDisplayRow*& row) override;
  void Reset() override { FListIndex = 0; }
  void SetupList() override;

 private:
  // The first five rows stay; the rest by rank: graph-code rows first, in the codes' order.
  void SortByGraphCodes();
  std::int32_t RowCount() const { return static_cast<std::int32_t>(FSortedList.size()); }

  TOBXMatrix& FOBXMatrix;
  TStringList FGraphLoincs;
  TDisplayRowArray FSortedList;
  std::int32_t FListIndex = -1;
  bool FSortList;
};

}  // namespace halyard
