// The interface of one table row (an RDT segment): its columns, counted from 0, as plain text.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

// One row of a tabular reply. A column the row does not have reads "".
class IRDT : public virtual IInterface {
 public:
  virtual std::int32_t GetField_Count() = 0;
  virtual std::string GetField_Value(std::int32_t index) = 0;
  virtual void SetField_Value(std::int32_t index, const std::string& newValue) = 0;
};

}  // namespace halyard
