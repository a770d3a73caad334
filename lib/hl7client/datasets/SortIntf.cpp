// The sort routines of sortable HL7 lists, interface lists and string lists.
#include "hl7client/datasets/SortIntf.h"

#include <cstdint>

#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

void SortHL7SortableList(const TRef<IInterface>& list, std::int32_t orderBy) {
  if (TRef<IHL7SortableList> sortable = Supports<IHL7SortableList>(list))
    SelectionSortHL7List(*sortable, orderBy);
}

void SelectionSortHL7List(IHL7SortableList& list, std::int32_t orderBy) {
  const std::int32_t count = list.GetCount();
  for (std::int32_t first = 0; first < count - 1; ++first) {
    std::int32_t smallest = first;
    for (std::int32_t other = first + 1; other < count; ++other)
      if (list.CompareWith(other, smallest, orderBy) < 0) smallest = other;
    if (smallest != first) list.Swap(smallest, first);
  }
}

std::int32_t CompareStringListObjects(const TStringList& list, std::int32_t index1,
                                      std::int32_t index2) {
  // The objects hold integers; their difference wraps in 32 bits as the callers expect.
  const auto value1 = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(list.Objects(index1)));
  const auto value2 = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(list.Objects(index2)));
  return static_cast<std::int32_t>(value1 - value2);
}

void QuickSortList(std::int32_t left, std::int32_t right, const TIndexCompare& compare,
                   const TIndexExchange& exchange) {
  std::int32_t low = left;
  do {
    std::int32_t i = low;
    std::int32_t j = right;
    std::int32_t pivot = static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(low) + static_cast<std::uint32_t>(right)) >> 1);
    do {
      while (compare(i, pivot) < 0) ++i;
      while (compare(j, pivot) > 0) --j;
      if (i <= j) {
        if (i != j) exchange(i, j);
        if (pivot == i)
          pivot = j;
        else if (pivot == j)
          pivot = i;
        ++i;
        --j;
      }
    } while (i <= j);
    if (low < j) QuickSortList(low, j, compare, exchange);
    low = i;
  } while (low < right);
}

void QuickSortList(TStringList& list, std::int32_t left, std::int32_t right,
                   const TStringListSortCompare& compare) {
  QuickSortList(
      left, right, [&](std::int32_t a, std::int32_t b) { return compare(list, a, b); },
      [&](std::int32_t a, std::int32_t b) { list.Exchange(a, b); });
}

void QuickSortInterfaceList(TInterfaceList& list, std::int32_t left, std::int32_t right) {
  QuickSortList(
      left, right,
      [&](std::int32_t item, std::int32_t pivot) {
        TRef<IebCompare> comparable = Supports<IebCompare>(list[static_cast<std::size_t>(item)]);
        if (!comparable) throw EInvalidCast("Interface not supported");
        return comparable->Compare(list[static_cast<std::size_t>(pivot)]);
      },
      [&](std::int32_t a, std::int32_t b) {
        std::swap(list[static_cast<std::size_t>(a)], list[static_cast<std::size_t>(b)]);
      });
}

void SortInterfaceList(TInterfaceList& list) {
  if (list.size() > 1) QuickSortInterfaceList(list, 0, static_cast<std::int32_t>(list.size()) - 1);
}

}  // namespace halyard
