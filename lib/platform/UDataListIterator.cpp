// The forward iterator over the rows of a data list.
#include "platform/UDataListIterator.h"

namespace halyard {

TDataListIterator::TDataListIterator(const TRef<IDataList>& list) : FList(list) {}
TDataListIterator::~TDataListIterator() = default;

std::int32_t TDataListIterator::GetCurrentIndex() {
  return FCurrentIndex;
}

TRef<IDataListIterator> TDataListIterator::Reset() {
  FCurrentIndex = -1;
  return TRef<IDataListIterator>(static_cast<IDataListIterator*>(this));
}

bool TDataListIterator::AcceptIndex(std::int32_t /*index*/) {
  return true;
}

std::int32_t TDataListIterator::NextIndex() {
  for (std::int32_t index = FCurrentIndex + 1; index < FList->GetCount(); ++index)
    if (AcceptIndex(index)) return index;
  return -1;
}

bool TDataListIterator::HasNext() {
  return NextIndex() >= 0;
}

bool TDataListIterator::Next() {
  const std::int32_t next = NextIndex();
  if (next < 0) return false;
  FCurrentIndex = next;
  return true;
}

TRef<IData> TDataListIterator::Current() {
  return FList->GetItem(FCurrentIndex);
}

bool TDataListIterator::Current(TRef<IData>& row) {
  row = Current();
  return static_cast<bool>(row);
}

}  // namespace halyard
