// The comparison interface of sortable items and the sort routines other units use for their
// lists: HL7 data-type lists, interface lists and string lists ordered by their objects.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/ebInterface.h"
#include "core/StringList.h"

namespace halyard {

class IHL7SortableList;

// An item that orders itself against another: below 0, 0 or above 0 as it sorts before, with
// or after `other`.
class IebCompare : public virtual IInterface {
 public:
  virtual std::int32_t Compare(const TRef<IInterface>& other) = 0;
};

using TInterfaceList = std::vector<TRef<IInterface>>;
// Compares the items at two indexes of the list being sorted.
using TIndexCompare = std::function<std::int32_t(std::int32_t index1, std::int32_t index2)>;
using TIndexExchange = std::function<void(std::int32_t index1, std::int32_t index2)>;

// SelectionSortHL7List when `list` supports IHL7SortableList; otherwise nothing.
void SortHL7SortableList(const TRef<IInterface>& list, std::int32_t orderBy);
// Selection sort by CompareWith under `orderBy`; the first of equal minima is taken (not stable).
void SelectionSortHL7List(IHL7SortableList& list, std::int32_t orderBy);
// The integer kept as the object of line index1 minus that of line index2 (32-bit), for a
// string list's custom sort in ascending order of those integers.
std::int32_t CompareStringListObjects(const TStringList& list, std::int32_t index1,
                                      std::int32_t index2);
// Quicksort of the indexes left..right with `compare` and the list's own `exchange`; the pivot
// follows its item through exchanges.
void QuickSortList(std::int32_t left, std::int32_t right, const TIndexCompare& compare,
                   const TIndexExchange& exchange);
void QuickSortList(TStringList& list, std::int32_t left, std::int32_t right,
                   const TStringListSortCompare& compare);
// Each item, as IebCompare, compares itself with the pivot item; an item without that interface
// raises EInvalidCast.
void QuickSortInterfaceList(TInterfaceList& list, std::int32_t left, std::int32_t right);
void SortInterfaceList(TInterfaceList& list);

}  // namespace halyard
