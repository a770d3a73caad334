// The reference-counted list of 32-bit integers that the local data repository hands out and
// the integer-list utilities work on.
#pragma once

#include <cstdint>

#include "core/ebInterface.h"

namespace halyard {

// A reference-counted list of 32-bit integers. The operations that change the list return the
// same list, so calls can be chained. Indexes outside 0..Count-1 raise EListError.
class IIntegerList : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{2C15BB22-11A4-44DF-BC3B-0F1CB9A2B5D6}";
  virtual std::int32_t GetCount() = 0;
  virtual std::int32_t GetItem(std::int32_t index) = 0;
  virtual TRef<IIntegerList> Delete(std::int32_t index) = 0;
  virtual TRef<IIntegerList> Exchange(std::int32_t index1, std::int32_t index2) = 0;
};

}  // namespace halyard
