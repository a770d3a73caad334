// Integer-list utilities. The sort is a quicksort that works through GetItem and Exchange and
// counts its exchanges, which callers use to learn whether the list was already in order.
#include "collections/UIntegerListUtilities.h"

namespace halyard {

std::string TIntegerListUtilities::AsString(const TRef<IIntegerList>& AList,
                                            const std::string& ASeparator) {
  std::string result;
  const std::int32_t count = AList->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (index > 0) result += ASeparator;
    result += std::to_string(AList->GetItem(index));
  }
  return result;
}

std::int32_t TIntegerListUtilities::RemoveDuplicates(const TRef<IIntegerList>& AList) {
  std::int32_t removed = 0;
  // The count shrinks as repeats go, so it is read again on every round.
  for (std::int32_t index = 0; index < AList->GetCount(); ++index) {
    const std::int32_t value = AList->GetItem(index);
    for (std::int32_t later = AList->GetCount() - 1; later > index; --later) {
      if (AList->GetItem(later) == value) {
        AList->Delete(later);
        ++removed;
      }
    }
  }
  return removed;
}

void TIntegerListUtilities::QuickSort(IIntegerList& AList, std::int32_t L, std::int32_t R,
                                      bool AAscending, std::int32_t& AExchanges) {
  // True when the value at A belongs before the value at B in the wanted order.
  auto before = [&](std::int32_t A, std::int32_t B) {
    const std::int32_t a = AList.GetItem(A);
    const std::int32_t b = AList.GetItem(B);
    return AAscending ? a < b : a > b;
  };
  std::int32_t I;
  do {
    I = L;
    std::int32_t J = R;
    std::int32_t P = static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(L) + static_cast<std::uint32_t>(R)) >> 1);
    do {
      while (before(I, P)) ++I;
      while (before(P, J)) --J;
      if (I <= J) {
        AList.Exchange(I, J);
        ++AExchanges;
        // The pivot is read by index, so it follows its value when that moves.
        if (P == I)
          P = J;
        else if (P == J)
          P = I;
        ++I;
        --J;
      }
    } while (I <= J);
    if (L < J) QuickSort(AList, L, J, AAscending, AExchanges);
    L = I;
  } while (I < R);
}

std::int32_t TIntegerListUtilities::SortAscending(const TRef<IIntegerList>& AList) {
  std::int32_t exchanges = 0;
  if (AList->GetCount() > 1) QuickSort(*AList, 0, AList->GetCount() - 1, true, exchanges);
  return exchanges;
}

std::int32_t TIntegerListUtilities::SortDescending(const TRef<IIntegerList>& AList) {
  std::int32_t exchanges = 0;
  if (AList->GetCount() > 1) QuickSort(*AList, 0, AList->GetCount() - 1, false, exchanges);
  return exchanges;
}

}  // namespace halyard
