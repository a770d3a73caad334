// Operations over any IIntegerList: join as text, remove repeated values, sort in place.
#pragma once

#include <cstdint>
#include <string>

#include "collections/UIntegerList.h"
#include "core/ebInterface.h"

namespace halyard {

// Class operations on integer lists; the list is changed only through its own Delete and
// Exchange, so any implementation of IIntegerList works.
class TIntegerListUtilities {
 public:
  TIntegerListUtilities() = delete;

  // The values as decimal text joined by `separator`; empty text for an empty list.
  static std::string AsString(const TRef<IIntegerList>& list, const std::string& separator);
  // Removes every later repeat of a value, keeping the first occurrence in place; returns how
  // many values were removed.
  static std::int32_t RemoveDuplicates(const TRef<IIntegerList>& list);
  // Sorts in place; returns the number of exchanges made, 0 for fewer than two values.
  static std::int32_t SortAscending(const TRef<IIntegerList>& list);
  static std::int32_t SortDescending(const TRef<IIntegerList>& list);

 private:
  static void QuickSort(IIntegerList& list, std::int32_t left, std::int32_t right, bool ascending,
                        std::int32_t& exchanges);
};

}  // namespace halyard
