// The forward iterator over the rows of a data list.
#pragma once

#include <cstdint>

#include "core/ebInterface.h"
#include "platform/UData.h"

namespace halyard {

// Visits the rows of a list in order; derived iterators filter rows by overriding AcceptIndex.
class TDataListIterator : public TebInterfacedObject, public IDataListIterator {
 public:
  explicit TDataListIterator(const TRef<IDataList>& list);
  ~TDataListIterator() override;

  using IDataListIterator::Current;

  std::int32_t GetCurrentIndex() override;
  TRef<IDataListIterator> Reset() override;
  bool HasNext() override;
  bool Next() override;
  TRef<IData> Current() override;
  bool Current(TRef<IData>& row) override;

 protected:
  // Whether the iterator visits row `index`; the base visits every row.
  virtual bool AcceptIndex(std::int32_t index);

 private:
  // The next visited index after the current one, or -1.
  std::int32_t NextIndex();

  TRef<IDataList> FList;
  std::int32_t FCurrentIndex = -1;
};

}  // namespace halyard
