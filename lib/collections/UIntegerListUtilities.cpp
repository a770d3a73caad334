// Integer-list utilities. The sort is a quicksort that works through GetItem and Exchange and
// counts its exchanges, which callers use to learn whether the list was already in order.
#include "collections/UIntegerListUtilities.h"

namespace halyard {

std::string TIntegerListUtilities::AsString(const TRef<IIntegerList>& list,
                                            const std::string& separator) {
  std::string result;
  const std::int32_t count = list->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (index > 0) result += separator;
    result += std::to_string(list->GetItem(index));
  }
  return result;
}

std::int32_t TIntegerListUtilities::RemoveDuplicates(const TRef<IIntegerList>& list) {
  std::int32_t removed = 0;
  // The count shrinks as repeats go, so it is read again on every round.
  for (std::int32_t index = 0; index < list->GetCount(); ++index) {
    const std::int32_t value = list->GetItem(index);
    for (std::int32_t later = list->GetCount() - 1; later > index; --later) {
      if (list->GetItem(later) == value) {
        list->Delete(later);
        ++removed;
      }
    }
  }
  return removed;
}

void TIntegerListUtilities::QuickSort(IIntegerList& list, std::int32_t left, std::int32_t right,
                                      bool ascending, std::int32_t& exchanges) {
  // True when the value at `first` belongs before the value at `second` in the wanted order.
  auto before = [&](std::int32_t first, std::int32_t second) {
    const std::int32_t a = list.GetItem(first);
    const std::int32_t b = list.GetItem(second);
    return ascending ? a < b : a > b;
  };
  std::int32_t I;
  do {
    I = left;
    std::int32_t J = right;
    std::int32_t P = static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(left) + static_cast<std::uint32_t>(right)) >> 1);
    do {
      while (before(I, P)) ++I;
      while (before(P, J)) --J;
      if (I <= J) {
        list.Exchange(I, J);
        ++exchanges;
        // The pivot is read by index, so it follows its value when that moves.
        if (P == I)
          P = J;
        else if (P == J)
          P = I;
        ++I;
        --J;
      }
    } while (I <= J);
    if (left < J) QuickSort(list, left, J, ascending, exchanges);
    left = I;
  } while (I < right);
}

std::int32_t TIntegerListUtilities::SortAscending(const TRef<IIntegerList>& list) {
  std::int32_t exchanges = 0;
  if (list->GetCount() > 1) QuickSort(*list, 0, list->GetCount() - 1, true, exchanges);
  return exchanges;
}

std::int32_t TIntegerListUtilities::SortDescending(const TRef<IIntegerList>& list) {
  std::int32_t exchanges = 0;
  if (list->GetCount() > 1) QuickSort(*list, 0, list->GetCount() - 1, false, exchanges);
  return exchanges;
}

}  // namespace halyard
