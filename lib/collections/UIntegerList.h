// The reference-counted list of 32-bit integers that the local data repository hands out and
// the integer-list utilities work on.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

// A reference-counted list of 32-bit integers. The operations that change the list return the
// same list, so calls can be chained. Indexes outside 0..Count-1 raise EListError.
class IIntegerList : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{2C15BB22-11A4-44DF-BC3B-0F1CB9A2B5D6}";
  virtual std::int32_t GetCount() = 0;
  virtual std::int32_t GetItem(std::int32_t index) = 0;
  virtual void SetItem(std::int32_t index, std::int32_t value) = 0;
  // Returns the new index.
  virtual std::int32_t Add(std::int32_t value) = 0;
  virtual TRef<IIntegerList> Add(const std::vector<std::int32_t>& values) = 0;
  // Every whole number from the smaller bound to the larger, both included, ascending.
  virtual TRef<IIntegerList> AddRange(std::int32_t rangeStart, std::int32_t rangeEnd) = 0;
  virtual TRef<IIntegerList> Clear() = 0;
  virtual TRef<IIntegerList> Delete(std::int32_t index) = 0;
  // The first index holding the value.
  virtual bool Search(std::int32_t value) = 0;
  virtual bool Search(std::int32_t value, std::int32_t& index) = 0;
  virtual TRef<IIntegerList> Exchange(std::int32_t index1, std::int32_t index2) = 0;
};

// A new empty list (collections/TInt.h's TIntList).
TRef<IIntegerList> NewIntegerList();

}  // namespace halyard
