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

  // The values as decimal text joined by ASeparator; empty text for an empty list.
  static std::string AsString(const TRef<IIntegerList>& AList, const std::string& ASeparator);
  // Removes every later repeat of a value, keeping the first occurrence in place; returns how
  // many values were removed.
  static std::int32_t RemoveDuplicates(const TRef<IIntegerList>& AList);
  // Sorts in place; returns the number of exchanges made, 0 for fewer than two values.
  static std::int32_t SortAscending(const TRef<IIntegerList>& AList);
  static std::int32_t SortDescending(const TRef<IIntegerList>& AList);

 private:
  static void QuickSort(IIntegerList& AList, std::int32_t L, std::int32_t R, bool AAscending,
                        std::int32_t& AExchanges);
};

}  // namespace halyard
